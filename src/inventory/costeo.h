#pragma once
// "Costeo" (TFormaCosteo): totals the stored movements of a product range or a date range into
// the cost of the goods entered, net sales and profit, and lists the movements counted. It only
// reads MOVINVEN.DBF and INVENTAR.dbf.
//
// The cost of sales is the value of the entries in the range at their own unit cost, not the
// average cost of the goods sold. Records of quantity 0 (numbers reserved by documents never
// saved) are no movements and are not counted.
#include "shell/window.h"
#include "store/table.h"

#include "base/money.h"
#include "shell/windownames.h"
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace inventory {

class TFormaCosteo : public shell::Window
{
public:
    static constexpr const char* kClassName = shell::win::kCosteo;
    explicit TFormaCosteo(shell::Session& session);
    ~TFormaCosteo() override;

    void FormActivate() override;
    void closeTables() override;

    void RadioButton1Click(); // "Artículo": order and range by product
    void RadioButton2Click(); // "Fecha": order and range by date
    void BitBtn1Click();      // "Calcular"
    // The product navigator: 0 first, 1 prior, 2 next, 3 last. The product's key becomes both
    // bounds and the totals are computed.
    void DBNavigator1Click(int button);

    bool porArticulo() const { return m_byProduct; }
    std::string De, Hasta;
    // Row 0 holds the titles.
    using Row = std::array<std::string, 8>;
    std::vector<Row> Detalle;
    std::string CostoVentas, VentasNetas, Utilidad, Entradas, Salidas;
    // The running totals behind the labels.
    base::Money entryValue, salesValue, entryQuantity, exitQuantity;
    std::string producto; // CLPRO_I of the navigator's product

private:
    bool ensureOpen();
    void compute();
    std::unique_ptr<store::Table> m_movements;
    std::unique_ptr<store::Table> m_products;
    std::string m_folder;
    bool m_byProduct = false;
};

} // namespace inventory
