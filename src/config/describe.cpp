/*
 * Reads and writes the button-help file of fixed-size records. Each record holds a title and a
 * description as Windows-1252 short strings at fixed offsets. describeTopic finds the file below
 * the program folder through resolveCaseInsensitive and decodes record n. writeDescribeFile
 * encodes the topics in vector order and writes them as one file, so topic n is element n of the
 * vector.
 */
#include "config/describe.h"

#include "base/codepage.h"
#include "base/coding.h"
#include "base/fs.h"
#include "base/path.h"
#include "config/recordfile.h"

namespace config {

namespace {
constexpr std::size_t kTitleOffset = 0, kTitleWidth = 12, kTextOffset = 12, kTextWidth = 251;

std::string describePath(base::FileSystem& fs, const std::string& programFolder)
{
    std::string ayuda = base::resolveCaseInsensitive(fs, programFolder, "ayuda");
    return base::resolveCaseInsensitive(fs, ayuda, "describe.des");
}
} // namespace

std::string DescribeTopic::encode() const
{
    std::string record(kDescribeRecordSize, '\0');
    base::putShortString(record.data() + kTitleOffset, kTitleWidth, base::fromUtf8(title, base::CodePage::Cp1252));
    base::putShortString(record.data() + kTextOffset, kTextWidth, base::fromUtf8(description, base::CodePage::Cp1252));
    return record;
}

DescribeTopic DescribeTopic::decode(const std::string& bytes)
{
    // Short input is zero-padded to the record size, so a truncated record decodes with empty or
    // cut texts instead of failing.
    std::string record = bytes;
    record.resize(kDescribeRecordSize, '\0');
    DescribeTopic t;
    t.title = base::toUtf8(base::getShortString(record.data() + kTitleOffset, kTitleWidth), base::CodePage::Cp1252);
    t.description = base::toUtf8(base::getShortString(record.data() + kTextOffset, kTextWidth), base::CodePage::Cp1252);
    return t;
}

std::string DescribeTopic::text() const
{
    // An empty title shows only the description; when both are present they are joined by a
    // newline.
    if (title.empty())
        return description;
    return description.empty() ? title : title + "\n" + description;
}

std::optional<DescribeTopic> describeTopic(base::FileSystem& fs, const std::string& programFolder, int n)
{
    std::string path = describePath(fs, programFolder);
    // A negative n or a missing file gives nullopt before the file is opened.
    if (n < 0 || !fs.exists(path))
        return std::nullopt;
    RecordFile file(fs, path, kDescribeRecordSize, base::OpenMode::Read);
    if (n >= file.count())
        return std::nullopt;
    return DescribeTopic::decode(file.read(n));
}

void writeDescribeFile(base::FileSystem& fs, const std::string& programFolder, const std::vector<DescribeTopic>& topics)
{
    std::string folder = base::resolveCaseInsensitive(fs, programFolder, "ayuda");
    fs.makeDirectories(folder);
    std::string bytes;
    for (const auto& t : topics)
        bytes += t.encode();
    // The file is written under the resolved folder with the name "describe.des" as given here.
    fs.writeAll(base::joinPath(folder, "describe.des"), bytes);
}

} // namespace config
