#pragma once
// The catalogue browser's helper windows and its filter rule: the sort-order window
// (TFormaOrdenarPor) offers the table's index tags with their descriptions and returns the tag
// chosen; the filter window (TFormaFiltros) collects up to thirty conditions (field, operator,
// value, field type name).
#include "shell/window.h"
#include "shell/windownames.h"
#include "store/table.h"

#include <string>
#include <vector>

namespace browser {

constexpr int kMaxConditions = 30;

struct FilterCondition
{
    std::string field;
    std::string op; // "<", "=", ">", "<>", "<=", ">="; any other text (empty too) is skipped
    std::string value;
    std::string type; // the field's type name ("ftDate" compares as dates)
};

// Whether the current record of `table` (the file `fileName`) passes the filter:
// - "cucobrar.dbf" shows the records of movement kinds 1 and 2 (TIMOV_CC), whatever the
//   conditions say;
// - otherwise every condition with a known operator must hold: dates compare as dates, number
//   fields holding numbers as numbers (text order would put "9" after "10"), the rest as text
//   without the trailing blanks. A condition naming a field the table lacks does not hold.
bool filterMatches(const store::Table& table, const std::string& fileName,
                   const std::vector<FilterCondition>& conditions);

class TFormaOrdenarPor : public shell::Window
{
public:
    static constexpr const char* kClassName = shell::win::kOrdenarPor;
    explicit TFormaOrdenarPor(shell::Session& session);
    void FormActivate() override;
    void AceptarClick();
    void CancelarClick();

    std::vector<std::string> tags;         // offered
    std::vector<std::string> descriptions; // beside them
    int elegido = -1;                      // the row chosen
    std::string chosenTag() const;
};

class TFormaFiltros : public shell::Window
{
public:
    static constexpr const char* kClassName = shell::win::kFiltros;
    explicit TFormaFiltros(shell::Session& session);
    // The table filtered (name in lower case) and its fields as the field catalogue names them.
    void prepare(const std::string& table, std::vector<std::string> fieldNames, std::vector<std::string> types);
    void FormActivate() override;
    // Checks every condition (a known field, a value that suits a date field) and accepts.
    void AceptarClick();
    void CancelarClick();

    std::string tabla;
    std::vector<std::string> campos; // fields offered
    std::vector<std::string> tipos;  // their type names
    // The accepted result, condition by condition. The browser takes them as a list, never as
    // one "*"-joined text, so a value holding "*" cannot shift the conditions after it.
    std::vector<FilterCondition> condiciones = std::vector<FilterCondition>(kMaxConditions);
};

} // namespace browser
