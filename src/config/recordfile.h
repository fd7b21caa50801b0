#pragma once
// Files of fixed-size records numbered from 0 (users file, field catalogue, work files).
// One reader/writer serves all of them; the record layouts live with their owners.
#include <cstdint>
#include <memory>
#include <string>

namespace base {
class File;
class FileSystem;
enum class OpenMode;
} // namespace base

namespace config {

class RecordFile
{
public:
    // Throws base::IoError when the file cannot be opened.
    RecordFile(base::FileSystem& fs, const std::string& path, std::size_t recordSize, base::OpenMode mode);
    ~RecordFile();
    std::size_t recordSize() const { return m_recordSize; }
    // Whole records in the file (a trailing partial record is not counted).
    std::int64_t count();
    // Length of the file in bytes, so a reader can tell a truncated file from a whole one.
    std::uint64_t byteSize();
    // Throws base::IoError when the record is beyond the end.
    std::string read(std::int64_t index);
    // Overwrites record `index` or, at index == count(), adds it; a trailing partial record is
    // overwritten. Throws std::invalid_argument when record.size() != recordSize() and
    // base::IoError when the index lies beyond the end.
    void write(std::int64_t index, const std::string& record);
    void append(const std::string& record);

private:
    std::unique_ptr<base::File> m_file;
    std::size_t m_recordSize;
    std::string m_path;
};

} // namespace config
