#pragma once
// TFormaFormatos ("Edición de Formatos"): the conditions dialog a report shows before its query
// (key range "De"/"Hasta", period "Inicio"/"Final", three typed conditions), the same dialog in
// range mode (no period), and its format-list mode, in which the catalogue windows choose the
// format file they print with ("Elige Formato") and from which the format editor is opened.
#include "reports/condition.h"
#include "reports/runner.h"
#include "shell/window.h"
#include "shell/windownames.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace reports {

inline constexpr const char* kOperators[] = {"=", "<", ">", "<>", "<=", ">="};

class TFormaFormatos : public shell::Window
{
public:
    static constexpr const char* kClassName = shell::win::kFormatos;
    explicit TFormaFormatos(shell::Session& session);

    enum class Purpose
    {
        Conditions, // the report's conditions (and range)
        FormatList, // choose a format file
    };
    Purpose purpose = Purpose::Conditions;
    // Shown without being prepared (the main window's "Formatos"): the format list of "\consulta\".
    void FormActivate() override;

    // ---- conditions mode ----
    // Prepares the dialog for a report over `tableFile`: the groups it offers, the key range and
    // the period (empty dates become "01/01/2000" and "01/01/2010").
    void prepareConditions(const std::string& tableFile, bool period, bool keyRange, bool conditions,
                           const std::string& from, const std::string& to, const std::string& dateFrom = "",
                           const std::string& dateTo = "");
    bool periodEnabled = false;
    bool rangeEnabled = false;
    bool conditionsEnabled = false;
    std::string inicial, final; // "Inicio", "Final"
    std::string de, hasta;      // "De", "Hasta"

    std::vector<ConditionField> fields; // what Condicion1..3 offer (descriptions)
    struct ConditionRow
    {
        int field = -1; // index in `fields`; -1 = none
        std::string op = "=";
        std::string value;
        std::string nameLabel; // the chosen field's name and type name, shown beside it
        std::string typeLabel;
    };
    std::array<ConditionRow, 3> rows;
    int focusRow = -1; // the value box the focus went back to after a refusal

    // Condicion1..3 changed: the field's name and type name are shown beside it.
    void CondicionChange(int row, int fieldIndex);
    // Operador1..3 changed (one of kOperators).
    void OperadorChange(int row, const std::string& op);
    // Leaving Valor1..3: a value the field's type does not take is refused with its message and
    // the focus returns to the box. False after the message.
    bool ValorExit(int row, const std::string& value);
    // "&Aceptar": every value and date is checked again; tag 1 and closed when all hold.
    void BotonAceptarClick();
    // "&Cancelar": tag 0 and closed.
    void BotonCancelarClick();
    // The choices as the query takes them (operators as their characters).
    Choices choices() const;

    // ---- format-list mode ----
    // Lists the format files ("*.fmt") of `folder`, `current` chosen when it is among them.
    void prepareFormats(const std::string& folder, const std::string& current);
    std::string formatFolder;
    std::vector<std::string> formats; // file names
    int chosenFormat = -1;
    // Double click or Enter on a format: chosen, tag 1, closed.
    void FormatoDblClick(int index);
    // The chosen format's path; "" when none.
    std::string chosenPath() const;
    // "Diseñar": the format editor, on the chosen format.
    void BotonDisenoClick();

private:
    void message(const std::string& text);
    void finish(int answer);
    bool m_prepared = false;
};

// The format chooser a catalogue's "Elige Formato" shows: the format files of the folder of
// `current`, or of "\consulta\" below the program folder. The chosen path, or nothing.
std::optional<std::string> chooseFormat(shell::Session& session, const std::string& current);

} // namespace reports
