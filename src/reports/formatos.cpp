/*
 * One dialog with two purposes, set by whichever prepare call ran last. prepareConditions sets the
 * offered groups, the range, the period and the condition fields. The Change and Exit handlers
 * fill the three rows, Aceptar checks them again and stores tag 1, and the caller then reads
 * choices(). prepareFormats lists a folder's ".fmt" files, and a double click or Aceptar sets tag
 * 1 for chosenPath(). finish clears m_prepared, so a later showing without a prepare call falls
 * back to the format list.
 */
#include "reports/formatos.h"

#include "base/date.h"
#include "base/fs.h"
#include "base/path.h"
#include "shell/registry.h"
#include "shell/session.h"

#include <algorithm>

namespace reports {

namespace {

bool endsWithFmt(const std::string& name)
{
    // The size check excludes a name that is only ".fmt"; ".FMT" also counts.
    return name.size() > 4 && base::toLowerAscii(name.substr(name.size() - 4)) == ".fmt";
}

std::string dateOrDefault(const std::string& text, const char* fallback)
{
    return text.empty() ? fallback : text;
}

} // namespace

TFormaFormatos::TFormaFormatos(shell::Session& session) : Window(session, kClassName, "Edición de Formatos")
{}

void TFormaFormatos::message(const std::string& text)
{
    session().message(text);
}

void TFormaFormatos::FormActivate()
{
    // Skipped when a caller has prepared the dialog, which would otherwise lose its state.
    if (!m_prepared) {
        base::FileSystem& fs = session().fs;
        prepareFormats(base::resolveCaseInsensitive(fs, session().programFolder(), "consulta"), "");
    }
}

void TFormaFormatos::finish(int answer)
{
    // The caller reads tag after showModal: 1 means accepted, 0 means cancelled.
    tag = answer;
    m_prepared = false;
    close();
}

void TFormaFormatos::prepareConditions(const std::string& tableFile, bool period, bool keyRange, bool conditions,
                                       const std::string& from, const std::string& to, const std::string& dateFrom,
                                       const std::string& dateTo)
{
    purpose = Purpose::Conditions;
    m_prepared = true;
    tag = 0;
    periodEnabled = period;
    rangeEnabled = keyRange;
    conditionsEnabled = conditions;
    de = from;
    hasta = to;
    inicial = dateOrDefault(dateFrom, "01/01/2000");
    final = dateOrDefault(dateTo, "01/01/2010");
    // When conditions are not offered, fields stays empty, so CondicionChange clears any row it is
    // given.
    fields = conditions ? conditionFields(session(), tableFile) : std::vector<ConditionField>{};
    rows = {};
    focusRow = -1;
}

void TFormaFormatos::CondicionChange(int row, int fieldIndex)
{
    if (row < 0 || row >= 3)
        return;
    ConditionRow& r = rows[row];
    // An index outside the list resets the whole row (field −1, operator back to "="), so
    // choices() skips it.
    if (fieldIndex < 0 || fieldIndex >= static_cast<int>(fields.size())) {
        r = {};
        return;
    }
    r.field = fieldIndex;
    r.nameLabel = fields[fieldIndex].name;
    r.typeLabel = fields[fieldIndex].typeName;
}

void TFormaFormatos::OperadorChange(int row, const std::string& op)
{
    // An operator operatorCode does not map is ignored, and the previous one stays.
    if (row >= 0 && row < 3 && operatorCode(op))
        rows[row].op = op;
}

bool TFormaFormatos::ValorExit(int row, const std::string& value)
{
    if (row < 0 || row >= 3)
        return false;
    ConditionRow& r = rows[row];
    r.value = value;
    // A row with no field, or with an empty value, passes without a type check.
    if (r.field < 0 || value.empty())
        return true;
    if (auto problem = valueProblem(fields[r.field].typeName, value)) {
        message(*problem);
        focusRow = row;
        return false;
    }
    return true;
}

void TFormaFormatos::BotonAceptarClick()
{
    if (purpose == Purpose::FormatList) {
        if (chosenFormat < 0)
            return;
        finish(1);
        return;
    }
    // Stops at the first refused row, so focusRow points to that row and the dialog stays open.
    for (int row = 0; row < 3; ++row)
        if (rows[row].field >= 0 && !ValorExit(row, rows[row].value))
            return;
    // Dates are checked only when the period group is offered, and empty dates pass.
    if (periodEnabled)
        for (const std::string* date : {&inicial, &final})
            if (!date->empty() && valueProblem("ftDate", *date)) {
                message(*valueProblem("ftDate", *date));
                return;
            }
    finish(1);
}

void TFormaFormatos::BotonCancelarClick()
{
    finish(0);
}

Choices TFormaFormatos::choices() const
{
    Choices c;
    // Groups not offered are left as a default-constructed Choices holds them.
    if (rangeEnabled) {
        c.from = de;
        c.to = hasta;
    }
    if (periodEnabled) {
        c.dateFrom = inicial;
        c.dateTo = final;
    }
    for (int row = 0; row < 3 && conditionsEnabled; ++row) {
        const ConditionRow& r = rows[row];
        if (r.field < 0)
            continue;
        c.conditions[row].field = fields[r.field].name;
        // An operator text operatorCode does not take falls back to '='.
        c.conditions[row].op = operatorCode(r.op).value_or('=');
        c.conditions[row].value = r.value;
        c.conditions[row].typeName = fields[r.field].typeName;
    }
    return c;
}

void TFormaFormatos::prepareFormats(const std::string& folder, const std::string& current)
{
    purpose = Purpose::FormatList;
    m_prepared = true;
    tag = 0;
    formatFolder = folder;
    formats.clear();
    for (const std::string& name : session().fs.list(folder))
        if (endsWithFmt(name))
            formats.push_back(name);
    std::sort(formats.begin(), formats.end(),
              [](const std::string& a, const std::string& b) { return base::toLowerAscii(a) < base::toLowerAscii(b); });
    chosenFormat = -1;
    // Matches on file name only, ignoring case; if no listed name matches, chosenFormat stays −1.
    std::string currentName = base::toLowerAscii(base::fileName(current));
    for (std::size_t i = 0; i < formats.size(); ++i)
        if (base::toLowerAscii(formats[i]) == currentName)
            chosenFormat = static_cast<int>(i);
}

void TFormaFormatos::FormatoDblClick(int index)
{
    if (index < 0 || index >= static_cast<int>(formats.size()))
        return;
    chosenFormat = index;
    finish(1);
}

std::string TFormaFormatos::chosenPath() const
{
    if (chosenFormat < 0 || chosenFormat >= static_cast<int>(formats.size()))
        return {};
    return base::joinPath(formatFolder, formats[chosenFormat]);
}

void TFormaFormatos::BotonDisenoClick()
{
    // If the registry has no editor window, nothing is shown.
    if (shell::Window* editor = session().registry().find(shell::win::kEdicion))
        session().show(*editor);
}

std::optional<std::string> chooseFormat(shell::Session& session, const std::string& current)
{
    base::FileSystem& fs = session.fs;
    // Uses the folder of `current` when it is an existing directory; otherwise uses "consulta"
    // under the program folder, found regardless of case.
    std::string folder = current.empty() ? std::string() : base::parentFolder(current);
    if (folder.empty() || !fs.isDirectory(folder))
        folder = base::resolveCaseInsensitive(fs, session.programFolder(), "consulta");
    auto& dialog = session.registry().as<TFormaFormatos>();
    dialog.prepareFormats(folder, current);
    session.showModal(dialog);
    // Cancelling, or accepting with nothing chosen, gives nothing.
    if (dialog.tag != 1 || dialog.chosenPath().empty())
        return std::nullopt;
    return dialog.chosenPath();
}

} // namespace reports
