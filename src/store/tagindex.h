#pragma once
// One index tag as the table cursor sees it: an ordered set of (key, record number) entries,
// equal keys ordered by record number, keys compared as bytes (memcmp, shorter first on a tie).
// The production-index (.mdx) tag, MdxTag, implements it.
#include "store/table.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace store {

struct IndexEntry
{
    std::string key;
    std::uint32_t recNo = 0;
};

class TagIndex
{
public:
    virtual ~TagIndex() = default;
    virtual const IndexDef& definition() const = 0;
    virtual void insert(const std::string& key, std::uint32_t recNo) = 0;
    // Removing an entry that is not there is a no-op.
    virtual void erase(const std::string& key, std::uint32_t recNo) = 0;
    virtual std::optional<IndexEntry> first() = 0;
    virtual std::optional<IndexEntry> last() = 0;
    // First entry with (key, recNo) >= the given pair.
    virtual std::optional<IndexEntry> seek(const std::string& key, std::uint32_t recNo = 0) = 0;
    virtual std::optional<IndexEntry> next(const IndexEntry& from) = 0;
    virtual std::optional<IndexEntry> prior(const IndexEntry& from) = 0;
    virtual std::uint64_t size() = 0;
    // Replaces every entry; `sorted` is already in order.
    virtual void rebuild(const std::vector<IndexEntry>& sorted) = 0;
};

} // namespace store
