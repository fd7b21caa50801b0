// kaldex-cli producto: the product window without a screen.
//
//   producto muestra CLAVE                      the product's fields, one "CAMPO<TAB>valor" a line
//   producto lista [--desde K] [--hasta K]      key, description, public price and stock
//   producto alta CLAVE [CAMPO=VALOR]...        a new product, saved as the window saves it
//   producto cambia CLAVE [CAMPO=VALOR]...      a change through the edit copy
//   producto etiqueta CLAVE [--pdf SALIDA.pdf]  the bar-code label (Imprime Código)
//
// Fields are named as the table names them (DSCPR_I=Martillo, PPUBL_I=120.50, SERIE_I=S).
#include "cli/commands.h"
#include "cli/company.h"

#include "base/path.h"
#include "catalogues/etiqueta.h"
#include "catalogues/inventario.h"
#include "shell/registry.h"

#include <iostream>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace cli {

namespace {

using catalogues::Mode;
using catalogues::TFormaInventario;

TFormaInventario& productWindow(Company& company)
{
    auto& w = company.session->registry().as<TFormaInventario>();
    w.usuario = company.session->registry().main().usuario;
    company.session->show(w);
    if (!w.tablesOpen())
        throw std::runtime_error(catalogues::kMsgOpenError);
    return w;
}

void find(TFormaInventario& w, const std::string& key)
{
    if (!w.showKey(key))
        throw std::runtime_error("El Producto " + key + " No Existe");
}

// Types "CAMPO=VALOR" into the window as the person would: check boxes are ticked with S/N and the
// picture is chosen as a file.
bool assign(Company& company, TFormaInventario& w, const std::string& assignment)
{
    std::size_t eq = assignment.find('=');
    if (eq == std::string::npos)
        throw std::runtime_error("Se esperaba CAMPO=VALOR: " + assignment);
    std::string name = assignment.substr(0, eq), value = assignment.substr(eq + 1);
    int i = w.fieldNumber(name);
    if (i == 0)
        throw std::runtime_error("La ventana de productos no tiene el campo " + name);
    w.focusField(i);
    switch (w.field(i).kind) {
    case catalogues::FieldKind::Check:
        return w.setChecked(i, value == w.field(i).checked);
    case catalogues::FieldKind::Picture:
        company.ui.fileAnswers.push_back(value);
        w.PictureDblClick(i);
        return true;
    case catalogues::FieldKind::ReadOnly:
        throw std::runtime_error("El campo " + name + " no se captura: lo mueven las compras, ventas y movimientos");
    case catalogues::FieldKind::Edit:
        break;
    }
    return w.setFieldText(i, value);
}

// The label program beside this one (the build tree keeps it beside the desktop program).
std::string labelProgram()
{
    char self[4096];
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return {};
    self[n] = '\0';
    std::string folder = base::parentFolder(self);
    const std::string name = catalogues::kLabelProgram;
    for (const std::string& candidate :
         {base::joinPath(folder, name), base::joinPath(base::joinPath(base::parentFolder(folder), "gui"), name)})
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    return {};
}

// Runs the label program to its end, with the arguments as a list (no shell).
bool runLabelProgram(const std::vector<std::string>& arguments)
{
    std::string program = labelProgram();
    if (program.empty())
        return false;
    std::vector<std::string> args{program};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    if (::waitpid(pid, &status, 0) < 0)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int show(TFormaInventario& w)
{
    for (int i = 1; i <= w.fieldCount(); ++i)
        std::cout << w.field(i).field << "\t" << w.fieldText(i) << "\n";
    return 0;
}

int list(Company& company, Context& ctx)
{
    TFormaInventario& w = productWindow(company);
    const std::string* from = option(ctx, "--desde");
    const std::string* to = option(ctx, "--hasta");
    store::Table& t = *w.mainTable();
    t.setTag("ICLPRO");
    if (from)
        t.findNearest(store::Value{*from});
    else
        t.first();
    int key = w.keyIndex(), description = w.fieldNumber("DSCPR_I"), price = w.fieldNumber("PPUBL_I"),
        stock = w.fieldNumber("EXIST_I");
    for (; t.recNo() != 0 && !t.eof(); t.next()) {
        std::string k = w.fieldText(key);
        if (to && k > *to)
            break;
        std::cout << k << "\t" << w.fieldText(description) << "\t" << w.fieldText(price) << "\t" << w.fieldText(stock)
                  << "\n";
    }
    return 0;
}

int enter(Company& company, TFormaInventario& w, bool isNew, const std::string& key,
          const std::vector<std::string>& assignments)
{
    if (isNew) {
        w.BotonNuevoClick();
        if (w.mode() != Mode::New)
            return 1;
        if (!w.setFieldText(w.keyIndex(), key)) {
            w.CancelaMovimiento1Click();
            return 1;
        }
    } else {
        find(w, key);
        w.BotonCambiosClick();
        if (w.mode() != Mode::Changing)
            return 1;
    }
    for (const auto& a : assignments) {
        bool taken = false;
        try {
            taken = assign(company, w, a);
        } catch (...) {
            w.CancelaMovimiento1Click();
            throw;
        }
        if (!taken) {
            w.CancelaMovimiento1Click();
            return 1;
        }
    }
    w.BotonGuardarClick();
    if (w.mode() != Mode::Browsing) {
        // Refused (a key that exists, an empty key): nothing was written.
        w.CancelaMovimiento1Click();
        return 1;
    }
    return show(w);
}

} // namespace

int cmdProducto(Context& ctx)
{
    std::unique_ptr<Company> company = openCompany(ctx);
    std::vector<std::string> args = positional(ctx, {"--desde", "--hasta", "--pdf"});
    if (args.empty())
        throw std::runtime_error("Uso: kaldex-cli producto muestra|lista|alta|cambia|etiqueta ...");
    const std::string& what = args[0];
    if (what == "lista")
        return list(*company, ctx);
    if (args.size() < 2)
        throw std::runtime_error("Indique la clave del producto");
    TFormaInventario& w = productWindow(*company);
    const std::string& key = args[1];
    std::vector<std::string> assignments(args.begin() + 2, args.end());
    if (what == "muestra") {
        find(w, key);
        return show(w);
    }
    if (what == "alta" || what == "cambia")
        return enter(*company, w, what == "alta", key, assignments);
    if (what == "etiqueta") {
        find(w, key);
        const std::string* pdf = option(ctx, "--pdf");
        company->ui.companionStarter = [pdf](const std::string&, const std::vector<std::string>& arguments) {
            std::vector<std::string> all = arguments;
            if (pdf) {
                all.push_back("--pdf");
                all.push_back(*pdf);
            }
            return runLabelProgram(all);
        };
        std::size_t said = company->ui.messages.size();
        w.ImprimeCdigo1Click();
        return company->ui.messages.size() == said ? 0 : 1;
    }
    throw std::runtime_error("Orden desconocida: producto " + what);
}

} // namespace cli
