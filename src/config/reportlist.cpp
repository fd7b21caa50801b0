/*
 * Converts report list entries to and from 187-byte records and manages each list inside the
 * report folder, resolving every path without regard to letter case first. readReportList decodes
 * every record in file order. offeredReports keeps the entries whose query file exists and is no
 * directory; only when some were dropped does it write the survivors to the scratch list and
 * rename that over the list. appendReport creates the folder and the list as needed and adds one
 * record at the end.
 */
#include "config/reportlist.h"

#include "base/codepage.h"
#include "base/coding.h"
#include "base/fs.h"
#include "base/path.h"
#include "config/recordfile.h"

#include <stdexcept>

namespace config {

namespace {
constexpr std::size_t kFileWidth = 61;
// Each width counts the length byte, so 60 and 125 characters fit; the two fields fill the record
// exactly, 61 + 126 = 187.
constexpr std::size_t kDescriptionOffset = 61, kDescriptionWidth = 126;

// "C:\report\a.qry" passes the drive test (colon at index 1, separator at index 2); "a.qry" fails
// both tests and is taken as relative.
bool isAbsolute(const std::string& path)
{
    // "C:\..." of a list written on Windows, or a path of this platform.
    return (!path.empty() && (path[0] == '/' || path[0] == '\\')) ||
           (path.size() > 2 && path[1] == ':' && (path[2] == '\\' || path[2] == '/'));
}
} // namespace

std::string ReportListEntry::encode() const
{
    // Starting from zeros keeps the padding after each short string zero.
    std::string record(kReportListRecordSize, '\0');
    base::putShortString(record.data(), kFileWidth, base::fromUtf8(file, base::CodePage::Cp1252));
    base::putShortString(record.data() + kDescriptionOffset, kDescriptionWidth,
                         base::fromUtf8(description, base::CodePage::Cp1252));
    return record;
}

ReportListEntry ReportListEntry::decode(const std::string& bytes)
{
    if (bytes.size() < kReportListRecordSize)
        throw std::invalid_argument("ReportListEntry::decode: short record");
    return {base::toUtf8(base::getShortString(bytes.data(), kFileWidth), base::CodePage::Cp1252),
            base::toUtf8(base::getShortString(bytes.data() + kDescriptionOffset, kDescriptionWidth),
                         base::CodePage::Cp1252)};
}

std::string reportListPath(const std::string& programFolder, const std::string& listName)
{
    return base::joinPath(base::joinPath(programFolder, kReportFolder), listName);
}

std::string reportEntryPath(base::FileSystem& fs, const std::string& programFolder, const std::string& file)
{
    std::string native = base::nativePath(file);
    // The test runs on the stored name, and it accepts either separator.
    if (isAbsolute(file))
        return base::resolveCaseInsensitive(fs, native);
    return base::resolveCaseInsensitive(fs, base::joinPath(base::joinPath(programFolder, kReportFolder), native));
}

std::vector<ReportListEntry> readReportList(base::FileSystem& fs, const std::string& programFolder,
                                            const std::string& listName)
{
    std::string path = base::resolveCaseInsensitive(fs, reportListPath(programFolder, listName));
    std::vector<ReportListEntry> entries;
    // A missing list reads as empty rather than failing.
    if (!fs.exists(path))
        return entries;
    RecordFile list(fs, path, kReportListRecordSize, base::OpenMode::Read);
    for (std::int64_t i = 0, n = list.count(); i < n; ++i)
        entries.push_back(ReportListEntry::decode(list.read(i)));
    return entries;
}

std::vector<ReportListEntry> offeredReports(base::FileSystem& fs, const std::string& programFolder,
                                            const std::string& listName)
{
    std::vector<ReportListEntry> all = readReportList(fs, programFolder, listName);
    std::vector<ReportListEntry> offered;
    for (const auto& entry : all) {
        std::string path = reportEntryPath(fs, programFolder, entry.file);
        if (fs.exists(path) && !fs.isDirectory(path))
            offered.push_back(entry);
    }
    // Nothing was dropped, so the list on disk is left untouched.
    if (offered.size() == all.size())
        return offered;
    std::string scratch =
        base::resolveCaseInsensitive(fs, base::joinPath(programFolder, kReportFolder), kReportListScratch);
    {
        // The enclosing block ends this RecordFile before the rename below.
        RecordFile out(fs, scratch, kReportListRecordSize, base::OpenMode::Create);
        for (const auto& entry : offered)
            out.append(entry.encode());
    }
    // Until the rename the old list stands whole; after it, the new one.
    fs.rename(scratch, base::resolveCaseInsensitive(fs, reportListPath(programFolder, listName)));
    return offered;
}

void appendReport(base::FileSystem& fs, const std::string& programFolder, const std::string& listName,
                  const ReportListEntry& entry)
{
    std::string folder = base::resolveCaseInsensitive(fs, base::joinPath(programFolder, kReportFolder));
    if (!fs.isDirectory(folder))
        fs.makeDirectories(folder);
    std::string path = base::resolveCaseInsensitive(fs, folder, listName);
    // Creating an empty list first lets the ReadWrite open below find an existing file.
    if (!fs.exists(path))
        RecordFile(fs, path, kReportListRecordSize, base::OpenMode::Create);
    // append writes at the current record count, so the entry lands after every existing one.
    RecordFile(fs, path, kReportListRecordSize, base::OpenMode::ReadWrite).append(entry.encode());
}

} // namespace config
