#pragma once
// The label file "\tempo\leecodigo.tmp" that Imprime Código hands to the label program
// (kaldex-etiquetas): one fixed record of 82 bytes, in Windows-1252.
//
//   OFFSET SIZE DESCRIPTION
//   0      21   product key: short string (length byte, then up to 20 characters)
//   21     61   description: short string (length byte, then up to 60 characters)
#include <cstddef>
#include <string>
#include <string_view>

namespace base {
class FileSystem;
} // namespace base

namespace catalogues {

inline constexpr const char* kLabelFile = "\\tempo\\leecodigo.tmp"; // below the program folder
inline constexpr const char* kLabelProgram = "kaldex-etiquetas";
constexpr std::size_t kLabelRecordSize = 82;
constexpr std::size_t kLabelKeyLength = 20;
constexpr std::size_t kLabelDescriptionLength = 60;

struct Label
{
    std::string key;         // UTF-8
    std::string description; // UTF-8

    // The record; texts longer than their slot are cut (the caller refuses a key that does not fit).
    std::string encode() const;
    // Throws std::runtime_error with the Spanish message when the record is not 82 bytes long.
    static Label decode(std::string_view record);
};

// The label file of a program folder.
std::string labelPath(const std::string& programFolder);
// Writes the label file, making "\tempo" when it is missing. Throws base::IoError.
void writeLabel(base::FileSystem& fs, const std::string& programFolder, const Label& label);
// Reads it. Throws base::IoError when it cannot be read, std::runtime_error when it is no label.
Label readLabel(base::FileSystem& fs, const std::string& programFolder);

} // namespace catalogues
