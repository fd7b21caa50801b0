/*
 * Lists the format files that ship with the program with the company-file line that names each
 * one, finds the folder they are read from, and copies them into a program folder.
 * shippedDataFolder looks for a folder holding a "consulta" subfolder beside the running
 * executable. It falls back on the sources' data folder only when the executable lies inside the
 * build tree. shippedFormatsFolder appends "consulta" to that folder, and the two-argument
 * installShippedFormats passes it, with the real disk as source, to the four-argument form, which
 * does the copying.
 */
#include "formats/shipped.h"

#include "base/error.h"
#include "base/fs.h"
#include "base/path.h"
#include "formats/interpreter.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#ifndef KALDEX_DATA_FROM_BIN
// Each of these three macros can be set by the build; otherwise it takes the default given here.
#define KALDEX_DATA_FROM_BIN "../share/kaldex"
#endif
#ifndef KALDEX_SOURCE_DATA_DIR
#define KALDEX_SOURCE_DATA_DIR "data"
#endif
#ifndef KALDEX_BUILD_DIR
#define KALDEX_BUILD_DIR "."
#endif

namespace formats {

namespace {

// shippedFormatLines returns these pairs in this order, so the line numbers ascend as written,
// with no entry for 21, 26 or 27.
const ShippedFormat kShipped[] = {
    {12, "clientes.fmt"}, // customer sheet
    {13, "vendedor.fmt"}, // salesperson sheet
    {14, "factura.fmt"},  // invoice
    {15, "remision.fmt"}, // delivery note
    {16, "pedido.fmt"},   // order
    {17, "cotiza.fmt"},   // quotation
    {18, "movinv.fmt"},   // inventory movement
    {19, "cxcobrar.fmt"}, // receivables receipt
    {20, "cxpagar.fmt"},  // payables voucher
    {22, "devoluc.fmt"},  // return
    {23, "credito.fmt"},  // credit note
    {24, "producto.fmt"}, // product sheet
    {25, "proveedo.fmt"}, // supplier sheet
    {28, "compras.fmt"},  // purchase receipt
    {29, "ordencom.fmt"}, // purchase order
    {30, "devolcom.fmt"}, // purchase return
};

} // namespace

std::vector<std::pair<int, std::string>> shippedFormatLines()
{
    // Each entry's file name is copied into a std::string, so the result holds no pointer into the
    // static table.
    std::vector<std::pair<int, std::string>> out;
    for (const ShippedFormat& f : kShipped)
        out.emplace_back(f.line, f.fileName);
    return out;
}

std::string shippedDataFolder()
{
    base::FileSystem& disk = base::FileSystem::real();
    std::error_code error;
    // /proc/self/exe links to the running executable; this overload reports a failure through the
    // error code instead of throwing, and programFolder is then empty. For example,
    // "/opt/k/bin/kaldex" gives the folder "/opt/k/bin".
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    std::string programFolder = error ? std::string() : program.parent_path().string();
    std::string installed = base::joinPath(programFolder, KALDEX_DATA_FROM_BIN);
    // With no program folder both candidates would be relative to the working directory, so the
    // search is skipped.
    if (!programFolder.empty()) {
        // The folder above bin is tried before share/kaldex beside the program; a candidate counts
        // only when it holds a "consulta" subfolder.
        for (const std::string& folder : {installed, base::joinPath(programFolder, "share/kaldex")})
            if (disk.isDirectory(base::joinPath(folder, "consulta")))
                return std::filesystem::path(folder).lexically_normal().string();
    }
    // Only a program of the build tree reads the sources' copy.
    std::string buildTree = std::filesystem::path(KALDEX_BUILD_DIR).lexically_normal().string();
    // A starts-with test against the build folder plus "/", so a build folder "/b/build" accepts
    // "/b/build/bin" but not "/b/build2".
    if (programFolder.rfind(buildTree + "/", 0) == 0 || programFolder == buildTree)
        return KALDEX_SOURCE_DATA_DIR;
    // Where an installation keeps them, for the message that they are missing.
    return std::filesystem::path(installed).lexically_normal().string();
}

std::string shippedFormatsFolder()
{
    return base::joinPath(shippedDataFolder(), "consulta");
}

void installShippedFormats(base::FileSystem& fs, const std::string& programFolder)
{
    // Always reads from the real disk, whatever file system fs is; the four-argument form lets
    // both sides be given.
    installShippedFormats(fs, programFolder, base::FileSystem::real(), shippedFormatsFolder());
}

void installShippedFormats(base::FileSystem& fs, const std::string& programFolder, base::FileSystem& source,
                           const std::string& sourceFolder)
{
    // An empty listing is treated as a missing installation and stops before any folder is created
    // in the target.
    std::vector<std::string> names = source.list(sourceFolder);
    if (names.empty())
        throw base::IoError("No se encuentran los formatos de la instalación en " + sourceFolder);
    // Sorting makes the copy order independent of the order in which the listing returns names.
    std::sort(names.begin(), names.end());
    std::string target = base::joinPath(programFolder, kFormatsFolder);
    // The target folder is created before the first write, so a fresh program folder needs no
    // preparation.
    fs.makeDirectories(target);
    for (const std::string& name : names) {
        std::string from = base::joinPath(sourceFolder, name);
        // Subfolders are skipped, not copied recursively.
        if (source.isDirectory(from))
            continue;
        // The name goes through resolveCaseInsensitive against the target folder, the same lookup
        // formatFile uses when it opens a format; each file is read whole and written whole.
        fs.writeAll(base::resolveCaseInsensitive(fs, target, name), source.readAll(from));
    }
}

} // namespace formats
