#pragma once
// "Verifica Registros": makes every table of a folder readable again after damage. Tables the
// engine refuses to open are detached from their index (header patch), then every value of every
// record of every table is read, so that a damaged record shows up. Tag 1 when the verification
// ran to its end, 0 after "Cancelar"; the maintenance screen then rebuilds every tag.
#include "shell/window.h"
#include "shell/windownames.h"

#include <cstdint>
#include <string>
#include <vector>

namespace maintenance {

class TFormaVerificaRegistros : public shell::Window
{
public:
    static constexpr const char* kClassName = shell::win::kVerificaRegistros;
    static constexpr const char* kCaption = "Verifica Registros";
    explicit TFormaVerificaRegistros(shell::Session& session);

    void FormActivate() override; // lists the folder's tables
    void BitBtn4Click();          // "&Verifica Registros"
    void BitBtn5Click();          // "Cancelar"

    std::string edit1;                 // the folder
    std::vector<std::string> archivos; // FileListBox1: its "*.dbf" files
    std::vector<std::string> fallidas; // FileListBox2: tables that did not open
    std::string label1;                // "Tabla  " + table
    std::string label2;                // "Registro " + running number
    int progreso = 0;
    // What the reading found, for the command line's report: tables that still could not be
    // read whole, with the record where reading stopped.
    struct Unread
    {
        std::string table;
        std::int64_t record = 0;
        std::string error;
    };
    std::vector<Unread> noLeidas;
    std::int64_t registrosLeidos = 0;
};

} // namespace maintenance
