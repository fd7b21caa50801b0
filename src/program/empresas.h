#pragma once
// The company and login screen ("Empresa"): the company number, its data folder and name, and
// the key that opens it.
#include "shell/window.h"

#include "shell/windownames.h"
#include <optional>

namespace program {

// Told after login when the company held a change a dead process or a failed disk interrupted.
constexpr const char* kMsgChangeUndone =
    "Una operación anterior quedó interrumpida (el programa se cerró o falló el disco mientras guardaba) y se "
    "deshizo: los datos de la empresa están como antes de ella.";
constexpr const char* kMsgChangeNotUndone =
    "Una operación anterior quedó interrumpida y no se pudo deshacer; no modifique datos y avise al "
    "administrador: ";

extern const char* const kProgramTitle; // caption of the main window before the company name

class TFormaEmpresas : public shell::Window
{
public:
    static constexpr const char* kClassName = shell::win::kEmpresas;
    explicit TFormaEmpresas(shell::Session& session);

    void FormCreate() override;
    void FormActivate() override;
    void EmpresaChange();
    void AceptarClick();
    void ClaveKeyDown(int key);

    // Fields of the screen.
    std::string clave;         // typed key (masked)
    int empresa = 1;           // company number, 1..999
    std::string rutainicio;    // data folder of the company shown
    std::string nombreEmpresa; // its name
    std::string startFolder;   // current directory when the screen was created
    bool selectKey = false;    // the key text is selected and focused after a wrong key

    // program folder + "\Gener" + N + ".cnf" of the number shown, as the folder spells it.
    std::string companyFile() const;

private:
    // Line n of the shown company's file.
    std::optional<std::string> readLine(int n);
    void showCompany(bool fromChange);
    void openCompany();
};

} // namespace program
