// The text of the RTF help files, as the help viewer shows it.
#include "base/codepage.h"
#include "base/fs.h"
#include "base/path.h"
#include "shell/rtf.h"

#include <gtest/gtest.h>

#include <string>

using shell::rtfToText;

TEST(Rtf, TextDropsFormattingAndDecodesCharacters)
{
    struct Case
    {
        const char* rtf;
        const char* text;
    };
    const Case cases[] = {
        {"{\\rtf1 Hola\\par Mundo}", "Hola\nMundo"},
        {"{\\rtf1{\\colortbl;\\red0\\green0\\blue0;}{\\*\\generator Wordpad;}Texto}", "Texto"},
        {"{\\rtf1 A\\tab B\\line C}", "A\tB\nC"},
        {"{\\rtf1 llaves \\{ \\} y \\\\}", "llaves { } y \\"},
        {"{\\rtf1 a\\'f1o \\u241?o}", "año ño"},
        {"{\\rtf1\\uc2 x\\u8364\\'80\\'80y}", "x€y"},
        // The font table, a picture with its binary data, bold and italics.
        {"{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20 {\\b Clientes}\\par {\\i F1} ayuda}",
         "Clientes\nF1 ayuda"},
        {"{\\rtf1 a{\\pict\\wmetafile8 \\bin4 {}\\\\}b}", "ab"},
        {"{\\rtf1 uno\\~dos\\_tres\\-cuatro}", "uno dos-trescuatro"},
        {"{\\rtf1 \\ldblquote S\\'ed\\rdblquote\\emdash no}", "“Sí”—no"},
        // Writer line ends are layout; a control word ends at its one blank.
        {"{\\rtf1 Una\r\nl\\'ednea\\par\r\nOtra}", "Unalínea\nOtra"},
        // A character beyond the first 65536 comes as a surrogate pair.
        {"{\\rtf1 \\u-10179?\\u-8694?.}", "😊."},
        // \uc is kept per group: the outer \uc1 comes back after the group.
        {"{\\rtf1 {\\uc0 \\u233}\\u233?}", "éé"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rtfToText(c.rtf), c.text) << c.rtf;
}

TEST(Rtf, DamagedInputIsReadAsFarAsItGoesAndGivesValidText)
{
    static const char kControlBytes[] = "{\\rtf1 a\0b\x01"
                                        "c}";
    struct Case
    {
        std::string rtf;
        std::string text;
    };
    const Case cases[] = {
        {"{\\rtf1 sin cerrar", "sin cerrar"},
        {"{\\rtf1 de m\\'as}}} cierres}", "de mas cierres"},
        {"{\\rtf1 mal \\'zz escape}", "mal zz escape"},
        {"{\\rtf1 corto \\'", "corto "},
        {"{\\rtf1 fin \\", "fin "},
        {"{\\rtf1 \\u99999999999999999999? enorme}", "? enorme"},
        {"{\\rtf1 \\u-10240? sola}", " sola"},          // an unpaired first half
        {"{\\rtf1 \\u-9000? sola}", " sola"},           // an unpaired second half
        {"{\\rtf1 nulo\\'00 y \\u0 fin}", "nulo y in"}, // \u0 shows nothing, its stand-in "f" goes
        {"{\\rtf1 \\uc99999999999 \\u233 abc}", "é"},   // stand-ins beyond the text
        {"{\\rtf1 \\bin999999 todo}", ""},
        {"{\\rtf1 \\bin-5 x}", "x"},
        {std::string(kControlBytes, sizeof kControlBytes - 1), "abc"},
        {"{\\rtf1 \\" + std::string(100, 'x') + " palabra}", "palabra"},
    };
    for (const Case& c : cases) {
        std::string text = rtfToText(c.rtf);
        EXPECT_EQ(text, c.text) << c.rtf;
        EXPECT_TRUE(base::isValidUtf8(text)) << c.rtf;
    }
}

TEST(Rtf, TheShippedHelpPagesReadAsSpanishText)
{
    base::FileSystem& fs = base::FileSystem::real();
    const std::pair<const char*, const char*> pages[] = {
        {"principal.rtf", "Kaldex - Ventana Principal\n"},
        {"clientes.rtf", "Catálogo de Clientes\n"},
        {"vendedor.rtf", "Catálogo de Vendedores\n"},
    };
    for (const auto& [page, title] : pages) {
        std::string bytes = fs.readAll(base::joinPath(KALDEX_SOURCE_DIR "/data/ayuda", page));
        ASSERT_TRUE(shell::isRtf(bytes)) << page;
        std::string text = rtfToText(bytes);
        EXPECT_EQ(text.rfind(title, 0), 0u) << page << ": " << text.substr(0, 60);
        EXPECT_EQ(text.find('\\'), std::string::npos) << page << ": no control word shows";
        EXPECT_EQ(text.find('{'), std::string::npos) << page;
    }
}
