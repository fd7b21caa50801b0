#pragma once
// The currency windows: "Divisas" (the grid of the currency file), "Valor Diario de Divisas" (the
// daily values of DIVISA.dbf, pushed into the currency file by "Actualiza") and "Totales por
// Divisas" (four totals a caller hands over).
#include "base/clock.h"
#include "catalogues/grid.h"
#include "currencies/monedafile.h"
#include "shell/window.h"
#include "shell/windownames.h"

#include <array>
#include <string>
#include <vector>

namespace currencies {

extern const char* const kMsgDayDefined;      // "Ya Se definieron las Divisas de Este Día"
extern const char* const kMsgValueNumber;     // a value that is no number
extern const char* const kDollarName;         // "DLLS"
extern const char* const kMsgUnknownCurrency; // a name the currency file does not hold

// "Divisas": seven rows of the currency file, edited in place and written whole.
class TFormaDivisa : public shell::Window
{
public:
    static constexpr const char* kClassName = shell::win::kDivisa;
    explicit TFormaDivisa(shell::Session& session);

    // Column titles and widths (in pixels, as the grid was laid out).
    void FormCreate() override;
    // Fills the grid from the file (record r into row r); an empty grid without the file.
    void FormActivate() override;
    bool FormCloseQuery() override;

    // The person typed into a cell (rows and columns from 0). The text is cut to what the field
    // holds; a value that is no number is refused with a message. False when refused.
    bool setCell(int row, int column, const std::string& text);
    // Writes the file: seven records, blank rows included. False after a message when it failed.
    bool SpeedButton1Click();
    // Escape or the close box: closes, asking "Cerrar" when the grid holds unwritten changes.
    void SalirClick();

    std::array<std::string, kCurrencyFieldCount> titles;
    std::array<int, kCurrencyFieldCount> widths{};
    std::vector<CurrencyRecord> rows; // always kCurrencyRows
    bool modified = false;
};

// "Valor Diario de Divisas": the grid over DIVISA.dbf (Fecha and Divisa read-only).
class TFormaDivisaDiaria : public catalogues::GridWindow
{
public:
    static constexpr const char* kClassName = shell::win::kDivisaDiaria;
    explicit TFormaDivisaDiaria(shell::Session& session);

    // Opens on the whole history.
    void FormActivate() override;

    // "&Nuevo": today's records, one per named currency of the file, in file order; the grid then
    // shows today only. Refused with kMsgDayDefined when today already has records.
    bool NuevoClick();
    // "&Actualiza": every date's dollar-based values from its "DLLS" record, then the currency
    // file's values from the latest date (see docs/ARCHITECTURE.md). All or nothing.
    bool BitBtn2Click();
    // "&Ver Histórico": every date again.
    void BitBtn1Click();
    // "&Promedio Mes": the averages of this month's dollar-based values, by position of the
    // currency within its day; the labels stay as they were when the month has no records.
    void MesClick();
    // The same for any month (kaldex-cli names the month).
    void averagesOf(int year, int month);
    // The pesos value of one currency on one day, typed as text: the day's record of that name is
    // changed, or added when the day has none. Refused with a message for a currency the currency
    // file does not name or a value that is no number.
    bool setDayValue(base::Date date, const std::string& name, const std::string& pesos);

    bool cellEditable(int column) const;
    bool setCell(int row, int column, const std::string& text);

    bool todayOnly = false;
    std::array<std::string, 4> averages;     // the four labels ("##0.0000")
    std::array<std::string, 4> averageNames; // the currency each average belongs to

protected:
    void tableOpened() override;

private:
    void applyRestriction();
};

// "Totales por Divisas": four captions "Moneda" and four totals; computes nothing.
class TFormaTotales : public shell::Window
{
public:
    static constexpr const char* kClassName = shell::win::kTotales;
    explicit TFormaTotales(shell::Session& session);
    // Escape closes it.
    void KeyDown(int key);

    std::array<std::string, 4> monedas{"Moneda", "Moneda", "Moneda", "Moneda"};
    std::array<std::string, 4> totales;
};

} // namespace currencies
