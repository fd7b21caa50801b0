/*
 * FormBuilder adds a label and a line edit for each Field to a form layout and keeps each pair in
 * m_bound. Fields with a value pointer are written on every keystroke. Fields using get and set
 * are handed over only by commit. refresh pushes the controller's values back into the editors but
 * leaves get/set editors that hold text not yet handed over.
 */
#include "formbuilder.h"

#include "view.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

namespace gui {

FormBuilder::FormBuilder(QWidget* page)
{
    continueOn(page);
}

void FormBuilder::continueOn(QWidget* page)
{
    m_page = page;
    // Reuses the page's form layout when it has one, so continuing on a page that already has rows
    // appends to it.
    m_layout = qobject_cast<QFormLayout*>(page->layout());
    if (!m_layout)
        m_layout = new QFormLayout(page);
}

QLineEdit* FormBuilder::add(const Field& field)
{
    auto* edit = new QLineEdit(m_page);
    edit->setObjectName(field.editor);
    if (field.masked)
        edit->setEchoMode(QLineEdit::Password);
    auto* label = new QLabel(field.caption, m_page);
    label->setBuddy(edit);
    m_layout->addRow(label, edit);
    // The handler keeps an index rather than a pointer, because a later push_back can reallocate
    // m_bound.
    std::size_t index = m_bound.size();
    m_bound.push_back({field, edit});
    if (!field.value)
        return edit;
    // textEdited fires only when the user types, not on setText, so refresh never writes back into
    // the field.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [this, index](const QString& text) {
        const Bound& b = m_bound[index];
        *b.field.value = ss(text);
        if (m_edited)
            m_edited(b.field);
    });
    return edit;
}

void FormBuilder::add(const std::vector<Field>& fields)
{
    for (const Field& f : fields)
        add(f);
}

void FormBuilder::refresh()
{
    for (const Bound& b : m_bound) {
        if (!b.field.value && b.edit->isModified() && !b.edit->isReadOnly())
            continue;
        QString value = qs(b.field.value ? *b.field.value : b.field.get());
        if (b.edit->text() != value)
            b.edit->setText(value);
        b.edit->setModified(false);
    }
}

bool FormBuilder::commit()
{
    for (const Bound& b : m_bound) {
        if (b.field.value || !b.edit->isModified() || b.edit->isReadOnly())
            continue;
        // A refused text keeps the modified flag, so refresh leaves it alone and the next commit
        // retries it.
        if (!b.field.set(ss(b.edit->text()))) {
            b.edit->setModified(true);
            b.edit->selectAll();
            return false;
        }
        b.edit->setModified(false);
        // The controller's own form of the value ("4.5" reads back as "4.50").
        QString value = qs(b.field.get());
        if (b.edit->text() != value)
            b.edit->setText(value);
    }
    return true;
}

QLineEdit* FormBuilder::editor(const QString& name) const
{
    for (const Bound& b : m_bound)
        if (b.edit->objectName() == name)
            return b.edit;
    return nullptr;
}

} // namespace gui
