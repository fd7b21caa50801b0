/*
 * Runs the in-memory test table's cursor over rows of stored text. Every navigation step and the
 * record count go through visible(), which moves the cursor to a row, runs the filter and moves it
 * back, so all of them see the same filtered rows. Field reads funnel through raw(), which checks
 * the cursor and the field index; each typed getter then converts that text.
 */
#include "memorytable.h"

#include "base/path.h"

#include <cstdlib>

namespace formats_test {

// Padding or cutting each row to the field count lets raw() index any field; first() then sets the
// cursor and the flags.
MemoryTable::MemoryTable(std::vector<store::FieldDef> fields, std::vector<std::vector<std::string>> rows)
    : m_fields(std::move(fields)), m_rows(std::move(rows))
{
    for (auto& row : m_rows)
        row.resize(m_fields.size());
    first();
}

// Always throws; the bool return lets findKey and locate return its call.
bool MemoryTable::unsupported() const
{
    throw store::Error(store::Error::Kind::InvalidOperation, "operación no disponible en la tabla de prueba");
}

// The filter is given the whole table, so the cursor is moved to the row for the call and restored
// afterwards. Filtering applies only when a predicate is set and setFiltered(true) was called.
bool MemoryTable::visible(std::size_t row)
{
    if (!m_filtered || !m_filter)
        return true;
    std::size_t saved = m_pos;
    m_pos = row;
    bool ok = m_filter(*this);
    m_pos = saved;
    return ok;
}

// The cursor is reset to the first visible row, because the current one may no longer pass.
void MemoryTable::setFiltered(bool on)
{
    m_filtered = on;
    first();
}

// bof is set even when a row is found. With no visible row, eof is set and m_pos ends equal to the
// row count.
void MemoryTable::first()
{
    m_bof = true;
    for (m_pos = 0; m_pos < m_rows.size(); ++m_pos)
        if (visible(m_pos)) {
            m_eof = false;
            return;
        }
    m_eof = true;
}

// With nothing visible ahead, the cursor stays put and only eof is set.
void MemoryTable::next()
{
    m_bof = false;
    for (std::size_t i = m_pos + 1; i < m_rows.size(); ++i)
        if (visible(i)) {
            m_pos = i;
            return;
        }
    m_eof = true;
}

// Counting down with i-- > 0 avoids unsigned wrap below row 0; with nothing visible before, bof is
// set and the cursor stays.
void MemoryTable::prior()
{
    m_eof = false;
    for (std::size_t i = m_pos; i-- > 0;)
        if (visible(i)) {
            m_pos = i;
            return;
        }
    m_bof = true;
}

// With no visible row, eof stays set and m_pos is unchanged.
void MemoryTable::last()
{
    m_eof = true;
    for (std::size_t i = m_rows.size(); i-- > 0;)
        if (visible(i)) {
            m_pos = i;
            m_eof = false;
            return;
        }
}

std::int64_t MemoryTable::recordCount()
{
    std::int64_t n = 0;
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        n += visible(i) ? 1 : 0;
    return n;
}

// Takes a 1-based physical record number and ignores the filter, so it can land on a hidden row; 0
// or past the end fails without moving.
bool MemoryTable::goTo(std::int64_t recNo)
{
    if (recNo < 1 || recNo > static_cast<std::int64_t>(m_rows.size()))
        return false;
    m_pos = static_cast<std::size_t>(recNo - 1);
    m_eof = m_bof = false;
    return true;
}

int MemoryTable::fieldIndex(const std::string& name) const
{
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        if (base::equalsIgnoreCase(m_fields[i].name, name))
            return static_cast<int>(i);
    return -1;
}

// Raises InvalidOperation at eof or with no rows, and UnknownField for an index outside the field
// list.
const std::string& MemoryTable::raw(int field) const
{
    if (m_eof || m_rows.empty())
        throw store::Error(store::Error::Kind::InvalidOperation, "no hay registro actual");
    if (field < 0 || field >= static_cast<int>(m_fields.size()))
        throw store::Error(store::Error::Kind::UnknownField, "campo inexistente");
    return m_rows[m_pos][static_cast<std::size_t>(field)];
}

std::string MemoryTable::getText(int field) const
{
    return raw(field);
}

double MemoryTable::getNumber(int field) const
{
    // strtod reads a leading number and gives 0 when there is none.
    return std::strtod(raw(field).c_str(), nullptr);
}

std::int64_t MemoryTable::getInteger(int field) const
{
    // Truncates toward zero: a stored 2.9 reads as 2, and -2.9 as -2.
    return static_cast<std::int64_t>(getNumber(field));
}

base::Date MemoryTable::getDate(int field) const
{
    const std::string& v = raw(field);
    // Only Date fields are read. Text not exactly 8 characters gives a default Date; otherwise
    // characters 0-3, 4-5 and 6-7 become year, month and day.
    if (m_fields[static_cast<std::size_t>(field)].type != store::FieldType::Date)
        throw store::Error(store::Error::Kind::InvalidOperation, m_fields[field].name + " no es una fecha");
    if (v.size() != 8)
        return {};
    return {std::atoi(v.substr(0, 4).c_str()), std::atoi(v.substr(4, 2).c_str()), std::atoi(v.substr(6, 2).c_str())};
}

bool MemoryTable::getLogical(int field) const
{
    // Only an exact "T" is true; "t", "Y" or blanks are false.
    return raw(field) == "T";
}

bool MemoryTable::isBlank(int field) const
{
    // True for an empty value as well as an all-blank one.
    return raw(field).find_first_not_of(' ') == std::string::npos;
}

} // namespace formats_test
