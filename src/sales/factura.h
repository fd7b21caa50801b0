#pragma once
// "Ventas" (TFormaFactura): the sales document window for its six types, on the document-window
// pattern. Its own: the type table, the header's customer, salesperson, currency and due-date
// rules, the line rules (product lookup, price list, comment lines, the stock check), the totals
// with their discounts and tax, Generar, cancelling and deleting, and the save through the sales
// posting inside one company transaction.
#include "cfdi/documento.h"
#include "documents/document.h"
#include "formats/amountwords.h"
#include "sales/posting.h"
#include "sales/totals.h"
#include "shell/windownames.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sales {

extern const char* const kMsgNoCustomer;       // "No se puede Guardar la Factura faltan datos del Cliente"
extern const char* const kMsgCustomerMissing;  // "No existe"
extern const char* const kMsgProductMissing;   // "El Producto No Se encuenta"
extern const char* const kMsgShortStock;       // "No Existen Suficientes Existencias para Surtir lo Solicitado"
extern const char* const kMsgShortStockSave;   // "Las Compras son Superiores a las Existencias"
extern const char* const kMsgIncomplete;       // "No fue Posible Surtir todos los Productos"
extern const char* const kMsgConfirmRemove;    // "¿ Esta Seguro que Desea Eliminar el Documento ?"
extern const char* const kMsgAlreadyCancelled; // "La Factura Ya Fue Cancelada"
extern const char* const kMsgCancelStamped;    // a stamped document cancelled: the CFDI too
extern const char* const kMsgHasCollections;   // "El documento No Puede Eliminarse Posee Movimientos"
extern const char* const kMsgChargeExists;     // "La Cuenta ya Existe No es Posible Generarla"

// Grid columns, in the grid's order.
enum Column
{
    kCantidad = 0,
    kClave = 1,
    kProducto = 2,
    kDescuento = 3,
    kPrecio = 4,
    kImporte = 5,
};

// A currency the "Moneda:" list offers: its name, its value in national money and the words of
// its amounts in letters.
struct CurrencyEntry
{
    std::string name;
    std::string value;
    formats::CurrencyWords words;
};

// The national currency alone ("M.N.", 1.00, pesos): what the list offers when the company has
// no currency file, or one with no currency named in it.
std::vector<CurrencyEntry> nationalCurrency();
// The currencies of the company's currency file, in record order (the entry index is the record
// number), blank rows left out; the national currency alone when there are none.
std::vector<CurrencyEntry> companyCurrencies(shell::Session& session);

const documents::DocumentSpec& facturaSpec();

class TFormaFactura : public documents::DocumentWindow
{
public:
    static constexpr const char* kClassName = shell::win::kFactura;
    explicit TFormaFactura(shell::Session& session);

    // Where the currency list comes from; tests put a fixed list here.
    std::function<std::vector<CurrencyEntry>(shell::Session&)> currencies = companyCurrencies;

    // ---- commands of its own ----
    void Cancelar1Click();
    // The electronic-invoice window on the invoice or credit note shown.
    void FacturaElectronica1Click();
    void Eliminar1Click();
    void BotonTotalesClick();
    // "Pago del Documento": the receivables account of the invoice on screen.
    void BotonPagoClick();
    void GeneraCuentaporCobrar1Click();
    // Generar: a new document of the target kind (by selector text) from the one on screen.
    void Generar(const std::string& target);
    void Factura1Click() { Generar("Factura"); }
    void Remisin1Click() { Generar("Remisión"); }
    void Pedido1Click() { Generar("Pedido"); }
    void Devolucin1Click() { Generar("Devolución"); }
    // The i-th report of the "R&eportes" menu (reports::reportsOf("Ventas")), over the header and
    // line tables of the document type on screen; only while no document is being entered.
    void ReporteClick(int index);
    // Whether a Generar target is offered now.
    bool generateEnabled(const std::string& target) const;
    // The "Moneda:" list: choosing an entry puts its value into "Valor Div.".
    void EditDIVIS_FChange(int entry);
    // Observations of the invoice on screen, and their save.
    std::string observaciones();
    bool guardarObservaciones(const std::string& text);

    // ---- state the view shows ----
    std::vector<std::pair<std::string, std::string>> labels() const override;
    const Totals& totals() const { return m_totals; }
    // The prices the price column offers (PLIS2_I, PLIS3_I, PLIS4_I, PMINI_I of the line's product).
    std::vector<std::string> priceChoices;
    bool generated = false;
    bool paymentEnabled() const { return currentKind().payment && mode() == documents::Mode::Browsing; }
    // The "Totales" breakdown after BotonTotalesClick: captions and values, then the amount in words.
    std::vector<std::pair<std::string, std::string>> breakdown;
    std::string breakdownWords;
    // The last save: its number and whether every line was stored.
    Posted lastPosted;

    // The document being edited as the posting receives it.
    SalesDocument document();
    // Fills the window from a document (kaldex-cli and Generar): header texts and lines.
    void load(const SalesDocument& document);

protected:
    bool mayChange() override;
    void documentStarted() override;
    void documentShown() override;
    void showStoredLine(const documents::StoredRecord& stored, store::Table& line) override;
    void recomputeTotals() override;
    bool saveDocument() override;
    void headerEntered(int index) override;
    bool headerExited(int index) override;
    bool headerKey(int index, int key) override;
    std::vector<std::string> listOf(int index) const override;
    void listChosen(int index, int entry) override;
    void preparePrint(documents::PrintJob& job) override;
    void kindChanged() override;

    // ---- line rules ----
    std::optional<int> columnEntered(documents::LineGrid& grid, int column) override;
    bool keyDown(documents::LineGrid& grid, int key) override;

private:
    bool lookUpCustomer();
    void lookUpSalesperson();
    bool stockRefuses(store::Table& product, store::Table& line);
    bool generatedStockRefuses();
    bool sellBeyondStock();
    void openProductLookup(documents::LineGrid& grid);
    void openHeaderLookup(int index);
    // Runs `body` inside one company transaction; false after the message when it failed.
    bool inTransaction(const std::function<void(SalesPosting&)>& body);
    bool confirmRemoval();
    // The CFDI type of the kind on screen: invoices and credit notes have one.
    std::optional<cfdi::TipoDocumento> fiscalKind() const;

    Totals m_totals;
    std::string m_status;
    std::string m_folioFiscal; // the CFDI's folio or state, for the invoice or credit note shown
    std::vector<CurrencyEntry> m_currencyList;
};

} // namespace sales
