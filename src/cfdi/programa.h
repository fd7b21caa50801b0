#pragma once
// Runs the provider's tools: a configured program with an argument list, started directly
// (posix_spawn, no shell), so nothing typed in a setting or a file name can become a command.
#include <map>
#include <string>
#include <vector>

namespace cfdi {

struct Ejecucion
{
    int codigo = -1;    // exit status; -1 when the program could not be started or was killed
    std::string salida; // what it wrote on stdout and stderr, at most 4 KiB
};

// `{nombre}` arguments are replaced whole by their value; other arguments go as they are. A
// value is never split or interpreted, whatever characters it holds.
std::vector<std::string> sustituye(const std::vector<std::string>& plantilla,
                                   const std::map<std::string, std::string>& valores);

// Runs `programa` (a path, or a name looked up in PATH) with `argumentos`; `registro` is the
// file its output goes to (kept for the person to read).
Ejecucion ejecuta(const std::string& programa, const std::vector<std::string>& argumentos, const std::string& registro);

} // namespace cfdi
