#pragma once
// Builds labelled line edits from a field table and keeps them bound to the controller's
// fields: typing stores the text in the field, refresh() shows the fields' values again.
#include <QString>

#include <functional>
#include <string>
#include <vector>

class QFormLayout;
class QLineEdit;
class QWidget;

namespace gui {

struct Field
{
    QString editor;      // object name of the editor: "Edit5", "EditNOMBR_C"
    QString caption;     // "I.V.A:"
    std::string* value;  // the controller's field
    bool masked = false; // keys are typed blind
    // Instead of `value`, for a field the controller reads and checks as a whole (a number, a
    // date): how to read it, and how to hand it what was typed (commit() does, before a command
    // or a move to another field runs). `set` answers whether the controller took the text.
    std::function<std::string()> get = {};
    std::function<bool(const std::string&)> set = {};
};

class FormBuilder
{
public:
    // The rows go into a form layout on `page` (created when the page has no layout yet).
    explicit FormBuilder(QWidget* page);

    QLineEdit* add(const Field& field);
    void add(const std::vector<Field>& fields);
    // The next rows go into a form layout on `page` (a second column of fields).
    void continueOn(QWidget* page);
    // Runs after a typed text has been stored in its field (a controller's ...Change handler).
    void onEdited(std::function<void(const Field&)> handler) { m_edited = std::move(handler); }

    // Shows every field's value; an editor already showing its value keeps its cursor. An editor
    // that takes input and holds text not handed over yet (typed, or refused) keeps that text.
    void refresh();
    // Hands the text typed into `get`/`set` fields to the controller now. False when the
    // controller refused a text: that editor keeps it, selected, so it can be corrected, and it is
    // handed over again by the next commit.
    bool commit();
    QLineEdit* editor(const QString& name) const;
    // The form layout the next rows go into.
    QFormLayout* layout() const { return m_layout; }

private:
    struct Bound
    {
        Field field;
        QLineEdit* edit;
    };
    QWidget* m_page;
    QFormLayout* m_layout;
    std::vector<Bound> m_bound;
    std::function<void(const Field&)> m_edited;
};

} // namespace gui
