#pragma once
// A query's result as the SQL windows show it: fifty rows at a time. Rows are read from SQLite
// only as far as the pages shown (and kept once read, so going back costs nothing); printing and
// exporting read the rest.
#include "sql/engine.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sql {

class ResultPages
{
public:
    static constexpr int kPageRows = 50;

    ResultPages() = default;
    // Runs the text; sql::Error when the engine refuses it (nothing is kept then).
    void open(Engine& engine, const std::string& text, const std::vector<Param>& params = {});
    void close();
    bool isOpen() const { return m_result != nullptr || !m_columns.empty(); }

    const std::vector<ColumnInfo>& columns() const { return m_columns; }
    // The first row shown and the rows of the page.
    std::int64_t pageStart() const { return m_start; }
    std::vector<std::vector<std::string>> page();
    // Paging: 50 rows forward / back; the buttons are enabled unless the result is at its end /
    // at its beginning.
    void next();
    void prior();
    bool atEnd();
    bool atStart() const { return m_start == 0; }
    // Every row (reads them all).
    const std::vector<std::vector<std::string>>& allRows();
    std::int64_t rowCount() { return static_cast<std::int64_t>(allRows().size()); }

private:
    // Reads until `count` rows are kept or the result ends.
    void fill(std::int64_t count);

    std::unique_ptr<Result> m_result;
    std::vector<ColumnInfo> m_columns;
    std::vector<std::vector<std::string>> m_rows;
    bool m_done = false;
    std::int64_t m_start = 0;
};

} // namespace sql
