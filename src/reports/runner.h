#pragma once
// Running a report: the one path every report menu, the command line and the tests take. The
// conditions dialog is shown preset for the report's table; on "Aceptar" the engine runs (through
// the progress window, so the desktop program keeps drawing and can cancel), the labels and
// widths files are written and the report window "Reportes y Graficas" shows the result.
#include "reports/definitions.h"

#include <array>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace shell {
class Session;
}

namespace reports {

// What the person chose in the conditions dialog (or typed on the command line).
struct Choices
{
    std::string from, to;         // key range; both empty = the whole table
    std::string dateFrom, dateTo; // "dd/MM/yyyy"; both empty = no period
    std::array<Condition, 3> conditions;
};

// What the window that owns a report adds to it.
struct RunHooks
{
    // The table a report reads instead of its declared one (the sales window's reports follow the
    // document type on screen: "Facturae.dbf" -> "Remision.dbf").
    std::map<std::string, std::string> tables;
    // The step a report names in `before` ("saldos": the collections' balance refresh), run with the
    // person's choices before the query, inside the owner's own transaction. Without it the report
    // reads the values as they are stored.
    std::function<void(const Choices&)> before;
};

// A field the conditions may name: its name, its description and its type name.
struct ConditionField
{
    std::string name;
    std::string description;
    std::string typeName;
};
// The fields of the table as the field catalogue lists them (records 50t+1 .. 50t+49, leaving out
// those described "No Disponible"); a table the catalogue does not list offers its own fields, with
// the type names of their dBase types.
std::vector<ConditionField> conditionFields(shell::Session& session, const std::string& tableFile);

// The table a report reads, after the owner's substitutions.
std::string tableOf(const ReportDef& def, const RunHooks& hooks);
// The first and last values of the report's range field in its order (the dialog's preset).
std::pair<std::string, std::string> keyBounds(shell::Session& session, const ReportDef& def, const RunHooks& hooks);

struct Outcome
{
    QueryResult query;
    Labels labels;
    Widths widths;
};

// Runs the engine over the report's table with the choices, then writes "\tempo\anchos.tmp" and
// "\tempo\etique.tmp". Throws QueryError (a definition or value the table cannot take),
// Cancelled, store::Error and base::IoError.
Outcome execute(shell::Session& session, const ReportDef& def, const Choices& choices, const RunHooks& hooks = {},
                const Progress& progress = {});

class TFormaBarras;
// Sets the report window for the result of `def` (chart texts, mode, caption) and loads the result
// files, as the report command does before showing it.
void showResult(TFormaBarras& window, const ReportDef& def);

// The whole command: dialog, run, window. Answers false when the person cancelled the dialog or the
// run, or after the message of a failure.
bool runReport(shell::Session& session, const ReportDef& def, const RunHooks& hooks = {});
// The index-th report of a window's Reportes menu ("Clientes", "Ventas", ...); an index beyond the
// window's reports does nothing.
bool runReportOf(shell::Session& session, const std::string& window, int index, const RunHooks& hooks = {});
// By command-line name ("ventas-comisiones"); an unknown name is a programming error (logic_error).
bool runReport(shell::Session& session, const std::string& name, const RunHooks& hooks = {});

} // namespace reports
