#pragma once
// The range dialog "Impresión de Documentos por Rango" (TDialogoImprimir): the first and the last
// key of the documents a window prints through its format. Aceptar leaves 1 in its Tag, Cancelar
// and Escape leave 0. The catalogue windows' print commands themselves are CatalogueWindow's
// (catalogue.h).
#include "shell/window.h"

#include "shell/windownames.h"
#include <string>

namespace catalogues {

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
