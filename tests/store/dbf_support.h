#pragma once
// Helpers shared by the dBase engine tests: running the independent Perl XBase reader on a file
// (or Perl XBase::Index on a .mdx) and comparing what it prints with what the cursor reads.
#include "store/error.h"
#include "store/table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace dbftest {

// The kind of store::Error that `f` raises (its message too, when asked); a test failure when it
// raises none.
inline store::Error::Kind errorKind(const std::function<void()>& f, std::string* message = nullptr)
{
    try {
        f();
    } catch (const store::Error& e) {
        if (message)
            *message = e.what();
        return e.kind();
    }
    ADD_FAILURE() << "no error";
    return store::Error::Kind::Io;
}

struct PerlTable
{
    std::vector<std::string> names;
    std::vector<char> types;
    struct Row
    {
        bool deleted = false;
        std::vector<std::optional<std::string>> values; // raw bytes; nullopt = undef
    };
    std::vector<Row> rows;
};

// True when perl and its XBase module can run here.
bool perlXBaseAvailable();
// Reads a table with Perl XBase. nullopt (and `error` set) when Perl refuses the file.
std::optional<PerlTable> readWithPerl(const std::string& path, std::string* error = nullptr);

// One tag of a .mdx as Perl XBase::Index walks it: the on-disk key bytes and record numbers in
// the order the file keeps them (a descending tag from its largest key down).
struct PerlTag
{
    std::string name;
    std::vector<std::pair<std::string, std::uint32_t>> entries;
};
// Walks every tag of a .mdx with Perl. nullopt (and `error` set) when Perl refuses the file.
std::optional<std::vector<PerlTag>> walkIndexWithPerl(const std::string& mdxPath, std::string* error = nullptr);

// Compares every record and field of `table` (opened, any order) with Perl's reading, in
// physical order; returns the differences found, one per line (empty when they agree).
std::string compareWithPerl(store::Table& table, const PerlTable& perl);

} // namespace dbftest
