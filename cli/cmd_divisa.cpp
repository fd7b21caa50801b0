// kaldex-cli divisa: the currency file and the daily values, through the currency windows.
#include "base/date.h"
#include "cli/commands.h"
#include "cli/company.h"
#include "currencies/divisa.h"
#include "currencies/monedafile.h"
#include "shell/registry.h"

#include <iostream>
#include <stdexcept>

namespace cli {

namespace {

// Printed to stderr for a missing order, a wrong argument count or an unknown order.
const char* const kUsage = "Uso: kaldex-cli divisa ORDEN --empresa N [--clave CLAVE]\n"
                           "  lista                                  las siete filas del archivo de divisas\n"
                           "  pon FILA DIVISA VALOR [SINGULAR PLURAL PLURAL2 ABREVIATURA SIMBOLO]\n"
                           "                                         escribe la fila 1 a 7 del archivo de divisas\n"
                           "  nuevo                                  agrega el día de hoy (una fila por divisa)\n"
                           "  tipo DIVISA VALOR [--fecha AAAA-MM-DD] valor en pesos de una divisa en un día (hoy)\n"
                           "  diario [--fecha AAAA-MM-DD]            valores diarios (todos, o los de un día)\n"
                           "  actualiza                              valores en dólares y archivo de divisas\n"
                           "  promedio [--mes AAAA-MM]               promedio del mes (el actual)\n";

// A ten-character text with dashes at positions 4 and 7 has its dashes removed (AAAAMMDD) before
// base::parseDateText. Any other text, such as the screen's dd/MM/yyyy, goes through unchanged. A
// date that does not parse, or parses as empty, throws.
base::Date isoDate(const std::string& text)
{
    // AAAA-MM-DD, the form scripts write; the person's dd/MM/yyyy works too.
    std::optional<base::Date> d;
    if (text.size() == 10 && text[4] == '-' && text[7] == '-')
        d = base::parseDateText(text.substr(0, 4) + text.substr(5, 2) + text.substr(8, 2));
    else
        d = base::parseDateText(text);
    if (!d || d->empty())
        throw std::runtime_error("Fecha no Válida: " + text + " (use AAAA-MM-DD)");
    return *d;
}

void printDaily(catalogues::GridWindow& w)
{
    // Calls fetchAfter until it returns zero or less, so every row of the table is loaded before
    // any row is printed.
    while (w.fetchAfter() > 0) {
    }
    for (int r = 0; r < w.rows().size(); ++r) {
        const auto& cells = w.rows().row(r).cells;
        for (std::size_t c = 0; c < cells.size(); ++c)
            std::cout << (c ? "\t" : "") << cells[c];
        std::cout << "\n";
    }
}

} // namespace

// The company is opened before the arguments are checked. lista and pon use a freshly created
// TFormaDivisa; every other order uses the registry's TFormaDivisaDiaria, which is first shown in
// the session.
int cmdDivisa(Context& ctx)
{
    std::unique_ptr<Company> company = openCompany(ctx);
    shell::Session& session = *company->session;
    std::vector<std::string> args = positional(ctx, {"--fecha", "--mes"});
    if (args.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    const std::string order = args[0];

    if (order == "lista" || order == "pon") {
        auto window = session.registry().create(shell::win::kDivisa);
        auto& w = dynamic_cast<currencies::TFormaDivisa&>(*window);
        // FormActivate fills the seven rows from the currency file; both listing and editing
        // depend on it.
        w.FormActivate();
        if (order == "lista") {
            for (std::size_t r = 0; r < w.rows.size(); ++r) {
                // The printed row numbers start at 1, the same numbering pon's FILA uses.
                std::cout << r + 1;
                for (const auto& cell : w.rows[r])
                    std::cout << "\t" << cell;
                std::cout << "\n";
            }
            return 0;
        }
        // From 4 to 9 arguments: the order and FILA, then DIVISA and VALOR, then up to five
        // optional texts from SINGULAR to SIMBOLO.
        if (args.size() < 4 || args.size() > 9) {
            std::cerr << kUsage;
            return 1;
        }
        int row = 0;
        try {
            // A FILA that is not a number becomes 0, and the range check below rejects it.
            row = std::stoi(args[1]);
        } catch (const std::exception&) {
            row = 0;
        }
        if (row < 1 || row > currencies::kCurrencyRows)
            throw std::runtime_error("La Fila debe ser de 1 a 7");
        // args[2] goes to column 0, args[3] to column 1, and so on. The first cell that setCell
        // refuses ends the command with 1 before SpeedButton1Click, so nothing is written.
        for (std::size_t f = 2; f < args.size(); ++f)
            if (!w.setCell(row - 1, static_cast<int>(f - 2), args[f]))
                return 1;
        return w.SpeedButton1Click() ? 0 : 1;
    }

    auto& w = session.registry().as<currencies::TFormaDivisaDiaria>();
    session.show(w);
    // Without an open table, none of the daily orders can run.
    if (!w.table())
        return 1;
    if (order == "nuevo" && args.size() == 1) {
        if (!w.NuevoClick())
            return 1;
        printDaily(w);
        return 0;
    }
    if (order == "tipo" && args.size() == 3) {
        const std::string* fecha = option(ctx, "--fecha");
        base::Date date = fecha ? isoDate(*fecha) : session.clock.today();
        return w.setDayValue(date, args[1], args[2]) ? 0 : 1;
    }
    if (order == "diario" && args.size() == 1) {
        if (const std::string* fecha = option(ctx, "--fecha")) {
            base::Date date = isoDate(*fecha);
            // A range whose two ends are the same date keeps only that day's rows. first and load
            // refresh the grid before printDaily fetches the rest.
            w.table()->setRange(store::Value{date}, store::Value{date});
            w.table()->first();
            w.rows().load(*w.table());
        }
        printDaily(w);
        return 0;
    }
    if (order == "actualiza" && args.size() == 1) {
        if (!w.BitBtn2Click())
            return 1;
        // The currency file is read again from the data folder after BitBtn2Click. If the file
        // cannot be read, nothing is printed and the command still returns 0, and rows with an
        // empty name are skipped.
        for (const auto& r : currencies::readCurrencyFile(session.fs, w.dataFolder())
                                 .value_or(std::vector<currencies::CurrencyRecord>{}))
            if (!r[currencies::kName].empty())
                std::cout << r[currencies::kName] << "\t" << r[currencies::kValue] << "\n";
        return 0;
    }
    if (order == "promedio" && args.size() == 1) {
        base::Date today = session.clock.today();
        int year = today.year, month = today.month;
        if (const std::string* mes = option(ctx, "--mes")) {
            // --mes AAAA-MM has "-01" appended so that isoDate parses it as the first day of that
            // month.
            base::Date first = isoDate(*mes + "-01");
            year = first.year;
            month = first.month;
        }
        w.averagesOf(year, month);
        for (std::size_t k = 0; k < w.averages.size(); ++k)
            if (!w.averages[k].empty())
                std::cout << (w.averageNames[k].empty() ? std::to_string(k + 1) : w.averageNames[k]) << "\t"
                          << w.averages[k] << "\n";
        return 0;
    }
    std::cerr << kUsage;
    return 2;
}

} // namespace cli
