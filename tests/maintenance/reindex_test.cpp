// Rebuilding the indexes of a company: lost, cut and damaged .mdx files come back whole; a
// rebuild that fails leaves the table as it was; busy tables and bad definitions are named.
#include "support.h"

#include "base/path.h"
#include "maintenance/headerpatch.h"
#include "maintenance/indexlist.h"
#include "maintenance/rebuild.h"
#include "maintenance/reindexa.h"
#include "maintenance/reindexatodo.h"
#include "store/catalog.h"
#include "store/dbftable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using maintenance::TFormaReindexa;
using maintenance::TFormaReindexaTodo;

namespace {

// The .mdx files of a folder, matched on the extension without regard to case and sorted, so the
// mixed damage below treats the same files the same way on every run.
std::vector<std::string> indexFiles(const std::string& folder)
{
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (base::toLowerAscii(entry.path().extension().string()) == ".mdx")
            out.push_back(entry.path().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Overwrites up to 1024 bytes starting a third of the way in, stopping at the end of the file; the
// file keeps its size, so only reading the index can find the damage.
void damageMiddle(const std::string& path)
{
    std::string bytes = fixtures::readFile(path);
    // The tag headers and the first nodes live after the file's own header: overwrite a stretch
    // of them with bytes no tree holds.
    for (std::size_t i = bytes.size() / 3; i < bytes.size() / 3 + 1024 && i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(0xA5 ^ (i * 31));
    fixtures::writeFile(path, bytes);
}

// A named way of breaking every index file in a data folder.
struct Damage
{
    const char* name;
    std::function<void(const std::string& data)> apply;
};

// Built once as a function-local static and shared by every pass of the test loop.
const std::vector<Damage>& damages()
{
    static const std::vector<Damage> list = {
        {"every index deleted",
         [](const std::string& data) {
             for (const auto& p : indexFiles(data))
                 std::filesystem::remove(p);
         }},
        {"every index cut to half",
         [](const std::string& data) {
             for (const auto& p : indexFiles(data))
                 std::filesystem::resize_file(p, std::filesystem::file_size(p) / 2);
         }},
        {"every index cut to nothing",
         [](const std::string& data) {
             for (const auto& p : indexFiles(data))
                 std::filesystem::resize_file(p, 0);
         }},
        {"every index overwritten in its middle",
         [](const std::string& data) {
             for (const auto& p : indexFiles(data))
                 damageMiddle(p);
         }},
        {"one of each",
         [](const std::string& data) {
             // Works through the sorted files in turns: the first of each three is deleted, the
             // second cut to a third of its size, and the third overwritten.
             auto files = indexFiles(data);
             for (std::size_t i = 0; i < files.size(); ++i) {
                 if (i % 3 == 0)
                     std::filesystem::remove(files[i]);
                 else if (i % 3 == 1)
                     std::filesystem::resize_file(files[i], std::filesystem::file_size(files[i]) / 3);
                 else
                     damageMiddle(files[i]);
             }
         }},
    };
    return list;
}

// Every table's records, for telling that a rebuild touched nothing but headers and indexes.
std::map<std::string, std::string> records(const std::string& data)
{
    std::map<std::string, std::string> out;
    for (const auto& [name, bytes] : mnt::snapshot(data))
        if (base::toLowerAscii(name).ends_with(".dbf"))
            out[name] = mnt::recordBytes(data + "/" + name);
    return out;
}

} // namespace

// The two ways the maintenance screen repairs: when it is shown (check, then rebuild the tables
// with a missing or damaged tag) and with "Reindexa" (every line of Indices.cnf).
TEST(Reindexing, LostCutAndDamagedIndexesComeBackWholeWhicheverWayTheScreenRuns)
{
    // Every damage is run both ways, each time on a new demo company, so no pass starts from an
    // earlier pass's repairs.
    for (const Damage& damage : damages()) {
        for (bool onShowing : {true, false}) {
            SCOPED_TRACE(std::string(damage.name) + (onShowing ? ", on showing" : ", Reindexa"));
            mnt::DemoCompany c;
            const int tags = mnt::tagCount(c.fs, c.data);
            // Guards that the demo actually has indexes to break, and the line after that they all
            // agree before the damage.
            ASSERT_GT(tags, 40);
            ASSERT_EQ(mnt::tagDisagreements(c.fs, c.data), "");
            const auto before = records(c.data);
            damage.apply(c.data);
            // Confirms that the damage is visible to the check before any repair runs.
            ASSERT_NE(mnt::tagDisagreements(c.fs, c.data), "");

            auto screen = c.create<TFormaReindexaTodo>(shell::win::kReindexaTodo);
            if (onShowing) {
                // The modal handler does nothing, so showModal only runs what the screen does on
                // being shown, the check and then the rebuild.
                c.ui.onModal(shell::win::kReindexaTodo, [](shell::Window&) {});
                c.session->showModal(*screen);
            } else {
                screen->BitBtn2Click();
            }
            // A full repair raises no message, restores the tag count, leaves every record as it
            // was and leaves no journal file behind.
            EXPECT_EQ(c.ui.messages, std::vector<std::string>{});
            EXPECT_EQ(mnt::tagDisagreements(c.fs, c.data), "");
            EXPECT_EQ(mnt::tagCount(c.fs, c.data), tags);
            EXPECT_EQ(records(c.data), before);
            EXPECT_FALSE(std::filesystem::exists(c.data + "/" + store::kJournalName));
            // A check right after finds nothing left to repair.
            screen->BitBtn6Click();
            EXPECT_TRUE(screen->faltantes.empty());
        }
    }
}

TEST(Reindexing, TheCheckNamesTheLinesOfAnIndexOutOfStepWithItsTable)
{
    mnt::DemoCompany c;
    // A customer added while its table was detached from its index: the .mdx lacks its keys.
    const std::string customers = base::resolveCaseInsensitive(c.fs, c.data, "cliente.dbf");
    const std::string index = base::resolveCaseInsensitive(c.fs, c.data, "cliente.mdx");
    const std::string savedIndex = fixtures::readFile(index);
    // The index flags are cleared, so the append below writes the record without updating
    // cliente.mdx.
    maintenance::clearIndexFlags(c.fs, customers);
    {
        auto t = store::openDbfTable(c.fs, customers, {});
        t->append();
        t->setText("CLCLI_C", "ZZ999");
        t->post();
    }
    std::string bytes = fixtures::readFile(customers);
    bytes[28] = 1; // the index announced again, now one record short
    fixtures::writeFile(customers, bytes);
    // Putting back the saved index leaves it one record behind the table.
    fixtures::writeFile(index, savedIndex);

    auto screen = c.create<TFormaReindexaTodo>(shell::win::kReindexaTodo);
    screen->BitBtn6Click();
    std::vector<std::string> missing;
    for (const auto& l : screen->faltantes)
        missing.push_back(l.text());
    // The check names both tags of the customer table as table, tag and key, in lower case.
    EXPECT_EQ(missing, (std::vector<std::string>{"cliente.dbf,iclacli,clcli_c", "cliente.dbf,nombr_c,nombr_c"}));
    // Rebuilds only the tables the check named, so cliente.dbf is the only one listed.
    screen->BitBtn7Click();
    EXPECT_EQ(screen->reconstruidas, std::vector<std::string>{"cliente.dbf"});
    EXPECT_EQ(mnt::tagDisagreements(c.fs, c.data), "");
}

TEST(Reindexing, ReadingTheDefinitionsOfACorrectlyIndexedCompanyGivesItsIndexList)
{
    mnt::DemoCompany c;
    auto screen = c.create<TFormaReindexaTodo>(shell::win::kReindexaTodo);
    // definiciones is already filled when the screen is created, and it is kept here to compare
    // with what BitBtn1Click reads.
    const auto written = screen->definiciones;
    screen->BitBtn1Click();
    std::vector<std::string> read, expected;
    for (const auto& l : screen->definiciones)
        read.push_back(l.table + "," + l.tag + "," + l.key);
    for (const auto& l : written)
        expected.push_back(l.table + "," + l.tag + "," + l.key);
    // Both lists are sorted before comparing, so only the set of lines has to agree, not their
    // order.
    std::sort(read.begin(), read.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(read, expected);

    // "Guarda Archivo" writes them back; the next screen reads the same lines.
    std::filesystem::remove(c.data + "/Indices.cnf");
    // BitBtn4Click writes the list back after the file was deleted, and a new screen must read the
    // same number of lines from it.
    screen->BitBtn4Click();
    auto again = c.create<TFormaReindexaTodo>(shell::win::kReindexaTodo);
    EXPECT_EQ(again->definiciones.size(), screen->definiciones.size());
}

TEST(Reindexing, ABadDefinitionLineIsNamedAndItsTableKeepsTheIndexItHad)
{
    mnt::DemoCompany c;
    const std::string customers = c.data + "/Cliente.dbf";
    auto lines = *maintenance::readIndexList(c.fs, c.data);
    // A second line for the customer table whose key names a field that does not exist.
    lines.insert(lines.begin() + 1, {"cliente.dbf", "malo", "*noexiste+1"});
    maintenance::writeIndexList(c.fs, c.data, lines);
    // Losing the suppliers' index gives a table after the bad line something that really needs
    // rebuilding.
    std::filesystem::remove(base::resolveCaseInsensitive(c.fs, c.data, "proveedo.mdx"));
    const auto before = mnt::snapshot(c.data);

    auto screen = c.create<TFormaReindexaTodo>(shell::win::kReindexaTodo);
    screen->BitBtn2Click();
    ASSERT_FALSE(c.ui.messages.empty());
    // The message joins the bad tag and its key, and the leading asterisk of the key does not
    // appear in it.
    EXPECT_EQ(c.ui.messages.front(), "Fallo enmalo noexiste+1");
    auto after = mnt::snapshot(c.data);
    // The customer table and its index stay byte for byte as they were, although one of its lines
    // could be built.
    EXPECT_EQ(after["Cliente.dbf"], before.at("Cliente.dbf"));
    EXPECT_EQ(after["Cliente.mdx"], before.at("Cliente.mdx"));
    // The tables after it were rebuilt all the same.
    EXPECT_EQ(mnt::tagDisagreements(c.fs, c.data), "");
}

TEST(Reindexing, AFailedWriteAtAnyPointLeavesTheTableAndItsIndexAsTheyWere)
{
    mnt::DemoCompany c;
    const std::string invoices = base::resolveCaseInsensitive(c.fs, c.data, "facturae.dbf");
    const std::string index = base::resolveCaseInsensitive(c.fs, c.data, "facturae.mdx");
    damageMiddle(index);
    const std::string table = fixtures::readFile(invoices), damaged = fixtures::readFile(index);
    const std::string tableRecords = mnt::recordBytes(invoices);
    const auto tags = store::findTable("facturae.dbf")->tags;
    bool rebuilt = false;
    int undone = 0;
    // n is the number of file changes allowed before every later change fails. It rises until a
    // rebuild goes through, with 400 as a cap.
    for (int n = 0; !rebuilt && n < 400; ++n) {
        SCOPED_TRACE("changes allowed: " + std::to_string(n));
        {
            base::FaultFileSystem faults(base::FileSystem::real());
            faults.failChangesAfter(n);
            store::TransactionalFileSystem fs(faults);
            rebuilt = maintenance::rebuildTable(fs, c.data, "facturae.dbf", tags).ok();
        }
        store::recoverJournal(base::FileSystem::real(), c.data);
        // Both files are compared with the damaged state, not with the first one, because each
        // undone attempt has to return to that state before the next n is tried.
        const bool asBefore = fixtures::readFile(invoices) == table && fixtures::readFile(index) == damaged;
        if (!rebuilt && !asBefore) {
            // Only a failure after the journal was gone (syncing the folder) may leave the
            // change in place: then it is the whole change.
            ASSERT_EQ(mnt::tagDisagreements(base::FileSystem::real(), c.data), "");
            rebuilt = true;
        }
        // Counts attempts that failed and were fully undone; more than five of them means failures
        // were tried at several points of the commit.
        undone += !rebuilt && asBefore ? 1 : 0;
    }
    ASSERT_TRUE(rebuilt);
    EXPECT_GT(undone, 5) << "failures at every step of the commit were tried";
    EXPECT_EQ(mnt::recordBytes(invoices), tableRecords);
    EXPECT_EQ(mnt::tagDisagreements(base::FileSystem::real(), c.data), "");
}

TEST(Reindexing, TheGroupScreenRebuildsTheTicksAdvancingEvenlyAndNamesABusyTable)
{
    mnt::DemoCompany c;
    for (const char* lost : {"cliente.mdx", "proveedo.mdx", "cucobrar.mdx", "movinven.mdx"})
        std::filesystem::remove(base::resolveCaseInsensitive(c.fs, c.data, lost));
    std::vector<int> bar;
    // Records each distinct position while the bar has a maximum, so repeated reports of one
    // position count once.
    c.ui.onProgress = [&](int position, int maximum, const std::string&) {
        if (maximum > 0 && (bar.empty() || bar.back() != position))
            bar.push_back(position);
    };
    auto screen = c.create<TFormaReindexa>(shell::win::kReindexa);
    for (const char* group :
         {"Clientes", "Proveedores", "Inventario", "Cuentas por Cobrar", "Movimientos al Inventario"})
        for (std::size_t g = 0; g < TFormaReindexa::groups().size(); ++g)
            if (std::string(TFormaReindexa::groups()[g].caption) == group)
                screen->marcados[g] = true;
    // The products are open elsewhere: their table is named and left as it is.
    const std::string products = base::resolveCaseInsensitive(c.fs, c.data, "inventar.mdx");
    const std::string productIndex = fixtures::readFile(products);
    // Holding the products table open makes its rebuild refuse, while the other ticked groups go
    // on.
    auto holder = store::openTable(c.fs, c.data, "Inventar.dbf", store::OpenOptions{});
    screen->BotonReindexaClick();
    // Five ticked groups move the bar in equal steps of 100 / 5 = 20.
    EXPECT_EQ(bar, (std::vector<int>{0, 20, 40, 60, 80, 100}));
    EXPECT_EQ(c.ui.messages, (std::vector<std::string>{"La Tabla INVENTAR Esta Siendo Utilizada Por Otro Usuario",
                                                       "Proceso Términado"}));
    holder.reset();
    // The refused table's index is left byte for byte as it was.
    EXPECT_EQ(fixtures::readFile(products), productIndex);
    // Everything else is whole; the products are rebuilt on the next run.
    screen->marcados.assign(screen->marcados.size(), false);
    screen->marcados[12] = true;
    screen->BotonReindexaClick();
    EXPECT_EQ(mnt::tagDisagreements(c.fs, c.data), "");
}
