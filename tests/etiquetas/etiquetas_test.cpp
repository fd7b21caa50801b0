// kaldex-etiquetas, run as the product window starts it: it reads the label file and writes the
// label as a PDF. The PDF is rendered by poppler and its bar code read back by zbar, an
// independent decoder, so a bar pattern that does not scan as the key fails here.
#include "catalogues/etiqueta.h"

#include "base/fs.h"
#include "base/path.h"
#include "fixtures/fixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

// exitCode stays -1 when the pipe cannot be opened or the program ends without a normal exit.
struct Outcome
{
    int exitCode = -1;
    std::string output;
};

// Wraps s in single quotes for the shell, turning each quote inside into '\'' (close, escaped
// quote, reopen). For example, a'b becomes 'a'\''b', so keys with spaces or slashes pass as one
// argument.
std::string quoted(const std::string& s)
{
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs a program with its arguments and keeps what it printed (stderr too, unless `stderrToo` is
// false: zbar complains there about the desktop bus it does not need).
Outcome run(const std::string& program, const std::vector<std::string>& arguments, bool stderrToo = true)
{
    // The command runs through the shell that popen starts, with Qt set to the offscreen platform
    // so no display is needed.
    std::string command = "env QT_QPA_PLATFORM=offscreen " + quoted(program);
    for (const auto& a : arguments)
        command += " " + quoted(a);
    command += stderrToo ? " 2>&1" : " 2>/dev/null";
    Outcome result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    std::size_t n;
    // All output is read before pclose, so the child never blocks on a full pipe.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, n);
    int status = ::pclose(pipe);
    // A program killed by a signal yields -1, never a real exit code.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Works on the real file system inside a temporary folder; the label file path is the one
// catalogues::labelPath gives for that folder.
class Etiquetas : public ::testing::Test
{
protected:
    base::FileSystem& fs = base::FileSystem::real();
    fixtures::TempDir dir;
    std::string labelFile() { return catalogues::labelPath(dir.path()); }
    std::string pdf() { return base::joinPath(dir.path(), "etiqueta.pdf"); }
};

} // namespace

// The keys cover letters with a dash, spaces and a slash, twenty characters, and a single digit.
TEST_F(Etiquetas, ThePdfBarCodeScansAsTheKeyAndTheDescriptionIsPrinted)
{
    struct Case
    {
        std::string key;
        std::string description;
    } cases[] = {
        {"FER-0001", "Martillo de uña 16 oz"},
        {"tubo 1/2 pulg", "Tubo de cobre tipo M de 1/2 pulgada"},
        {"ABCDEFGHIJ0123456789", "Clave de veinte caracteres, la mayor de la etiqueta"},
        {"7", "Una sola cifra"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        catalogues::writeLabel(fs, dir.path(), {c.key, c.description});
        Outcome label = run(KALDEX_ETIQUETAS_PATH, {labelFile(), "--pdf", pdf()});
        ASSERT_EQ(label.exitCode, 0) << label.output;
        std::string png = base::joinPath(dir.path(), "etiqueta");
        // pdftoppm renders the page at 300 dpi in grey to a single PNG, adding the .png suffix to
        // the name given.
        ASSERT_EQ(run("pdftoppm", {"-r", "300", "-gray", "-png", "-singlefile", pdf(), png}).exitCode, 0);
        // zbarimg is limited to Code 128 and prints raw data, so its output must be the key and a
        // newline, nothing more.
        Outcome scan = run("zbarimg", {"--raw", "-q", "-Sdisable", "-Scode128.enable", png + ".png"}, false);
        EXPECT_EQ(scan.exitCode, 0) << scan.output;
        EXPECT_EQ(scan.output, c.key + "\n");
        Outcome text = run("pdftotext", {"-layout", pdf(), "-"});
        EXPECT_NE(text.output.find(c.description.substr(0, 20)), std::string::npos) << text.output;
        // The key must also appear as readable text, not only in the bar code.
        EXPECT_NE(text.output.find(c.key), std::string::npos) << text.output;
    }
}

// Each case gives the label file content ("-" for none), the arguments after it, the expected exit
// code and a message the output must contain. A missing output path gives exit code 2 and the
// usage line; every other failure gives 1.
TEST_F(Etiquetas, FailuresAreToldInSpanishAndLeaveNoPdf)
{
    struct Case
    {
        const char* what;
        std::string content; // of the label file; "-" = no file
        std::vector<std::string> arguments;
        int exitCode;
        std::string message;
    } cases[] = {
        {"no label file", "-", {"--pdf", "etiqueta.pdf"}, 1, "No se puede leer la etiqueta"},
        {"not a label", "corto", {"--pdf", "etiqueta.pdf"}, 1, "no tiene el tamaño de una etiqueta"},
        {"no key",
         catalogues::Label{"", "Sin clave"}.encode(),
         {"--pdf", "etiqueta.pdf"},
         1,
         "La etiqueta no tiene clave de producto"},
        {"no such folder",
         catalogues::Label{"P1", "Uno"}.encode(),
         {"--pdf", "no-existe/etiqueta.pdf"},
         1,
         "No existe la carpeta"},
        {"no output named", catalogues::Label{"P1", "Uno"}.encode(), {"--pdf"}, 2, "Uso: kaldex-etiquetas"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The label file is removed before each case, so a previous case's file never carries
        // over.
        fs.makeDirectories(base::parentFolder(labelFile()));
        if (fs.exists(labelFile()))
            fs.remove(labelFile());
        if (c.content != "-")
            fs.writeAll(labelFile(), c.content);
        std::vector<std::string> arguments{labelFile()};
        for (const auto& a : c.arguments)
            arguments.push_back(a.find(".pdf") != std::string::npos ? base::joinPath(dir.path(), a) : a);
        Outcome label = run(KALDEX_ETIQUETAS_PATH, arguments);
        EXPECT_EQ(label.exitCode, c.exitCode);
        EXPECT_NE(label.output.find(c.message), std::string::npos) << label.output;
        // pdf() is the same path the cases name, so no failure may leave that file behind.
        EXPECT_FALSE(fs.exists(pdf()));
    }
}
