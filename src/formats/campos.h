#pragma once
// Field lists of the format editor ("\define\*.cam" of the program folder) and the field
// catalogue window TFormaCampos that chooses one.
//
// A field list names, for the tables a kind of document prints, every field a format can refer
// to as [nnn]: one line per field, its five-character reference first, then the field's name and
// what it holds. The references are the positions the interpreter reads (the table's field
// order, from 0). Lists of documents with lines hold the header's fields and then the lines'
// fields, which the detail template refers to. The lists ship with the program (data/define) and
// are written in Windows-1252 with CR LF, as the program's other text files.
#include "shell/window.h"
#include "shell/windownames.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace base {
class FileSystem;
}

namespace formats {

struct FieldListTable
{
    const char* choice;   // as the field catalogue offers it ("Facturas")
    const char* fileName; // in "\define\" ("Factu.cam")
    const char* header;   // the table whose fields the list names first ("Facturae.dbf")
    const char* detail;   // the line table of the document, or null
};

// The tables the field catalogue offers, in its order.
std::span<const FieldListTable> fieldListTables();
// The row of a choice, compared without regard to case; null for another text.
const FieldListTable* findFieldListTable(const std::string& choice);

constexpr const char* kFieldListFolder = "\\define\\";
// program folder + "\define\" + the table's file, with the platform's separators.
std::string fieldListPath(const std::string& programFolder, const FieldListTable& table);

// The lines a field list holds for a table, made from the table catalogue (store/catalog.h):
// "[nnn] NAME_X     Description", the lines' fields marked "(partida)".
std::vector<std::string> fieldListLines(const FieldListTable& table);

// The lines of a field-list file, decoded; nullopt when it does not exist. Lines that do not
// begin with a [nnn] reference are left out. Other failures throw base::IoError.
std::optional<std::vector<std::string>> readFieldList(base::FileSystem& fs, const std::string& path);
// The reference a list line begins with: its first five characters ("[004]").
std::string fieldListReference(const std::string& line);

// The folder of the field lists that ship with the program (data/define).
std::string shippedFieldListsFolder();
// Copies every shipped list into program folder + "\define\" (creating it), replacing files of
// the same name. Throws base::IoError when a shipped list cannot be read or written.
void installFieldLists(base::FileSystem& fs, const std::string& programFolder);

// TFormaCampos ("Campos"): the field catalogue. The person chooses a table (`Tabla`, one of
// fieldListTables()) and sees its list (`lista`); "Aceptar" leaves 1 in the Tag, "Cancelar" and
// Escape 0.
class TFormaCampos : public shell::Window
{
public:
    static constexpr const char* kClassName = shell::win::kCampos;
    explicit TFormaCampos(shell::Session& session);

    void FormActivate() override;
    // Chooses the table at `index` of fieldListTables() and loads its list. A missing list leaves
    // the one shown as it was; an unreadable one is reported.
    void TablaChange(int index);
    void AceptarClick();
    void CancelarClick();
    void FormKeyDown(int key);

    // The chosen table, or null before a choice.
    const FieldListTable* chosen() const;
    // Loads the list of `table` into `lines` (left as it was when the file is missing); false
    // when the file is missing or could not be read (reported).
    bool loadList(const FieldListTable& table, std::vector<std::string>& lines);

    int Tabla = -1; // index in fieldListTables()
    std::vector<std::string> lista;
};

} // namespace formats
