#pragma once
// Every table the program knows: the company tables of the data folder, the scratch tables and
// the edit copies of the program folder. For each one its file name, role, field suffix, fields
// (type, width, decimals and the Spanish description the field catalogue shows) and index tags
// with their keys. Creating a company, rebuilding indexes and writing the field catalogue all
// read this one list, so a width or a key changes here and nowhere else.
#include "store/table.h"

#include <string>
#include <vector>

namespace base {
class FileSystem;
}

namespace store {

struct FieldSpec
{
    std::string name;
    FieldType type = FieldType::Character;
    int width = 0;
    int decimals = 0;
    std::string description; // Spanish, at most 35 characters
};

enum class TableLocation
{
    DataFolder,    // a company table
    ProgramFolder, // a scratch table or an edit copy
};

struct TableSpec
{
    std::string fileName; // as the program names it ("Cliente.dbf", "Deta.db")
    std::string role;     // what the table holds, in English
    std::string suffix;   // the field-name suffix ("C", "FD"); empty when the table has none
    std::vector<FieldSpec> fields;
    // Tags with their keys, in the order they are built. A table without a production index may
    // still name tags (Numserie's CLPRO_NS): they are built only when someone asks for them.
    std::vector<IndexDef> tags;
    bool productionIndex = false; // created with its .mdx, required by the file check
    TableLocation location = TableLocation::DataFolder;

    // File name without its extension ("Cliente").
    std::string baseName() const;
    const FieldSpec* field(const std::string& name) const; // case-insensitive; nullptr when absent
};

// The company tables of the data folder, in catalogue order.
const std::vector<TableSpec>& companyTables();
// The tables of the program folder: scratch tables (Deta.db, Detacomp.db, Detaminv.db,
// Arqueo.DB) and the edit copies (ClieAuxi.dbf, ProvAux.dbf, InveAux.dbf).
const std::vector<TableSpec>& programTables();
// A table of either list by file name, with or without extension, in any letter case.
const TableSpec* findTable(const std::string& name);

// The structure to create: fields and, when the table has a production index, its tags.
TableDef definitionOf(const TableSpec& spec);

// The 26 tables that must exist after login, in the order the check reports them.
const std::vector<const TableSpec*>& fileCheckTables();
// The 23 of them whose production index must exist too.
std::vector<const TableSpec*> indexedFileCheckTables();

// Creates (or replaces) every company table, empty, with its production index.
void createCompanyTables(base::FileSystem& fs, const std::string& dataFolder);
// Creates (or replaces) the scratch tables and the empty edit copies.
void createScratchTables(base::FileSystem& fs, const std::string& programFolder);

// The lines of the index list file "Indices.cnf" for the company tables: "table,tag,key" in
// lower case, the key being a field name or "*" followed by a key expression.
std::vector<std::string> indexListLines();

} // namespace store
