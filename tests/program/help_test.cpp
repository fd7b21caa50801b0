// Ayuda > Ver Temas and each window's Temas open a help page the program files install.
#include "harness.h"

#include "base/path.h"
#include "catalogues/clientes.h"
#include "catalogues/vendedor.h"
#include "demo/demo.h"

#include <functional>

// Each command must open exactly one page that the installed program files supply; afterwards,
// with principal.rtf removed, Ver Temas must show a message instead.
TEST(Help, EveryHelpCommandOpensAnInstalledPage)
{
    Harness h;
    // The pages that the cases below expect, and the ayuda/principal.rtf removed later, are
    // installed into the program folder by this call.
    demo::installProgramFiles(base::FileSystem::real(), h.inst.programFolder);
    struct Case
    {
        const char* command;
        std::function<void()> run;
        const char* name;
        const char* title;
    };
    auto& registry = h.session.registry();
    // Each lambda looks up its catalogue window in the registry only when the lambda runs, not
    // when this table is built.
    const Case cases[] = {
        {"Ver Temas", [&] { h.main().VerTemas1Click(); }, "principal.rtf", "Kaldex - Ventana Principal"},
        {"Clientes > Temas", [&] { registry.as<catalogues::TFormaClientes>().Temas1Click(); }, "clientes.rtf",
         "Catálogo de Clientes"},
        {"Vendedores > Temas", [&] { registry.as<catalogues::TFormaVendedor>().Temas1Click(); }, "vendedor.rtf",
         "Catálogo de Vendedores"},
    };
    for (const Case& c : cases) {
        // Cleared before every command so the size check counts only the page that this command
        // opened.
        h.ui.helpDocuments.clear();
        c.run();
        ASSERT_EQ(h.ui.helpDocuments.size(), 1u) << c.command;
        EXPECT_EQ(h.ui.helpDocuments[0].name, c.name) << c.command;
        EXPECT_FALSE(h.ui.helpDocuments[0].html);
        // rfind(title, 0) returns 0 only when the text begins with the title, so this is a prefix
        // check, not a search anywhere in the page.
        EXPECT_EQ(h.ui.helpDocuments[0].text.rfind(c.title, 0), 0u) << c.command;
    }
    EXPECT_TRUE(h.ui.messages.empty());

    // Without the page the command says which file is missing.
    std::string page = base::joinPath(h.inst.programFolder, "ayuda/principal.rtf");
    // With the page gone, no document may open and a single message must name the file.
    base::FileSystem::real().remove(page);
    h.ui.helpDocuments.clear();
    h.main().VerTemas1Click();
    EXPECT_TRUE(h.ui.helpDocuments.empty());
    // The expected path is built with backslashes, unlike the forward-slash path removed above, so
    // this also fixes how the message spells the path.
    EXPECT_EQ(h.ui.messages,
              std::vector<std::string>{"El Archivo " + base::joinPath(h.inst.programFolder, "\\ayuda\\principal.rtf") +
                                       " No Existe"});
}
