#pragma once
// The button-help file "\ayuda\describe.des" below the program folder: 263-byte records read by
// number (0-based), one topic each; a right-button press on a toolbar button shows its topic.
//   OFFSET SIZE DESCRIPTION (short strings: length byte + characters, zero padded; Windows-1252)
//   0      12   title, up to 11 characters
//   12     251  description, up to 250 characters
#include <optional>
#include <string>
#include <vector>

namespace base {
class FileSystem;
}

namespace config {

constexpr std::size_t kDescribeRecordSize = 263;
constexpr const char* kDescribeFile = "\\ayuda\\describe.des";

struct DescribeTopic
{
    std::string title;
    std::string description;

    std::string encode() const; // 263 bytes, texts cut to their widths
    static DescribeTopic decode(const std::string& bytes);
    // What the help popup shows: the title followed by the description.
    std::string text() const;
};

// Topic n of the program folder's describe file; nullopt when the file is missing or has no
// record n.
std::optional<DescribeTopic> describeTopic(base::FileSystem& fs, const std::string& programFolder, int n);
// Writes the whole file (installation and tests).
void writeDescribeFile(base::FileSystem& fs, const std::string& programFolder,
                       const std::vector<DescribeTopic>& topics);

} // namespace config
