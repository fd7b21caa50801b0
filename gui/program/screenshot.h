#pragma once
// A guided tour that photographs the first screens into a folder and ends the program; the
// screenshot script runs the program with KALDEX_SCREENSHOT set to the folder.
#include <QString>

namespace gui {

// Saves "empresa.png" (the company screen), logs in with `key`, saves "principal.png" (the main
// window), "configuracion.png" (the general settings, opened with `adminKey`), "clientes.png"
// and "vendedores.png" (the customer and salesperson windows), "proveedores.png" (the supplier
// window) and "proveedores-grafica.png" (its purchases chart), "productos.png" (the product
// window), "mantenimiento.png" (the maintenance screen with its working lists), then closes the
// main window. A tour that does not finish in 30 seconds ends the program with code 1.
void startScreenshotTour(const QString& folder, const QString& key, const QString& adminKey);

} // namespace gui
