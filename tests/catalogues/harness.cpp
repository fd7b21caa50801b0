/*
 * Builds a temporary installation for the catalogue tests and lets a test write to and read from
 * its tables directly. The constructor creates the installation and the session, creates the
 * company tables, writes the help files, installs the windows and sets the main window's user. The
 * window accessors set a user and then show the window. The add helpers append and post records
 * through cursors opened on the same transactional file system the windows use, and `keys` reads
 * them back in a tag's order. `takeMessages` empties the scripted UI's message list.
 */
#include "harness.h"
#include "program/windows.h"
#include "shell/buttonhelp.h"

#include "base/path.h"
#include "config/settings.h"
#include "demo/demo.h"
#include "shell/windownames.h"
#include "store/catalog.h"

namespace cattest {

// Two users are created: the first gets every right, and the second gets every right but one. The
// rights string has one character per right.
fixtures::InstallOptions withoutRight(int position)
{
    fixtures::InstallOptions o;
    std::string rights = fixtures::allRights();
    // The position is 1-based, so position 32 writes 'n' at index 31. It must lie between 1 and
    // the length of the rights string.
    rights[static_cast<std::size_t>(position - 1)] = 'n';
    o.users = {fixtures::user("Administrador", "admin", fixtures::allRights()),
               fixtures::user("Capturista", "captura", rights)};
    return o;
}

// `inst` can use `dir.path()` and `session` can use `fs`, `ui` and `clock` only because those
// members are declared before them in the header. Members are built in declaration order, not in
// the order of this list.
CatalogueHarness::CatalogueHarness(const fixtures::InstallOptions& options)
    : inst(fixtures::makeInstallation(dir.path(), options)), session(fs, ui, clock, inst.iniPath, inst.programFolder)
{
    store::createCompanyTables(fs, inst.dataFolder);
    writeHelpFiles();
    program::installWindows(session);
    // "0" is the user that `withoutRight` leaves with every right.
    session.registry().main().usuario = "0";
}

catalogues::TFormaClientes& CatalogueHarness::clientes(const std::string& user)
{
    // The user is set before the window is shown, so whatever showing does already sees that
    // user's number.
    auto& w = window<catalogues::TFormaClientes>();
    w.usuario = user;
    session.show(w);
    return w;
}

catalogues::TFormaVendedor& CatalogueHarness::vendedor(const std::string& user)
{
    auto& w = window<catalogues::TFormaVendedor>();
    w.usuario = user;
    session.show(w);
    return w;
}

// An empty tag is passed through unchanged to `store::openTable`. The cursor shares `fs` with the
// windows.
std::unique_ptr<store::Table> CatalogueHarness::open(const std::string& file, const std::string& tag)
{
    store::OpenOptions options;
    options.tag = tag;
    return store::openTable(fs, inst.dataFolder, file, options);
}

void CatalogueHarness::addCustomers(const std::vector<Customer>& customers)
{
    // Each record is appended, filled and posted by itself.
    auto t = open("Cliente.dbf");
    for (const auto& c : customers) {
        t->append();
        t->setText("CLCLI_C", c.key);
        t->setText("NOMBR_C", c.name);
        t->setNumber("SALDO_C", c.saldo);
        t->setNumber("CARGO_C", c.cargo);
        t->setNumber("ABONO_C", c.abono);
        t->setText("CLVEN_C", c.vendedor);
        t->setText("STATU_C", c.statu);
        t->post();
    }
}

void CatalogueHarness::addSalespeople(const std::vector<Salesperson>& people)
{
    auto t = open("Vendedor.dbf");
    for (const auto& p : people) {
        t->append();
        t->setText("CLVEN_V", p.key);
        t->setText("NOMBR_V", p.name);
        t->setNumber("COMIS_V", p.comision);
        t->post();
    }
}

void CatalogueHarness::addContact(const std::string& customer, const std::string& name)
{
    auto t = open("ContClie.dbf");
    t->append();
    t->setText("CLCLI_C", customer);
    t->setText("COBRA_C", name);
    t->post();
}

void CatalogueHarness::addInvoice(int number, const std::string& customer, double total)
{
    auto t = open("Facturae.dbf");
    t->append();
    t->setNumber("CLDOC_F", number);
    t->setText("CLCLI_F", customer);
    t->setNumber("IMTOD_F", total);
    t->post();
}

// Splits `fields` at commas. Empty pieces are kept. Trace for "A,B": from=0 gives comma=1 and "A",
// then from=2 gives find→npos, clamped to 3, and "B", then from=4 ends the loop. "" gives one
// empty name, and "A," gives "A" and "".
std::vector<std::string> CatalogueHarness::keys(const std::string& file, const std::string& tag,
                                                const std::string& fields)
{
    std::vector<std::string> names;
    for (std::size_t from = 0; from <= fields.size();) {
        std::size_t comma = std::min(fields.find(',', from), fields.size());
        names.push_back(fields.substr(from, comma - from));
        from = comma + 1;
    }
    std::vector<std::string> out;
    auto t = open(file, tag);
    t->first();
    // After `first()`, a record number of 0 means the table is empty and no rows are read.
    for (bool more = t->recNo() != 0; more; more = !t->eof()) {
        std::string row;
        for (const auto& name : names)
            row += (row.empty() && &name == &names.front() ? "" : ":") + t->text(name);
        out.push_back(row);
        t->next();
    }
    return out;
}

void CatalogueHarness::writeHelpFiles()
{
    for (const char* name : {"clientes.des", "vendedor.des"}) {
        std::vector<std::string> lines;
        // Gives each file the 40 lines "clientes.des 1" through "clientes.des 40" (and likewise
        // for vendedor.des).
        for (int n = 1; n <= 40; ++n)
            lines.push_back(std::string(name) + " " + std::to_string(n));
        config::writeTextLines(fs, base::joinPath(inst.programFolder, name), lines);
    }
    std::string records;
    for (int n = 0; n < 10; ++n)
        records +=
            shell::ButtonHelp{"Tema " + std::to_string(n), "Descripción del botón " + std::to_string(n)}.encode();
    // The "ayuda" folder is created first because `writeAll` writes a file inside it.
    fs.makeDirectories(base::joinPath(inst.programFolder, "ayuda"));
    fs.writeAll(base::joinPath(inst.programFolder, "ayuda/describe.des"), records);
}

void CatalogueHarness::setCompanyLine(int line, const std::string& value)
{
    // Starts from the defaults and copies over as many existing lines as both lists hold. If there
    // is no company file, the defaults stay.
    config::CompanyLines lines = config::defaultCompanyLines(inst.dataFolder);
    auto current = config::readTextLines(fs, inst.companyFile);
    for (std::size_t i = 0; current && i < current->size() && i < lines.size(); ++i)
        lines[i] = (*current)[i];
    // `line` is 1-based and must not be past the last default line.
    lines[static_cast<std::size_t>(line - 1)] = value;
    config::writeCompanyFile(fs, inst.companyFile, lines);
}

std::vector<std::string> CatalogueHarness::takeMessages()
{
    std::vector<std::string> out;
    // The swap leaves `ui.messages` empty, so the next call returns only messages shown after this
    // one.
    out.swap(ui.messages);
    return out;
}

} // namespace cattest
