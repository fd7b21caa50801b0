#pragma once
// "ayuda\describe.des": the help topics of toolbar buttons, fixed 263-byte records read by topic
// number.
//   OFFSET SIZE DESCRIPTION (short strings: length byte + Windows-1252 characters, zero padded)
//   0      12   title, up to 11 characters
//   12     251  description, up to 250 characters
#include <optional>
#include <string>

namespace shell {

class Session;

constexpr std::size_t kButtonHelpRecordSize = 263;

struct ButtonHelp
{
    std::string title;
    std::string description;
    std::string encode() const;
    static ButtonHelp decode(const std::string& bytes);
};

// Record `topic` of program folder + "\ayuda\describe.des"; nullopt when the record lies beyond
// the file's end. A missing file or a read error is shown and gives nullopt.
std::optional<ButtonHelp> readButtonHelp(Session& session, int topic);

} // namespace shell
