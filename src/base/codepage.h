#pragma once
// Conversion between UTF-8 (the program's text in memory) and the single-byte code pages of
// stored files. Characters with no place in the target code page become '?'.
#include <cstddef>
#include <string>
#include <string_view>

namespace base {

enum class CodePage
{
    Cp1252,
    Cp850,
    Cp437,
};

std::string toUtf8(std::string_view bytes, CodePage cp);
std::string fromUtf8(std::string_view utf8, CodePage cp);
// Cuts UTF-8 text to at most n characters (code points), never splitting one.
std::string utf8Left(std::string_view utf8, std::size_t n);
std::size_t utf8Length(std::string_view utf8);
bool isValidUtf8(std::string_view bytes);
// The program's own text files are Windows-1252, but readers take UTF-8 when the bytes are
// valid UTF-8 with at least one multi-byte character.
std::string decodeTextFile(std::string_view bytes);

} // namespace base
