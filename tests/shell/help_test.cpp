// Help files reach the viewer through the controllers: found whatever the case of their name,
// read as the viewer shows them, or reported missing.
#include "base/clock.h"
#include "base/fs.h"
#include "shell/help.h"
#include "shell/scriptedui.h"
#include "shell/session.h"

#include <gtest/gtest.h>

namespace {
struct HelpHarness
{
    base::MemoryFileSystem fs;
    shell::ScriptedUi ui;
    base::FixedClock clock{base::Date{2026, 12, 12}};
    shell::Session session{fs, ui, clock, "/kaldex/kaldex.ini", "/kaldex"};
};
} // namespace

TEST(Help, AFileIsShownAsItsKindReadsOrReportedMissing)
{
    HelpHarness h;
    shell::showHelpFile(h.session, "/kaldex\\ayuda\\principal.rtf");
    EXPECT_EQ(h.ui.messages, std::vector<std::string>{"El Archivo /kaldex\\ayuda\\principal.rtf No Existe"});
    EXPECT_TRUE(h.ui.helpDocuments.empty());

    struct Case
    {
        const char* stored; // the file as it lies on disk
        const char* asked;  // the path the window asks for
        std::string bytes;
        std::string text;
        bool html;
    };
    const Case cases[] = {
        {"/kaldex/ayuda/PRINCIPAL.RTF", "/kaldex\\ayuda\\principal.rtf",
         "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Bienvenido a la ayuda\\par Secci\\'f3n 1}",
         "Bienvenido a la ayuda\nSección 1", false},
        {"/kaldex/ayuda/notas.htm", "/kaldex\\ayuda\\Notas.htm", "<p>Hola</p>", "<p>Hola</p>", true},
        {"/kaldex/ayuda/leeme.txt", "/kaldex\\ayuda\\leeme.txt", "A\xf1o", "Año", false}, // Windows-1252
        {"/kaldex/ayuda/utf8.txt", "/kaldex\\ayuda\\utf8.txt", "Año", "Año", false},
    };
    for (const Case& c : cases) {
        h.ui.helpDocuments.clear();
        h.fs.writeAll(c.stored, c.bytes);
        shell::showHelpFile(h.session, c.asked);
        ASSERT_EQ(h.ui.helpDocuments.size(), 1u) << c.asked;
        EXPECT_EQ(h.ui.helpDocuments[0].text, c.text) << c.asked;
        EXPECT_EQ(h.ui.helpDocuments[0].html, c.html) << c.asked;
        EXPECT_EQ(h.ui.helpDocuments[0].name, std::string(c.stored).substr(std::string("/kaldex/ayuda/").size()));
    }
    EXPECT_EQ(h.ui.messages.size(), 1u) << "only the missing file was reported";
}
