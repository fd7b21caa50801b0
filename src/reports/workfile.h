#pragma once
// The query engine's work files and the two description files the report window reads, below the
// program folder's "\tempo". Texts are UTF-8 in memory and Windows-1252 on disk.
//
// Row record, narrow form (410 bytes) / wide form (530 bytes, the customer and salesperson lists):
//   OFFSET            SIZE      DESCRIPTION
//   0                 101       key 1, short string of up to 100 characters
//   101               101       key 2, short string of up to 100 characters
//   202 + s*(n-1)     s         column n (1..8): s = 26 (up to 25 characters) or 41 (up to 40)
// Short string: one length byte, the characters, zero bytes up to the slot's width.
//
// Widths file "\tempo\anchos.tmp": one 20-byte record, ten signed 16-bit little-endian widths in
// characters: key 1, key 2, columns 1 to 8.
//
// Labels file "\tempo\etique.tmp": two 260-byte records of ten 26-byte short strings:
//   OFFSET            RECORD 1               RECORD 2
//   0                 label of key 1         report title
//   26                label of key 2         report title
//   52 + 26*(n-1)     title of column n      type letter of column n
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace base {
class FileSystem;
}

namespace reports {

constexpr int kColumns = 8;
constexpr std::size_t kKeySlot = 101;
constexpr std::size_t kNarrowSlot = 26;
constexpr std::size_t kWideSlot = 41;
constexpr std::size_t kNarrowRecord = 2 * kKeySlot + kColumns * kNarrowSlot; // 410
constexpr std::size_t kWideRecord = 2 * kKeySlot + kColumns * kWideSlot;     // 530

// Names of the work files below the program folder.
inline constexpr const char* kConcenFile = "\\tempo\\concen.tmp";
inline constexpr const char* kOrdenFile = "\\tempo\\orden.tmp";
inline constexpr const char* kFinalFile = "\\tempo\\final.tmp";
inline constexpr const char* kWidthsFile = "\\tempo\\anchos.tmp";
inline constexpr const char* kLabelsFile = "\\tempo\\etique.tmp";
inline constexpr const char* kExportFile = "\\tempo\\exel.tmp";

struct Row
{
    std::string key1;
    std::string key2;
    std::array<std::string, kColumns> columns;

    // The end record: key 1 "*", key 2 empty, every column "0".
    static Row end();
    bool isEnd() const { return key1 == "*"; }
    // The records the report does not show: the type record (key 1 empty) and end records.
    bool isHidden() const { return key1.empty() || key1 == "*"; }
    bool operator==(const Row&) const = default;
};

std::size_t recordSize(bool wide);
// Appends the record of `row` to `out` (texts cut to their slots).
void encodeRow(const Row& row, bool wide, std::string& out);
// Reads one record of `recordSize(wide)` bytes.
Row decodeRow(const char* record, bool wide);

// Writes a whole work file (created or emptied). Throws base::IoError.
void writeRows(base::FileSystem& fs, const std::string& path, const std::vector<Row>& rows, bool wide);
void writeEncoded(base::FileSystem& fs, const std::string& path, const std::string& bytes);
// Reads a whole work file; its form is told by its length (a multiple of 530 that is no multiple
// of 410 is wide) unless `wide` is given. A missing file is an empty result. Throws base::IoError.
std::vector<Row> readRows(base::FileSystem& fs, const std::string& path);
bool isWideFile(std::uint64_t byteSize);

using Widths = std::array<int, 2 + kColumns>;
void writeWidths(base::FileSystem& fs, const std::string& path, const Widths& widths);
// Nothing read when the file is missing or short: the caller keeps the widths it had.
bool readWidths(base::FileSystem& fs, const std::string& path, Widths& widths);

struct Labels
{
    std::string key1, key2;
    std::array<std::string, kColumns> titles;
    std::string title;                       // record 2: the report title
    std::array<std::string, kColumns> kinds; // record 2: the type letters of the last run
};
void writeLabels(base::FileSystem& fs, const std::string& path, const Labels& labels);
Labels readLabels(base::FileSystem& fs, const std::string& path);

} // namespace reports
