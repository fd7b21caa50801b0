#pragma once
// The document formats that ship with the program (data/consulta): an invoice and the other
// sales documents, purchase documents, inventory movements, receivables and payables receipts,
// and the sheets of a customer, supplier, salesperson and product, with the company logo they
// draw. An installation copies them into program folder + "\consulta\" and names them in the
// format lines of its company file.
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace base {
class FileSystem;
}

namespace formats {

struct ShippedFormat
{
    int line;             // the company-file line that names the format
    const char* fileName; // in "\consulta\"
};

// Company-file lines 12 to 30 that name formats (21, 26 and 27 name none) as (line, file name)
// pairs, for the writer of a company file.
std::vector<std::pair<int, std::string>> shippedFormatLines();

// The folder of the files that ship with the program (data/ of the sources). An installed program
// finds it from its own place: share/kaldex above its bin folder ("cmake --install"), or
// share/kaldex beside it. A program run from the build tree falls back on the sources' data/;
// an installed one never does, so it cannot depend on a source tree that is not shipped.
std::string shippedDataFolder();
// Where the shipped formats are read from: the "consulta" folder of shippedDataFolder().
std::string shippedFormatsFolder();

// Copies every shipped file (formats and the logo) into program folder + "\consulta\", replacing
// files of the same name. Throws base::IoError when the shipped files cannot be read or written.
void installShippedFormats(base::FileSystem& fs, const std::string& programFolder);
void installShippedFormats(base::FileSystem& fs, const std::string& programFolder, base::FileSystem& source,
                           const std::string& sourceFolder);

} // namespace formats
