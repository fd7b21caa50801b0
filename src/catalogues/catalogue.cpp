#include "catalogues/catalogue.h"

#include "base/codepage.h"
#include "base/error.h"
#include "base/formatfloat.h"
#include "base/fs.h"
#include "base/path.h"
#include "catalogues/busqueda.h"
#include "catalogues/fieldtext.h"
#include "config/fieldcatalog.h"
#include "config/settings.h"
#include "config/users.h"
#include "formats/interpreter.h"
#include "shell/access.h"
#include "shell/help.h"
#include "shell/registry.h"
#include "shell/routines.h"
#include "shell/session.h"
#include "shell/ui.h"
#include "shell/windownames.h"

#include <algorithm>

namespace catalogues {

const char* const kMsgOpenError = "Ha Ocurrido un Error al Abrir una de las Bases de Datos.";
const char* const kMsgEditError = "No se Pueden Editar los Datos ha Ocurrido un Error";
const char* const kMsgPostError = "No se Pueden Guardar los Datos ha Ocurrido un Error";
const char* const kMsgDuplicateKey = "La Clave ya Existe Es Necesario Cambiarla";
const char* const kMsgConfirmDelete = "Esta Seguro de Eliminar este Registro ?";
const char* const kMsgNotFound = "No se Encuentra";
const char* const kMsgInvalidValue = "Valor no Valido Revise Por Favor";
const char* const kMsgNoFormatEditor = "El Editor de Formatos Aún No Está Disponible en Esta Versión";
const char* const kMsgNoReports = "Los Reportes Aún No Están Disponibles en Esta Versión";

namespace {
constexpr std::size_t kKeyLength = 20; // the key a window remembers and finds again
} // namespace

bool keyHeldByAnother(store::Table& table, const std::string& keyTag, const std::string& keyField,
                      const std::string& key)
{
    std::int64_t self = table.recNo();
    std::string order = table.tag();
    int field = table.fieldIndexOrThrow(keyField);
    bool held = false;
    table.setTag(keyTag);
    if (table.findKey(store::Value{key})) {
        for (; !table.eof(); table.next()) {
            if (trimRight(table.getText(field)) != key)
                break;
            if (table.recNo() != self) {
                held = true;
                break;
            }
        }
    }
    table.setTag(order);
    table.goTo(self);
    return held;
}

NewKey postNewRecord(shell::Session& session, store::Table& table, const std::string& keyTag,
                     const std::string& keyField, const std::string& key, const std::string& editError)
{
    try {
        table.post();
    } catch (const store::Error& e) {
        if (e.kind() == store::Error::Kind::KeyViolation)
            return NewKey::Held;
        session.message(kMsgPostError);
        return NewKey::Failed;
    }
    bool held = true;
    try {
        held = keyHeldByAnother(table, keyTag, keyField, key);
    } catch (const store::Error& e) {
        session.message(e.what());
    }
    if (!held)
        return NewKey::Written;
    try {
        table.edit();
    } catch (const store::Error&) {
        session.message(editError);
    }
    return NewKey::Held;
}

bool startBlankRecord(shell::Session& session, store::Table& table, const std::string& editError,
                      const std::function<void()>& written)
{
    try {
        table.append();
        table.post();
    } catch (const store::Error&) {
        if (table.state() != store::EditState::Browse)
            table.cancel();
        session.message(kMsgPostError);
        return false;
    }
    std::int64_t self = table.recNo();
    if (written) {
        written();
        table.goTo(self);
    }
    try {
        table.edit();
    } catch (const store::Error&) {
        session.message(editError);
        try {
            table.remove();
        } catch (const store::Error&) {
        }
        return false;
    }
    return true;
}

void dropNewRecord(store::Table& table)
{
    if (table.state() != store::EditState::Browse)
        table.cancel();
    table.remove();
}

bool reopenAfterSave(shell::Session& session)
{
    auto line = session.companyLine(1);
    return line && *line == "NO";
}

std::string amountLabel(const std::string& label, double amount)
{
    return label + shell::screenAmount(amount, std::string_view("###,###,##0.00").size());
}

CatalogueWindow::CatalogueWindow(shell::Session& session, const CatalogueSpec& spec)
    : Window(session, spec.className, spec.caption), m_spec(spec)
{}

CatalogueWindow::~CatalogueWindow() = default;

Switches CatalogueWindow::idleSwitches()
{
    return {true, true, false, false, true, true, true};
}

Switches CatalogueWindow::newSwitches()
{
    return {false, false, true, true, false, false, false};
}

Switches CatalogueWindow::changeSwitches()
{
    return {false, false, true, false, false, false, false};
}

Mode CatalogueWindow::mode() const
{
    if (botonNuevoTag == 1)
        return Mode::New;
    if (botonCambiosTag == 1)
        return Mode::Changing;
    return Mode::Browsing;
}

bool CatalogueWindow::tablesOpen() const
{
    return m_main != nullptr;
}

bool CatalogueWindow::hasRecord() const
{
    return m_main && m_main->recNo() != 0;
}

const store::Table* CatalogueWindow::source() const
{
    return m_copy ? m_copy.get() : m_main.get();
}

void CatalogueWindow::message(const std::string& text)
{
    session().message(text);
}

// ---- opening and closing ------------------------------------------------------------------------

bool CatalogueWindow::openTables()
{
    std::string data = session().dataFolder();
    try {
        if (data.empty())
            throw store::Error(store::Error::Kind::MissingFile, kMsgOpenError);
        m_main = openMain(data, m_spec.keyTag);
        openExtraTables();
    } catch (const std::exception&) {
        m_main.reset();
        closeExtraTables();
        message(kMsgOpenError);
        return false;
    }
    return true;
}

bool CatalogueWindow::ensureOpen()
{
    if (tag != 0 && tablesOpen())
        return true;
    if (!openTables())
        return false;
    auto name = session().companyLine(m_spec.formatLine);
    chosenFormat = formats::formatPath(session().programFolder(), name.value_or(std::string()));
    setIdle();
    tag = 1;
    return true;
}

void CatalogueWindow::FormActivate()
{
    if (tag == 0 || !tablesOpen()) {
        // A failed opening leaves the flag at 0, so the next activation tries again.
        if (!ensureOpen())
            return;
    } else if (mode() == Mode::Browsing) {
        // Other windows may have changed the table since: read it afresh, on the same record.
        if (!refreshMain())
            return;
    }
    focusIndex = 1;
    recordChanged();
}

void CatalogueWindow::closeTables()
{
    if (m_main && mode() != Mode::Browsing)
        discard();
    m_copy.reset();
    m_main.reset();
    closeExtraTables();
    setIdle();
    tag = 0;
}

bool CatalogueWindow::findKey(const std::string& key)
{
    if (!m_main)
        return false;
    try {
        m_main->setTag(m_spec.keyTag);
        return m_main->findKey(store::Value{key});
    } catch (const store::Error& e) {
        message(e.what());
        return false;
    }
}

void CatalogueWindow::setIdle()
{
    switches = idleSwitches();
    botonNuevoTag = 0;
    botonCambiosTag = 0;
    panelEnabled = false;
}

// ---- new, change, save, cancel ------------------------------------------------------------------

void CatalogueWindow::BotonNuevoClick()
{
    if (!tablesOpen() || mode() != Mode::Browsing)
        return;
    if (!shell::hasRight(session(), usuario, config::rights::add(m_spec.rightsModule)))
        return;
    if (!startBlankRecord(session(), *m_main, m_spec.msgEditError)) {
        moveAfterDelete();
        return;
    }
    switches = newSwitches();
    botonCambiosTag = 0;
    botonNuevoTag = 1;
    panelEnabled = true;
    recordChanged();
    focusKeyField();
}

void CatalogueWindow::BotonCambiosClick()
{
    if (!tablesOpen() || mode() != Mode::Browsing || !hasRecord())
        return;
    if (!shell::hasRight(session(), usuario, config::rights::change(m_spec.rightsModule)))
        return;
    // The copy and the balances it starts from are read from the file as it is now.
    if (!refreshMain())
        return;
    m_rememberedKey = base::utf8Left(currentKey(), kKeyLength);
    m_startValues.clear();
    for (const char* name : m_spec.keepIfChangedMeanwhile) {
        int f = m_main->fieldIndex(name);
        m_startValues.push_back(f < 0 ? std::string() : displayText(*m_main, f));
    }
    if (m_spec.editCopy[0]) {
        std::int64_t rec = m_main->recNo();
        try {
            m_copy.reset();
            std::string folder = session().programFolder();
            store::copyTable(*m_main, session().fs, folder, m_spec.editCopy, 1);
            m_main->goTo(rec);
            m_copy = store::openTable(session().fs, folder, m_spec.editCopy);
            m_copy->first();
            m_copy->edit();
        } catch (const store::Error&) {
            m_copy.reset();
            m_main->goTo(rec);
            message(m_spec.msgEditError);
            return;
        }
    } else {
        try {
            m_main->edit();
        } catch (const store::Error&) {
            message(m_spec.msgEditError);
            return;
        }
    }
    setChangeSwitches();
    botonCambiosTag = 1;
    botonNuevoTag = 0;
    panelEnabled = true;
    focusKeyField();
}

std::string CatalogueWindow::currentKey() const
{
    const store::Table* src = source();
    if (!src)
        return {};
    int f = src->fieldIndex(m_spec.keyField);
    return f < 0 ? std::string() : trimRight(src->getText(f));
}

bool CatalogueWindow::keyHeldByAnother(const std::string& key)
{
    try {
        return catalogues::keyHeldByAnother(*m_main, m_spec.keyTag, m_spec.keyField, key);
    } catch (const store::Error& e) {
        message(e.what());
        return true;
    }
}

bool CatalogueWindow::copyBack()
{
    try {
        if (m_copy->state() != store::EditState::Browse)
            m_copy->post();
    } catch (const store::Error&) {
        message(kMsgPostError);
        return false;
    }
    // Read the record afresh: a sale or a collection may have posted to it meanwhile.
    if (!refreshMain())
        return false;
    try {
        m_main->edit();
    } catch (const store::Error&) {
        message(m_spec.msgEditError);
        return false;
    }
    for (const char* name : m_spec.copyBack) {
        int from = m_copy->fieldIndex(name);
        int to = m_main->fieldIndex(name);
        if (from < 0 || to < 0)
            continue;
        auto kept = std::find_if(m_spec.keepIfChangedMeanwhile.begin(), m_spec.keepIfChangedMeanwhile.end(),
                                 [&](const char* k) { return base::equalsIgnoreCase(k, name); });
        if (kept != m_spec.keepIfChangedMeanwhile.end()) {
            std::size_t i = static_cast<std::size_t>(kept - m_spec.keepIfChangedMeanwhile.begin());
            if (displayText(*m_main, to) != m_startValues.at(i))
                continue;
        }
        store::copyFieldValue(*m_copy, from, *m_main, to);
    }
    return true;
}

bool CatalogueWindow::postMain()
{
    try {
        m_main->post();
    } catch (const store::Error&) {
        message(kMsgPostError);
        return false;
    }
    return true;
}

void CatalogueWindow::emptyCopy()
{
    if (!m_copy)
        return;
    try {
        if (m_copy->state() != store::EditState::Browse)
            m_copy->cancel();
        m_copy->first();
        while (!m_copy->eof())
            m_copy->remove();
    } catch (const store::Error& e) {
        message(e.what());
    }
    m_copy.reset();
}

bool CatalogueWindow::refuseKey(const std::string& text)
{
    message(text);
    focusKeyField();
    return false;
}

bool CatalogueWindow::writeNewRecord(const std::string& key)
{
    switch (postNewRecord(session(), *m_main, m_spec.keyTag, m_spec.keyField, key, m_spec.msgEditError)) {
    case NewKey::Failed:
        return false;
    case NewKey::Held:
        return refuseKey(kMsgDuplicateKey);
    case NewKey::Written:
        break;
    }
    if (!key.empty())
        return true;
    try {
        m_main->edit();
    } catch (const store::Error&) {
        message(m_spec.msgEditError);
    }
    return refuseKey(m_spec.msgEmptyKey);
}

bool CatalogueWindow::save()
{
    Mode current = mode();
    if (current == Mode::Browsing)
        return false;
    std::string key = currentKey();
    if (m_spec.emptyKeyFirst && key.empty())
        return refuseKey(m_spec.msgEmptyKey);
    if (current == Mode::New) {
        if (!writeNewRecord(key))
            return false;
    } else {
        if (m_spec.msgChangedKeyUsed[0] && key != m_rememberedKey && keyHeldByAnother(key))
            return refuseKey(m_spec.msgChangedKeyUsed);
        if (key.empty())
            return refuseKey(m_spec.msgEmptyKey);
        if (m_copy) {
            if (!copyBack())
                return false;
            if (!postMain()) {
                // The edit copy keeps the person's work; the main record is left as it was.
                m_main->cancel();
                return false;
            }
            emptyCopy();
        } else if (!postMain()) {
            return false;
        }
    }
    setIdle();
    if (reopenAfterSave(session()))
        reopenMain(base::utf8Left(key, kKeyLength));
    recordChanged();
    return true;
}

std::unique_ptr<store::Table> CatalogueWindow::openMain(const std::string& dataFolder, const std::string& order)
{
    store::OpenOptions options;
    options.tag = order;
    return store::openTable(session().fs, dataFolder, m_spec.mainFile, options);
}

bool CatalogueWindow::refreshMain()
{
    std::int64_t rec = m_main->recNo();
    std::string order = m_main->tag();
    try {
        m_main.reset();
        m_main = openMain(session().dataFolder(), order);
        if (rec != 0)
            m_main->goTo(rec);
    } catch (const std::exception&) {
        closeTables();
        message(kMsgOpenError);
        return false;
    }
    return true;
}

void CatalogueWindow::reopenMain(const std::string& key)
{
    try {
        m_main.reset();
        m_main = openMain(session().dataFolder(), m_spec.keyTag);
        m_main->findKey(store::Value{key});
    } catch (const std::exception&) {
        closeTables();
        message(kMsgOpenError);
    }
}

void CatalogueWindow::BotonGuardarClick()
{
    save();
}

void CatalogueWindow::discard()
{
    try {
        if (mode() == Mode::New) {
            dropNewRecord(*m_main);
            moveAfterDelete();
        } else if (mode() == Mode::Changing) {
            if (m_copy)
                emptyCopy();
            else if (m_main->state() != store::EditState::Browse)
                m_main->cancel();
        }
    } catch (const store::Error&) {
        message(kMsgPostError);
    }
    setIdle();
}

void CatalogueWindow::CancelaMovimiento1Click()
{
    if (!tablesOpen() || mode() == Mode::Browsing)
        return;
    discard();
    recordChanged();
}

bool CatalogueWindow::FormCloseQuery()
{
    if (tablesOpen() && mode() != Mode::Browsing) {
        int answer = session().ui.askSaveChanges();
        if (answer == 1) {
            // "Si" saves as Guardar does, checks included: a refused save keeps the window open.
            if (!save())
                return false;
        } else if (answer == 2) {
            discard();
            recordChanged();
        } else {
            return false;
        }
    }
    botonSalirTag = 1000;
    return true;
}

void CatalogueWindow::BotonSalirClick()
{
    if (FormCloseQuery())
        close();
}

// ---- delete, navigation, searches ---------------------------------------------------------------

void CatalogueWindow::moveAfterDelete()
{
    if (m_main && m_main->eof())
        m_main->last();
}

void CatalogueWindow::Eliminar1Click()
{
    if (!tablesOpen() || mode() != Mode::Browsing || !hasRecord())
        return;
    if (!shell::hasRight(session(), usuario, config::rights::remove(m_spec.rightsModule)))
        return;
    if (m_spec.guardBeforeConfirm) {
        if (auto refusal = deleteRefusal()) {
            message(*refusal);
            return;
        }
    }
    if (!session().ui.confirm(kMsgConfirmDelete, shell::DefaultAnswer::No))
        return;
    if (!m_spec.guardBeforeConfirm) {
        if (auto refusal = deleteRefusal()) {
            message(*refusal);
            return;
        }
    }
    try {
        m_main->remove();
    } catch (const store::Error&) {
        message(kMsgPostError);
        return;
    }
    moveAfterDelete();
    recordChanged();
}

void CatalogueWindow::NavegadorClick(NavButton button)
{
    if (!tablesOpen() || !switches.navigator)
        return;
    switch (button) {
    case NavButton::First:
        m_main->first();
        break;
    case NavButton::Prior:
        m_main->prior();
        if (m_main->bof())
            m_main->first();
        break;
    case NavButton::Next:
        m_main->next();
        if (m_main->eof())
            m_main->last();
        break;
    case NavButton::Last:
        m_main->last();
        break;
    }
    recordChanged();
}

void CatalogueWindow::FormKeyDown(int key)
{
    if (key == keys::kPageDown)
        NavegadorClick(NavButton::Next);
    else if (key == keys::kPageUp)
        NavegadorClick(NavButton::Prior);
}

void CatalogueWindow::BotonBuscarClick()
{
    if (!tablesOpen() || mode() != Mode::Browsing)
        return;
    auto& search = session().registry().as<TFormaBusqueda>();
    session().showModal(search);
    if (search.tag == 1) {
        try {
            m_main->setTag(search.porClave ? m_spec.keyTag : m_spec.nameTag);
            m_main->findNearest(store::Value{search.texto});
            if (m_main->eof())
                m_main->last();
        } catch (const store::Error& e) {
            message(e.what());
        }
    }
    search.tag = 0;
    recordChanged();
}

void CatalogueWindow::BusquedaNoIndexada1Click()
{
    if (!tablesOpen() || mode() != Mode::Browsing)
        return;
    auto& search = session().registry().as<TFormaBusquedaNoIndexada>();
    search.listFields(*m_main, m_spec.mainFile);
    session().showModal(search);
    if (search.tag == 1) {
        int f = m_main->fieldIndex(search.chosenField());
        if (f >= 0) {
            const store::FieldDef& def = m_main->fields().at(static_cast<std::size_t>(f));
            auto value = searchValue(def, search.valor);
            if (!value) {
                message(kMsgInvalidValue);
            } else {
                std::int64_t rec = m_main->recNo();
                store::LocateOptions options;
                options.partial = std::holds_alternative<std::string>(*value);
                if (!m_main->locate({def.name}, {*value}, options)) {
                    message(kMsgNotFound);
                    if (rec != 0)
                        m_main->goTo(rec);
                }
            }
        }
    }
    search.tag = 0;
    recordChanged();
}

// ---- reports, help ------------------------------------------------------------------------------

void CatalogueWindow::notWired(const char* what)
{
    message(what);
}

void CatalogueWindow::ReportClick(int index)
{
    if (index >= 0 && index < static_cast<int>(reports().size()))
        notWired(kMsgNoReports);
}

void CatalogueWindow::Temas1Click()
{
    shell::showHelpFile(session(), base::joinPath(session().programFolder(), m_spec.helpText));
}

void CatalogueWindow::toolbarHelp(ToolButton button)
{
    const ToolbarHelp& h = m_spec.toolbarHelp;
    int record = 0;
    switch (button) {
    case ToolButton::Cambios:
        record = h.cambios;
        break;
    case ToolButton::Nuevo:
        record = h.nuevo;
        break;
    case ToolButton::Guardar:
        record = h.guardar;
        break;
    case ToolButton::Buscar:
        record = h.buscar;
        break;
    case ToolButton::Imprimir:
        record = h.imprimir;
        break;
    }
    session().registry().as<TFormaDescribe>().showTopic(record);
}

// ---- fields, help lines and focus ---------------------------------------------------------------

const CatalogueField& CatalogueWindow::field(int index) const
{
    return m_spec.fields.at(static_cast<std::size_t>(index - 1));
}

int CatalogueWindow::fieldNumber(const std::string& name) const
{
    for (int i = 1; i <= fieldCount(); ++i)
        if (base::equalsIgnoreCase(field(i).field, name))
            return i;
    return 0;
}

int CatalogueWindow::keyIndex() const
{
    return std::max(1, fieldNumber(m_spec.keyField));
}

std::string CatalogueWindow::fieldText(int index) const
{
    const store::Table* src = source();
    if (!src || src->recNo() == 0 || index < 1 || index > fieldCount())
        return {};
    int f = src->fieldIndex(field(index).field);
    if (f < 0)
        return {};
    return field(index).amount ? amountText(*src, f) : displayText(*src, f);
}

bool CatalogueWindow::setFieldText(int index, const std::string& text)
{
    if (index < 1 || index > fieldCount())
        return false;
    if (!field(index).amount)
        return setSourceText(field(index).field, text);
    auto value = amountValue(text);
    if (!value) {
        if (tablesOpen() && mode() != Mode::Browsing)
            message(kMsgInvalidValue);
        return false;
    }
    return setSourceText(field(index).field, *value);
}

bool CatalogueWindow::setSourceText(const std::string& name, const std::string& text)
{
    if (!tablesOpen() || mode() == Mode::Browsing)
        return false;
    store::Table& target = m_copy ? *m_copy : *m_main;
    int f = target.fieldIndex(name);
    if (f < 0)
        return false;
    if (displayText(target, f) == text)
        return true;
    try {
        if (!assignText(target, f, text)) {
            message(kMsgInvalidValue);
            return false;
        }
    } catch (const store::Error&) {
        message(m_spec.msgEditError);
        return false;
    }
    return true;
}

int CatalogueWindow::fieldWidth(int index) const
{
    const store::Table* src = source();
    if (!src || index < 1 || index > fieldCount())
        return 0;
    int f = src->fieldIndex(field(index).field);
    if (f < 0)
        return 0;
    return field(index).amount ? kAmountWidth : editWidth(src->fields().at(static_cast<std::size_t>(f)));
}

void CatalogueWindow::showHelp(int index)
{
    if (index < 1 || index > fieldCount() || field(index).helpLine == 0)
        return;
    std::string programFolder = session().programFolder();
    std::string name = base::fileName(base::resolveCaseInsensitive(session().fs, programFolder, m_spec.helpLines));
    std::string error;
    try {
        auto lines = config::helpLines(session().fs, programFolder, name, field(index).helpLine, &error);
        if (!lines) {
            message(error);
            return;
        }
        uno = lines->first;
        dos = lines->second;
    } catch (const base::IoError& e) {
        message(e.what());
    }
}

void CatalogueWindow::EnterField(int index)
{
    if (index < 1 || index > fieldCount())
        return;
    focusIndex = index;
    showHelp(index);
}

void CatalogueWindow::focusKeyField()
{
    EnterField(keyIndex());
}

void CatalogueWindow::focusField(int index)
{
    if (index < 1 || index > fieldCount())
        return;
    if (mode() != Mode::Browsing && focusIndex == keyIndex() && index != focusIndex && currentKey().empty()) {
        if (m_spec.msgLeaveEmptyKey[0])
            message(m_spec.msgLeaveEmptyKey);
        focusKeyField();
        return;
    }
    EnterField(index);
}

void CatalogueWindow::MouseDownField(int index)
{
    showHelp(index);
}

void CatalogueWindow::FieldKeyDown(int key)
{
    if (key == keys::kEnter || key == keys::kDown) {
        int next = focusIndex + 1;
        focusField(next > fieldCount() ? 1 : next);
    } else if (key == keys::kUp) {
        int prior = focusIndex - 1;
        focusField(prior <= 0 ? 1 : prior);
    } else if (key == keys::kF1) {
        if (focusIndex >= 1 && focusIndex <= fieldCount())
            session().registry().as<TFormaDescribe>().describeField(m_spec.mainFile, field(focusIndex).field,
                                                                    field(focusIndex).caption);
    } else if (key == keys::kF2) {
        if (mode() == Mode::Browsing || focusIndex < 1 || focusIndex > fieldCount())
            return;
        const char* lookup = field(focusIndex).lookup;
        if (!lookup[0])
            return;
        int index = focusIndex;
        shell::Window& w = session().registry().get(lookup);
        w.tag = 0;
        session().showModal(w);
        if (w.tag == 1)
            lookupPicked(index, w);
        w.tag = 0;
        EnterField(index);
    }
}

} // namespace catalogues
