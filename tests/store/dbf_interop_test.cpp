// Interoperability: the sample files of other dBase software read as Perl XBase reads them, and
// the files Kaldex writes read back in Perl XBase with the values Kaldex put in.
#include "base/codepage.h"
#include "base/fs.h"
#include "fixtures/fixtures.h"
#include "store/dbf_support.h"
#include "store/dbffile.h"
#include "store/dbftable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>

namespace dbftest {

namespace {

// Perl script run once per table. It opens the file named by its first argument with ChopBlanks,
// prints a header of name:type pairs, then one line per record in file order, deleted records
// included, each line starting with 1 or 0 for the deleted flag. Every value is hex-encoded so
// that tabs, line breaks and code-page bytes cannot break the line format, and undefined values
// print as U. N, F and D values pass through %.17g first, which keeps every digit a double holds.
const char* kPerlDump = R"(use strict;
use XBase;
my $t = XBase->new(name => $ARGV[0], ChopBlanks => 1) or die XBase->errstr;
my @names = $t->field_names;
my @types = $t->field_types;
print join("\t", map { $names[$_] . ":" . $types[$_] } 0 .. $#names), "\n";
for my $i (0 .. $t->last_record) {
    my @r = $t->get_record($i);
    die $t->errstr unless @r;
    my @out = (shift @r ? "1" : "0");
    for my $k (0 .. $#r) {
        my $v = $r[$k];
        if (!defined $v) { push @out, "U"; next; }
        $v = sprintf("%.17g", $v) if $types[$k] =~ /^[NFD]$/;
        push @out, unpack("H*", $v);
    }
    print join("\t", @out), "\n";
}
)";

// Turns pairs of hex digits back into bytes, so "41c3" gives 'A' followed by byte 0xC3; std::stoi
// throws on a pair that is not hex.
std::string unhex(const std::string& hex)
{
    std::string out;
    // Stopping at i + 1 < size drops a lone trailing digit instead of reading past the end.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// Splits on every tab and always returns at least one part: an empty line gives one empty string,
// and "a\t\tb" gives "a", "", "b".
std::vector<std::string> splitTabs(const std::string& line)
{
    std::vector<std::string> parts;
    std::size_t at = 0;
    for (std::size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1)
        parts.push_back(line.substr(at, tab - at));
    parts.push_back(line.substr(at));
    return parts;
}

// Runs a shell command and returns all of its standard output. status gets -1 when the pipe cannot
// be opened, and otherwise the pclose wait status, which callers only compare with zero.
std::string run(const std::string& command, int* status)
{
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) {
        *status = -1;
        return out;
    }
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    *status = ::pclose(p);
    return out;
}

// Writes the Perl script into the temporary directory on the first call only. The function-local
// static is initialised once per process, and later calls return the same path.
std::string scriptPath()
{
    static const std::string path = [] {
        std::string p = (std::filesystem::temp_directory_path() / "kaldex-xbase-dump.pl").string();
        fixtures::writeFile(p, kPerlDump);
        return p;
    }();
    return path;
}

// Drops trailing spaces, tabs and line breaks, so padding added by either reader does not count as
// a difference.
std::string rtrimSpace(std::string s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return s;
}

} // namespace

// True when perl exits with 0 after loading XBase; each call starts a new process.
bool perlXBaseAvailable()
{
    int status = 0;
    run("perl -MXBase -e 1 2>/dev/null", &status);
    return status == 0;
}

// Returns nullopt when the script exits with a nonzero status, and also hands Perl's combined
// output to error when error is given.
std::optional<PerlTable> readWithPerl(const std::string& path, std::string* error)
{
    int status = 0;
    // Standard error is merged into the output so that a failure message reaches the caller.
    std::string out = run("perl '" + scriptPath() + "' '" + path + "' 2>&1", &status);
    if (status != 0) {
        if (error)
            *error = out;
        return std::nullopt;
    }
    PerlTable t;
    std::istringstream in(out);
    std::string line;
    // The first line is the header. A part such as "NOTAS:M" gives the name before the last colon
    // and the type from the last character.
    std::getline(in, line);
    for (const std::string& f : splitTabs(line)) {
        std::size_t colon = f.rfind(':');
        t.names.push_back(f.substr(0, colon));
        t.types.push_back(f.back());
    }
    // Every later line is one record in file order, so rows[n - 1] holds record n, deleted or not.
    while (std::getline(in, line)) {
        auto parts = splitTabs(line);
        PerlTable::Row row;
        row.deleted = parts[0] == "1";
        for (std::size_t i = 1; i < parts.size(); ++i)
            row.values.push_back(parts[i] == "U" ? std::nullopt : std::optional<std::string>(unhex(parts[i])));
        t.rows.push_back(std::move(row));
    }
    return t;
}

// Walks the table through its own cursor and compares each visited record with Perl's row of the
// same record number, field by field. It returns one line per difference, or an empty string when
// the two readers agree. Perl's raw bytes are converted to UTF-8 with the code page that the
// table's language driver selects.
std::string compareWithPerl(store::Table& table, const PerlTable& perl)
{
    std::ostringstream diff;
    store::TableDef def = table.definition();
    base::CodePage cp = store::dbf::codePageFor(store::dbf::codePageNumber(def.languageDriver));
    // Values are indexed by field position below, so differing counts end the comparison at once.
    if (def.fields.size() != perl.names.size())
        return "field count differs\n";
    // Perl lists deleted records as well. The cursor is expected to visit only the live ones, and
    // this count is checked against the visits at the end.
    std::size_t live = 0;
    for (const auto& row : perl.rows)
        live += row.deleted ? 0 : 1;
    std::size_t visited = 0;
    for (table.first(); !table.eof(); table.next()) {
        ++visited;
        std::size_t n = static_cast<std::size_t>(table.recNo());
        // A record number outside Perl's rows would index past the vector, so the walk stops
        // there.
        if (n == 0 || n > perl.rows.size()) {
            diff << "record " << n << " unknown to Perl\n";
            break;
        }
        const PerlTable::Row& row = perl.rows[n - 1];
        // The mismatch is reported, but the record's fields are still compared.
        if (row.deleted)
            diff << "record " << n << " is deleted for Perl\n";
        for (std::size_t i = 0; i < def.fields.size(); ++i) {
            int f = static_cast<int>(i);
            const std::optional<std::string>& want = row.values[i];
            std::string where = "record " + std::to_string(n) + " field " + def.fields[i].name + ": ";
            switch (def.fields[i].type) {
            case store::FieldType::Character: {
                // Both sides are right-trimmed, and an undefined value counts as empty text.
                std::string have = rtrimSpace(table.getText(f));
                std::string expected = want ? rtrimSpace(base::toUtf8(*want, cp)) : std::string();
                if (have != expected)
                    diff << where << "'" << have << "' != '" << expected << "'\n";
                break;
            }
            case store::FieldType::Numeric:
            case store::FieldType::Float:
                // A blank number must be undefined for Perl and blank here.
                if (!want) {
                    if (!table.isBlank(f))
                        diff << where << "blank for Perl, '" << table.getText(f) << "' here\n";
                } else {
                    double expected = std::stod(*want);
                    double have = table.getNumber(f);
                    // The tolerance is relative, with a floor of 1: for an expected 1234.5 the
                    // values may differ by about 1.2e-9, and for 0.75 by 1e-12.
                    if (std::fabs(have - expected) > 1e-12 * std::max(1.0, std::fabs(expected)))
                        diff << where << have << " != " << expected << "\n";
                }
                break;
            case store::FieldType::Date: {
                base::Date d = table.getDate(f);
                // Dates become yyyymmdd numbers, the form Perl prints, so 2024-02-29 gives
                // 20240229. An empty date and an undefined value both give 0.
                long have = d.empty() ? 0 : d.year * 10000L + d.month * 100L + d.day;
                long expected = want ? std::stol(*want) : 0;
                if (have != expected)
                    diff << where << have << " != " << expected << "\n";
                break;
            }
            case store::FieldType::Logical: {
                std::string have = table.getText(f);
                // Perl hands logicals over as 1 or 0. The table's text must be T, F, or empty when
                // Perl has no value.
                std::string expected = want ? (*want == "1" ? "T" : "F") : "";
                if (have != expected)
                    diff << where << "'" << have << "' != '" << expected << "'\n";
                break;
            }
            case store::FieldType::Memo:
            case store::FieldType::Binary:
            case store::FieldType::General: {
                std::string have = table.getText(f);
                std::string expected = want ? base::toUtf8(*want, cp) : std::string();
                // Memo-like fields are compared whole, without trimming. Only the sizes are
                // printed, so a long memo does not flood the output.
                if (have != expected)
                    diff << where << "memo of " << have.size() << " bytes != " << expected.size() << " bytes\n";
                break;
            }
            default:
                // Any other field type counts as a difference, so a sample holding one fails.
                diff << where << "type Perl does not read\n";
            }
        }
    }
    if (visited != live)
        diff << "visited " << visited << " records, Perl has " << live << " live\n";
    return diff.str();
}

namespace {

// Opening options with readOnly set, used for the samples that are read in place.
store::OpenOptions readOnly()
{
    store::OpenOptions o;
    o.readOnly = true;
    return o;
}

class SampleAgreesWithPerl : public ::testing::TestWithParam<const char*>
{};

TEST_P(SampleAgreesWithPerl, EveryRecordAndField)
{
    if (!perlXBaseAvailable())
        GTEST_SKIP() << "perl with XBase (libdbd-xbase-perl) is not installed";
    std::string path = fixtures::testData(GetParam());
    std::string perlError;
    auto perl = readWithPerl(path, &perlError);
    // A file Perl cannot read fails the test with Perl's own message.
    ASSERT_TRUE(perl) << perlError;
    auto table = store::openDbfTable(base::FileSystem::real(), path, readOnly());
    EXPECT_EQ(compareWithPerl(*table, *perl), "");
}

INSTANTIATE_TEST_SUITE_P(Samples, SampleAgreesWithPerl,
                         ::testing::Values("dbd-xbase/test.dbf", "infused-dbf/dbase_03.dbf", "infused-dbf/dbase_83.dbf",
                                           "infused-dbf/dbase_8b.dbf", "php-xbase/dBaseIII.dbf",
                                           "php-xbase/dBaseIV.dbf", "tdbf/DBASE3+.dbf", "tdbf/VisualDBase.dbf",
                                           "jdbfdriver/TEST.DBF", "tdbf/TDBF_DEMO.DBF", "tdbf/disco.DBF"));

// Perl XBase looks for the memo file with the table's exact letter case; these samples ship it
// in another case, so Perl reads a copy where the names agree while we read the original.
TEST(SampleAgreesWithPerl, MemoFileInAnotherCase)
{
    if (!perlXBaseAvailable())
        GTEST_SKIP() << "perl with XBase (libdbd-xbase-perl) is not installed";
    fixtures::TempDir dir;
    // Each table and its memo are copied so that the memo takes the table's stem: "DBASE4.dbf"
    // gets "DBASE4.dbt".
    for (auto [dbf, dbt] : {std::pair{"DBASE4.dbf", "dbase4.dbt"}, std::pair{"DBASEWIN.dbf", "dbasewin.dbt"}}) {
        std::string stem = std::string(dbf).substr(0, std::string(dbf).find('.'));
        fixtures::writeFile(dir.file(dbf), fixtures::readFile(fixtures::testData(std::string("tdbf/") + dbf)));
        fixtures::writeFile(dir.file(stem + ".dbt"),
                            fixtures::readFile(fixtures::testData(std::string("tdbf/") + dbt)));
        std::string perlError;
        auto perl = readWithPerl(dir.file(dbf), &perlError);
        ASSERT_TRUE(perl) << perlError;
        // Kaldex opens the original in test data, where the memo's name differs in letter case
        // from the table's.
        auto table =
            store::openDbfTable(base::FileSystem::real(), fixtures::testData(std::string("tdbf/") + dbf), readOnly());
        EXPECT_EQ(compareWithPerl(*table, *perl), "") << dbf;
    }
}

// Final values for one record after the edit pass. An empty active means the logical field is
// never set, and deleted marks the record that is removed.
struct Written
{
    const char* code;
    const char* name;
    double balance;
    base::Date date;
    std::optional<bool> active;
    const char* notes;
    bool deleted;
};

// Language driver byte and header version handed to TableDef for one run.
struct WriteCase
{
    int languageDriver;
    int version;
};

class KaldexFileReadInPerl : public ::testing::TestWithParam<WriteCase>
{};

// Appends, an edit (text, number, memo) and a delete, in the code page of the table, then Perl
// must read exactly the values that were set.
TEST_P(KaldexFileReadInPerl, SameValues)
{
    if (!perlXBaseAvailable())
        GTEST_SKIP() << "perl with XBase (libdbd-xbase-perl) is not installed";
    fixtures::TempDir dir;
    store::TableDef def;
    def.fields = {{"CODIGO", store::FieldType::Character, 8, 0}, {"NOMBRE", store::FieldType::Character, 25, 0},
                  {"SALDO", store::FieldType::Numeric, 12, 2},   {"CANT", store::FieldType::Numeric, 6, 0},
                  {"FECHA", store::FieldType::Date, 8, 0},       {"ACTIVO", store::FieldType::Logical, 1, 0},
                  {"NOTAS", store::FieldType::Memo, 10, 0}};
    def.languageDriver = GetParam().languageDriver;
    def.version = GetParam().version;
    // Names with accented letters and inverted punctuation must survive conversion into the
    // table's code page and back. C-3 is deleted, and D-4's notes are replaced by a 700-byte memo.
    const Written rows[] = {
        {"A-1", "Peña Ñandú, S.A.", 1234.5, {2024, 2, 29}, true, "Crédito autorizado.\r\nSin límite.", false},
        {"B-2", "José Álvarez Güemes", -0.75, {1999, 12, 31}, false, "", false},
        {"C-3", "Borrado", 1, {}, std::nullopt, "se borra", true},
        {"D-4", "Über ¿Qué? ¡Sí!", 0, {2000, 1, 1}, std::nullopt, "(700 bytes, below)", false},
    };
    std::string longMemo(700, 'm');
    {
        auto t = store::createDbfTable(base::FileSystem::real(), dir.file("KALDEX.DBF"), def);
        // The first pass writes placeholders for the name, balance and memo, which the second pass
        // must overwrite. CANT, FECHA and ACTIVO are set only here.
        for (const Written& r : rows) {
            t->append();
            t->setText("CODIGO", r.code);
            t->setText("NOMBRE", "temporal");
            t->setNumber("SALDO", 99);
            t->setInteger("CANT", 7);
            t->setDate("FECHA", r.date);
            if (r.active)
                t->setLogical("ACTIVO", *r.active);
            t->setText("NOTAS", "primera versión");
            t->post();
        }
        // The second pass edits each record and finds its values by record number, so text, number
        // and memo change in place.
        for (t->first(); !t->eof(); t->next()) {
            const Written& r = rows[t->recNo() - 1];
            t->edit();
            t->setText("NOMBRE", r.name);
            t->setNumber("SALDO", r.balance);
            // Record 4's memo grows from the short first text to 700 bytes.
            t->setText("NOTAS", t->recNo() == 4 ? longMemo : std::string(r.notes));
            t->post();
        }
        // Record 3 (C-3) is deleted; Perl still lists it, with the deleted flag set.
        t->goTo(3);
        t->remove();
    }
    std::string perlError;
    auto perl = readWithPerl(dir.file("KALDEX.DBF"), &perlError);
    ASSERT_TRUE(perl) << perlError;
    // Four rows, because Perl includes the deleted record.
    ASSERT_EQ(perl->rows.size(), 4u);
    base::CodePage cp = store::dbf::codePageFor(store::dbf::codePageNumber(GetParam().languageDriver));
    for (std::size_t i = 0; i < 4; ++i) {
        const Written& r = rows[i];
        const auto& v = perl->rows[i].values;
        SCOPED_TRACE(r.code);
        EXPECT_EQ(perl->rows[i].deleted, r.deleted);
        EXPECT_EQ(base::toUtf8(*v[0], cp), r.code);
        EXPECT_EQ(base::toUtf8(*v[1], cp), r.name);
        EXPECT_DOUBLE_EQ(std::stod(*v[2]), r.balance);
        // CANT is 7 in every record, and %.17g prints it as 7.
        EXPECT_EQ(*v[3], "7");
        if (r.date.empty())
            EXPECT_FALSE(v[4]);
        else
            EXPECT_EQ(std::stol(*v[4]), r.date.year * 10000L + r.date.month * 100 + r.date.day);
        // Perl's 1 or 0 becomes true or false. An undefined logical must match a value that was
        // never set.
        EXPECT_EQ(v[5] ? std::optional<bool>(*v[5] == "1") : std::nullopt, r.active);
        std::string memo = i == 3 ? longMemo : std::string(r.notes);
        // An empty memo must read as undefined for Perl.
        if (memo.empty())
            EXPECT_FALSE(v[6]);
        else
            EXPECT_EQ(base::toUtf8(v[6].value_or(""), cp), memo);
    }
    // The table is reopened with default options. The comparison also checks that the cursor skips
    // the deleted record, visiting 3 of the 4.
    auto table = store::openDbfTable(base::FileSystem::real(), dir.file("KALDEX.DBF"), {});
    EXPECT_EQ(compareWithPerl(*table, *perl), "");
}

// Three language drivers, one of them with header version 0x83. Test names use the decimal values,
// so WriteCase{0x14, 0x83} is named Driver20Version131.
INSTANTIATE_TEST_SUITE_P(CodePages, KaldexFileReadInPerl,
                         ::testing::Values(WriteCase{0x57, 0}, WriteCase{0x14, 0x83}, WriteCase{0x37, 0}),
                         [](const auto& info) {
                             return "Driver" + std::to_string(info.param.languageDriver) + "Version" +
                                    std::to_string(info.param.version);
                         });

} // namespace

} // namespace dbftest
