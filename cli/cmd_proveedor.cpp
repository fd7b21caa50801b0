// kaldex-cli proveedor: the supplier window without its window. Every action goes through the
// window's controller, as the person's keys do: the same checks, messages, rights and
// all-or-nothing saves.
#include "base/formatfloat.h"
#include "catalogues/proveedo.h"
#include "cli/commands.h"
#include "cli/company.h"
#include "program/principal.h"
#include "program/windows.h"
#include "shell/registry.h"
#include "shell/windownames.h"

#ifdef KALDEX_WITH_RENDER
#include "render/charts.h"
#endif

#include <iostream>
#include <stdexcept>

namespace cli {

namespace {

using catalogues::Mode;
using catalogues::TFormaProveedo;

// Printed to standard error when no order is given, the order is unknown, or the supplier key is
// missing; the command then ends with 1.
const char* const kUsage =
    "Uso: kaldex-cli proveedor ORDEN --empresa N --clave CLAVE\n"
    "  muestra CLAVE                    los datos del proveedor\n"
    "  alta CLAVE [CAMPO=VALOR ...]     da de alta un proveedor (CAMPO: NOMBR_P, RFCXX_P, ...)\n"
    "  cambia CLAVE CAMPO=VALOR ...     modifica un proveedor\n"
    "  elimina CLAVE                    elimina un proveedor sin saldo\n"
    "  contacto CLAVE CAMPO=VALOR ...   agrega un contacto (CONTA_P, CARGO_P, TELEF_P, FAXXX_P, MAILX_P)\n"
    "  compras CLAVE [--png ARCHIVO]    compras del proveedor por mes, y su gráfica\n"
    "  consultas                        consultas guardadas de proveedores\n";

// One "CAMPO=VALOR" argument, split at its first '='.
struct Assignment
{
    std::string field;
    std::string value;
};

// Reads every argument from index from on; "NOMBR_P=A=B" gives field NOMBR_P and value "A=B". A
// missing '=' or an empty field such as "=x" throws, but an empty value is kept.
std::vector<Assignment> assignments(const std::vector<std::string>& args, std::size_t from)
{
    std::vector<Assignment> out;
    for (std::size_t i = from; i < args.size(); ++i) {
        std::size_t eq = args[i].find('=');
        if (eq == std::string::npos || eq == 0)
            throw std::runtime_error("Se esperaba CAMPO=VALOR: " + args[i]);
        out.push_back({args[i].substr(0, eq), args[i].substr(eq + 1)});
    }
    return out;
}

// The supplier window, opened as the main window's command opens it.
TFormaProveedo& openWindow(Company& company)
{
    shell::Session& session = *company.session;
    // Going through the main window's menu command brings the window up as the menu does; the
    // registry then hands back that same instance.
    program::mainWindow(session).Proveedores1Click();
    auto& w = session.registry().as<TFormaProveedo>();
    if (!w.tablesOpen())
        throw std::runtime_error("No se pudo abrir la ventana de proveedores");
    return w;
}

void findSupplier(TFormaProveedo& w, const std::string& key)
{
    if (!w.showKey(key))
        throw std::runtime_error("El Proveedor " + key + " No Existe");
}

// Types each value into its field, one field after the other, as the person does (leaving a field
// may warn about it). False when a value was refused (the window said why).
bool typeFields(TFormaProveedo& w, const std::vector<Assignment>& values)
{
    for (const auto& a : values) {
        // A number of 0 means the window has no such field, and only Edit fields may be typed
        // into.
        int index = w.fieldNumber(a.field);
        if (index == 0 || w.field(index).kind != catalogues::FieldKind::Edit)
            throw std::runtime_error("El campo " + a.field + " no se captura en la ventana de proveedores");
        // Focusing each field before setting its text lets leaving the previous one run its
        // warnings; the first refused value stops the loop and the later fields stay untyped.
        w.focusField(index);
        if (!w.setFieldText(index, a.value))
            return false;
    }
    return true;
}

// Saves what was typed; a refused save leaves nothing behind.
int save(TFormaProveedo& w, bool typed)
{
    // Success is read from the mode alone: only Browsing counts as saved, and any other mode is
    // cancelled so a refused save or an untyped field leaves nothing written.
    if (typed)
        w.BotonGuardarClick();
    if (w.mode() == Mode::Browsing)
        return 0;
    w.CancelaMovimiento1Click();
    return 1;
}

int show(TFormaProveedo& w)
{
    // Each field prints as name, caption and text separated by tabs, followed by the window's
    // summary lines.
    for (int i = 1; i <= w.fieldCount(); ++i)
        std::cout << w.field(i).field << "\t" << w.field(i).caption << "\t" << w.fieldText(i) << "\n";
    for (const std::string& label : w.summary())
        std::cout << label << "\n";
    return 0;
}

int purchases(Company& company, TFormaProveedo& w, const std::string* png)
{
    // The monthly figures are read while page 1 is selected, and page 0 is selected again before
    // any chart is drawn.
    w.FolderChange(1);
    // Each month is printed with thousands separators and two decimals, so 1234.5 appears as
    // "1,234.50".
    for (std::size_t m = 0; m < 12; ++m)
        std::cout << catalogues::monthLabels()[m] << "\t" << base::formatFloat(w.compras.months[m], "###,###,##0.00")
                  << "\n";
    w.FolderChange(0);
    if (!png)
        return 0;
#ifdef KALDEX_WITH_RENDER
    render::BarChartData data;
    data.title = QString::fromStdString(w.graficaTitulo);
    for (std::size_t m = 0; m < 12; ++m) {
        data.categories << QString::fromUtf8(catalogues::monthLabels()[m]);
        data.values << w.compras.months[m];
    }
    // The chart's top value is taken from the purchases' own scale.
    data.maximum = w.compras.scale;
    data.valueTitle = QStringLiteral("Compras");
    if (!render::saveBarChartPng(data, QString::fromStdString(*png))) {
        company.session->message("No se Pudo Guardar la Gráfica en " + *png);
        return 1;
    }
    return 0;
#else
    (void)company;
    // Builds without the render library refuse --png, but only after the monthly table has been
    // printed.
    throw std::runtime_error("Esta versión de kaldex-cli no escribe imágenes");
#endif
}

int addContact(Company& company, TFormaProveedo& w, const std::vector<Assignment>& values)
{
    // The handler is registered before SpeedButton1Click opens the contacts modal, and it does its
    // typing inside that modal. The column is found by field name, with the last match winning.
    // Because written is combined with &&, every cell is tried even after one is refused.
    auto& contacts = company.session->registry().as<catalogues::TFormaContactosProveedor>();
    bool written = true;
    company.ui.onModal(shell::win::kContactosProveedor, [&](shell::Window&) {
        contacts.NuevoClick();
        int row = contacts.currentRow();
        const auto& columns = contacts.rows().columns();
        for (const auto& a : values) {
            int column = -1;
            for (std::size_t c = 0; c < columns.size(); ++c)
                if (a.field == columns[c].field)
                    column = static_cast<int>(c);
            if (column < 0 || !contacts.cellEditable(column))
                throw std::runtime_error("El campo " + a.field + " no se captura en los contactos");
            written = contacts.setCell(row, column, a.value) && written;
        }
    });
    w.SpeedButton1Click();
    return written ? 0 : 1;
}

int queries(Company& company, TFormaProveedo& w)
{
    // An empty handler lets the saved-queries modal close without a choice; the list is then read
    // from what the window offered.
    company.ui.onModal(shell::win::kConsulta, [](shell::Window&) {});
    w.Consultas1Click();
    for (const auto& entry : w.consulta.offered)
        std::cout << entry.file << "\t" << entry.description << "\n";
    return 0;
}

} // namespace

int cmdProveedor(Context& ctx)
{
    std::unique_ptr<Company> company = openCompany(ctx);
    std::vector<std::string> args = positional(ctx, {"--png"});
    if (args.empty()) {
        std::cerr << kUsage;
        return 1;
    }
    const std::string& order = args[0];
    // Only consultas works without a supplier key.
    bool needsKey = order != "consultas";
    if ((needsKey && args.size() < 2) ||
        (order != "muestra" && order != "alta" && order != "cambia" && order != "elimina" && order != "contacto" &&
         order != "compras" && order != "consultas")) {
        std::cerr << kUsage;
        return 1;
    }
    // The window is opened only after the arguments have been checked, so a usage error opens
    // nothing.
    TFormaProveedo& w = openWindow(*company);
    if (order == "consultas")
        return queries(*company, w);
    const std::string& key = args[1];
    if (order == "alta") {
        std::vector<Assignment> values = assignments(args, 2);
        w.BotonNuevoClick();
        if (w.mode() != Mode::New)
            return 1;
        // The key is typed first as CLAVE_P; the && means the other values are not typed when the
        // key is refused.
        bool typed = typeFields(w, std::vector<Assignment>{{"CLAVE_P", key}}) && typeFields(w, values);
        return save(w, typed);
    }
    // Every order after alta needs an existing supplier, and one that is not found throws.
    findSupplier(w, key);
    if (order == "muestra")
        return show(w);
    if (order == "cambia") {
        std::vector<Assignment> values = assignments(args, 2);
        w.BotonCambiosClick();
        if (w.mode() != Mode::Changing)
            return 1;
        return save(w, typeFields(w, values));
    }
    if (order == "elimina") {
        // The queued true answers the deletion prompt with yes and is cleared afterwards. Success
        // means the key can no longer be shown: 0 when it is gone, 1 when it remains.
        company->ui.confirmAnswers = {true};
        w.Eliminar1Click();
        company->ui.confirmAnswers.clear();
        return w.showKey(key) ? 1 : 0;
    }
    if (order == "contacto")
        return addContact(*company, w, assignments(args, 2));
    // The orders were checked above, so only compras reaches this point.
    return purchases(*company, w, option(ctx, "--png"));
}

} // namespace cli
