/*
 * Checks the static table catalogue and then the files it creates. The first group checks the
 * file-check list and its indexed subset, and name lookup. It also checks that each document
 * family shares one field layout, and that field names and descriptions follow the naming rule and
 * dBase limits. Further checks cover the widths the program depends on, that every tag expression
 * parses, and the lower-case index list. The second group creates the tables in an in-memory file
 * system and opens them. There tags and .mdx files must appear exactly for tables with
 * productionIndex set, and the scratch tables must be created empty in the program folder.
 */
#include "base/codepage.h"
#include "base/fs.h"
#include "base/path.h"
#include "store/catalog.h"
#include "store/keyexpr.h"

#include <gtest/gtest.h>

#include <set>

using namespace store;

namespace {

// Maps specs to their base names, with no extension, so whole lists compare as plain strings.
std::vector<std::string> names(const std::vector<const TableSpec*>& tables)
{
    std::vector<std::string> out;
    for (const auto* t : tables)
        out.push_back(t->baseName());
    return out;
}

} // namespace

TEST(Catalog, FileCheckListsTheTwentySixTablesInOrderAndTheIndexedOnes)
{
    // EXPECT_EQ compares element by element, so both the membership and the order of these 26
    // names are checked.
    const std::vector<std::string> expected = {
        "Cliente",  "Comovinv", "Comprasd", "Comprase", "Concepto", "Cotizacd", "Cotizaci", "Credito",  "CreditoD",
        "Cucobrar", "Cuepagar", "Devoluc",  "DevolucD", "Facturad", "Facturae", "Inventar", "Movinven", "Multialm",
        "Numserie", "Pedido",   "Pedidod",  "Poventas", "Proveedo", "Remisiod", "Remision", "Vendedor"};
    EXPECT_EQ(names(fileCheckTables()), expected);

    std::vector<std::string> indexed = expected;
    // The indexed list is the same sequence with three tables removed, keeping the relative order
    // of the rest.
    std::erase_if(indexed, [](const std::string& n) { return n == "Multialm" || n == "Numserie" || n == "Poventas"; });
    EXPECT_EQ(names(indexedFileCheckTables()), indexed);
}

TEST(Catalog, TablesAreFoundByNameInAnyCaseWithOrWithoutExtension)
{
    // Lookup ignores case, extension and any directory part, but a given extension must match the
    // table's own: facturae.db finds nothing, while deta.DB finds a program-folder table.
    const TableSpec* facturae = findTable("Facturae.dbf");
    ASSERT_NE(facturae, nullptr);
    EXPECT_EQ(findTable("FACTURAE.DBF"), facturae);
    EXPECT_EQ(findTable("facturae"), facturae);
    EXPECT_EQ(findTable("C:\\datos\\FacturaE.dbf"), facturae);
    ASSERT_NE(findTable("deta.DB"), nullptr);
    EXPECT_EQ(findTable("deta.DB")->location, TableLocation::ProgramFolder);
    EXPECT_EQ(findTable("facturae.db"), nullptr);
    EXPECT_EQ(findTable("nada.dbf"), nullptr);
}

TEST(Catalog, EveryTableTheCatalogueNamesExists)
{
    for (const char* name :
         {"factuobs", "compobs", "Ordencom", "DevolCom", "Ordendet", "Devoldet", "DIVISA", "ContClie", "ContProv",
          "asesor", "Deta.db", "Detacomp.db", "Detaminv.db", "Arqueo.DB", "ClieAuxi.dbf", "ProvAux.dbf", "InveAux.dbf"})
        EXPECT_NE(findTable(name), nullptr) << name;
}

TEST(Catalog, FamiliesShareOneStructureAndEditCopiesTheirMaster)
{
    // Each row is checked field by field against its first entry, comparing name, width and
    // decimals; only tags may differ.
    const std::vector<std::vector<const char*>> families = {
        {"Facturae", "Remision", "Pedido", "Cotizaci", "Credito", "Devoluc"},
        {"Facturad", "Remisiod", "Pedidod", "Cotizacd", "CreditoD", "DevolucD"},
        {"Comprase", "Ordencom", "DevolCom"},
        {"Comprasd", "Ordendet", "Devoldet"},
        {"Cliente", "ClieAuxi"},
        {"Proveedo", "ProvAux"},
        {"Inventar", "InveAux"},
    };
    for (const auto& family : families) {
        const TableSpec* first = findTable(family[0]);
        for (const char* member : family) {
            const TableSpec* t = findTable(member);
            ASSERT_NE(t, nullptr) << member;
            ASSERT_EQ(t->fields.size(), first->fields.size()) << member;
            for (std::size_t i = 0; i < t->fields.size(); ++i) {
                EXPECT_EQ(t->fields[i].name, first->fields[i].name) << member;
                EXPECT_EQ(t->fields[i].width, first->fields[i].width) << member << " " << t->fields[i].name;
                EXPECT_EQ(t->fields[i].decimals, first->fields[i].decimals) << member << " " << t->fields[i].name;
            }
        }
    }
    // Only the invoices carry the customer-invoice tag.
    EXPECT_NE(findTable("Facturae")->tags.size(), findTable("Remision")->tags.size());
}

TEST(Catalog, FieldsFollowTheNamingRuleAndTheDbaseLimits)
{
    // Runs over both the company and the program catalogues; field names must be unique within a
    // table and at most 11 characters long.
    for (const auto* list : {&companyTables(), &programTables()})
        for (const auto& t : *list) {
            std::set<std::string> seen;
            for (const auto& f : t.fields) {
                EXPECT_TRUE(seen.insert(f.name).second) << t.fileName << " repeats " << f.name;
                EXPECT_LE(f.name.size(), 11u) << f.name;
                if (!t.suffix.empty()) {
                    // With suffix C, a field must read as five characters, an underscore and the
                    // suffix, as in CLCLI_C.
                    EXPECT_EQ(f.name, f.name.substr(0, 5) + "_" + t.suffix) << t.fileName;
                }
                EXPECT_FALSE(f.description.empty()) << f.name;
                // Counted in UTF-8 characters rather than bytes, so accented descriptions are held
                // to the same 35 limit.
                EXPECT_LE(base::utf8Length(f.description), 35u) << f.name << ": " << f.description;
                if (f.type == FieldType::Numeric) {
                    EXPECT_LE(f.width, 20) << f.name;
                    // Decimals must be zero or at most the width minus 2: a width of 12 allows up
                    // to 10 decimals.
                    EXPECT_TRUE(f.decimals == 0 || f.decimals <= f.width - 2) << f.name;
                }
                if (f.type == FieldType::Character) {
                    EXPECT_TRUE(f.width >= 1 && f.width <= 254) << f.name;
                }
            }
        }
}

TEST(Catalog, WidthsTheProgramReliesOn)
{
    struct Case
    {
        const char* table;
        const char* field;
        FieldType type;
        int width;
    };
    // Each case fixes one field's type and width, so a catalogue change to any of them fails with
    // the field's name in the message.
    const Case cases[] = {
        {"Cliente", "CLCLI_C", FieldType::Character, 5},    {"Cliente", "NOMBR_C", FieldType::Character, 60},
        {"Cliente", "RFCXX_C", FieldType::Character, 18},   {"Cliente", "CURPX_C", FieldType::Character, 18},
        {"Cliente", "CLPRO_C", FieldType::Character, 8},    {"Cliente", "FULCO_C", FieldType::Date, 8},
        {"Proveedo", "RFCXX_P", FieldType::Character, 15},  {"Proveedo", "DIREC_P", FieldType::Character, 40},
        {"Proveedo", "DREPA_P", FieldType::Character, 4},   {"Vendedor", "NOMBR_V", FieldType::Character, 30},
        {"Inventar", "CLPRO_I", FieldType::Character, 35},  {"Inventar", "DSCPR_I", FieldType::Character, 60},
        {"Movinven", "CLPRO_MI", FieldType::Character, 30}, {"Movinven", "DESCR_MI", FieldType::Character, 40},
        {"Movinven", "TIMOV_MI", FieldType::Numeric, 3},    {"Cucobrar", "CLCLI_CC", FieldType::Character, 10},
        {"Cucobrar", "TIMOV_CC", FieldType::Character, 2},  {"Cuepagar", "NUCOM_CP", FieldType::Character, 7},
        {"Cuepagar", "NUDOC_CP", FieldType::Character, 9},  {"Cuepagar", "NOMBR_CP", FieldType::Character, 60},
        {"Comovinv", "DECON_CM", FieldType::Character, 50}, {"Comovinv", "CUCON_CM", FieldType::Character, 39},
        {"Numserie", "NUSER_NS", FieldType::Character, 25}, {"Numserie", "FEENT_NS", FieldType::Character, 8},
        {"DIVISA", "NOMMO_D", FieldType::Character, 30},    {"Deta.db", "CLAVE", FieldType::Character, 30},
        {"Deta.db", "UNIDAD", FieldType::Character, 2},     {"Detacomp.db", "PRODUCTO", FieldType::Character, 40},
        {"factuobs", "OBSER_FO", FieldType::Memo, 10},
    };
    for (const auto& c : cases) {
        const TableSpec* t = findTable(c.table);
        ASSERT_NE(t, nullptr) << c.table;
        const FieldSpec* f = t->field(c.field);
        ASSERT_NE(f, nullptr) << c.table << " " << c.field;
        EXPECT_EQ(f->type, c.type) << c.field;
        EXPECT_EQ(f->width, c.width) << c.field;
    }
    // Deta.db's price, amount and cost fields use the Money type rather than Numeric.
    for (const char* money : {"PRECIO", "IMPORTE", "COSTO"})
        EXPECT_EQ(findTable("Deta.db")->field(money)->type, FieldType::Money) << money;
}

TEST(Catalog, EveryTagKeyIsAValidExpressionOverItsTable)
{
    for (const auto& t : companyTables())
        for (const auto& tag : t.tags) {
            // The expression is parsed against the fields derived from its own table, so an
            // expression the parser rejects by throwing fails with the table and tag named.
            std::vector<FieldDef> fields = definitionOf(t).fields;
            EXPECT_NO_THROW(KeyExpression::parse(tag.expression, fields)) << t.fileName << " " << tag.tag;
        }
    const TableSpec* invoices = findTable("Facturae");
    auto iclifac = std::find_if(invoices->tags.begin(), invoices->tags.end(),
                                [](const IndexDef& i) { return i.tag == "ICLIFAC"; });
    ASSERT_NE(iclifac, invoices->tags.end());
    // ICLIFAC combines the customer key with str() of the document number, so its key type comes
    // out as character ('C').
    EXPECT_EQ(KeyExpression::parse(iclifac->expression, definitionOf(*invoices).fields).type(), 'C');
}

TEST(Catalog, TablesWithoutProductionIndexAreCreatedWithoutTags)
{
    // Numserie keeps its tag definitions, but with productionIndex false definitionOf omits them,
    // so nothing is built when the file is created; Cliente's definition carries both of its tags.
    const TableSpec* serials = findTable("Numserie");
    EXPECT_FALSE(serials->productionIndex);
    EXPECT_FALSE(serials->tags.empty()); // named, built on request
    EXPECT_TRUE(definitionOf(*serials).indexes.empty());
    EXPECT_EQ(definitionOf(*findTable("Cliente")).indexes.size(), 2u);
}

TEST(Catalog, IndexListHoldsEveryBuiltTagInLowerCase)
{
    // Each line holds the file name, tag and key expression, lower case and comma separated;
    // tables without a production index contribute no lines, so none mentions numserie.
    auto lines = indexListLines();
    auto has = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
    EXPECT_TRUE(has("cliente.dbf,iclacli,clcli_c"));
    EXPECT_TRUE(has("facturae.dbf,iclifac,*clcli_f+str(cldoc_f,10)"));
    EXPECT_TRUE(has("movinven.dbf,imovinv,cldoc_mi"));
    for (const auto& l : lines)
        EXPECT_EQ(l.find("numserie"), std::string::npos) << l;
}

// ---- created on disk --------------------------------------------------------------------------

TEST(CatalogFiles, CompanyTablesOpenWithTheirTags)
{
    base::MemoryFileSystem fs;
    createCompanyTables(fs, "/datos");
    for (const auto& spec : companyTables()) {
        // Opened under its upper-cased file name; a table without productionIndex is expected to
        // report no tags at all.
        auto t = openTable(fs, "/datos", base::toUpperAscii(spec.fileName));
        EXPECT_EQ(t->fields().size(), spec.fields.size()) << spec.fileName;
        std::vector<std::string> tags;
        for (const auto& i : spec.tags)
            tags.push_back(i.tag);
        if (!spec.productionIndex)
            tags.clear();
        EXPECT_EQ(t->indexNames(), tags) << spec.fileName;
    }
}

TEST(CatalogFiles, ProductionIndexFilesExistExactlyForTheIndexedTables)
{
    base::MemoryFileSystem fs;
    createCompanyTables(fs, "/datos");
    // The .mdx file must exist exactly when productionIndex is set.
    for (const auto& spec : companyTables())
        EXPECT_EQ(fs.exists(base::joinPath("/datos", spec.baseName() + ".mdx")), spec.productionIndex) << spec.fileName;
}

TEST(CatalogFiles, DeliveryNotesAreFoundByNumberAsInvoicesAre)
{
    base::MemoryFileSystem fs;
    createCompanyTables(fs, "/datos");
    for (const char* name : {"Facturae.dbf", "Remision.dbf"}) {
        auto t = openTable(fs, "/datos", name);
        // Numbers are appended out of order and the table is reopened on INUMENC, so findKey(2.0)
        // must go through that tag. Remision uses Facturae's field names, hence CLDOC_F on both.
        for (int number : {3, 1, 2}) {
            t->append();
            t->setNumber("CLDOC_F", number);
            t->setText("NOMBR_F", "Cliente " + std::to_string(number));
            t->post();
        }
        t->close();
        auto byNumber = openTable(fs, "/datos", name, OpenOptions{"INUMENC"});
        ASSERT_TRUE(byNumber->findKey(2.0)) << name;
        EXPECT_EQ(byNumber->text("NOMBR_F"), "Cliente 2");
        EXPECT_FALSE(byNumber->findKey(4.0));
    }
}

TEST(CatalogFiles, ScratchTablesAndEditCopiesAreCreatedInTheProgramFolder)
{
    base::MemoryFileSystem fs;
    // Every program-folder table must open empty, with the catalogue's field count.
    createScratchTables(fs, "/kaldex");
    for (const auto& spec : programTables()) {
        auto t = openTable(fs, "/kaldex", spec.fileName);
        EXPECT_EQ(t->recordCount(), 0) << spec.fileName;
        EXPECT_EQ(t->fields().size(), spec.fields.size()) << spec.fileName;
    }
}
