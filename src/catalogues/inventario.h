#pragma once
// "Inventario" (TFormaInventario): the product catalogue INVENTAR. Changes are made on the
// one-record copy InveAux.dbf and written back field by field; stock, costs, last dates and yearly
// sales belong to the postings (sales, purchases, movements), so a Save never puts back what
// they wrote meanwhile. A stored negative stock is shown and written back as 0. Besides the
// shared catalogue commands it prints a bar-code label of the product (Imprime Código, through
// the label program kaldex-etiquetas) and keeps the key configuration file "\confclav.kdx".
#include "catalogues/catalogue.h"
#include "shell/windownames.h"

#include <array>
#include <string>

namespace catalogues {

const CatalogueSpec& inventarioSpec();

class TFormaInventario : public CatalogueWindow
{
public:
    static constexpr const char* kClassName = shell::win::kInventario;
    explicit TFormaInventario(shell::Session& session);

    // The label TamanoCaracteres: "Caracteres " and the length of the key on screen.
    std::vector<std::string> summary() const override { return {tamanoCaracteres}; }
    std::vector<std::string> reports() const override;
    std::vector<Command> commands() override;

    // Writes "\tempo\leecodigo.tmp" for the product on screen and starts the label program.
    void ImprimeCdigo1Click();
    // Asks for the three fields and the three types of the key configuration and writes
    // "\confclav.kdx".
    void ConfiguraClave1Click();
    // Price maintenance over the products; the product on screen is read again afterwards.
    void ActualizaPrecios1Click();
    // The product's fiscal data for electronic invoices.
    void DatosFiscales1Click();
    // "Números de Serie" has no behaviour of its own.
    void NmerosdeSerie1Click() {}

    // The fields Configura Clave offers, in the order it offers them: the product table's fields
    // as the field catalogue names and types them, or the table's own when the catalogue does not
    // describe it.
    struct KeyField
    {
        std::string name, description, type;
    };
    std::vector<KeyField> keyFields() const;

    std::string tamanoCaracteres;

    static constexpr const char* kMsgDuplicateKey = "La Clave del Producto ya Existe No Es Posible Darlo de Alta";
    static constexpr const char* kMsgNoLabelProgram = "No Se Puede Utilizar el Código de Barras";
    // Keys are copied into the 30-character key fields of document lines and movements.
    static constexpr int kKeyLength = 30;
    static constexpr const char* kMsgKeyTooLong = "La Clave del Producto No Puede Tener Más de 30 Caracteres";
    static constexpr const char* kMsgLabelKeyTooLong =
        "La Clave del Producto Tiene Más de 20 Caracteres y No Cabe en la Etiqueta del Código de Barras";
    static constexpr const char* kKeyConfigFile = "\\confclav.kdx";

protected:
    // The reports of the Reportes menu, through the report engine.
    void runReport(int index) override;
    void recordChanged() override;
    void fieldTyped(int index, const std::string& text) override;
    void fieldExited(int index) override;
    void showPicture(int index) override;

private:
    // A stored negative stock becomes 0 on screen and in the file.
    void keepStockOffNegative();
    void countKey(const std::string& key);
};

} // namespace catalogues
