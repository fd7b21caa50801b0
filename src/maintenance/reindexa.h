#pragma once
// "Reindexa": rebuilds the index tags of the ticked groups of tables and purges settled records
// ("&Compactar"). The tags of each table are the program's own (store/catalog.h); the groups
// only choose the tables.
#include "shell/window.h"
#include "shell/windownames.h"

#include <string>
#include <vector>

namespace maintenance {

constexpr const char* kPurgeFileName = "compacta.cta";
constexpr const char* kMsgFinished = "Proceso Términado";

class TFormaReindexa : public shell::Window
{
public:
    static constexpr const char* kClassName = shell::win::kReindexa;
    static constexpr const char* kCaption = "Reindexa";

    struct Group
    {
        const char* box;     // "CheckBox1"
        const char* caption; // "Clientes"
        std::vector<const char*> tables;
    };
    // In the order the groups run.
    static const std::vector<Group>& groups();

    explicit TFormaReindexa(shell::Session& session);

    void BotonReindexaClick(); // rebuild the ticked groups, then "Proceso Términado"
    void BotonCompactaClick(); // administrator key, then the purge of the ticked groups
    void BitBtn3Click();       // close

    // The purge itself, once the key was given.
    void purge();

    std::vector<bool> marcados; // one box per group, in the order of groups()
    std::string fechaProceso;   // "dd/mm/aaaa"; empty purges no receivable or payable
    int avance = 0;
    std::string estado;               // the line that follows the work ("cuenta 12", "borrando cuenta 12")
    std::vector<std::string> deleted; // what the purge deleted, one line per record
};

constexpr const char* kMsgTableInUse1 = "La Tabla ";
constexpr const char* kMsgTableInUse2 = " Esta Siendo Utilizada Por Otro Usuario";

} // namespace maintenance
