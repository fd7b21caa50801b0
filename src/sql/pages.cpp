/*
 * Keeps a query's rows as text, read lazily from the Result through fill whenever page, atEnd or
 * allRows asks for more; m_start marks the first row of the page shown.
 */
#include "sql/pages.h"

namespace sql {

void ResultPages::open(Engine& engine, const std::string& text, const std::vector<Param>& params)
{
    // Closing first means that a query which throws leaves the pages empty instead of still
    // holding the old result.
    close();
    auto result = engine.query(text, params);
    m_columns = result->columns();
    m_result = std::move(result);
    fill(kPageRows);
}

void ResultPages::close()
{
    m_result.reset();
    m_columns.clear();
    m_rows.clear();
    m_done = false;
    m_start = 0;
}

void ResultPages::fill(std::int64_t count)
{
    while (!m_done && static_cast<std::int64_t>(m_rows.size()) < count) {
        if (!m_result || !m_result->next()) {
            m_done = true;
            m_result.reset(); // the statement ends; nothing stays open on the tables
            break;
        }
        std::vector<std::string> row;
        row.reserve(m_columns.size());
        for (std::size_t i = 0; i < m_columns.size(); ++i)
            row.push_back(m_result->text(static_cast<int>(i)));
        m_rows.push_back(std::move(row));
    }
}

std::vector<std::vector<std::string>> ResultPages::page()
{
    fill(m_start + kPageRows);
    auto first = std::min<std::size_t>(static_cast<std::size_t>(m_start), m_rows.size());
    auto last = std::min<std::size_t>(first + kPageRows, m_rows.size());
    return {m_rows.begin() + static_cast<std::ptrdiff_t>(first), m_rows.begin() + static_cast<std::ptrdiff_t>(last)};
}

bool ResultPages::atEnd()
{
    // One row past the page tells whether there is another.
    fill(m_start + kPageRows + 1);
    // With 120 rows and m_start at 100, fill asks for 151, keeps 120, and 120 <= 150 reports the
    // end.
    return static_cast<std::int64_t>(m_rows.size()) <= m_start + kPageRows;
}

void ResultPages::next()
{
    // The page moves only when a row exists past the current page, so m_start never passes the
    // start of the last page.
    if (!atEnd())
        m_start += kPageRows;
}

void ResultPages::prior()
{
    m_start = std::max<std::int64_t>(0, m_start - kPageRows);
}

const std::vector<std::vector<std::string>>& ResultPages::allRows()
{
    fill(INT64_MAX);
    return m_rows;
}

} // namespace sql
