#pragma once
// dBase tables (.dbf with optional .dbt memo file and production index) behind the Table cursor.
#include "store/table.h"

namespace store {

// `path` is the resolved path of the .dbf file. `clock` dates the header's last update when the
// table is changed.
std::unique_ptr<Table> openDbfTable(base::FileSystem& fs, const std::string& path, const OpenOptions& options,
                                    const base::Clock& clock = base::Clock::system());
std::unique_ptr<Table> createDbfTable(base::FileSystem& fs, const std::string& path, const TableDef& definition,
                                      const base::Clock& clock = base::Clock::system());

} // namespace store
