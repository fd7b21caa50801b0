#pragma once
// The range dialog "Impresión de Documentos por Rango" (TDialogoImprimir): the first and the last
// key of the documents a window prints through its format. Aceptar leaves 1 in its Tag, Cancelar
// and Escape leave 0. The catalogue windows' print commands themselves are CatalogueWindow's
// (catalogue.h).
#include "shell/window.h"

#include "shell/windownames.h"
#include <optional>
#include <string>

namespace shell {
class Session;
}

namespace catalogues {

// "Elige Formato" of every window that prints through a format: the format-list dialog opened on
// the folder of `current`; the chosen file's path when one was chosen and exists ("El Formato ...
// No Existe" otherwise).
std::optional<std::string> chooseFormatFile(shell::Session& session, const std::string& current);
// "Diseña Formato": the editor on `current`, or on a new format when it is no longer there.
void designFormat(shell::Session& session, const std::string& current);

class TDialogoImprimir : public shell::Window
{
public:
    static constexpr const char* kClassName = shell::win::kDialogoImprimir;
    explicit TDialogoImprimir(shell::Session& session);
    void FormActivate() override;
    void AceptarClick();
    void CancelarClick();
    // Escape cancels.
    void FormKeyDown(int key);

    std::string primeraPagina; // "De"
    std::string ultimaPagina;  // "Hasta"
};

} // namespace catalogues
