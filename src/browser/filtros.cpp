/*
 * Decides whether the current record of a table passes the browser's filter, and backs the
 * sort-order and filter windows. compareValues turns one condition into a -1/0/1 ordering and
 * holds reads that ordering through the operator. The two windows share a protocol: FormActivate
 * sets tag to 0, accepting sets it to 1 and closes, and cancelling leaves it at 0. The caller
 * reads the result from the public fields after the window closes.
 */
#include "browser/filtros.h"

#include "base/date.h"
#include "base/money.h"
#include "base/path.h"
#include "catalogues/fieldtext.h"
#include "shell/session.h"

namespace browser {

namespace {

// Dates win over numbers: a condition typed ftDate compares as a date even on a text field. A
// value that is no date makes the condition fail through `comparable`. Number fields compare in
// Money units, so "100.5" > "20". When either side does not parse, the trimmed texts are compared
// instead.
int compareValues(const store::Table& table, int field, const FilterCondition& c, bool& comparable)
{
    comparable = true;
    const store::FieldDef& def = table.fields()[static_cast<std::size_t>(field)];
    if (c.type == "ftDate" || c.type == "ftDateTime" || def.type == store::FieldType::Date) {
        auto wanted = base::parseDateText(c.value);
        if (!wanted) {
            comparable = false;
            return 0;
        }
        // A blank date reads as a default Date, so it orders against the wanted date like any
        // other value.
        base::Date have = table.isBlank(field) ? base::Date{} : table.getDate(field);
        return have < *wanted ? -1 : (have == *wanted ? 0 : 1);
    }
    std::string have = catalogues::trimRight(table.getText(field));
    if (store::isNumericType(def.type)) {
        // A blank number counts as zero, so "< 5" holds for an empty cell.
        auto a = base::Money::parse(have.empty() ? "0" : have);
        auto b = base::Money::parse(c.value);
        if (a && b)
            return a->units() < b->units() ? -1 : (a->units() == b->units() ? 0 : 1);
    }
    return have.compare(c.value) < 0 ? -1 : (have == c.value ? 0 : 1);
}

// Reached only with operators knownOperator accepted, so the final branch is ">=".
bool holds(const std::string& op, int cmp)
{
    if (op == "<")
        return cmp < 0;
    if (op == "=")
        return cmp == 0;
    if (op == ">")
        return cmp > 0;
    if (op == "<>")
        return cmp != 0;
    if (op == "<=")
        return cmp <= 0;
    return cmp >= 0; // ">="
}

bool knownOperator(const std::string& op)
{
    return op == "<" || op == "=" || op == ">" || op == "<>" || op == "<=" || op == ">=";
}

} // namespace

bool filterMatches(const store::Table& table, const std::string& fileName,
                   const std::vector<FilterCondition>& conditions)
{
    // For this file the conditions are ignored entirely, even when the list is empty.
    if (base::equalsIgnoreCase(fileName, "cucobrar.dbf")) {
        int f = table.fieldIndex("TIMOV_CC");
        if (f < 0)
            return false;
        std::string kind = catalogues::trimRight(table.getText(f));
        // Leading blanks are stripped but one character is always kept, so " 1" becomes "1" and a
        // lone blank stays a blank, which matches neither kind.
        while (kind.size() > 1 && kind[0] == ' ')
            kind.erase(0, 1);
        return kind == "1" || kind == "2";
    }
    for (const FilterCondition& c : conditions) {
        // A row with an empty or unknown operator is not a condition at all, so it cannot reject
        // the record.
        if (!knownOperator(c.op))
            continue;
        int f = table.fieldIndex(c.field);
        if (f < 0)
            return false;
        bool comparable = true;
        int cmp = compareValues(table, f, c, comparable);
        if (!comparable || !holds(c.op, cmp))
            return false;
    }
    // Every condition held, or there were none.
    return true;
}

// ---- sort order -----------------------------------------------------------------------------------

TFormaOrdenarPor::TFormaOrdenarPor(shell::Session& session) : Window(session, shell::win::kOrdenarPor, "Ordenar Por")
{}

void TFormaOrdenarPor::FormActivate()
{
    tag = 0;
    // Preselects the first tag, so accepting without a click returns it; with no tags, chosenTag
    // gives "".
    elegido = tags.empty() ? -1 : 0;
}

void TFormaOrdenarPor::AceptarClick()
{
    tag = 1;
    close();
}

void TFormaOrdenarPor::CancelarClick()
{
    tag = 0;
    close();
}

std::string TFormaOrdenarPor::chosenTag() const
{
    if (elegido < 0 || elegido >= static_cast<int>(tags.size()))
        return "";
    return tags[static_cast<std::size_t>(elegido)];
}

// ---- filter ---------------------------------------------------------------------------------------

TFormaFiltros::TFormaFiltros(shell::Session& session) : Window(session, shell::win::kFiltros, "Filtros")
{}

void TFormaFiltros::prepare(const std::string& table, std::vector<std::string> fieldNames,
                            std::vector<std::string> types)
{
    // Lowercased so that later lookups by table name do not depend on how the caller cased the
    // file name.
    tabla = base::toLowerAscii(table);
    campos = std::move(fieldNames);
    tipos = std::move(types);
}

void TFormaFiltros::FormActivate()
{
    tag = 0;
    // Each activation starts from thirty blank rows, so no earlier filter carries over.
    condiciones.assign(kMaxConditions, {});
}

void TFormaFiltros::AceptarClick()
{
    for (auto& c : condiciones) {
        // Wholly blank rows are the unused slots and pass unchecked.
        if (c.field.empty() && c.op.empty() && c.value.empty())
            continue;
        bool known = false;
        // The match is case-insensitive and rewrites the field to the catalogue's spelling. The
        // loop does not stop at a match, so with duplicate names the last one supplies the type. A
        // field with no type entry gets "" and compares as text or number.
        for (std::size_t i = 0; i < campos.size(); ++i) {
            if (base::equalsIgnoreCase(campos[i], c.field)) {
                known = true;
                c.field = campos[i];
                c.type = i < tipos.size() ? tipos[i] : "";
            }
        }
        if (!known) {
            session().message("El campo " + c.field + " no existe");
            // The first bad row stops the check with tag still 0 and the window open, so the
            // person can correct it.
            return;
        }
        // An empty operator is allowed here; filterMatches will then skip that row.
        if (!c.op.empty() && !knownOperator(c.op)) {
            session().message("Operador Erroneo: " + c.op);
            return;
        }
        // Only date-typed fields have their value checked here; a non-numeric value on a number
        // field is accepted and later compares as text.
        if ((c.type == "ftDate" || c.type == "ftDateTime") && !base::parseDateText(c.value)) {
            session().message("Valor Erroneo");
            return;
        }
    }
    tag = 1;
    close();
}

void TFormaFiltros::CancelarClick()
{
    tag = 0;
    close();
}

} // namespace browser
