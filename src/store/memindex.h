#pragma once
// A tag kept in memory: the entries of one index tag in a balanced tree, built from the records
// when the table opens. Used until a table's production index file takes over its tags.
#include "store/tagindex.h"

#include <set>

namespace store {

class MemoryTagIndex : public TagIndex
{
public:
    explicit MemoryTagIndex(IndexDef definition) : m_definition(std::move(definition)) {}

    const IndexDef& definition() const override { return m_definition; }
    void insert(const std::string& key, std::uint32_t recNo) override;
    void erase(const std::string& key, std::uint32_t recNo) override;
    std::optional<IndexEntry> first() override;
    std::optional<IndexEntry> last() override;
    std::optional<IndexEntry> seek(const std::string& key, std::uint32_t recNo = 0) override;
    std::optional<IndexEntry> next(const IndexEntry& from) override;
    std::optional<IndexEntry> prior(const IndexEntry& from) override;
    std::uint64_t size() override { return m_entries.size(); }
    void rebuild(const std::vector<IndexEntry>& sorted) override;

private:
    struct Less
    {
        bool operator()(const IndexEntry& a, const IndexEntry& b) const
        {
            int c = a.key.compare(b.key); // std::string compares as unsigned bytes, shorter first
            return c < 0 || (c == 0 && a.recNo < b.recNo);
        }
    };
    IndexDef m_definition;
    std::set<IndexEntry, Less> m_entries;
};

} // namespace store
