// The print commands of the catalogue windows: the record on screen or a range of keys through
// the window's chosen format, with or without a preview first; and the range dialog they use.
#include "catalogues/printing.h"

#include "base/fs.h"
#include "base/path.h"
#include "catalogues/catalogue.h"
#include "catalogues/fieldtext.h"
#include "formats/edicion.h"
#include "formats/impresion.h"
#include "formats/interpreter.h"
#include "reports/formatos.h"
#include "shell/registry.h"
#include "shell/session.h"
#include "shell/ui.h"
#include "shell/windownames.h"

namespace catalogues {

TDialogoImprimir::TDialogoImprimir(shell::Session& session)
    : Window(session, shell::win::kDialogoImprimir, "Impresión de Documentos por Rango")
{}

void TDialogoImprimir::FormActivate()
{
    // Activation resets tag to 0, so closing the dialog any other way reads as cancelled.
    tag = 0;
}

void TDialogoImprimir::AceptarClick()
{
    // Tag is set before closing because the caller reads it right after the modal show returns.
    tag = 1;
    close();
}

void TDialogoImprimir::CancelarClick()
{
    tag = 0;
    close();
}

void TDialogoImprimir::FormKeyDown(int key)
{
    if (key == keys::kEscape)
        CancelarClick();
}

namespace {

// A fresh interpreter is built for each print command; it is moved or copied out by value.
formats::Interpreter interpreterOf(shell::Session& session)
{
    formats::Interpreter interpreter(session);
    // A catalogue has no currency of its own; an amount in words is in the national one.
    interpreter.setCurrencyWords(formats::pesoWords());
    return interpreter;
}

} // namespace

std::optional<std::string> chooseFormatFile(shell::Session& session, const std::string& current)
{
    // Nothing chosen (the dialog closed without a file) gives nullopt with no message. A chosen
    // name is resolved case-insensitively, and it is refused if missing or if it is a folder.
    auto chosen = reports::chooseFormat(session, current);
    if (!chosen)
        return std::nullopt;
    base::FileSystem& fs = session.fs;
    std::string path = base::resolveCaseInsensitive(fs, *chosen);
    if (!fs.exists(path) || fs.isDirectory(path)) {
        session.message("El Formato " + *chosen + " No Existe");
        return std::nullopt;
    }
    return path;
}

void designFormat(shell::Session& session, const std::string& current)
{
    base::FileSystem& fs = session.fs;
    // An empty, missing or folder path becomes "", so the editor opens on a new format instead of
    // failing.
    std::string path = current.empty() ? std::string() : base::resolveCaseInsensitive(fs, current);
    if (!path.empty() && (!fs.exists(path) || fs.isDirectory(path)))
        path.clear();
    session.registry().as<formats::TFormaEdicion>().editFormat(path);
}

bool CatalogueWindow::canPrint() const
{
    // Printing needs open tables, the spec's print switch and a current record.
    return tablesOpen() && switches.print && hasRecord();
}

std::string CatalogueWindow::formatFile(const std::string& format)
{
    base::FileSystem& fs = session().fs;
    // The resolved path, or "" after the spec's missing-format message. Callers treat "" as the
    // signal to stop.
    std::string path = base::resolveCaseInsensitive(fs, format);
    if (fs.exists(path) && !fs.isDirectory(path))
        return path;
    message("El Formato " + format + m_spec.msgFormatMissing);
    return {};
}

std::string CatalogueWindow::documentName(const std::string& format, const std::string& keys) const
{
    // Drops the last extension unless the dot is the name's first character. For example,
    // "Prov.FMT" with keys "001" gives "Prov 001", "a.b.fmt" gives "a.b", and ".fmt" stays whole.
    std::string name = base::fileName(format);
    if (auto dot = name.rfind('.'); dot != std::string::npos && dot > 0)
        name.erase(dot);
    return keys.empty() ? name : name + " " + keys;
}

std::unique_ptr<shell::Canvas> CatalogueWindow::openPrinter(const std::string& document)
{
    return formats::openPrinter(session(), document);
}

bool CatalogueWindow::printRecord(formats::Interpreter& interpreter, const std::string& format, shell::Canvas& printer)
{
    // On an exception the record shown before is restored and the message displayed. false tells
    // the range loop to stop.
    std::int64_t shown = m_main->recNo();
    try {
        interpreter.print(*m_main, *m_main, format, printer);
        return true;
    } catch (const std::exception& e) {
        // A run cut short may leave the cursor anywhere in its detail loop.
        m_main->goTo(shown);
        message(e.what());
        return false;
    }
}

void CatalogueWindow::printCurrent(const std::string& format, bool previewFirst)
{
    auto interpreter = interpreterOf(session());
    // The run's lambdas capture locals by reference, so printDocument must be done with them
    // before this method returns.
    std::int64_t shown = m_main->recNo();
    formats::PrintRun run;
    run.document = documentName(format, currentKey());
    run.preview = [&] { interpreter.preview(*m_main, *m_main, format); };
    run.print = [&](shell::Canvas& printer) { interpreter.print(*m_main, *m_main, format, printer); };
    // A run cut short may leave the cursor anywhere in its detail loop.
    run.restore = [&] { m_main->goTo(shown); };
    formats::printDocument(session(), run, previewFirst);
}

void CatalogueWindow::BotonImprimirClick()
{
    if (!canPrint())
        return;
    // Imprimir prints through chosenFormat directly. Preliminar uses previewFormat and previews
    // before printing.
    std::string format = formatFile(chosenFormat);
    if (!format.empty())
        printCurrent(format, false);
}

void CatalogueWindow::BotonPreliminarClick()
{
    if (!canPrint())
        return;
    std::string format = formatFile(previewFormat);
    if (!format.empty())
        printCurrent(format, true);
}

void CatalogueWindow::ElegirFormato1Click()
{
    auto path = chooseFormatFile(session(), chosenFormat);
    if (!path)
        return;
    // A catalogue with one format for both commands previews what it prints.
    if (!m_spec.previewFormat.given())
        previewFormat = *path;
    chosenFormat = *path;
}

void CatalogueWindow::DisearFormato1Click()
{
    designFormat(session(), chosenFormat);
}

std::pair<std::string, std::string> CatalogueWindow::keyBounds()
{
    std::pair<std::string, std::string> bounds;
    // The position and order are saved so that switching to the key tag to read the bounds leaves
    // the window as it was. For example, keys "001 " to "250" give ("001", "250"); an empty table
    // gives two empty strings.
    std::int64_t shown = m_main->recNo();
    std::string order = m_main->tag();
    int key = m_main->fieldIndexOrThrow(m_spec.keyField);
    m_main->setTag(m_spec.keyTag);
    m_main->first();
    if (!m_main->eof()) {
        bounds.first = trimRight(m_main->getText(key));
        m_main->last();
        bounds.second = trimRight(m_main->getText(key));
    }
    m_main->setTag(order);
    // recNo 0 means there was no record to go back to.
    if (shown != 0)
        m_main->goTo(shown);
    return bounds;
}

void CatalogueWindow::ImprimeRango1Click()
{
    // A range prints only while browsing, never in the middle of an add or a change.
    if (!tablesOpen() || mode() != Mode::Browsing)
        return;
    auto& dialog = session().registry().as<TDialogoImprimir>();
    // The dialog opens already filled with the file's first and last keys. If reading them fails,
    // the dialog is not shown.
    if (!step("", [&] { std::tie(dialog.primeraPagina, dialog.ultimaPagina) = keyBounds(); }))
        return;
    session().showModal(dialog);
    bool accepted = dialog.tag == 1;
    // Tag is read, then reset, so a later use of the shared dialog does not see this acceptance.
    dialog.tag = 0;
    if (!accepted)
        return;
    std::string from = dialog.primeraPagina;
    std::string to = dialog.ultimaPagina;

    std::int64_t shown = m_main->recNo();
    std::string order = m_main->tag();
    std::unique_ptr<shell::Canvas> printer;
    step("", [&] {
        m_main->setTag(m_spec.keyTag);
        m_main->setRange(store::Value{from}, store::Value{to});
        auto interpreter = interpreterOf(session());
        for (m_main->first(); !m_main->eof(); m_main->next()) {
            // The format is looked for before every record: one removed meanwhile ends the range.
            std::string format = formatFile(chosenFormat);
            if (format.empty())
                break;
            // The print dialog only once there is something to print.
            if (!printer && !(printer = openPrinter(documentName(chosenFormat, from + "-" + to))))
                break;
            if (!printRecord(interpreter, format, *printer))
                break;
        }
    });
    // The printout is complete before the window shows its record again.
    printer.reset();
    step("", [&] {
        // This runs as a step of its own, so the range, order and position are restored even when
        // the printing step failed.
        m_main->cancelRange();
        m_main->setTag(order);
        if (shown != 0)
            m_main->goTo(shown);
    });
    // The window refreshes from the record it is back on.
    recordChanged();
}

} // namespace catalogues
