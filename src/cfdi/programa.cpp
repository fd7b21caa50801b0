/*
 * Builds argument lists from templates and runs an external program without a shell. sustituye
 * turns a template into concrete arguments. ejecuta then spawns the program with stdout and stderr
 * going to the log file and stdin coming from /dev/null, waits for it, and returns its exit status
 * with the start of the log.
 */
#include "cfdi/programa.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

extern char** environ;

namespace cfdi {

std::vector<std::string> sustituye(const std::vector<std::string>& plantilla,
                                   const std::map<std::string, std::string>& valores)
{
    std::vector<std::string> out;
    for (const auto& a : plantilla) {
        // Only an argument that is wholly "{name}" with a non-empty name and a key in valores is
        // replaced; "{}", "x{a}" and an unknown "{b}" pass unchanged.
        if (a.size() > 2 && a.front() == '{' && a.back() == '}') {
            auto it = valores.find(a.substr(1, a.size() - 2));
            if (it != valores.end()) {
                out.push_back(it->second);
                continue;
            }
        }
        out.push_back(a);
    }
    return out;
}

Ejecucion ejecuta(const std::string& programa, const std::vector<std::string>& argumentos, const std::string& registro)
{
    Ejecucion e;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(programa.c_str()));
    for (const auto& a : argumentos)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 is opened on the truncated log, then copied onto 2, so both streams land in one
    // file.
    posix_spawn_file_actions_addopen(&actions, 1, registro.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    // posix_spawnp returns the error number rather than setting errno, so rc goes straight to
    // strerror.
    int rc = posix_spawnp(&pid, programa.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        e.salida = "No se pudo ejecutar " + programa + ": " + std::strerror(rc);
        return e;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal leaves codigo at -1.
    if (WIFEXITED(status))
        e.codigo = WEXITSTATUS(status);
    std::ifstream in(registro, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    e.salida = s.str().substr(0, 4096);
    // Exit 127 with an empty log is reported as the program not starting.
    if (e.codigo == 127 && e.salida.empty())
        e.salida = "No se pudo ejecutar " + programa;
    return e;
}

} // namespace cfdi
