/*
 * Connects report definitions to the query engine. It resolves which table a report reads (the
 * hooks may redirect it), lists condition fields from the field catalogue or from the table
 * itself, reads the key bounds offered to the dialog, and runs the query followed by the widths
 * and labels description files. runReport drives the desktop path: key bounds, the conditions
 * dialog, the checks and the before hook on the screen's thread, then only the query in the
 * progress window, then the chart window. execute does the checks and the run without any window.
 */
#include "reports/runner.h"

#include "base/error.h"
#include "base/fs.h"
#include "base/path.h"
#include "config/fieldcatalog.h"
#include "reports/barras.h"
#include "reports/formatos.h"
#include "reports/progreso.h"
#include "shell/registry.h"
#include "shell/session.h"
#include "store/error.h"
#include "store/table.h"

#include <stdexcept>

namespace reports {

namespace {

// The catalogue gives each table a block of 50 rows and its fields sit in the block's first 49
// rows after the block start: table 2 reads rows 101 through 149.
constexpr int kCatalogueBlock = 50;
constexpr int kCatalogueFields = 49;

std::string trimmed(const std::string& text)
{
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Always opened read-only on the report's tag. An empty data folder means no company is open and
// raises QueryError.
std::unique_ptr<store::Table> openReportTable(shell::Session& session, const std::string& dataFolder,
                                              const ReportDef& def, const RunHooks& hooks)
{
    if (dataFolder.empty())
        throw QueryError("No Hay una Empresa Abierta");
    store::OpenOptions options;
    options.tag = def.tag;
    options.readOnly = true;
    return store::openTable(session.fs, dataFolder, tableOf(def, hooks), options);
}

// The query and the description files, with the folders read beforehand: on the desktop this runs
// on the progress window's thread, which must not read settings or show messages.
Outcome runDefinition(shell::Session& session, const std::string& program, const std::string& dataFolder,
                      const ReportDef& def, const Choices& choices, const RunHooks& hooks, const Progress& progress)
{
    // The report's own definition is overlaid with the user's choices only for the parts the
    // report offers: the key range, the dates and the conditions.
    QueryDefinition definition = queryOf(def);
    if (def.keyRange) {
        definition.rangeFrom = choices.from;
        definition.rangeTo = choices.to;
    }
    // A date field whose name starts with 'f' means the report has no date filter.
    if (def.dateField[0] != 'f') {
        definition.dateFrom = choices.dateFrom;
        definition.dateTo = choices.dateTo;
    }
    if (def.conditions)
        definition.conditions = choices.conditions;
    // The table is opened before the old description files are removed, so a failure to open it
    // leaves them in place.
    auto table = openReportTable(session, dataFolder, def, hooks);
    // The description files of a run before this one must not describe this result.
    for (const char* name : {kWidthsFile, kLabelsFile})
        if (session.fs.exists(base::joinPath(program, name)))
            session.fs.remove(base::joinPath(program, name));
    Outcome outcome;
    // When runQuery throws, the widths and labels files stay removed and are not written again.
    outcome.query = runQuery(session.fs, program, *table, definition, progress);
    outcome.labels = labelsOf(def);
    // The kinds come from the run, so they include the ownKind overrides.
    outcome.labels.kinds = outcome.query.kinds;
    outcome.widths = widthsOf(def);
    writeWidths(session.fs, base::joinPath(program, kWidthsFile), outcome.widths);
    writeLabels(session.fs, base::joinPath(program, kLabelsFile), outcome.labels);
    return outcome;
}

// The first used condition whose value fails its type check throws, with the problem text as the
// message.
void checkChoices(const Choices& choices)
{
    for (const Condition& c : choices.conditions)
        if (c.used())
            if (auto problem = valueProblem(c.typeName, c.value))
                throw QueryError(*problem);
}

} // namespace

std::vector<ConditionField> conditionFields(shell::Session& session, const std::string& tableFile)
{
    std::vector<ConditionField> out;
    base::FileSystem& fs = session.fs;
    std::string catalogue = base::resolveCaseInsensitive(fs, session.programFolder(), config::kFieldCatalogFile);
    try {
        // t is -1 when there is no catalogue or the table is not listed, and the loop then reads
        // nothing.
        int t =
            fs.exists(catalogue) ? config::fieldCatalogTableNumber(fs, catalogue, base::toLowerAscii(tableFile)) : -1;
        for (int r = t * kCatalogueBlock + 1; t >= 0 && r < t * kCatalogueBlock + 1 + kCatalogueFields; ++r) {
            std::string description = config::fieldCatalogItem(fs, catalogue, r, 2);
            if (description == "No Disponible")
                continue;
            // Names are cut to 15 characters. Rows described "No Disponible" are skipped.
            out.push_back({config::fieldCatalogItem(fs, catalogue, r, 1).substr(0, 15), description,
                           config::fieldCatalogItem(fs, catalogue, r, 3)});
        }
    } catch (const base::IoError&) {
        // A catalogue that ends inside the table's block ends the list there.
    }
    // The table's own fields are offered only when the catalogue yielded none.
    if (!out.empty())
        return out;
    // A table the catalogue does not list offers its own fields.
    try {
        auto table = store::openTable(fs, session.dataFolder(), tableFile, {.tag = "", .readOnly = true});
        for (const store::FieldDef& f : table->fields())
            out.push_back({f.name, f.name, typeNameOf(static_cast<char>(f.type), f.decimals)});
    } catch (const std::exception&) {
        // No table, no fields to offer.
    }
    return out;
}

// hooks.tables maps a report's table name to another file. Names it does not map are used as they
// stand.
std::string tableOf(const ReportDef& def, const RunHooks& hooks)
{
    auto it = hooks.tables.find(def.table);
    return it == hooks.tables.end() ? def.table : it->second;
}

// The bounds are key 1's field text on the first and last records in the tag's order. An empty
// table gives two empty texts, and errors propagate to the caller.
std::pair<std::string, std::string> keyBounds(shell::Session& session, const ReportDef& def, const RunHooks& hooks)
{
    std::pair<std::string, std::string> bounds;
    auto table = openReportTable(session, session.dataFolder(), def, hooks);
    int field = table->fieldIndexOrThrow(def.rangeField);
    table->first();
    if (!table->eof()) {
        bounds.first = trimmed(table->getText(field));
        table->last();
        bounds.second = trimmed(table->getText(field));
    }
    return bounds;
}

// The before hook runs only when the report names a before step.
Outcome execute(shell::Session& session, const ReportDef& def, const Choices& choices, const RunHooks& hooks,
                const Progress& progress)
{
    checkChoices(choices);
    if (hooks.before && def.before[0] != '\0')
        hooks.before(choices);
    return runDefinition(session, session.programFolder(), session.dataFolder(), def, choices, hooks, progress);
}

// Returns true only when the chart window was shown.
bool runReport(shell::Session& session, const ReportDef& def, const RunHooks& hooks)
{
    auto& registry = session.registry();
    auto& dialog = registry.as<TFormaFormatos>();
    std::pair<std::string, std::string> bounds;
    try {
        bounds = keyBounds(session, def, hooks);
    } catch (const std::exception& e) {
        session.message(e.what());
        return false;
    }
    // Dates are offered when the report has a date field or a before step.
    dialog.prepareConditions(tableOf(def, hooks), def.dateField[0] != 'f' || def.before[0] != '\0', def.keyRange,
                             def.conditions, bounds.first, bounds.second);
    session.showModal(dialog);
    // A dialog tag of 1 means acceptance. Anything else abandons the run.
    if (dialog.tag != 1)
        return false;
    Choices choices = dialog.choices();

    // What needs the screen's thread (settings, messages, the owner's step) happens here; the
    // progress window runs only the query.
    std::string program = session.programFolder();
    std::string data = session.dataFolder();
    try {
        checkChoices(choices);
        if (hooks.before && def.before[0] != '\0')
            hooks.before(choices);
    } catch (const std::exception& e) {
        session.message(e.what());
        return false;
    }
    auto& progress = registry.as<TFormaProgreso>();
    // The job captures locals by reference, which stay valid because showModal returns only after
    // the window closes. runDefinition's outcome is discarded, and the work files carry the result
    // to the chart window.
    progress.prepare([&](const Progress& p) { runDefinition(session, program, data, def, choices, hooks, p); });
    progress.caption = kStepWait;
    session.showModal(progress);
    // A run that is unfinished or cancelled returns false without a message.
    if (!progress.finished() || progress.cancelled())
        return false;
    if (!progress.error().empty()) {
        session.message(progress.error());
        return false;
    }

    auto& window = registry.as<TFormaBarras>();
    showResult(window, def);
    session.showModal(window);
    return true;
}

void showResult(TFormaBarras& window, const ReportDef& def)
{
    window.chartTitle = def.chart.title;
    window.axisX = def.chart.axisX;
    window.axisY = def.chart.axisY;
    window.chartSeries = def.chart.series;
    window.chartDateField = def.dateField;
    window.mode = modeCode(def.mode);
    window.caption = def.caption;
    window.load();
}

// An index out of range returns false instead of throwing.
bool runReportOf(shell::Session& session, const std::string& window, int index, const RunHooks& hooks)
{
    std::vector<const ReportDef*> reports = reportsOf(window);
    if (index < 0 || index >= static_cast<int>(reports.size()))
        return false;
    return runReport(session, *reports[index], hooks);
}

bool runReport(shell::Session& session, const std::string& name, const RunHooks& hooks)
{
    // An unknown name is a logic_error, not a false return.
    const ReportDef* def = findReport(name);
    if (!def)
        throw std::logic_error("no report named " + name);
    return runReport(session, *def, hooks);
}

} // namespace reports
