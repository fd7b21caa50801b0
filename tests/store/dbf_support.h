#pragma once
// Helpers shared by the dBase engine tests: running the independent Perl XBase reader on a file
// and comparing what it prints with what the cursor reads.
#include "store/table.h"

#include <optional>
#include <string>
#include <vector>

namespace dbftest {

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

// Compares every record and field of `table` (opened, any order) with Perl's reading, in
// physical order; returns the differences found, one per line (empty when they agree).
std::string compareWithPerl(store::Table& table, const PerlTable& perl);

} // namespace dbftest
