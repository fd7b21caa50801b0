#pragma once
// dBase tables (.dbf with optional .dbt memo file and production index) behind the Table cursor.
#include "store/table.h"

namespace store {

// `path` is the resolved path of the .dbf file.
std::unique_ptr<Table> openDbfTable(base::FileSystem& fs, const std::string& path, const OpenOptions& options);
std::unique_ptr<Table> createDbfTable(base::FileSystem& fs, const std::string& path, const TableDef& definition);

} // namespace store
