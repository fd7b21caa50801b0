#include "config/settings.h"
#include "config/users.h"
#include "harness.h"
#include "program/configuracion.h"
#include "shell/windownames.h"

using program::TFormaConfiguracionGeneral;

namespace {
std::unique_ptr<TFormaConfiguracionGeneral> openSettings(Harness& h)
{
    auto w = h.session.registry().create(shell::win::kConfiguracionGeneral);
    auto* settings = dynamic_cast<TFormaConfiguracionGeneral*>(w.release());
    settings->FormActivate();
    return std::unique_ptr<TFormaConfiguracionGeneral>(settings);
}
} // namespace

TEST(SettingsScreen, LoadsAndSavesTheFortyLines)
{
    Harness h;
    auto s = openSettings(h);
    EXPECT_EQ(s->lines[4], "15");
    EXPECT_EQ(s->lines[8], "Comercial Prueba, S.A. de C.V.");
    EXPECT_FALSE(s->facturarSinExistencias);

    s->edit0 = "3";
    s->Edit0Change();
    ASSERT_EQ(h.ui.messages, std::vector<std::string>{"No Existe La Empresa  3"});
    s->lines[8] = "Tercera Empresa";
    s->facturarSinExistencias = true;
    s->colours[0].checked = true;
    s->colours[0].colour = "clRed";
    s->edit25 = "secreta";
    s->edit26 = "Ana";
    s->BotonGuardarClick();

    std::string bytes = fixtures::readFile(config::companyFilePath(h.inst.programFolder, 3));
    auto lines = config::readTextLines(base::FileSystem::real(), config::companyFilePath(h.inst.programFolder, 3));
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 40u);
    EXPECT_EQ((*lines)[8], "Tercera Empresa");
    EXPECT_EQ((*lines)[20], "S");
    EXPECT_EQ((*lines)[30], "N");
    EXPECT_EQ((*lines)[31], "clRed");
    EXPECT_EQ((*lines)[32], "N");
    EXPECT_EQ((*lines)[25], "") << "a user's key is never written to the company file";
    EXPECT_EQ((*lines)[26], "Ana");
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");

    // Reading back on a fresh screen: colour lines set the colour only; the boxes stay unticked.
    auto again = openSettings(h);
    again->edit0 = "3";
    again->Edit0Change();
    EXPECT_TRUE(again->facturarSinExistencias);
    EXPECT_EQ(again->colours[0].colour, "clRed");
    EXPECT_FALSE(again->colours[0].checked);
}

TEST(SettingsScreen, NegativeOrZeroCompanyNumbers)
{
    Harness h;
    auto s = openSettings(h);
    s->lines[8] = "sin tocar";
    s->edit0 = "-4";
    s->Edit0Change();
    EXPECT_EQ(s->edit0, "0");
    s->Edit0Change();
    EXPECT_EQ(s->lines[8], "sin tocar");
    EXPECT_TRUE(h.ui.messages.empty());
}

TEST(SettingsScreen, ColourLinesReadBack)
{
    const struct
    {
        const char* line;
        bool systemMenu;
        const char* colour;
    } cases[] = {{"N", true, ""},         {"12", true, ""},          {"-3", true, ""},
                 {"0", false, "clBlack"}, {"clRed", false, "clRed"}, {"$00FF8000", false, "$00FF8000"}};
    for (const auto& c : cases) {
        auto r = program::readColourLine(c.line);
        EXPECT_EQ(r.systemMenu, c.systemMenu) << c.line;
        EXPECT_EQ(r.colour, c.colour) << c.line;
    }
}

TEST(SettingsScreen, F4OpensTheColourDialog)
{
    Harness h;
    auto s = openSettings(h);
    h.ui.colourAnswers = {std::string("clBlue"), std::nullopt};
    s->ColourKeyDown(2, 115);
    EXPECT_EQ(s->colours[2].colour, "clBlue");
    s->ColourKeyDown(2, 115);
    EXPECT_EQ(s->colours[2].colour, "clBlue");
    s->ColourKeyDown(2, 13);
    EXPECT_TRUE(h.ui.allAnswersUsed());
}

TEST(SettingsScreen, UsersPageNewChangeDelete)
{
    Harness h;
    auto s = openSettings(h);
    config::UsersFile users(base::FileSystem::real(), h.inst.programFolder);

    s->nume = 1;
    s->NumeChange();
    EXPECT_EQ(s->edit26, "Mostrador");
    EXPECT_EQ(s->edit25, "mostrador");
    EXPECT_EQ(s->numeMaximum, 1);
    EXPECT_TRUE(s->rights[1]);
    EXPECT_FALSE(s->rights[0]);
    EXPECT_EQ(s->usuarioPagina, "Mostrador");

    s->BotonNuevoClick();
    EXPECT_EQ(s->edit26, "");
    s->edit26 = std::string(70, 'x');
    s->edit25 = "clave-muy-larga";
    s->rights.fill(false);
    s->rights[0] = s->rights[10] = true;
    s->BotonGuardaClick();
    ASSERT_EQ(users.count(), 3);
    config::UserRecord added = users.read(2);
    EXPECT_EQ(added.number, 2);
    EXPECT_EQ(added.name, std::string(60, 'x'));
    EXPECT_EQ(added.key, "clave-muy-");
    EXPECT_EQ(added.rights, "s" + std::string(9, 'n') + "s" + std::string(29, 'n'));
    EXPECT_EQ(s->botonNuevoTag, 0);

    // Change mode overwrites the record at Nume.
    s->nume = 1;
    s->NumeChange();
    s->BotonCambiosClick();
    s->edit26 = "Caja";
    s->BotonGuardaClick();
    EXPECT_EQ(users.read(1).name, "Caja");
    EXPECT_EQ(users.count(), 3);

    s->nume = 0;
    s->BotonEliminaClick();
    EXPECT_EQ(h.ui.messages.back(), "El Usuario 0 no puede ser dado de baja");
    s->nume = 1;
    s->BotonEliminaClick();
    ASSERT_EQ(users.count(), 2);
    EXPECT_EQ(users.read(1).number, 2);

    EXPECT_EQ(TFormaConfiguracionGeneral::helpTopicOf("BotonElimina"), 55);
    EXPECT_EQ(TFormaConfiguracionGeneral::helpTopicOf("BotonGuarda"), 58);
}
