#pragma once
// Report lists: the files ending ".for" of the "\report" folder below the program folder
// ("\report\proveedo.for"), one per table, naming the saved queries (field selections) made for
// it. Fixed 187-byte records numbered from 0, texts in Windows-1252:
//   OFFSET SIZE DESCRIPTION
//   0      61   file name of the saved query, up to 60 characters (length byte + characters, zero padded)
//   61     126  its description, up to 125 characters (the same)
#include <string>
#include <vector>

namespace base {
class FileSystem;
}

namespace config {

constexpr std::size_t kReportListRecordSize = 187;
constexpr const char* kReportFolder = "report";
// Where a list being rewritten is written first, in the same folder.
constexpr const char* kReportListScratch = "Cliente2.for";

struct ReportListEntry
{
    std::string file;        // offset 0
    std::string description; // offset 61

    std::string encode() const; // 187 bytes, texts cut to their widths
    // Throws std::invalid_argument when fewer than 187 bytes are given.
    static ReportListEntry decode(const std::string& bytes);
    bool operator==(const ReportListEntry&) const = default;
};

// The path of a list ("proveedo.for") below the program folder.
std::string reportListPath(const std::string& programFolder, const std::string& listName);
// The file a list entry names: an absolute name as it stands, a bare name inside the "\report"
// folder. Stored names written with '\' are read with the platform's separator.
std::string reportEntryPath(base::FileSystem& fs, const std::string& programFolder, const std::string& file);

// Every entry of the list, in file order; none when the list does not exist. Throws base::IoError
// when it cannot be read.
std::vector<ReportListEntry> readReportList(base::FileSystem& fs, const std::string& programFolder,
                                            const std::string& listName);
// The entries offered to the person: those whose query file exists. When an entry names a
// missing file, the list is written again without it: the surviving entries go to the scratch list
// first, which then takes the list's place in one step, so the list is never found half written.
// Throws base::IoError when the list cannot be read or written.
std::vector<ReportListEntry> offeredReports(base::FileSystem& fs, const std::string& programFolder,
                                            const std::string& listName);
// Adds an entry at the end of the list, creating the "\report" folder and the list when they are
// missing.
void appendReport(base::FileSystem& fs, const std::string& programFolder, const std::string& listName,
                  const ReportListEntry& entry);

} // namespace config
