/*
 * Holds three windows over the currency data. TFormaDivisa edits an in-memory copy of the seven
 * currency records and writes them back whole. TFormaDivisaDiaria is a grid over DIVISA.dbf on the
 * date tag; its buttons add today's rows, derive dollar values and copy the latest pesos values
 * into the currency file, average a month, or set one day's value. TFormaTotales only closes on
 * Escape. Every write runs in companyChange, so a throw inside shows kMsgPostError and returns
 * false. Lookups and the bulk passes open their own cursor through openDaily, while Nuevo and
 * setCell write through the grid's table.
 */
#include "currencies/divisa.h"

#include "base/clock.h"
#include "base/codepage.h"
#include "base/date.h"
#include "base/formatfloat.h"
#include "base/money.h"
#include "catalogues/catalogue.h"
#include "catalogues/fieldtext.h"
#include "currencies/change.h"
#include "shell/keycodes.h"
#include "shell/session.h"
#include "shell/ui.h"
#include "store/table.h"

#include <map>

namespace currencies {

const char* const kMsgDayDefined = "Ya Se definieron las Divisas de Este Día";
const char* const kMsgValueNumber = "El Valor de la Divisa debe ser un Número";
const char* const kDollarName = "DLLS";
const char* const kMsgUnknownCurrency = "La Divisa No Está en el Archivo de Divisas";

namespace {
constexpr const char* kDailyFile = "DIVISA.dbf";
constexpr const char* kDateTag = "FECHA_D";

// Columns 2 and 3 of this spec are the pesos and dollar values, the only ones cellEditable lets
// the person type into.
const catalogues::GridSpec& divisaDiariaSpec()
{
    static const catalogues::GridSpec spec{shell::win::kDivisaDiaria,
                                           "Valor Diario de Divisas",
                                           kDailyFile,
                                           kDateTag,
                                           "FECHA_D",
                                           {{"FECHA_D", "Fecha", 10},
                                            {"NOMMO_D", "Divisa", 20},
                                            {"VALPE_D", "Valor Pesos", 12},
                                            {"VALDO_D", "Valor Dolares", 12}}};
    return spec;
}

// One record of DIVISA.dbf as Actualiza and the monthly average read it.
struct DailyValue
{
    std::int64_t recNo = 0;
    base::Date date;
    std::string name;
    double pesos = 0;
    double dollars = 0;
};

// The records of a cursor on the date tag, from its first visible record on.
std::vector<DailyValue> readDaily(store::Table& t)
{
    std::vector<DailyValue> out;
    int date = t.fieldIndexOrThrow("FECHA_D"), name = t.fieldIndexOrThrow("NOMMO_D");
    int pesos = t.fieldIndexOrThrow("VALPE_D"), dollars = t.fieldIndexOrThrow("VALDO_D");
    // A blank number reads as 0. A day whose DLLS has no pesos value gets no dollar values, and a
    // blank dollar value still counts as 0 in a month's average.
    for (t.first(); !t.eof(); t.next())
        out.push_back({t.recNo(), t.getDate(date), t.getText(name), t.isBlank(pesos) ? 0.0 : t.getNumber(pesos),
                       t.isBlank(dollars) ? 0.0 : t.getNumber(dollars)});
    return out;
}

// This is a fresh cursor ordered by the date tag, so readDaily returns each date's records
// together in date order. findKey and setRange also compare dates here without moving the grid's
// own table.
std::unique_ptr<store::Table> openDaily(shell::Session& session, const std::string& folder)
{
    store::OpenOptions options;
    options.tag = kDateTag;
    return store::openTable(session.fs, folder, kDailyFile, options);
}
} // namespace

// ---- Divisas ------------------------------------------------------------------------------------

TFormaDivisa::TFormaDivisa(shell::Session& session) : Window(session, kClassName, "Divisas")
{
    // rows always holds kCurrencyRows records, so setCell and the writer can index rows without
    // growing it.
    rows.assign(kCurrencyRows, CurrencyRecord{});
}

void TFormaDivisa::FormCreate()
{
    titles = {"Divisa", "Valor", "Singular", "Plural", "Plural", "Abrev. Divisa", "Símbolo Mone."};
    widths = {60, 60, 100, 70, 70, 70, 70};
}

void TFormaDivisa::FormActivate()
{
    // The grid is reset first, so a missing file or a read failure leaves an empty grid rather
    // than the last activation's rows. A file of more than seven records shows its first seven,
    // and fewer leave the remaining rows blank.
    rows.assign(kCurrencyRows, CurrencyRecord{});
    modified = false;
    std::string folder = session().dataFolder();
    if (folder.empty())
        return;
    try {
        if (auto records = readCurrencyFile(session().fs, folder))
            for (std::size_t r = 0; r < records->size() && r < rows.size(); ++r)
                rows[r] = (*records)[r];
    } catch (const std::exception& e) {
        session().message(e.what());
    }
}

bool TFormaDivisa::setCell(int row, int column, const std::string& text)
{
    if (row < 0 || row >= kCurrencyRows || column < 0 || column >= kCurrencyFieldCount)
        return false;
    // The text is cut to the field's width in characters (10 for Valor, 15 for Divisa), so the
    // stored text is what encodeCurrency will write.
    std::string value = base::utf8Left(text, static_cast<std::size_t>(fieldWidth(column)));
    if (column == kValue) {
        // Only the value is trimmed at both ends. An empty value is accepted and reads as 0
        // through parseValue.
        std::string trimmed = value;
        while (!trimmed.empty() && trimmed.back() == ' ')
            trimmed.pop_back();
        while (!trimmed.empty() && trimmed.front() == ' ')
            trimmed.erase(trimmed.begin());
        // The sales window multiplies by this value: a text that is no number would price a
        // document at nothing.
        if (!trimmed.empty() && !base::Money::parse(trimmed)) {
            session().message(kMsgValueNumber);
            return false;
        }
        value = trimmed;
    }
    std::string& cell = rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    // Only a real change marks the grid modified, so retyping the same text does not make closing
    // ask.
    if (cell != value) {
        cell = value;
        modified = true;
    }
    return true;
}

bool TFormaDivisa::SpeedButton1Click()
{
    std::string folder = session().dataFolder();
    if (folder.empty())
        return false;
    // The whole grid, blank rows included, replaces the file. When the write fails, modified stays
    // set, so closing still asks.
    bool written = companyChange(session(), folder, catalogues::kMsgPostError,
                                 [&] { writeCurrencyFile(session().fs, folder, rows); });
    if (written)
        modified = false;
    return written;
}

bool TFormaDivisa::FormCloseQuery()
{
    if (!modified)
        return true;
    // Answer 1 closes only if the write succeeds, 2 drops the changes and closes, and any other
    // answer keeps the window open.
    switch (session().ui.askSaveChanges()) {
    case 1:
        return SpeedButton1Click();
    case 2:
        modified = false;
        return true;
    default:
        return false;
    }
}

void TFormaDivisa::SalirClick()
{
    if (FormCloseQuery())
        close();
}

// ---- Valor Diario de Divisas --------------------------------------------------------------------

TFormaDivisaDiaria::TFormaDivisaDiaria(shell::Session& session) : GridWindow(session, divisaDiariaSpec())
{
    caption = "Valor Diario de Divisas";
}

void TFormaDivisaDiaria::FormActivate()
{
    // Each activation starts on the whole history, whatever the last Nuevo narrowed it to.
    todayOnly = false;
    GridWindow::FormActivate();
}

void TFormaDivisaDiaria::tableOpened()
{
    // Each time the grid's table is opened, its range is set again from todayOnly.
    applyRestriction();
}

void TFormaDivisaDiaria::applyRestriction()
{
    store::Table* t = table();
    if (!t)
        return;
    // With todayOnly the date tag is narrowed to a one-key range of today; otherwise any range is
    // cancelled. Either way the cursor returns to the first record.
    catalogues::tableStep(session(), "", [&] {
        if (todayOnly) {
            store::Value today{session().clock.today()};
            t->setRange(today, today);
        } else {
            t->cancelRange();
        }
        t->first();
    });
}

bool TFormaDivisaDiaria::NuevoClick()
{
    store::Table* t = table();
    if (!t || !browsing())
        return false;
    base::Date today = session().clock.today();
    bool defined = false;
    // The check uses a separate cursor, so the grid's position and range stay as they are. A false
    // from tableStep ends the click.
    if (!catalogues::tableStep(session(), "", [&] {
            auto lookup = openDaily(session(), dataFolder());
            defined = lookup->findKey(store::Value{today});
        }))
        return false;
    if (defined) {
        session().message(kMsgDayDefined);
        return false;
    }
    // Blank names are skipped: a currency file of seven records with three named gives three
    // records for today.
    std::vector<std::string> names;
    try {
        for (const auto& name : currencyNames(session().fs, dataFolder()))
            if (!name.empty())
                names.push_back(name);
    } catch (const std::exception& e) {
        session().message(e.what());
        return false;
    }
    // Each append goes through the grid's table. A failed post cancels that append and rethrows,
    // so companyChange drops the day's earlier appends with the transaction.
    bool added = companyChange(session(), dataFolder(), catalogues::kMsgPostError, [&] {
        for (const auto& name : names) {
            t->append();
            t->setDate("FECHA_D", today);
            t->setText("NOMMO_D", name);
            try {
                t->post();
            } catch (...) {
                t->cancel();
                throw;
            }
        }
    });
    // The grid moves to today even when the write failed; `added` tells the caller whether it
    // succeeded.
    todayOnly = true;
    applyRestriction();
    reloadRows();
    return added;
}

bool TFormaDivisaDiaria::BitBtn2Click()
{
    if (!table() || !browsing())
        return false;
    const std::string folder = dataFolder();
    // Both passes share one transaction, so the dollar values and the currency file change
    // together or not at all.
    bool done = companyChange(session(), folder, catalogues::kMsgPostError, [&] {
        auto t = openDaily(session(), folder);
        std::vector<DailyValue> values = readDaily(*t);
        int dollars = t->fieldIndexOrThrow("VALDO_D");
        // Dates come together in the date order; each date's records are valued by its "DLLS".
        for (std::size_t first = 0; first < values.size();) {
            std::size_t end = first;
            while (end < values.size() && values[end].date == values[first].date)
                ++end;
            double dollar = 0;
            for (std::size_t i = first; i < end; ++i)
                if (values[i].name == kDollarName) {
                    dollar = values[i].pesos;
                    break;
                }
            for (std::size_t i = first; dollar > 0 && i < end; ++i) {
                double inDollars = values[i].pesos / dollar;
                // A record that can no longer be reached by its number is skipped rather than
                // failing the pass.
                if (!t->goTo(values[i].recNo))
                    continue;
                t->edit();
                t->setNumber(dollars, inDollars);
                t->post();
            }
            first = end;
        }
        // The currency file keeps pesos per unit, the value the sales documents multiply by: each
        // currency takes the pesos value its own name has on the latest date. A currency that
        // date does not value (no record, or none typed) keeps the value it had.
        auto records = readCurrencyFile(session().fs, folder);
        if (!records || values.empty())
            return;
        // readDaily returns records in date order, so the last one carries the latest date.
        base::Date latest = values.back().date;
        bool changed = false;
        for (auto& record : *records) {
            if (record[kName].empty())
                continue;
            for (const auto& v : values)
                if (v.date == latest && v.name == record[kName] && v.pesos > 0) {
                    // valueText fits the number into the 10-character field, for example 18.7
                    // becomes "18.70".
                    std::string text = valueText(v.pesos);
                    changed = changed || record[kValue] != text;
                    record[kValue] = text;
                    break;
                }
        }
        // The file is rewritten only when some value text differs, and then as whole records.
        if (changed)
            writeCurrencyFile(session().fs, folder, *records);
    });
    reloadRows();
    return done;
}

void TFormaDivisaDiaria::BitBtn1Click()
{
    if (!table() || !browsing())
        return;
    todayOnly = false;
    applyRestriction();
    reloadRows();
}

void TFormaDivisaDiaria::MesClick()
{
    base::Date today = session().clock.today();
    averagesOf(today.year, today.month);
}

void TFormaDivisaDiaria::averagesOf(int year, int month)
{
    if (!table() || !browsing())
        return;
    // Every day of the month, the 29th of a leap February included.
    base::Date from{year, month, 1};
    base::Date to{year, month, base::daysInMonth(year, month)};
    std::vector<DailyValue> values;
    // The month is read through its own cursor, ranged on the date tag from the 1st to the last
    // day.
    if (!catalogues::tableStep(session(), "", [&] {
            auto t = openDaily(session(), dataFolder());
            t->setRange(store::Value{from}, store::Value{to});
            values = readDaily(*t);
        }))
        return;
    std::array<double, 4> sums{};
    std::array<int, 4> counts{};
    // position is a record's place within its date: the first record of each day goes to slot 0,
    // the second to slot 1, and a fifth or later is left out. With two days each holding DLLS then
    // EURO, slot 0 averages the two DLLS dollar values and slot 1 the two EURO values.
    // averageNames takes the name of the last record in each slot.
    for (std::size_t i = 0, position = 0; i < values.size(); ++i) {
        position = (i > 0 && values[i].date == values[i - 1].date) ? position + 1 : 0;
        if (position >= 4)
            continue;
        sums[position] += values[i].dollars;
        ++counts[position];
        averageNames[position] = values[i].name;
    }
    // A slot no record reached keeps its previous label. Otherwise a sum of 2.2 over 2 records
    // shows as 1.1000.
    for (std::size_t k = 0; k < 4; ++k)
        if (counts[k] > 0)
            averages[k] = base::formatFloat(sums[k] / counts[k], "##0.0000");
}

bool TFormaDivisaDiaria::setDayValue(base::Date date, const std::string& name, const std::string& pesos)
{
    if (!table() || !browsing())
        return false;
    bool known = false;
    try {
        // A name is known only when some non-blank name of the currency file equals it exactly.
        for (const auto& n : currencyNames(session().fs, dataFolder()))
            known = known || (!n.empty() && n == name);
    } catch (const std::exception& e) {
        session().message(e.what());
        return false;
    }
    if (!known) {
        session().message(kMsgUnknownCurrency);
        return false;
    }
    bool valid = true;
    bool written = companyChange(session(), dataFolder(), catalogues::kMsgPostError, [&] {
        auto t = openDaily(session(), dataFolder());
        // Within this one-date range the first record with this name is changed; with none, a
        // record for the date and name is appended.
        t->setRange(store::Value{date}, store::Value{date});
        bool found = false;
        for (t->first(); !t->eof(); t->next())
            if (t->text("NOMMO_D") == name) {
                found = true;
                break;
            }
        if (found) {
            t->edit();
        } else {
            t->append();
            t->setDate("FECHA_D", date);
            t->setText("NOMMO_D", name);
        }
        // For a value that is not a number, assignText returns false and the edit is cancelled.
        // The transaction then commits with nothing changed, and the message comes only after it.
        valid = catalogues::assignText(*t, t->fieldIndexOrThrow("VALPE_D"), pesos);
        if (valid)
            t->post();
        else
            t->cancel();
    });
    if (written && !valid)
        session().message(catalogues::kMsgInvalidValue);
    reloadRows();
    return written && valid;
}

bool TFormaDivisaDiaria::cellEditable(int column) const
{
    return column == 2 || column == 3;
}

bool TFormaDivisaDiaria::setCell(int row, int column, const std::string& text)
{
    store::Table* t = table();
    // Only the pesos and dollar columns take typing. The row becomes the table's current record
    // before it is edited.
    if (!t || row < 0 || row >= rows().size() || !cellEditable(column))
        return false;
    selectRow(row);
    // The field is found by the grid column's field name; f < 0 when the table has no such field.
    int f = t->fieldIndex(rows().columns()[static_cast<std::size_t>(column)].field);
    if (f < 0)
        return false;
    bool valid = true;
    bool written = companyChange(session(), dataFolder(), catalogues::kMsgPostError, [&] {
        t->edit();
        valid = catalogues::assignText(*t, f, text);
        if (valid)
            t->post();
        else
            t->cancel();
    });
    // A throw before the body's cancel can leave the table editing, so it is cancelled here before
    // refusing.
    if (!written) {
        if (t->state() != store::EditState::Browse)
            t->cancel();
        return false;
    }
    if (!valid) {
        session().message(catalogues::kMsgInvalidValue);
        return false;
    }
    // Only the edited row is read back from the table.
    rows().reread(*t, row);
    return true;
}

// ---- Totales por Divisas ------------------------------------------------------------------------

TFormaTotales::TFormaTotales(shell::Session& session) : Window(session, kClassName, "Totales por Divisas")
{}

void TFormaTotales::KeyDown(int key)
{
    // Escape is the only key the window reacts to.
    if (key == shell::key::kEscape)
        close();
}

} // namespace currencies
