#pragma once
// Scratch tables of the program folder (Deta.db, Detacomp.db, Detaminv.db, Arqueo.DB): SQLite
// database files holding one table each, used through the same Table cursor. Money fields are
// integers of ten-thousandths.
#include "store/table.h"

namespace store {

std::unique_ptr<Table> openScratchTable(base::FileSystem& fs, const std::string& path, const OpenOptions& options);
std::unique_ptr<Table> createScratchTable(base::FileSystem& fs, const std::string& path, const TableDef& definition);

} // namespace store
