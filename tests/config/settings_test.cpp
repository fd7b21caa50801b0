/*
 * Checks the text configuration files. Lines are read with any line end, in Windows-1252 or UTF-8,
 * and written in Windows-1252 with CR LF. The files are a startup file naming the program folder
 * and the current company file, company files Gener<n>.cnf of forty lines, and help files read two
 * lines at a time. Lookups return a Lookup that is false and carries a message when a file is
 * missing. Files are found whatever the case of their names and whatever separator a stored path
 * uses.
 */
#include "config/settings.h"

#include "base/error.h"
#include "base/fs.h"
#include "base/path.h"
#include "fixtures/fixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

using namespace config;

namespace {

// The expected line list of an empty file.
const std::vector<std::string> kNone;

// Expected path in the platform's separator ("/kaldex/Gener3.cnf" here, "\" on Windows).
std::string native(const std::string& path)
{
    return base::nativePath(path);
}

// Concatenates s n times; an n of zero or less gives an empty string.
std::string repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

} // namespace

TEST(TextLines, EveryLineEndAndEncodingReadsBack)
{
    // A lone CR, a LF or a CR LF each ends one line, so a CR followed by CR LF ends two. A missing
    // end on the last line adds no empty line, and an empty file gives no lines. The same text
    // stored in Windows-1252 or in UTF-8 reads back identically.
    struct Case
    {
        const char* what;
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"CR LF", "uno\r\ndos\r\n", {"uno", "dos"}},
        {"LF", "uno\ndos\n", {"uno", "dos"}},
        {"CR", "uno\rdos\r", {"uno", "dos"}},
        {"mixed", "a\rb\nc\r\nd", {"a", "b", "c", "d"}},
        {"CR before CR LF is an empty line", "a\r\r\nb", {"a", "", "b"}},
        {"last line without its end", "uno\r\ndos", {"uno", "dos"}},
        {"empty lines kept", "uno\r\n\r\n\r\ntres\r\n", {"uno", "", "", "tres"}},
        {"empty file", "", kNone},
        {"Windows-1252",
         "Compa\xF1\xED"
         "a El\xE9"
         "ctrica\r\n\x80",
         {"Compañía Eléctrica", "€"}},
        {"UTF-8", "Compañía Eléctrica\r\n", {"Compañía Eléctrica"}},
    };
    for (const auto& c : cases) {
        base::MemoryFileSystem fs;
        fs.writeAll("/p/a.txt", c.bytes);
        auto lines = readTextLines(fs, "/p/a.txt");
        ASSERT_TRUE(lines) << c.what;
        EXPECT_EQ(*lines, c.lines) << c.what;
    }
}

TEST(TextLines, SingleLineBeyondTheEndIsEmptyAndMissingFileIsNothing)
{
    base::MemoryFileSystem fs;
    fs.writeAll("/p/a.txt", "uno\r\ndos");
    EXPECT_EQ(readTextLine(fs, "/p/a.txt", 1), "uno");
    EXPECT_EQ(readTextLine(fs, "/p/a.txt", 2), "dos");
    EXPECT_EQ(readTextLine(fs, "/p/a.txt", 3), "");
    EXPECT_EQ(readTextLine(fs, "/p/a.txt", 0), "");
    EXPECT_FALSE(readTextLine(fs, "/p/b.txt", 1));
    EXPECT_FALSE(readTextLines(fs, "/p/b.txt"));
}

TEST(TextLines, WrittenInWindows1252WithCrLf)
{
    base::MemoryFileSystem fs;
    writeTextLines(fs, "/p/a.txt", {"Año", "", "€5", "ñandú"});
    // Every line, the empty one too, ends with CR LF, and ñ, € and ú take one byte each.
    EXPECT_EQ(fs.readAll("/p/a.txt"), "A\xF1o\r\n\r\n\x80"
                                      "5\r\n\xF1"
                                      "and\xFA\r\n");
}

TEST(TextLines, FilesFromWindowsAreFoundWhateverTheCaseAndSeparator)
{
    base::MemoryFileSystem fs;
    fs.writeAll("/kaldex/GENER1.CNF", "SI\r\n");
    // Found through a backslash and a lower-case name.
    EXPECT_EQ(readTextLine(fs, "/kaldex\\gener1.cnf", 1), "SI");
    // Writing replaces that file instead of adding a second one in another case.
    writeTextLines(fs, "/kaldex/Gener1.cnf", {"NO"});
    EXPECT_EQ(fs.list("/kaldex"), std::vector<std::string>{"GENER1.CNF"});
    EXPECT_EQ(fs.readAll("/kaldex/GENER1.CNF"), "NO\r\n");
}

TEST(StartupFile, MissingFileIsCreatedWithTheCurrentDirectoryOnRealDisk)
{
    fixtures::TempDir dir;
    StartupFile startup(base::FileSystem::real(), dir.file("kaldex.ini"));
    EXPECT_FALSE(startup.exists());

    // Reading before the file exists fails with this exact message.
    Lookup before = startup.companyFilePath();
    EXPECT_FALSE(before);
    EXPECT_EQ(before.error, "El Archivo de Inicio No Existe Revise su configuración");

    std::string cwd = base::currentDirectory();
    // programFolder creates the missing file holding just the given folder and one CR LF, and
    // returns that folder.
    EXPECT_EQ(startup.programFolder(cwd), cwd);
    EXPECT_EQ(fixtures::readFile(dir.file("kaldex.ini")), cwd + "\r\n");
    // Until the company screen has read a company file, the company path is empty.
    Lookup after = startup.companyFilePath();
    ASSERT_TRUE(after);
    EXPECT_EQ(*after.value, "");
    // An existing file is read, not created again.
    EXPECT_EQ(startup.programFolder("/otra/carpeta"), cwd);
}

TEST(StartupFile, RewriteStoresFolderCompanyFileAndAnEmptyLine)
{
    base::MemoryFileSystem fs;
    StartupFile startup(fs, "/home/u/.kaldex.ini");
    // rewrite writes three lines: the folder, the company file path in native separators, and an
    // empty line. Later reads take the folder from the file and ignore the argument given.
    startup.rewrite("/kaldex", 3);
    EXPECT_EQ(fs.readAll("/home/u/.kaldex.ini"), "/kaldex\r\n" + native("/kaldex/Gener3.cnf") + "\r\n\r\n");
    EXPECT_EQ(startup.programFolder("/ignored"), "/kaldex");
    EXPECT_EQ(startup.companyFilePath().value, native("/kaldex/Gener3.cnf"));
    // The company number is written in decimal with no padding, so 125 gives Gener125.cnf.
    EXPECT_EQ(companyFilePath("/kaldex", 125), native("/kaldex/Gener125.cnf"));
}

TEST(StartupFile, ReadersNeverMeetAHalfRewrittenFileOnRealDisk)
{
    // Each login rewrites the file while other programs of the workstation log in and read it.
    fixtures::TempDir dir;
    const std::string path = dir.file("kaldex.ini");
    StartupFile writer(base::FileSystem::real(), path);
    writer.rewrite("/kaldex", 1);
    std::atomic<bool> done{false};
    // 400 rewrites alternate between company 1 and company 2.
    std::thread rewrites([&] {
        for (int i = 0; i < 400; ++i)
            writer.rewrite("/kaldex", 1 + i % 2);
        done = true;
    });
    StartupFile reader(base::FileSystem::real(), path);
    int bad = 0;
    int reads = 0;
    // Keeps reading until the writer ends and at least 50 reads have run. A failed lookup, or any
    // path other than the two written, counts as bad.
    while (!done || reads < 50) {
        Lookup company = reader.companyFilePath();
        if (!company ||
            (*company.value != native("/kaldex/Gener1.cnf") && *company.value != native("/kaldex/Gener2.cnf")))
            ++bad;
        ++reads;
    }
    rewrites.join();
    EXPECT_EQ(bad, 0) << "of " << reads << " reads";
    // No work or backup file is left beside the startup file.
    EXPECT_EQ(base::FileSystem::real().list(dir.path()), std::vector<std::string>{"kaldex.ini"});
}

TEST(StartupFile, CompanyPathWrittenOnWindowsStillOpensTheCompanyFile)
{
    base::MemoryFileSystem fs;
    // A startup file as written on Windows, with a drive letter and backslashes.
    fs.writeAll("/ini", "C:\\kaldex\r\nC:\\kaldex\\Gener2.cnf\r\n\r\n");
    fs.writeAll(base::nativePath("C:\\kaldex\\Gener2.cnf"),
                "SI\r\nSI\r\nSI\r\nEdit4\r\n15\r\n0\r\n9.50\r\nC:\\datos\r\n");
    Lookup path = StartupFile(fs, "/ini").companyFilePath();
    ASSERT_TRUE(path);
    Lookup folder = companySetting(fs, *path.value, 8);
    ASSERT_TRUE(folder) << folder.error;
    EXPECT_EQ(*folder.value, "C:\\datos");
}

TEST(CompanyFile, MissingFilesNameThePathOrTheName)
{
    base::MemoryFileSystem fs;
    Lookup company = companySetting(fs, "/kaldex/Gener9.cnf", 8);
    EXPECT_FALSE(company);
    // A missing company file is named by its full path, a missing program file only by the name
    // given.
    EXPECT_EQ(company.error, "El Archivo /kaldex/Gener9.cnf No Existe");

    Lookup program = programFileLine(fs, "/kaldex", "Indices.cnf", 1);
    EXPECT_FALSE(program);
    EXPECT_EQ(program.error, "El Archivo Indices.cnf No Existe");

    fs.writeAll("/kaldex/Indices.cnf", "cliente.dbf\r\n");
    EXPECT_EQ(programFileLine(fs, "/kaldex", "\\Indices.cnf", 1).value, "cliente.dbf");
    EXPECT_EQ(programFileLine(fs, "/kaldex", "Indices.cnf", 2).value, "");
}

TEST(CompanyFile, DefaultLinesAreWrittenByteForByte)
{
    base::MemoryFileSystem fs;
    CompanyLines lines = defaultCompanyLines("/datos");
    lines[8] = "Compañía Eléctrica";
    writeCompanyFile(fs, "/kaldex/Gener1.cnf", lines);
    std::string expected = "SI\r\nSI\r\nSI\r\nEdit4\r\n15\r\n0\r\n9.50\r\n/datos\r\n"
                           "Compa\xF1\xED"
                           "a El\xE9"
                           "ctrica\r\n"
                           "\r\n\r\n"            // lines 10, 11
                           + repeat("\r\n", 9)   // formats 12..20
                           + "N\r\n"             // 21
                           + repeat("\r\n", 9)   // 22..30
                           + "N\r\n"             // 31
                           + repeat("N\r\n", 9); // colours 32..40
    EXPECT_EQ(fs.readAll("/kaldex/Gener1.cnf"), expected);
}

TEST(CompanyFile, SavingCompanyThreeWritesExactlyFortyLinesOnRealDisk)
{
    fixtures::TempDir dir;
    base::FileSystem& fs = base::FileSystem::real();
    CompanyLines lines = defaultCompanyLines(dir.file("datos"));
    lines[20] = "S";
    lines[39] = "$00FF0000";
    writeCompanyFile(fs, companyFilePath(dir.path(), 3), lines);

    std::string bytes = fixtures::readFile(dir.file("Gener3.cnf"));
    std::size_t lineEnds = 0;
    // Counts CR LF pairs; forty of them means no extra empty line was added at the end.
    for (std::size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at + 2))
        ++lineEnds;
    EXPECT_EQ(lineEnds, 40u);
    EXPECT_EQ(bytes.substr(bytes.size() - 11), "$00FF0000\r\n");

    auto read = readTextLines(fs, dir.file("Gener3.cnf"));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 40u);
    EXPECT_EQ(companySetting(fs, dir.file("Gener3.cnf"), 21).value, "S");
    EXPECT_EQ(companySetting(fs, dir.file("Gener3.cnf"), 8).value, dir.file("datos"));
}

TEST(CompanyFile, FullDiskSurfacesAnIoError)
{
    base::MemoryFileSystem memory;
    base::FaultFileSystem fs(memory);
    // The first write fails. programFolder writes too, because the startup file is missing and
    // must be created, so all three calls raise IoError.
    fs.failWritesAfter(0);
    EXPECT_THROW(writeCompanyFile(fs, "/kaldex/Gener1.cnf", defaultCompanyLines("/datos")), base::IoError);
    EXPECT_THROW(StartupFile(fs, "/ini").programFolder("/kaldex"), base::IoError);
    EXPECT_THROW(StartupFile(fs, "/ini").rewrite("/kaldex", 1), base::IoError);
}

TEST(HelpLines, PairOfLinesAndMissingFile)
{
    base::MemoryFileSystem fs;
    fs.writeAll("/kaldex/CLIENTES.DES", "Clave del cliente\r\nHasta 10 caracteres\r\nNombre\r\n");
    auto pair = helpLines(fs, "/kaldex", "clientes.des", 1);
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->first, "Clave del cliente");
    EXPECT_EQ(pair->second, "Hasta 10 caracteres");
    // The second line of the last field lies beyond the end.
    auto last = helpLines(fs, "/kaldex", "clientes.des", 3);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->first, "Nombre");
    EXPECT_EQ(last->second, "");
    // Line numbers at the ends of the int range: no line, and no line after it either.
    for (int k : {INT32_MAX, INT32_MIN}) {
        auto none = helpLines(fs, "/kaldex", "clientes.des", k);
        ASSERT_TRUE(none);
        EXPECT_EQ(none->first, "") << k;
        EXPECT_EQ(none->second, "") << k;
    }

    std::string error;
    // The message is filled only when a pointer is passed; without one the call still returns
    // false.
    EXPECT_FALSE(helpLines(fs, "/kaldex", "vendedor.des", 1, &error));
    EXPECT_EQ(error, "El Archivo vendedor.des No Existe");
    EXPECT_FALSE(helpLines(fs, "/kaldex", "vendedor.des", 1));
}
