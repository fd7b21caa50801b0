#pragma once
// "Datos Fiscales": the fiscal data of a customer or a product, kept beside the dBase tables (the
// customers' and products' files keep their layout). The customer and product windows open it by
// name; the person picks customer or product, types the key and edits the fields the CFDI needs.
#include "cfdi/fiscal.h"
#include "shell/window.h"
#include "shell/windownames.h"

#include <memory>
#include <string>

namespace shell {
class WindowCatalog;
}

namespace cfdi {

class TFormaDatosFiscales : public shell::Window
{
public:
    static constexpr const char* kClassName = shell::win::kDatosFiscales;
    explicit TFormaDatosFiscales(shell::Session& session);
    ~TFormaDatosFiscales() override;

    void FormActivate() override;
    void closeTables() override;

    // 0 customer, 1 product: the choice clears the fields.
    void TipoChange(int nuevo);
    // Loads the fiscal data of `clave` (and the name the dBase record gives it).
    void BotonBuscarClick();
    // Checks the shapes and stores; each wrong field is said in a message and nothing is stored.
    void BotonGuardarClick();
    void BotonCerrarClick() { close(); }

    int tipo = 0;
    std::string clave;
    std::string descripcion; // the customer's name or the product's description; "No existe"
    // Customer.
    std::string nombre, regimen, codigoPostal, uso, formaPago;
    // Product.
    std::string claveProdServ, claveUnidad, objetoImp = "02";
    bool guardarHabilitado = false; // a key was found

    static constexpr const char* kMsgNoExiste = "No existe";
    static constexpr const char* kMsgGuardado = "Datos fiscales guardados";

private:
    AlmacenFiscal& almacen();
    void limpia();
    std::unique_ptr<AlmacenFiscal> m_almacen;
};

// The customer and product windows' "Datos Fiscales": the window on that record (0 customer,
// 1 product).
void showFiscalDataOf(shell::Session& session, int tipo, const std::string& clave);

// The electronic-invoice windows: "Datos Fiscales" and "Factura Electrónica".
void registerWindows(shell::WindowCatalog& catalog);

} // namespace cfdi
