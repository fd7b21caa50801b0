// The maintenance commands: reindexa, verifica, respalda and restaura drive the maintenance
// windows' controllers, as the screens do; progress goes to stderr.
#include "base/path.h"
#include "cli/commands.h"
#include "cli/company.h"
#include "maintenance/indexlist.h"
#include "maintenance/reindexatodo.h"
#include "maintenance/respaldo.h"
#include "maintenance/verifica.h"
#include "shell/registry.h"
#include "shell/windownames.h"

#include <iostream>
#include <memory>

namespace cli {

namespace {

// "Reindexa: 45%" rewritten in place on stderr while the bar moves; a line end when it hides.
void showProgressOnStderr(Company& company)
{
    // The lambda keeps the last percent and caption between calls. A maximum of 0 or less means
    // the bar is hidden: the line is ended once and the state is reset. The same percent with the
    // same caption prints nothing, a new caption starts a new line, and \r rewrites the line in
    // place. For example, 45 of 200 prints 22% because of integer division.
    company.ui.onProgress = [last = -1, caption = std::string()](int position, int maximum,
                                                                 const std::string& text) mutable {
        if (maximum <= 0) {
            if (last >= 0)
                std::cerr << "\n";
            last = -1;
            return;
        }
        int percent = position * 100 / maximum;
        if (percent == last && text == caption)
            return;
        if (last >= 0 && text != caption)
            std::cerr << "\n";
        last = percent;
        caption = text;
        std::cerr << "\r" << text << ": " << percent << "%" << std::flush;
    };
}

// Creates the window by class name through the session registry and returns it as T. A missing or
// differently typed controller throws logic_error. The pointer is released into the new unique_ptr
// only after the type check.
template <typename T> std::unique_ptr<T> createWindow(Company& company, const char* className)
{
    std::unique_ptr<shell::Window> w = company.session->registry().create(className);
    if (!dynamic_cast<T*>(w.get()))
        throw std::logic_error(std::string("no controller for ") + className);
    return std::unique_ptr<T>(static_cast<T*>(w.release()));
}

// The commands below compare this count before and after a run; any new message makes the exit
// code 1.
std::size_t messageCount(const Company& company)
{
    return company.ui.messages.size();
}

} // namespace

int cmdReindexa(Context& ctx)
{
    std::unique_ptr<Company> company = openCompany(ctx);
    std::vector<std::string> args = positional(ctx, {});
    if (args.size() > 1) {
        std::cerr << "Uso: kaldex-cli ... reindexa [TABLA]\n";
        return 2;
    }
    showProgressOnStderr(*company);
    auto screen = createWindow<maintenance::TFormaReindexaTodo>(*company, shell::win::kReindexaTodo);
    const std::size_t said = messageCount(*company);
    bool ended;
    if (args.empty()) {
        // With no table named, the button handler rebuilds every index, and success means it added
        // no new message.
        screen->BitBtn2Click();
        ended = messageCount(*company) == said;
    } else {
        // The name is matched case-insensitively against the index list's tables, with ".dbf"
        // added when it has no extension, so "clientes" matches "CLIENTES.DBF".
        std::string wanted = base::toLowerAscii(args[0]);
        if (wanted.find('.') == std::string::npos)
            wanted += ".dbf";
        std::vector<maintenance::IndexLine> lines;
        for (const auto& l : screen->definiciones)
            if (base::toLowerAscii(l.table) == wanted)
                lines.push_back(l);
        if (lines.empty()) {
            std::cerr << "La Tabla " << args[0] << " No Tiene Índices en " << maintenance::kIndexListName << "\n";
            return 1;
        }
        ended = screen->rebuild(lines) && messageCount(*company) == said;
    }
    // Rebuilt tables go to stdout one per line and the count goes to stderr, so stdout stays a
    // plain list.
    for (const std::string& table : screen->reconstruidas)
        std::cout << table << "\n";
    std::cerr << "Tablas reindexadas: " << screen->reconstruidas.size() << "\n";
    return ended ? 0 : 1;
}

int cmdVerifica(Context& ctx)
{
    std::unique_ptr<Company> company = openCompany(ctx);
    if (!positional(ctx, {}).empty()) {
        std::cerr << "Uso: kaldex-cli ... verifica\n";
        return 2;
    }
    showProgressOnStderr(*company);
    // The verification window opens modally, and this handler answers it by calling BitBtn4Click,
    // so the run needs nobody at the screen.
    company->ui.onModal(shell::win::kVerificaRegistros,
                        [](shell::Window& w) { static_cast<maintenance::TFormaVerificaRegistros&>(w).BitBtn4Click(); });
    auto screen = createWindow<maintenance::TFormaReindexaTodo>(*company, shell::win::kReindexaTodo);
    const std::size_t said = messageCount(*company);
    // After BitBtn10Click, the verification window is looked up in the registry to read its
    // results. If it was never created, the command exits 1.
    screen->BitBtn10Click();
    auto* verification = dynamic_cast<maintenance::TFormaVerificaRegistros*>(
        company->session->registry().find(shell::win::kVerificaRegistros));
    if (!verification)
        return 1;
    for (const std::string& name : verification->fallidas)
        std::cout << "separada de su índice: " << name << "\n";
    for (const auto& u : verification->noLeidas)
        std::cout << "no se pudo leer: " << u.table << " registro " << u.record << " (" << u.error << ")\n";
    std::cerr << "Tablas: " << verification->archivos.size() << ", registros leídos: " << verification->registrosLeidos
              << ", tablas reindexadas: " << screen->reconstruidas.size() << "\n";
    // Success needs every record read and no new message.
    return verification->noLeidas.empty() && messageCount(*company) == said ? 0 : 1;
}

int cmdRespalda(Context& ctx)
{
    std::unique_ptr<Company> company = openCompany(ctx);
    std::vector<std::string> args = positional(ctx, {});
    if (args.size() != 1) {
        std::cerr << "Uso: kaldex-cli ... respalda DESTINO   (una carpeta, o un archivo .zip)\n";
        return 2;
    }
    showProgressOnStderr(*company);
    auto screen = createWindow<maintenance::TFormaRespaldo>(*company, shell::win::kRespaldo);
    screen->directorioDestino = args[0];
    // A destination recognised as an archive makes a compressed backup; anything else makes a
    // plain folder copy.
    screen->comprimido = maintenance::TFormaRespaldo::isArchive(args[0]);
    screen->normal = !screen->comprimido;
    screen->EjecutarClick();
    std::cerr << "Archivos respaldados: " << screen->copiados.size() << "\n";
    return screen->terminado ? 0 : 1;
}

int cmdRestaura(Context& ctx)
{
    std::unique_ptr<Company> company = openCompany(ctx);
    std::vector<std::string> args = positional(ctx, {});
    if (args.size() != 1) {
        std::cerr << "Uso: kaldex-cli ... restaura ORIGEN   (una carpeta de respaldo, o un archivo .zip)\n";
        return 2;
    }
    showProgressOnStderr(*company);
    auto screen = createWindow<maintenance::TFormaRespaldo>(*company, shell::win::kRespaldo);
    screen->directorioFue = args[0];
    // Only the source is set before AceptarClick. The tables the restore reindexed are then listed
    // on stdout.
    screen->AceptarClick();
    for (const std::string& table : screen->reindexadas)
        std::cout << "reindexada: " << table << "\n";
    std::cerr << "Archivos restaurados: " << screen->copiados.size() << "\n";
    return screen->terminado ? 0 : 1;
}

} // namespace cli
