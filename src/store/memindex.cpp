/*
 * Holds one tag's entries in a std::set ordered by key bytes, then record number, and answers
 * every TagIndex lookup from it. seek finds the first entry at or after a (key, record) pair. next
 * and prior step strictly past a given entry, whether or not that entry is still stored.
 */
#include "store/memindex.h"

namespace store {

void MemoryTagIndex::insert(const std::string& key, std::uint32_t recNo)
{
    // Inserting a pair already present changes nothing.
    m_entries.insert(IndexEntry{key, recNo});
}

void MemoryTagIndex::erase(const std::string& key, std::uint32_t recNo)
{
    m_entries.erase(IndexEntry{key, recNo});
}

std::optional<IndexEntry> MemoryTagIndex::first()
{
    if (m_entries.empty())
        return std::nullopt;
    return *m_entries.begin();
}

std::optional<IndexEntry> MemoryTagIndex::last()
{
    if (m_entries.empty())
        return std::nullopt;
    return *m_entries.rbegin();
}

std::optional<IndexEntry> MemoryTagIndex::seek(const std::string& key, std::uint32_t recNo)
{
    auto it = m_entries.lower_bound(IndexEntry{key, recNo});
    if (it == m_entries.end())
        return std::nullopt;
    return *it;
}

std::optional<IndexEntry> MemoryTagIndex::next(const IndexEntry& from)
{
    auto it = m_entries.upper_bound(from);
    if (it == m_entries.end())
        return std::nullopt;
    return *it;
}

std::optional<IndexEntry> MemoryTagIndex::prior(const IndexEntry& from)
{
    auto it = m_entries.lower_bound(from);
    if (it == m_entries.begin())
        return std::nullopt;
    // The entry before the first one not below `from` is the greatest one strictly below it.
    return *--it;
}

void MemoryTagIndex::rebuild(const std::vector<IndexEntry>& sorted)
{
    m_entries.clear();
    for (const IndexEntry& e : sorted)
        m_entries.insert(m_entries.end(), e);
}

} // namespace store
