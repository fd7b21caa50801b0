#pragma once
// The picture viewer of a product (TFormaImagen, "Imagen"): shows the bitmap named by the
// product's picture field, or "No Tiene Imágen" when there is none, and prints it on one sheet.
// Created for the showing and gone after it.
#include "shell/window.h"
#include "shell/windownames.h"

#include <string>

namespace catalogues {

class TFormaImagen : public shell::Window
{
public:
    static constexpr const char* kClassName = shell::win::kImagen;
    explicit TFormaImagen(shell::Session& session);

    // The file to show; "" (or a file that is not there) shows "No Tiene Imágen".
    void showFile(const std::string& file);
    // The print dialog, then the picture as large as the sheet allows, in its own proportions.
    void Imprimir1Click();
    void BotonSalirClick();
    // Escape closes.
    void FormKeyDown(int key);

    std::string path;  // the bitmap shown; "" when there is none
    std::string texto; // the label over the picture: the path, or "No Tiene Imágen"
    bool printEnabled = false;
};

} // namespace catalogues
