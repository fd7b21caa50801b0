/*
 * Drives the general settings window. It covers loading and saving the forty-line company file,
 * company-number checks, and the list of field problems that blocks a save. It also covers the
 * amount-spelling line, reading colour lines, the colour dialog key and the users page. Each test
 * opens the window through openSettings and sets its public fields the way a person would type
 * them. It then calls the change or click handler and checks the scripted UI's messages and the
 * files on disk. The lines member is indexed from 0, while the cases table numbers company lines
 * from 1.
 */
#include "config/settings.h"
#include "config/users.h"
#include "formats/interpreter.h"
#include "harness.h"
#include "program/configuracion.h"
#include "shell/windownames.h"

using program::TFormaConfiguracionGeneral;

namespace {
// Creates the window by its registry name, moves ownership from the registry's pointer into a
// settings pointer, and runs FormActivate so the fields are loaded before a test touches them.
std::unique_ptr<TFormaConfiguracionGeneral> openSettings(Harness& h)
{
    auto w = h.session.registry().create(shell::win::kConfiguracionGeneral);
    // release() hands the object to the cast, and the unique_ptr returned below takes ownership
    // again.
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

    // Company 3 has no file yet, so choosing it reports "No Existe" with two blanks before the
    // number. The save below then writes company 3's file.
    s->edit0 = "3";
    s->Edit0Change();
    ASSERT_EQ(h.ui.messages, std::vector<std::string>{"No Existe La Empresa  3"});
    s->lines[8] = "Tercera Empresa";
    s->facturarSinExistencias = true;
    s->colours[0].checked = true;
    s->colours[0].colour = "clRed";
    s->edit25 = "secreta";
    s->edit26 = "Ana";
    // The save goes to the company typed in edit0, here 3, not to the company that was loaded.
    s->BotonGuardarClick();
    EXPECT_EQ(h.ui.messages.back(), "La Configuración de la Empresa 3 ha sido Guardada");

    std::string bytes = fixtures::readFile(config::companyFilePath(h.inst.programFolder, 3));
    auto lines = config::readTextLines(base::FileSystem::real(), config::companyFilePath(h.inst.programFolder, 3));
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 40u);
    EXPECT_EQ((*lines)[8], "Tercera Empresa");
    // facturarSinExistencias is saved as "S" at index 20. The ticked colour saves its name at
    // index 31, and its neighbours read "N", which readColourLine below takes as the system-menu
    // colour.
    EXPECT_EQ((*lines)[20], "S");
    EXPECT_EQ((*lines)[30], "N");
    EXPECT_EQ((*lines)[31], "clRed");
    EXPECT_EQ((*lines)[32], "N");
    EXPECT_EQ((*lines)[25], "") << "a user's key is never written to the company file";
    EXPECT_EQ((*lines)[26], "Ana");
    // The file ends with CR LF after its last line.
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
    // The change handler writes back to edit0 itself.
    EXPECT_EQ(s->edit0, "0");
    s->Edit0Change();
    EXPECT_EQ(s->lines[8], "sin tocar");
    EXPECT_TRUE(h.ui.messages.empty());
}

// Every field that cannot be read back is named in one message, and the company file stays as it
// was; fixed fields then save.
TEST(SettingsScreen, WrongFieldsAreNamedAndNothingIsWritten)
{
    // Each case breaks one field. The single expected message is kMsgSettingsNotSaved, a newline,
    // and that field's problem.
    struct Case
    {
        const char* edit0;
        int line;          // 1-based company line to set, 0 for none
        const char* value; // its text
        const char* problem;
    } cases[] = {
        {"0", 0, "", "Número de Empresa: escriba un número entero del 1 al 999"},
        {"-1", 0, "", "Número de Empresa: escriba un número entero del 1 al 999"},
        {"dos", 0, "", "Número de Empresa: escriba un número entero del 1 al 999"},
        {"1000", 0, "", "Número de Empresa: escriba un número entero del 1 al 999"},
        {"1", 1, "quizas", "Trabajar Bases de Datos Abiertas: escriba SI o NO"},
        {"1", 2, "S", "Integración de Ctas. por Cobrar: escriba SI o NO"},
        {"1", 3, "", "Integración de Ctas. por Pagar: escriba SI o NO"},
        {"1", 5, "dieciseis", "I.V.A.: escriba un porcentaje entre 0 y 100"},
        {"1", 5, "16,5", "I.V.A.: escriba un porcentaje entre 0 y 100"},
        {"1", 5, "-16", "I.V.A.: escriba un porcentaje entre 0 y 100"},
        {"1", 5, "101", "I.V.A.: escriba un porcentaje entre 0 y 100"},
        {"1", 5, "1.2.3", "I.V.A.: escriba un porcentaje entre 0 y 100"},
        {"1", 6, "", "Descuento Comercial: escriba un porcentaje entre 0 y 100"},
        {"1", 7, "0", "Tipo de cambio: escriba un número mayor que cero"},
        {"1", 7, "9.50 MXN", "Tipo de cambio: escriba un número mayor que cero"},
        {"1", 8, "  ", "Ruta de Base de Datos: escriba la carpeta de las tablas de la empresa"},
    };
    // A new Harness per case, so the company file read into before is the untouched installed one.
    for (const Case& c : cases) {
        Harness h;
        auto s = openSettings(h);
        std::string before = fixtures::readFile(h.inst.companyFile);
        s->edit0 = c.edit0;
        if (c.line > 0)
            s->lines[static_cast<std::size_t>(c.line) - 1] = c.value;
        s->BotonGuardarClick();
        EXPECT_EQ(h.ui.messages,
                  std::vector<std::string>{std::string(program::kMsgSettingsNotSaved) + "\n" + c.problem})
            << c.edit0 << " line " << c.line << " " << c.value;
        EXPECT_EQ(fixtures::readFile(h.inst.companyFile), before);
        // Any file in the program folder starting with "Gener" other than Gener1.cnf would mean
        // the refused save wrote a file, for example for company 1000.
        for (const std::string& name : base::FileSystem::real().list(h.inst.programFolder))
            EXPECT_TRUE(name.rfind("Gener", 0) != 0 || name == "Gener1.cnf") << name << " was written";
    }

    // Several wrong fields are listed together, in the order of the page.
    Harness h;
    auto s = openSettings(h);
    // Two broken lines give one message listing both problems, the open-databases line before the
    // I.V.A. line.
    s->lines[0] = "tal vez";
    s->lines[4] = "x";
    s->BotonGuardarClick();
    EXPECT_EQ(h.ui.messages.back(), std::string(program::kMsgSettingsNotSaved) +
                                        "\nTrabajar Bases de Datos Abiertas: escriba SI o NO"
                                        "\nI.V.A.: escriba un porcentaje entre 0 y 100");
    // Switches in small letters and numbers with blanks are what the person meant: saved in
    // the form the other windows read.
    s->lines[0] = "no";
    // Small letters and surrounding blanks are accepted. The file gets "NO" and "16.5", and
    // edit0's " 1" is trimmed on screen as well.
    s->lines[4] = " 16.5 ";
    s->edit0 = " 1";
    s->BotonGuardarClick();
    EXPECT_EQ(h.ui.messages.back(), "La Configuración de la Empresa 1 ha sido Guardada");
    auto lines = config::readTextLines(base::FileSystem::real(), h.inst.companyFile);
    ASSERT_TRUE(lines);
    // The value saved is the upper-case form, not "no" as typed.
    EXPECT_EQ((*lines)[0], "NO");
    EXPECT_EQ((*lines)[4], "16.5");
    EXPECT_EQ(s->edit0, "1");
}

// Line ten holds "S" while the box is ticked, and companySpelling reads that as Standard.
// Unticking blanks the line, which reads as Traditional.
TEST(SettingsScreen, TheSpellingOfAmountsInWordsIsLineTen)
{
    Harness h;
    base::FileSystem& disk = base::FileSystem::real();
    // Reads the disk on every call, so each check sees what the last save wrote.
    auto lineTen = [&] { return config::companySetting(disk, h.inst.companyFile, config::kAmountSpellingLine).value; };
    auto s = openSettings(h);
    EXPECT_FALSE(s->letraEstandar);
    s->letraEstandar = true;
    s->BotonGuardarClick();
    EXPECT_EQ(lineTen(), "S");
    EXPECT_EQ(formats::companySpelling(disk, h.inst.companyFile), formats::Spelling::Standard);

    auto again = openSettings(h);
    EXPECT_TRUE(again->letraEstandar);
    again->letraEstandar = false;
    again->BotonGuardarClick();
    EXPECT_EQ(lineTen(), "");
    EXPECT_EQ(formats::companySpelling(disk, h.inst.companyFile), formats::Spelling::Traditional);

    // What an older file kept in the line stays while the box is left unticked.
    config::CompanyLines lines = config::defaultCompanyLines(h.inst.dataFolder);
    // kAmountSpellingLine is 1-based, while the array is indexed from 0.
    lines[config::kAmountSpellingLine - 1] = "reservado";
    config::writeCompanyFile(disk, h.inst.companyFile, lines);
    auto old = openSettings(h);
    EXPECT_FALSE(old->letraEstandar);
    old->BotonGuardarClick();
    // An unticked box clears "S" but keeps any other text, and the file stays at forty lines.
    EXPECT_EQ(lineTen(), "reservado");
    EXPECT_EQ(config::readTextLines(disk, h.inst.companyFile)->size(), 40u);
}

// "N" and any number other than 0, negatives included, mean the system-menu colour with no name.
// "0" gives clBlack, and colour names and $-hex texts pass through unchanged.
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

// Opens the colour dialog for colour slot 2 with the key code the test sends.
TEST(SettingsScreen, F4OpensTheColourDialog)
{
    Harness h;
    auto s = openSettings(h);
    // Two queued answers for two dialog openings. The first sets clBlue; the empty second answer
    // leaves the colour as it was.
    h.ui.colourAnswers = {std::string("clBlue"), std::nullopt};
    s->ColourKeyDown(2, 115);
    EXPECT_EQ(s->colours[2].colour, "clBlue");
    s->ColourKeyDown(2, 115);
    EXPECT_EQ(s->colours[2].colour, "clBlue");
    s->ColourKeyDown(2, 13);
    EXPECT_TRUE(h.ui.allAnswersUsed());
}

// Record 1 is loaded onto the page, then a user is added, changed and deleted. users reads the
// users file directly after each step.
TEST(SettingsScreen, UsersPageNewChangeDelete)
{
    Harness h;
    auto s = openSettings(h);
    config::UsersFile users(base::FileSystem::real(), h.inst.programFolder);

    s->nume = 1;
    s->NumeChange();
    EXPECT_EQ(s->edit26, "Mostrador");
    EXPECT_EQ(s->edit25, "mostrador");
    // numeMaximum is the highest record number in the two-record file, whose records are 0 and 1.
    EXPECT_EQ(s->numeMaximum, 1);
    EXPECT_TRUE(s->rights[1]);
    EXPECT_FALSE(s->rights[0]);
    EXPECT_EQ(s->usuarioPagina, "Mostrador");

    s->BotonNuevoClick();
    EXPECT_EQ(s->edit26, "");
    // The 70-character name is stored cut to 60 characters.
    s->edit26 = std::string(70, 'x');
    s->edit25 = "clave-muy-larga";
    s->rights.fill(false);
    s->rights[0] = s->rights[10] = true;
    // A key longer than the file keeps could not be typed at the login: refused, nothing written,
    // and the page stays in its new mode for the person to shorten it.
    s->BotonGuardaClick();
    // The count stays at 2 and botonNuevoTag stays 1, the new mode.
    EXPECT_EQ(h.ui.messages.back(), "La Clave no puede tener más de 10 caracteres");
    EXPECT_EQ(users.count(), 2);
    EXPECT_EQ(s->botonNuevoTag, 1);
    s->edit25 = "señor-1234"; // ten characters, one of them outside ASCII
    s->BotonGuardaClick();
    // Accepted: the ten-character limit counts the ñ as one character. The new record takes number
    // 2, and the tag returns to 0.
    ASSERT_EQ(users.count(), 3);
    config::UserRecord added = users.read(2);
    EXPECT_EQ(added.number, 2);
    EXPECT_EQ(added.name, std::string(60, 'x'));
    EXPECT_EQ(added.key, "señor-1234");
    // Rights are stored as one "s" or "n" per box, forty in all; here boxes 0 and 10 are ticked.
    EXPECT_EQ(added.rights, "s" + std::string(9, 'n') + "s" + std::string(29, 'n'));
    EXPECT_EQ(s->botonNuevoTag, 0);

    // Change mode overwrites the record at Nume.
    s->nume = 1;
    s->NumeChange();
    // BotonCambiosClick switches the page to change mode, so Guarda overwrites record 1 instead of
    // adding one.
    s->BotonCambiosClick();
    s->edit26 = "Caja";
    s->BotonGuardaClick();
    EXPECT_EQ(users.read(1).name, "Caja");
    EXPECT_EQ(users.count(), 3);

    // Record 0 can never be deleted. Deleting record 1 shifts the user numbered 2 down into
    // position 1.
    s->nume = 0;
    s->BotonEliminaClick();
    EXPECT_EQ(h.ui.messages.back(), "El Usuario 0 no puede ser dado de baja");
    s->nume = 1;
    s->BotonEliminaClick();
    // Down from 3 to 2, so only record 1 was removed.
    ASSERT_EQ(users.count(), 2);
    EXPECT_EQ(users.read(1).number, 2);

    // helpTopicOf maps a control name to its help topic number.
    EXPECT_EQ(TFormaConfiguracionGeneral::helpTopicOf("BotonElimina"), 55);
    EXPECT_EQ(TFormaConfiguracionGeneral::helpTopicOf("BotonGuarda"), 58);
}
