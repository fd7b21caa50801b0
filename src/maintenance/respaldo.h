#pragma once
// "Respaldo de Archivos del Sistema": copies the company's table files to another folder (or
// into one compressed archive with a manifest of checksums), puts a saved copy back, and creates
// a new set of tables for another company from the current one.
//
// Safety, beyond the screen's own steps: a backup reads the data folder under the company lock
// (no transaction writes meanwhile) and copies the memo files (.dbt) with their tables; a restore
// runs as one company transaction with every table it replaces held exclusively, so it lands
// whole or not at all; an archive is checked completely before anything is written; afterwards
// every restored table whose tags are not whole is rebuilt.
#include "shell/window.h"
#include "shell/windownames.h"

#include <string>
#include <vector>

namespace maintenance {

constexpr const char* kMsgBackupDone = "Proceso de Respaldo Archivos Terminado ";
constexpr const char* kMsgNoFolders = "Los Directorios No Existen";
constexpr const char* kMsgCreateDone = "Proceso de Generación de Archivos Terminado ";
constexpr const char* kMsgRestoreDone = "Proceso de Restauración Terminado";
constexpr const char* kMsgSameFolder = "El Directorio de Origen y el de Destino Son el Mismo";
constexpr const char* kMsgNotCopied = "No se Pudieron Copiar los Archivos: ";

// Files of the restore, in order: tables deleted from the destination and copied from the
// source, and index files copied from the source.
const std::vector<std::string>& restoreTableFiles();
const std::vector<std::string>& restoreIndexFiles();

class TFormaRespaldo : public shell::Window
{
public:
    static constexpr const char* kClassName = shell::win::kRespaldo;
    static constexpr const char* kCaption = "Respaldo de Archivos del Sistema";
    static constexpr const char* kWarning1 =
        "Advertencia: Este proceso puede ocasionar la perdida parcial o total de su";
    static constexpr const char* kWarning2 = "información asegurese de realizarlo correctamente";
    explicit TFormaRespaldo(shell::Session& session);

    void FormCreate() override;
    void EjecutarClick(); // "&Aceptar" on "Respaldar"
    void AceptarClick();  // "&Aceptar" on "Restaurar"
    void BitBtn5Click();  // "&Iniciar" on "Crear Bases de Datos"
    void BitBtn1Click();  // "&Cancelar" (each page)
    void BitBtn2Click();
    void BitBtn6Click();

    // The archive a compressed backup writes: the destination itself when it names a ".zip"
    // file, else "respaldo.zip" inside the destination folder.
    std::string archivePath() const;
    // Whether a restore source is an archive (a ".zip" file) rather than a folder.
    static bool isArchive(const std::string& path);

    // Page "Respaldar".
    std::string directorioFuente;
    std::string directorioDestino;
    bool normal = true;      // copy of the files, one by one
    bool comprimido = false; // one compressed archive with a manifest
    int avance2 = 0;
    // Page "Restaurar".
    std::string directorioFue;
    std::string directorioDes;
    int avance = 0;
    // Page "Crear Bases de Datos".
    std::string directorio2;
    int avance4 = 0;

    // What the last command did, for the command line's report.
    std::vector<std::string> copiados;
    std::vector<std::string> reindexadas;
    bool terminado = false; // the last command ran to its end

private:
    // Names the files a copy missed, then says it is done; the window closes.
    void finishCopy(const std::vector<std::string>& failed, const std::string& done);
    void backupToFolder();
    void backupToArchive();
    void restoreFromFolder();
    void restoreFromArchive();
    // Rebuilds every restored table whose tags are not whole; false after a failure (shown).
    bool repairIndexes(const std::vector<std::string>& tables);
};

} // namespace maintenance
