/*
 * Holds the state of the "Precios Inventario" window and turns it into one price change.
 * FormActivate resets the five inputs and builds the condition rows from the field catalogue,
 * checked against the product table. setMonto and setCell edit that state. BitBtn1Click gets a
 * PriceChange from pendingChange, checks its conditions on a read-only open of the table, then
 * runs applyPriceChange inside currencies::companyChange and refreshes the inventory window. A
 * failure before the write shows a message and leaves the window open.
 */
#include "prices/precios.h"

#include "catalogues/busqueda.h"
#include "catalogues/catalogue.h"
#include "currencies/change.h"
#include "shell/registry.h"
#include "shell/session.h"
#include "shell/ui.h"
#include "store/table.h"

namespace prices {

const char* const kMsgAmountNumber = "El Monto debe ser un Número";
const char* const kCaptionAmount = "Monto $";
const char* const kCaptionPercent = "Porcentaje %";

namespace {
constexpr const char* kNotAvailable = "No Disponible";
}

TFormaPreciosInventario::TFormaPreciosInventario(shell::Session& session)
    : Window(session, kClassName, "Precios Inventario")
{
    // The constructor also fills the inputs, so every input holds "0" before the first activation.
    montos.fill("0");
}

void TFormaPreciosInventario::FormActivate()
{
    montos.fill("0");
    porcentaje = false;
    barraProgreso = 0;
    filas.clear();
    // With no data folder the grid stays empty and no message is shown.
    std::string folder = session().dataFolder();
    if (folder.empty())
        return;
    // The table is opened read-only, since only field names and types are read here. If the open
    // fails, a message is shown and the grid stays empty.
    std::unique_ptr<store::Table> products;
    try {
        store::OpenOptions options;
        options.readOnly = true;
        products = store::openTable(session().fs, folder, kProductsFile, options);
    } catch (const std::exception&) {
        session().message(catalogues::kMsgOpenError);
        return;
    }
    // Each row starts with an empty operator and value, so it adds no condition until an operator
    // is typed.
    for (const auto& [name, description] : catalogues::catalogueFields(session(), "inventar.dbf")) {
        if (description.empty() || description == kNotAvailable)
            continue;
        int f = products->fieldIndex(name);
        if (f < 0)
            continue;
        // The type name comes from typeName; for example, a Numeric field gives "ftFloat".
        filas.push_back({name, description, "", "", typeName(products->fields().at(static_cast<std::size_t>(f)).type)});
    }
}

void TFormaPreciosInventario::Label3Click()
{
    porcentaje = !porcentaje;
}

std::string TFormaPreciosInventario::label3() const
{
    return porcentaje ? kCaptionPercent : kCaptionAmount;
}

bool TFormaPreciosInventario::setMonto(int index, const std::string& text)
{
    if (index < 0 || index >= kPriceCount)
        return false;
    if (!base::Money::parse(text)) {
        session().message(kMsgAmountNumber);
        return false;
    }
    // The text is stored as typed, not as the parsed value, and pendingChange parses it again.
    montos[static_cast<std::size_t>(index)] = text;
    return true;
}

bool TFormaPreciosInventario::setCell(int row, int column, const std::string& text)
{
    if (row < 0 || row >= static_cast<int>(filas.size()) || !cellEditable(column))
        return false;
    ConditionRow& r = filas[static_cast<std::size_t>(row)];
    (column == 2 ? r.op : r.value) = text;
    return true;
}

PriceChange TFormaPreciosInventario::pendingChange() const
{
    PriceChange change;
    change.percentage = porcentaje;
    for (std::size_t i = 0; i < montos.size(); ++i) {
        auto amount = base::Money::parse(montos[i]);
        // montos is a public member that can be set without going through setMonto, so every input
        // is parsed again here.
        if (!amount)
            throw InvalidInput(kMsgAmountNumber);
        change.amounts[i] = *amount;
    }
    for (const auto& r : filas)
        if (!r.op.empty())
            change.conditions.push_back({r.field, r.op, r.value, r.type});
    return change;
}

bool TFormaPreciosInventario::BitBtn1Click()
{
    std::string folder = session().dataFolder();
    if (folder.empty())
        return false;
    PriceChange change;
    try {
        change = pendingChange();
        // The conditions are checked before anything is written.
        store::OpenOptions options;
        options.readOnly = true;
        // The filter is built only to run its checks, and the temporary table is closed at the end
        // of this statement. A bad condition throws InvalidInput here, before companyChange starts
        // any write.
        ProductFilter check(*store::openTable(session().fs, folder, kProductsFile, options), change.conditions);
    } catch (const InvalidInput& e) {
        session().message(e.what());
        return false;
    } catch (const std::exception&) {
        session().message(catalogues::kMsgOpenError);
        return false;
    }
    std::int64_t count = 0;
    barraProgreso = 0;
    // The walk runs inside currencies::companyChange, which is given kMsgPostError for a failure.
    // When done is false, the window stays open.
    bool done = currencies::companyChange(session(), folder, catalogues::kMsgPostError, [&] {
        auto products = store::openTable(session().fs, folder, kProductsFile, {});
        count = applyPriceChange(*products, change, [&](std::int64_t walked, std::int64_t total) {
            // For example, 250 records walked of 1000 gives 25. The bar is updated only when the
            // percentage changes, so a large table makes at most 101 calls, and an empty table
            // (total 0) counts as 100.
            int percent = total > 0 ? static_cast<int>(walked * 100 / total) : 100;
            if (percent != barraProgreso) {
                barraProgreso = percent;
                session().ui.progress(percent, 100, caption);
            }
        });
    });
    // This runs on both outcomes, after the transaction has ended.
    session().ui.progress(0, 0, caption);
    if (!done) {
        barraProgreso = 0;
        return false;
    }
    barraProgreso = 100;
    // changed holds the number of products that passed the conditions, not the number of records
    // walked.
    changed = count;
    // If the inventory window is open, it is told its records changed and is redrawn, so it does
    // not keep showing the old prices.
    if (shell::Window* inventory = session().registry().find(shell::win::kInventario)) {
        inventory->recordsChanged();
        session().ui.refresh(*inventory);
    }
    // The window closes only after a change that ran to its end.
    close();
    return true;
}

void TFormaPreciosInventario::BitBtn2Click()
{
    close();
}

} // namespace prices
