#pragma once
// "Mantenimiento y Reindexado": rebuilds the index tags of a data folder from its index
// definition file "Indices.cnf", finds the tables whose tags are missing or damaged and rebuilds
// them when the screen is shown, deletes temporary tables and runs the record verification.
//
// The repair rebuilds every tag of a table that misses one (not only the missing lines): a table
// is rebuilt whole or left as it was, never with a part of its tags.
#include "maintenance/indexlist.h"
#include "shell/window.h"
#include "shell/windownames.h"

#include <string>
#include <vector>

namespace maintenance {

constexpr const char* kOptionFileName = "opcion.cnf";
constexpr const char* kMsgIndexError = "Ocurrio un Error al Crear un Indice en la Tabla ";
constexpr const char* kMsgTagFailed = "Fallo en";
constexpr const char* kMsgCannotRead = "ocurrio un Error al leer los datos de la tabla ";

class TFormaReindexaTodo : public shell::Window
{
public:
    static constexpr const char* kClassName = shell::win::kReindexaTodo;
    static constexpr const char* kCaption = "Mantenimiento y Reindexado";
    explicit TFormaReindexaTodo(shell::Session& session);

    void FormCreate() override;
    // The first activation of each showing runs FormShow.
    void FormActivate() override;
    void FormShow();           // check, rebuild the incomplete tables, load Indices.cnf again
    void BitBtn2Click();       // "Reindexa": load Indices.cnf and rebuild every line
    void BitBtn6Click();       // "Checa": fill the missing-tags list
    void BitBtn7Click();       // "Reindexa Incompletos"
    void BitBtn5Click();       // "Borra Temporales"
    void BitBtn10Click();      // "&Registros": record verification, then rebuild every line
    void EditRutaExit();       // list the tables of the folder typed
    void FormKeyDown(int key); // F12 shows the working lists, F11 hides them
    void BitBtn1Click();       // "Lee indices": definition lines from the tables
    void BitBtn4Click();       // "Guarda Archivo": definition lines to Indices.cnf
    void BitBtn3Click();       // "Cierra"

    // Loads Indices.cnf of the folder into the working lines (the program's own list when the
    // folder has none, limited to the tables present).
    void loadDefinitions();
    // Rebuilds the working lines table by table; false when a table failed and ended it.
    bool rebuild(const std::vector<IndexLine>& lines);
    // Rebuilds the tables whose lines are in the missing-tags list, every line of each.
    bool rebuildIncomplete();

    std::string editRuta;
    std::vector<std::string> tablas;             // the "*.dbf" files of the folder
    std::vector<IndexLine> definiciones;         // the working definition lines
    std::vector<IndexLine> faltantes;            // missing tags of the last check
    std::vector<std::string> reconstruidas;      // tables rebuilt, as the visible list shows them
    std::vector<std::string> temporalesBorradas; // names "Borra Temporales" deleted
    bool listasVisibles = false;
    bool reindexarAlInicio = false; // opcion.cnf line 1, "Reindexar al Inicio"
    bool respaldarAlInicio = false; // line 2, "Repaldar al Inicio"
    bool respaldarAlFinal = false;  // line 3, "Repaldar al Final"
    int avance = 0;
    std::string estado; // the line under the bar: the table being rebuilt

private:
    bool m_showing = false;
};

} // namespace maintenance
