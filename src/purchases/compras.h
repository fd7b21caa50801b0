#pragma once
// "Compras" (TFormaCompras): the purchase window for its three documents (receipt, order, return)
// on the document-window pattern. Its own: the type table, the header's supplier and currency
// rules, the line rules (the product comes at its last cost), the totals with the document and
// financial discounts and tax, deleting with the payments guard, order to receipt, the payables
// charge, observations, and the save through the purchase posting inside one company transaction.
#include "documents/document.h"
#include "formats/amountwords.h"
#include "purchases/posting.h"
#include "purchases/totals.h"
#include "shell/windownames.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace purchases {

extern const char* const kMsgNoNumber;        // "Falta el Número de Documento"
extern const char* const kMsgSupplierMissing; // "No existe"
extern const char* const kMsgProductMissing;  // "El Producto No Se encuenta"
extern const char* const kMsgHasPayments;     // "La Compra no puede Eliminarse porque Tiene Movimientos"
extern const char* const kMsgConfirmDelete;   // "Esta Seguro de Eliminar este Registro ?"
extern const char* const kMsgChargeExists;    // "La Cuenta ya Existe No es Posible Generarla"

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

// Header positions of the Enter walk (1-based).
enum HeaderPosition
{
    kPosNumber = 1,
    kPosSupplier = 2,
    kPosDocumentDate = 3,
    kPosReceived = 4,
    kPosPayment = 5,
    kPosTax = 6,
    kPosDiscount = 7,
    kPosFinancial = 8,
    kPosIndirects = 9,
    kPosWarehouse = 10,
    kPosCurrency = 11,
};

// Access rights of the purchase module.
inline constexpr int kRightNew = 23;
inline constexpr int kRightDelete = 24;
inline constexpr int kRightChange = 25;
inline constexpr int kRightPayables = 6;

const documents::DocumentSpec& comprasSpec();

class TFormaCompras : public documents::DocumentWindow
{
public:
    static constexpr const char* kClassName = shell::win::kCompras;
    explicit TFormaCompras(shell::Session& session);

    // ---- commands of its own ----
    void Eliminar1Click();
    void SpeedButton1Click(); // "Totales"
    void GenerarCuentaporPagar1Click();
    void Recepcin1Click(); // Generar, Recepción: the order on screen becomes a new receipt
    void BotonPagosClick();
    void Consultas1Click() { runReport(0); }
    void Consecutivo1Click() { runReport(1); }
    // Whether the commands of the shown document are offered now.
    bool receiptShown() const;
    bool generateEnabled() const;
    // Observations of the receipt on screen, and their save (Aceptar).
    std::string observaciones();
    bool guardarObservaciones(const std::string& text);

    // ---- state the view shows ----
    std::vector<std::pair<std::string, std::string>> labels() const override;
    const Totals& totals() const { return m_totals; }
    // The two help lines of the header input that has the focus ("compra.des": lines 2i−1, 2i).
    std::string uno, dos;
    // The "Totales" breakdown after SpeedButton1Click: captions and values, then the amount in words.
    std::vector<std::pair<std::string, std::string>> breakdown;
    std::string breakdownWords;
    // The last save.
    Posted lastPosted;

    // The document being edited as the posting receives it.
    PurchaseDocument document();
    // Fills the window from a document (kaldex-cli and order to receipt): header texts and lines.
    void load(const PurchaseDocument& document);

protected:
    // The report menu items; the report engine plugs in here. 0 Consultas, 1 Consecutivo.
    virtual void runReport(int report);
    // Pago del Documento: the payables detail of this purchase number.
    virtual void showPayables(std::int64_t number);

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
    void preparePrint(documents::PrintJob& job) override;

    // ---- line rules ----
    std::optional<int> columnEntered(documents::LineGrid& grid, int column) override;
    void columnLeft(documents::LineGrid& grid, int column) override;

private:
    bool lookUpSupplier();
    void openSupplierLookup();
    void currentAmount(documents::LineGrid& grid);
    std::vector<std::string> currencyList() const;
    // Writes "bufer.tmp" and "buferEnc.tmp" from the document on screen (nothing depends on them
    // being written: a folder that takes no files leaves them out).
    void writeSnapshot();
    // Runs `body` inside one company transaction; false after the message when it failed.
    bool inTransaction(const std::function<void(PurchasePosting&)>& body);

    Totals m_totals;
};

} // namespace purchases
