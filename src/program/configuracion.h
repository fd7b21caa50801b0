#pragma once
// "Configuracion General": writes the company file (forty lines) and keeps the users file.
#include "config/settings.h"
#include "shell/window.h"

#include "shell/windownames.h"
#include <array>
#include <string>
#include <vector>

namespace program {

// A colour check box of the "Ventanas" page (lines 32..40).
struct ColourBox
{
    bool checked = false;
    std::string colour = "clMenu"; // platform colour name: "clRed" or "$00RRGGBB"-style
};

// What a colour line means when read back: the system menu colour, or a named colour.
struct ColourLine
{
    bool systemMenu = true;
    std::string colour; // the name when not the system menu colour
};
ColourLine readColourLine(const std::string& line);

// Heads the list of fields that keep the company file from being saved.
extern const char* const kMsgSettingsNotSaved; // "No se Guardó la Configuración:"

class TFormaConfiguracionGeneral : public shell::Window
{
public:
    static constexpr const char* kClassName = shell::win::kConfiguracionGeneral;
    explicit TFormaConfiguracionGeneral(shell::Session& session);

    void FormActivate() override;
    void Edit0Change();
    void BotonGuardarClick();
    // F4 (115) in colour box i (0..8 for lines 32..40) opens the colour dialog.
    void ColourKeyDown(int box, int key);

    // Users page.
    void NumeChange();
    void BotonNuevoClick();
    void BotonCambiosClick();
    void BotonGuardaClick();
    void BotonEliminaClick();
    // Description topic of a users-page button's right-click help (55..58), 0 for others.
    static int helpTopicOf(const std::string& button);

    // The company number being edited, as typed.
    std::string edit0 = "1";
    // Lines 1..40 as the fields hold them (index 0 = line 1). Lines 21 and 31 are check boxes
    // (see facturarSinExistencias, ventanasEstandar) and 32..40 colour boxes.
    config::CompanyLines lines;
    bool letraEstandar = false;          // line 10: amounts in words in the standard spelling
    bool facturarSinExistencias = false; // line 21
    bool ventanasEstandar = false;       // line 31
    std::array<ColourBox, 9> colours;    // lines 32..40
    // What the users file holds of a user's key and name; a longer key could never be typed at
    // the login again.
    static constexpr std::size_t kMaxKeyLength = 10;
    static constexpr std::size_t kMaxNameLength = 60;
    static constexpr int kMaximoPartidasFacturas = 30;
    static constexpr int kMaximoPartidasCompras = 30;

    // Users page fields.
    int nume = 0;
    int numeMaximum = 0;
    std::string edit26; // name
    std::string edit25; // key
    std::array<bool, 40> rights{};
    std::string usuarioPagina; // the page's label: the loaded user's name
    int botonNuevoTag = 0;

private:
    void loadCompany(int number);
    // One line per field that cannot be saved as typed, naming the field; empty when all can.
    std::vector<std::string> problems() const;
};

} // namespace program
