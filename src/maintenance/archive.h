#pragma once
// A backup as one compressed archive (zip, deflate) holding the company's table files and a
// manifest of their SHA-256 checksums, one line per file as sha256sum writes them:
//   <64 hex digits><two blanks><file name>
// Restore reads the whole archive and checks it before the data folder is touched: the archive's
// own structure and CRCs, one manifest line per file and one file per line, names that are plain
// table file names (nothing that could point outside the data folder), every checksum, and every
// table opening and reading through the engine.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace base {
class FileSystem;
}

namespace maintenance {

constexpr const char* kManifestName = "MANIFIESTO.SHA256";
constexpr const char* kArchiveDefaultName = "respaldo.zip";

// A refused archive; the message is for the person.
class ArchiveError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct ArchiveFile
{
    std::string name;
    std::string bytes;
};

std::string sha256Hex(const std::string& bytes);

// Whether a name may be written into a data folder: a plain file name (no folder part, no "..",
// no drive, no control character) ending in .dbf, .mdx or .dbt.
bool isTableFileName(const std::string& name);

// Writes the files into a new archive at `path` (through a temporary file renamed over it, so an
// older archive of that name stays whole until the new one is). `step` is called after each file.
void writeArchive(base::FileSystem& fs, const std::string& path, const std::vector<ArchiveFile>& files,
                  const std::function<void(std::size_t done)>& step = {});

// Reads and checks the whole archive as described above; ArchiveError when anything is wrong.
std::vector<ArchiveFile> readVerifiedArchive(base::FileSystem& fs, const std::string& path);

} // namespace maintenance
