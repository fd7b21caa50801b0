// The RTF reader of the help viewer. Input: a help file. Whatever the bytes, reading must end
// without an exception and give valid UTF-8 with no more text than the input could hold; a crash,
// a hang or invalid text is a bug.
#include "base/codepage.h"
#include "shell/help.h"
#include "shell/rtf.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string text = shell::rtfToText(bytes);
    // Each input byte gives at most one character of at most four bytes.
    if (!base::isValidUtf8(text) || text.size() > 4 * size)
        std::abort();
    // The same bytes as a help file of each kind.
    for (const char* name : {"ayuda.rtf", "ayuda.htm", "ayuda.txt"}) {
        shell::HelpDocument document = shell::helpDocument(name, std::string(bytes));
        if (!base::isValidUtf8(document.text))
            std::abort();
    }
    return 0;
}
