/*
 * Only the read side of store::Table is served: navigation, filtering, record numbers and field
 * getters have real code. Index, range, locate, edit and schema calls go to unsupported(), which
 * throws. A test builds the table from field definitions and string rows, may set a filter and
 * switch it on, then moves with first and next and reads fields by the index from fieldIndex. The
 * cursor is m_pos together with the m_bof and m_eof flags.
 */
#pragma once
// A table held in memory behind the store::Table cursor, enough for the interpreter to read
// documents: fields, navigation and a filter. Values are kept as dBase stores them: text for
// character fields, decimal text for numbers, "yyyymmdd" for dates, "T"/"F" for logicals.
#include "store/table.h"

#include <string>
#include <vector>

namespace formats_test {

class MemoryTable : public store::Table
{
public:
    MemoryTable(std::vector<store::FieldDef> fields, std::vector<std::vector<std::string>> rows);

    void close() override {}
    bool isOpen() const override { return true; }
    std::string path() const override { return "memoria"; }
    void setTag(const std::string&) override { unsupported(); }
    std::string tag() const override { return {}; }
    std::vector<std::string> indexNames() const override { return {}; }
    std::vector<store::IndexDef> indexes() const override { return {}; }
    bool findKey(const store::Value&) override { return unsupported(); }
    void findNearest(const store::Value&) override { unsupported(); }
    void setRange(const store::Value&, const store::Value&) override { unsupported(); }
    void cancelRange() override {}
    // Storing a predicate does not move the cursor; only setFiltered re-runs first().
    void setFilter(std::function<bool(const Table&)> predicate) override { m_filter = std::move(predicate); }
    void setFiltered(bool on) override;
    bool locate(const std::vector<std::string>&, const std::vector<store::Value>&, store::LocateOptions) override
    {
        return unsupported();
    }

    void first() override;
    void next() override;
    void prior() override;
    void last() override;
    bool eof() const override { return m_eof; }
    bool bof() const override { return m_bof; }
    std::int64_t recordCount() override;
    // 1-based position of the current physical row, or 0 past the end or on an empty table.
    std::int64_t recNo() const override { return m_eof || m_rows.empty() ? 0 : static_cast<std::int64_t>(m_pos) + 1; }
    bool goTo(std::int64_t recNo) override;

    void append() override { unsupported(); }
    void insert() override { unsupported(); }
    void edit() override { unsupported(); }
    void post() override { unsupported(); }
    // Edits are refused, so no edit is ever pending and state stays Browse.
    void cancel() override {}
    void remove() override { unsupported(); }
    store::EditState state() const override { return store::EditState::Browse; }

    const std::vector<store::FieldDef>& fields() const override { return m_fields; }
    int fieldIndex(const std::string& name) const override;
    std::string getText(int field) const override;
    double getNumber(int field) const override;
    std::int64_t getInteger(int field) const override;
    base::Date getDate(int field) const override;
    bool getLogical(int field) const override;
    bool isBlank(int field) const override;
    void setText(int, const std::string&) override { unsupported(); }
    void setNumber(int, double) override { unsupported(); }
    void setInteger(int, std::int64_t) override { unsupported(); }
    void setDate(int, base::Date) override { unsupported(); }
    void setLogical(int, bool) override { unsupported(); }
    void clear(int) override { unsupported(); }

    void addIndex(const store::IndexDef&) override { unsupported(); }
    void pack() override { unsupported(); }
    // Reports the fields with an empty index list.
    store::TableDef definition() const override { return {m_fields, {}, 0, 0x57}; }

private:
    bool unsupported() const;
    bool visible(std::size_t row);
    const std::string& raw(int field) const;

    std::vector<store::FieldDef> m_fields;
    std::vector<std::vector<std::string>> m_rows;
    // Kept by setFilter but consulted only while m_filtered is true.
    std::function<bool(const Table&)> m_filter;
    bool m_filtered = false;
    // Index into m_rows of the current row, valid for reading only while m_eof is false.
    std::size_t m_pos = 0;
    bool m_eof = false;
    bool m_bof = false;
};

} // namespace formats_test
