#pragma once
// The main window: its commands (menus, toolbar, shortcuts), each behind its access right.
#include "shell/window.h"

#include "shell/windownames.h"
#include <string>
#include <vector>

namespace program {

class TFormaPrincipal;

// One command of the main window, declared once for the menus, the toolbar and the tests.
struct MainCommand
{
    const char* handler;  // "Clientes1Click"
    const char* menu;     // "Ventas" or "Ventas/Cuent. por Cobrar"
    const char* caption;  // "Clientes"
    const char* shortcut; // "Ctrl+L", "F7" or ""
    const char* button;   // toolbar button ("BotonClientes") or ""
    int helpTopic;        // description topic of the button's right-click help, 0 = none
    void (TFormaPrincipal::*run)();
};

const std::vector<MainCommand>& mainCommands();
const MainCommand* findCommand(const std::string& handler);

class TFormaPrincipal : public shell::Window
{
public:
    static constexpr const char* kClassName = shell::win::kPrincipal;
    explicit TFormaPrincipal(shell::Session& session);

    void FormCreate() override;
    void FormActivate() override;
    // The program ends: visible editing windows run their own close prompt first.
    void FormClose();

    // Module commands (right position in parentheses).
    void Clientes1Click();    // 1
    void Vendedores1Click();  // 2
    void Proveedores1Click(); // 3
    void Facturacin2Click();  // 4
    void Compras1Click();     // 5
    void xCliente1Click();    // 6
    void xFactura1Click();    // 6
    void Proveedor1Click();   // 7
    void xCompra1Click();     // 7
    void Producto1Click();    // 8
    void Movimientos1Click(); // 9

    void Empresa1Click();
    void Salir1Click();
    void Clientes2Click();
    void Proveedores2Click();
    void Vendedores2Click();
    void Facturacin1Click();
    void CuentasPorCobrar1Click();
    void Compras2Click();
    void CuentasPorPagar1Click();
    void Inventario2Click();
    void MovimientosalInventario1Click();
    void CatlogoconImgenes1Click();
    void Directa1Click();
    void Reportes1Click();
    void Formatos1Click();
    void ReportesSQL1Click();
    void Divisas1Click();
    void ValorDiariodeDivisas1Click();
    void TotalesporDivisas1Click();
    void Respaldos1Click();
    void ReindexadodeDatos1Click();
    void ReindexaTodo1Click();
    void Calculadora1Click();
    void General1Click();
    void AltadeConceptosCobranza1Click();
    void AltadeConceptosMovimientos1Click();
    void Impresora1Click();
    void VerTemas1Click();
    void Sistema1Click();
    void Acercade1Click();
    void FacturaElectronica1Click();
    void DatosFiscales1Click();

    int botonSalirTag = 0; // 1000 once the program ends through its Exit command
    bool ended = false;

private:
    void openModule(const std::string& className, int right, bool copyUsuario);
    void openBrowser(const std::string& table, const std::string& columns, const std::string& previewField = "",
                     bool pictures = false);
    void runModal(const std::string& className, bool administratorOnly);
};

} // namespace program
