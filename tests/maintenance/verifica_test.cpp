// The header patch on both header layouts, and the record verification that uses it.
#include "support.h"

#include "base/path.h"
#include "maintenance/headerpatch.h"
#include "maintenance/reindexatodo.h"
#include "maintenance/verifica.h"
#include "store/dbftable.h"

#include <gtest/gtest.h>

#include <filesystem>

using maintenance::HeaderFlag;

namespace {

// A table with two tagged fields, one of width 1 (a descriptor byte that equals the flag's value).
std::string makeTable(const std::string& folder, int version)
{
    // The version selects the header layout that the patch test walks.
    store::TableDef def;
    def.version = version;
    def.fields = {{"CLAVE", store::FieldType::Character, 5, 0},
                  {"A", store::FieldType::Character, 1, 0},
                  {"NOMBRE", store::FieldType::Character, 20, 0}};
    def.indexes = {{"CLAVE", "CLAVE", false, false, ""}, {"NOMBRE", "NOMBRE", false, false, ""}};
    const std::string path = folder + "/prueba.dbf";
    // Creating the table on the real file system also writes prueba.mdx beside it, which the next
    // test deletes.
    auto t = store::createDbfTable(base::FileSystem::real(), path, def);
    for (int i = 0; i < 3; ++i) {
        t->append();
        t->setText("CLAVE", std::string(1, static_cast<char>('A' + i)));
        t->setText("A", "\x01"); // record bytes that look like a flag are never touched
        t->post();
    }
    t->close();
    return path;
}

} // namespace

// For each layout and mode, the patched file must equal the original except header byte 28 (when
// headerCleared) and the flag byte of every field descriptor. Record bytes stay identical.
TEST(HeaderPatch, ClearsTheIndexFlagsOfBothLayoutsAndNothingElse)
{
    struct Case
    {
        int version;
        HeaderFlag header;
        std::size_t first, size, flagAt;
        bool headerCleared;
    };
    // first is the offset of the first field descriptor, size is each descriptor's length and
    // flagAt is the flag's offset inside it. For 0x04, CLAVE's flag sits at 68+37=105. With
    // KeepOnLevel7, only 0x04 keeps byte 28.
    const Case cases[] = {
        {0x03, HeaderFlag::Clear, 32, 32, 31, true},
        {0x03, HeaderFlag::KeepOnLevel7, 32, 32, 31, true},
        {0x04, HeaderFlag::Clear, 68, 48, 37, true},
        {0x04, HeaderFlag::KeepOnLevel7, 68, 48, 37, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.version) + (k.header == HeaderFlag::Clear ? " clear" : " keep"));
        fixtures::TempDir dir;
        const std::string path = makeTable(dir.path(), k.version);
        const std::string before = fixtures::readFile(path);
        ASSERT_EQ(before[28], 1);
        ASSERT_EQ(before[k.first + k.flagAt], 1) << "CLAVE is a tag's whole key";
        ASSERT_TRUE(maintenance::clearIndexFlags(base::FileSystem::real(), path, k.header));
        std::string expected = before;
        if (k.headerCleared)
            expected[28] = 0;
        // Walks the descriptors until the 0x0D terminator. For 0x03 the three flags are at 63, 95
        // and 127, and the terminator is at 128.
        for (std::size_t at = k.first; static_cast<unsigned char>(expected[at]) != 0x0D; at += k.size)
            expected[at + k.flagAt] = 0;
        EXPECT_EQ(fixtures::readFile(path), expected);
    }
    fixtures::TempDir empty;
    // A missing file reports false. This call uses the default header mode.
    EXPECT_FALSE(maintenance::clearIndexFlags(base::FileSystem::real(), empty.file("falta.dbf")));
}

TEST(HeaderPatch, ATableCopiedWithoutItsIndexOpensAfterThePatch)
{
    fixtures::TempDir dir;
    const std::string path = makeTable(dir.path(), 0x03);
    std::filesystem::remove(dir.file("prueba.mdx"));
    // With its header still announcing an index, the table cannot be opened without prueba.mdx.
    EXPECT_THROW(store::openDbfTable(base::FileSystem::real(), path, {}), store::Error);
    maintenance::clearIndexFlags(base::FileSystem::real(), path);
    EXPECT_EQ(store::openDbfTable(base::FileSystem::real(), path, {})->recordCount(), 3);
}

// Deletes the client index, whatever case its name has on disk. Then it runs verification followed
// by reindexing from the maintenance screen, and checks both the verification results and the
// rebuilt tags.
TEST(Verification, ATableWithoutItsIndexIsListedPatchedReadWholeAndThenReindexed)
{
    mnt::DemoCompany c;
    std::filesystem::remove(base::resolveCaseInsensitive(c.fs, c.data, "cliente.mdx"));
    c.ui.onModal(shell::win::kVerificaRegistros, [](shell::Window& w) {
        auto& v = static_cast<maintenance::TFormaVerificaRegistros&>(w);
        EXPECT_FALSE(v.archivos.empty()) << "the tables are listed when it is shown";
        v.BitBtn4Click();
    });
    std::vector<std::string> captions;
    c.ui.onProgress = [&](int, int maximum, const std::string& caption) {
        // Only captions with a positive maximum are kept, and a caption repeated in a row is
        // recorded once.
        if (maximum > 0 && (captions.empty() || captions.back() != caption))
            captions.push_back(caption);
    };
    auto screen = c.create<maintenance::TFormaReindexaTodo>(shell::win::kReindexaTodo);
    screen->BitBtn10Click();
    auto& v = c.session->registry().as<maintenance::TFormaVerificaRegistros>();
    // tag 1 is the result after a completed verification; the cancelling test below expects 0.
    EXPECT_EQ(v.tag, 1);
    // Only the table whose index was removed is reported. The other result lists stay empty and no
    // message is shown.
    EXPECT_EQ(v.fallidas, std::vector<std::string>{"Cliente.dbf"});
    EXPECT_TRUE(v.noLeidas.empty());
    EXPECT_GT(v.registrosLeidos, 100);
    EXPECT_EQ(v.label1.rfind("Tabla  ", 0), 0u);
    EXPECT_EQ(v.label2.rfind("Registro ", 0), 0u);
    EXPECT_NE(std::find(captions.begin(), captions.end(), "Tabla  Cliente.dbf"), captions.end());
    EXPECT_EQ(c.ui.messages, std::vector<std::string>{});
    // Then the maintenance screen rebuilt every tag.
    EXPECT_FALSE(screen->reconstruidas.empty());
    EXPECT_TRUE(std::filesystem::exists(c.data + "/Cliente.mdx"));
    // After the rebuild, every tag of every indexed table walks its records in key order.
    EXPECT_EQ(mnt::tagDisagreements(c.fs, c.data), "");
}

TEST(Verification, CancellingLeavesTheResultZeroAndNothingIsRebuilt)
{
    mnt::DemoCompany c;
    const auto before = mnt::snapshot(c.data);
    c.ui.onModal(shell::win::kVerificaRegistros,
                 [](shell::Window& w) { static_cast<maintenance::TFormaVerificaRegistros&>(w).BitBtn5Click(); });
    auto screen = c.create<maintenance::TFormaReindexaTodo>(shell::win::kReindexaTodo);
    screen->BitBtn10Click();
    EXPECT_EQ(c.session->registry().as<maintenance::TFormaVerificaRegistros>().tag, 0);
    EXPECT_TRUE(screen->reconstruidas.empty());
    // Cancelling leaves every file of the data folder byte-for-byte unchanged.
    EXPECT_EQ(mnt::snapshot(c.data), before);
}

TEST(Maintenance, TemporaryTablesGoAndTheOptionFileIsRead)
{
    mnt::DemoCompany c;
    fixtures::writeFile(c.data + "/_tmp1.dbf", "x");
    fixtures::writeFile(c.data + "/_Otra.DBF", "x");
    // The three CRLF-separated S/N lines map, in order, to reindex at start, backup at start and
    // backup at end.
    fixtures::writeFile(c.data + "/opcion.cnf", "S\r\nN\r\nS\r\n");
    auto screen = c.create<maintenance::TFormaReindexaTodo>(shell::win::kReindexaTodo);
    EXPECT_TRUE(screen->reindexarAlInicio);
    EXPECT_FALSE(screen->respaldarAlInicio);
    EXPECT_TRUE(screen->respaldarAlFinal);
    screen->BitBtn5Click();
    // Sorted so the check does not depend on the order the tables were deleted.
    std::sort(screen->temporalesBorradas.begin(), screen->temporalesBorradas.end());
    EXPECT_EQ(screen->temporalesBorradas, (std::vector<std::string>{"_Otra.DBF", "_tmp1.dbf"}));
    EXPECT_FALSE(std::filesystem::exists(c.data + "/_tmp1.dbf"));
    // Ordinary tables in the same folder are left in place.
    EXPECT_TRUE(std::filesystem::exists(c.data + "/Cliente.dbf"));
}
