// Backups and restores: a folder copy, a checked archive, and the refusal of a damaged archive
// without one byte of the data folder changing.
#include "support.h"

#include "base/path.h"
#include "maintenance/archive.h"
#include "maintenance/respaldo.h"
#include "store/table.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <functional>

using maintenance::TFormaRespaldo;

namespace {

// A plain suffix test that returns false when the text is shorter than the suffix.
bool endsWith(const std::string& s, const char* suffix)
{
    std::string e = suffix;
    return s.size() >= e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0;
}

// Only the table files: the company lock file comes and goes with every transaction.
std::map<std::string, std::string> tableFiles(const std::string& folder)
{
    std::map<std::string, std::string> out;
    for (auto& [name, bytes] : mnt::snapshot(folder)) {
        std::string lower = base::toLowerAscii(name);
        if (endsWith(lower, ".dbf") || endsWith(lower, ".mdx") || endsWith(lower, ".dbt"))
            out[name] = bytes;
    }
    return out;
}

// Removing the first customer makes the data differ from any copy taken before, so a restore that
// worked is visible.
void deleteFirstCustomer(mnt::DemoCompany& c)
{
    auto t = store::openTable(c.fs, c.data, "Cliente.dbf");
    t->first();
    t->remove();
}

// Writes a zip with the given entries, as another program (or an attacker) might.
void writeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries)
{
    int error = 0;
    // ZIP_TRUNCATE replaces any earlier file at the path, so each case starts from an empty
    // archive.
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr);
    for (const auto& [name, bytes] : entries) {
        // With the last argument 0, libzip reads the buffers only when zip_close runs and does not
        // free them, so the entries must stay alive until the archive is closed.
        zip_source_t* s = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
        ASSERT_GE(zip_file_add(z, name.c_str(), s, ZIP_FL_ENC_UTF_8), 0);
    }
    ASSERT_EQ(zip_close(z), 0);
}

// Reads every entry into memory in index order; entries of size zero are added without a read.
std::vector<std::pair<std::string, std::string>> readZip(const std::string& path)
{
    std::vector<std::pair<std::string, std::string>> out;
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &error);
    EXPECT_NE(z, nullptr);
    if (!z)
        return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
        std::string bytes(static_cast<std::size_t>(st.size), '\0');
        zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
        if (!bytes.empty())
            zip_fread(f, bytes.data(), bytes.size());
        zip_fclose(f);
        out.emplace_back(st.name, bytes);
    }
    // zip_discard closes the archive without writing anything back.
    zip_discard(z);
    return out;
}

// One line for each file other than the manifest: its SHA-256 in hex, two spaces, the name and a
// newline, the same text the backup test looks for.
std::string manifestFor(const std::vector<std::pair<std::string, std::string>>& files)
{
    std::string m;
    for (const auto& [name, bytes] : files)
        if (name != maintenance::kManifestName)
            m += maintenance::sha256Hex(bytes) + "  " + name + "\n";
    return m;
}

} // namespace

TEST(Backup, AnArchiveHoldsEveryTableFileAndRestoresTheCompanyAsItWas)
{
    mnt::DemoCompany c;
    const auto saved = tableFiles(c.data);
    ASSERT_TRUE(saved.count("factuobs.dbt")) << "the demo has memo files";
    auto screen = c.create<TFormaRespaldo>(shell::win::kRespaldo);
    screen->directorioDestino = c.dir.file("copias");
    // normal off and comprimido on select the archive backup; the archive is written as
    // respaldo.zip inside the destination folder.
    screen->normal = false;
    screen->comprimido = true;
    screen->EjecutarClick();
    EXPECT_TRUE(screen->terminado);
    const std::string archive = c.dir.file("copias/respaldo.zip");
    ASSERT_TRUE(std::filesystem::exists(archive));
    EXPECT_EQ(c.ui.messages, (std::vector<std::string>{c.dir.file("copias"), maintenance::kMsgBackupDone}));

    // The manifest names every file with its SHA-256, as sha256sum checks it.
    auto entries = readZip(archive);
    std::map<std::string, std::string> inArchive(entries.begin(), entries.end());
    ASSERT_TRUE(inArchive.count(maintenance::kManifestName));
    // The archive holds exactly the table, index and memo files plus the manifest, and nothing
    // else from the data folder.
    EXPECT_EQ(inArchive.size(), saved.size() + 1);
    for (const auto& [name, bytes] : saved) {
        EXPECT_EQ(inArchive[name], bytes) << name;
        EXPECT_NE(inArchive[maintenance::kManifestName].find(maintenance::sha256Hex(bytes) + "  " + name + "\n"),
                  std::string::npos)
            << name;
    }

    deleteFirstCustomer(c);
    ASSERT_NE(tableFiles(c.data), saved);
    c.ui.messages.clear();
    auto restore = c.create<TFormaRespaldo>(shell::win::kRespaldo);
    restore->directorioFue = archive;
    restore->AceptarClick();
    EXPECT_TRUE(restore->terminado);
    EXPECT_EQ(c.ui.messages, std::vector<std::string>{maintenance::kMsgRestoreDone});
    // Restoring after the customer was deleted brings back every table file byte for byte.
    EXPECT_EQ(tableFiles(c.data), saved);
}

TEST(Backup, ADamagedOrUnsafeArchiveIsRefusedWithoutTouchingTheData)
{
    mnt::DemoCompany c;
    auto screen = c.create<TFormaRespaldo>(shell::win::kRespaldo);
    // Here the destination is given as a .zip path, and the archive is written under that name.
    screen->directorioDestino = c.dir.file("bueno.zip");
    screen->normal = false;
    screen->comprimido = true;
    screen->EjecutarClick();
    const std::string good = fixtures::readFile(c.dir.file("bueno.zip"));
    const auto goodEntries = readZip(c.dir.file("bueno.zip"));
    deleteFirstCustomer(c); // the data now differ from the archive: a restore would show
    const auto before = mnt::snapshot(c.data);

    // Starts from the good entries, applies one change, and can rewrite the manifest to match, so
    // cases about names or indexes cannot be refused just because a checksum differs.
    auto withEntries = [&](std::function<void(std::vector<std::pair<std::string, std::string>>&)> change,
                           bool fixManifest) {
        return [=](const std::string& path) {
            auto entries = goodEntries;
            change(entries);
            if (fixManifest)
                for (auto& [name, bytes] : entries)
                    if (name == maintenance::kManifestName)
                        bytes = manifestFor(entries);
            writeZip(path, entries);
        };
    };
    // Returns an empty string for a name the good archive does not hold.
    auto bytesOf = [&](const char* name) -> std::string {
        for (const auto& [n, b] : goodEntries)
            if (n == name)
                return b;
        return {};
    };
    struct Case
    {
        const char* name;
        std::function<void(const std::string& path)> write;
    };
    const std::vector<Case> cases = {
        {"a byte flipped inside the compressed data",
         [&](const std::string& path) {
             std::string bad = good;
             // Flips one bit in the byte at the middle of the archive.
             bad[bad.size() / 2] = static_cast<char>(bad[bad.size() / 2] ^ 0x40);
             fixtures::writeFile(path, bad);
         }},
        {"cut short", [&](const std::string& path) { fixtures::writeFile(path, good.substr(0, good.size() * 2 / 3)); }},
        {"no zip at all", [&](const std::string& path) { fixtures::writeFile(path, "no soy un respaldo"); }},
        {"a file's checksum differs", withEntries(
                                          [](auto& e) {
                                              // Flips the lowest bit of the second-to-last byte of
                                              // Cliente.dbf and leaves the manifest as it was, so
                                              // only the checksum can catch it.
                                              for (auto& [name, bytes] : e)
                                                  if (name == "Cliente.dbf")
                                                      bytes[bytes.size() - 2] ^= 1;
                                          },
                                          false)},
        {"no manifest",
         withEntries([](auto& e) { std::erase_if(e, [](auto& p) { return p.first == maintenance::kManifestName; }); },
                     false)},
        {"a file the manifest does not name",
         withEntries([&](auto& e) { e.emplace_back("Extra.dbf", bytesOf("Vendedor.dbf")); }, false)},
        {"a file the manifest names is missing",
         withEntries([](auto& e) { std::erase_if(e, [](auto& p) { return p.first == "Vendedor.dbf"; }); }, false)},
        {"a name that climbs out of the data folder",
         withEntries([&](auto& e) { e.emplace_back("../Cliente.dbf", bytesOf("Cliente.dbf")); }, true)},
        {"a name with a folder",
         withEntries([&](auto& e) { e.emplace_back("sub/Cliente.dbf", bytesOf("Cliente.dbf")); }, true)},
        {"a file that is no table", withEntries([](auto& e) { e.emplace_back("leeme.sh", "rm -rf /"); }, true)},
        {"a table without the index its header announces",
         withEntries([](auto& e) { std::erase_if(e, [](auto& p) { return p.first == "Cliente.mdx"; }); }, true)},
        {"a table whose index does not walk", withEntries(
                                                  [](auto& e) {
                                                      // Keeps the first 1024 bytes of Facturae.mdx and
                                                      // overwrites the rest, with the manifest rewritten
                                                      // to match, so only walking the index can find it.
                                                      for (auto& [name, bytes] : e)
                                                          if (name == "Facturae.mdx")
                                                              for (std::size_t i = 1024; i < bytes.size(); ++i)
                                                                  bytes[i] = static_cast<char>(i * 7);
                                                  },
                                                  true)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::string path = c.dir.file("malo.zip");
        k.write(path);
        c.ui.messages.clear();
        auto restore = c.create<TFormaRespaldo>(shell::win::kRespaldo);
        restore->directorioFue = path;
        restore->AceptarClick();
        EXPECT_FALSE(restore->terminado);
        ASSERT_EQ(c.ui.messages.size(), 1u);
        // rfind with position 0 tests that the single message begins with the refusal text.
        EXPECT_EQ(c.ui.messages[0].rfind("El Respaldo No es Válido", 0), 0u) << c.ui.messages[0];
        // The data folder must match the snapshot taken before, byte for byte, after every refused
        // archive.
        EXPECT_EQ(mnt::snapshot(c.data), before);
        // Checks that no Cliente.dbf was written directly into the test's temporary folder.
        EXPECT_FALSE(std::filesystem::exists(c.dir.path() + "/Cliente.dbf"));
    }
}

TEST(Backup, AFolderBackupCreatesItsFolderAndCopiesTablesIndexesAndMemos)
{
    mnt::DemoCompany c;
    auto screen = c.create<TFormaRespaldo>(shell::win::kRespaldo);
    const std::string target = c.dir.file("respaldo1");
    screen->directorioDestino = target;
    // With normal and comprimido left at their defaults, this is the folder copy, and the target
    // folder does not exist beforehand.
    screen->EjecutarClick();
    EXPECT_EQ(c.ui.messages, (std::vector<std::string>{target, maintenance::kMsgBackupDone}));
    EXPECT_EQ(tableFiles(target), tableFiles(c.data));
    EXPECT_FALSE(screen->visible);

    // Into the data folder itself it would copy every file over itself.
    c.ui.messages.clear();
    auto same = c.create<TFormaRespaldo>(shell::win::kRespaldo);
    // The trailing slash still counts as the data folder itself, so the copy is refused.
    same->directorioDestino = c.data + "/";
    same->EjecutarClick();
    EXPECT_EQ(c.ui.messages, std::vector<std::string>{maintenance::kMsgSameFolder});
}

TEST(Restore, FromAFolderReplacesTheListedFilesDeletesTheOnesItLacksAndRebuildsTheIndexesItDidNotBring)
{
    mnt::DemoCompany c;
    const auto saved = tableFiles(c.data);
    const std::string source = c.dir.file("parcial");
    std::filesystem::create_directory(source);
    // Customers with their index; products without theirs; no suppliers at all.
    for (const char* name : {"Cliente.dbf", "Cliente.mdx", "Inventar.dbf"})
        fixtures::writeFile(source + "/" + name, saved.at(name));
    deleteFirstCustomer(c);

    auto screen = c.create<TFormaRespaldo>(shell::win::kRespaldo);
    screen->directorioFue = source;
    screen->AceptarClick();
    EXPECT_TRUE(screen->terminado);
    EXPECT_EQ(c.ui.messages, std::vector<std::string>{maintenance::kMsgRestoreDone});
    auto after = tableFiles(c.data);
    EXPECT_EQ(after["Cliente.dbf"], saved.at("Cliente.dbf"));
    EXPECT_EQ(after["Cliente.mdx"], saved.at("Cliente.mdx"));
    // The suppliers' table and index and the salespeople's table are gone, because the source
    // lacks them.
    EXPECT_FALSE(after.count("Proveedo.dbf")) << "a listed table the source lacks stays deleted";
    EXPECT_FALSE(after.count("Proveedo.mdx"));
    EXPECT_EQ(mnt::recordBytes(c.data + "/Inventar.dbf"), mnt::recordBytes(source + "/Inventar.dbf"));
    // Only the products are listed as reindexed, because they are the one table that came without
    // its index.
    EXPECT_EQ(screen->reindexadas, std::vector<std::string>{"inventar.dbf"});
    EXPECT_FALSE(after.count("Vendedor.dbf"));
    // Tables outside the lists are neither deleted nor copied.
    EXPECT_EQ(after["Pedido.dbf"], saved.at("Pedido.dbf"));
    EXPECT_EQ(mnt::tagDisagreements(c.fs, c.data), "");
}

TEST(Restore, MissingFoldersOrABusyTableChangeNothing)
{
    mnt::DemoCompany c;
    const auto before = tableFiles(c.data);
    auto screen = c.create<TFormaRespaldo>(shell::win::kRespaldo);
    screen->directorioFue = c.dir.file("no-existe");
    screen->AceptarClick();
    EXPECT_EQ(c.ui.messages, std::vector<std::string>{maintenance::kMsgNoFolders});
    EXPECT_EQ(tableFiles(c.data), before);

    const std::string source = c.dir.file("copia");
    std::filesystem::create_directory(source);
    for (const char* name : {"Cliente.dbf", "Cliente.mdx", "Vendedor.dbf"})
        fixtures::writeFile(source + "/" + name, before.at(name));
    deleteFirstCustomer(c);
    const auto changed = tableFiles(c.data);
    // Another workstation has the salespeople open (a lock held by another open file).
    auto other = base::FileSystem::real().openShared(c.data + "/Vendedor.dbf", base::OpenMode::Read);
    ASSERT_TRUE(other);
    c.ui.messages.clear();
    screen->directorioFue = source;
    screen->AceptarClick();
    EXPECT_EQ(c.ui.messages, std::vector<std::string>{"La Tabla vendedor.dbf Esta Siendo Utilizada Por Otro Usuario"});
    // The customer copy listed before Vendedor.dbf was not written either, so the busy table is
    // found before any file is replaced.
    EXPECT_EQ(tableFiles(c.data), changed);
}

TEST(CreateTables, CopiesEachTableWithItsFirstRecordAndNoIndexAndReplacesTheLastCopy)
{
    mnt::DemoCompany c;
    const std::string target = c.dir.file("empresa2");
    // The second round writes into the folder the first round filled and must give the same
    // result.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        c.ui.messages.clear();
        auto screen = c.create<TFormaRespaldo>(shell::win::kRespaldo);
        screen->directorio2 = target;
        screen->BitBtn5Click();
        EXPECT_EQ(c.ui.messages, std::vector<std::string>{maintenance::kMsgCreateDone});
        // Four points for each table copied, capped at 100.
        EXPECT_EQ(screen->avance4, std::min<int>(100, 4 * static_cast<int>(screen->copiados.size())));
        for (const char* name : {"Cliente.dbf", "Facturae.dbf", "Multialm.dbf"}) {
            auto t = store::openTable(c.fs, target, name);
            // Each copied table holds at most its first record and declares no index, and no .mdx
            // is written beside it.
            EXPECT_LE(t->recordCount(), 1) << name;
            EXPECT_TRUE(t->indexNames().empty()) << name;
        }
        EXPECT_FALSE(std::filesystem::exists(target + "/Cliente.mdx"));
    }
    auto first = store::openTable(c.fs, target, "Cliente.dbf");
    auto source = store::openTable(c.fs, c.data, "Cliente.dbf");
    first->first();
    source->first();
    // The one record kept is the source's first, compared by its CLCLI_C key.
    EXPECT_EQ(first->text("CLCLI_C"), source->text("CLCLI_C"));

    c.ui.messages.clear();
    auto into = c.create<TFormaRespaldo>(shell::win::kRespaldo);
    // Creating the tables into the data folder itself is refused.
    into->directorio2 = c.data;
    into->BitBtn5Click();
    EXPECT_EQ(c.ui.messages, std::vector<std::string>{maintenance::kMsgSameFolder});
}
