// The maintenance windows on screen: the maintenance screen repairs a lost index when it is
// shown, the backup screen writes an archive, the group screen rebuilds a ticked group.
#include "guitest.h"

#include "base/path.h"
#include "shell/windownames.h"
#include "store/catalog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <filesystem>

namespace {

// Real company tables with their indexes, and the index list a company keeps.
void realTables(GuiHarness& h)
{
    // The data folder is emptied first, so the file lists checked later hold only the tables
    // created here.
    for (const auto& entry : std::filesystem::directory_iterator(h.inst.dataFolder))
        std::filesystem::remove(entry.path());
    store::createCompanyTables(base::FileSystem::real(), h.inst.dataFolder);
    std::string list;
    // The index list is written one entry per line with CRLF endings, a trailing one included.
    for (const std::string& line : store::indexListLines())
        list += line + "\r\n";
    fixtures::writeFile(h.inst.dataFolder + "/Indices.cnf", list);
}

QStringList items(QWidget* w, const char* name)
{
    QStringList out;
    auto* l = w->findChild<QListWidget*>(name);
    for (int i = 0; l && i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

} // namespace

TEST(GuiMaintenance, TheMaintenanceScreenRepairsALostIndexWhenShownAndShowsItsLists)
{
    GuiHarness h;
    realTables(h);
    h.start("admin");
    // Lost after the login (whose file check would report it).
    std::filesystem::remove(h.inst.dataFolder + "/Cliente.mdx");
    // This flag proves the callback ran at all, since a missing window would otherwise pass
    // silently.
    bool seen = false;
    h.modals.expect(shell::win::kReindexaTodo, [&](QWidget* w) {
        seen = true;
        EXPECT_EQ(w->windowTitle(), "Mantenimiento y Reindexado");
        EXPECT_EQ(w->findChild<QLineEdit*>("EditRuta")->text().toStdString(), h.inst.dataFolder);
        EXPECT_GT(items(w, "FileListBox1").size(), 20);
        // The screen names only the table whose index was removed, in lower case. The progress bar
        // at 100 shows the repair already ran when the screen was shown.
        EXPECT_EQ(items(w, "ListBox1"), QStringList{"cliente.dbf"});
        EXPECT_EQ(w->findChild<QProgressBar*>("Avance")->value(), 100);
        auto* working = w->findChild<QListWidget*>("Memo1");
        EXPECT_FALSE(working->isVisibleTo(w));
        // F12 shows the working list and F11 hides it again; it holds one line per index list
        // entry.
        QTest::keyClick(w, Qt::Key_F12);
        EXPECT_TRUE(working->isVisibleTo(w));
        EXPECT_EQ(working->count(), static_cast<int>(store::indexListLines().size()));
        w->findChild<QPushButton*>("BitBtn6")->click(); // Checa
        // After the repair the check reports nothing.
        EXPECT_EQ(items(w, "Memo2"), QStringList{});
        QTest::keyClick(w, Qt::Key_F11);
        EXPECT_FALSE(working->isVisibleTo(w));
        w->findChild<QPushButton*>("BitBtn3")->click();
    });
    h.main->command("ReindexaTodo1Click")->trigger();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(h.modals.done());
    EXPECT_TRUE(std::filesystem::exists(h.inst.dataFolder + "/Cliente.mdx"));
}

TEST(GuiMaintenance, TheBackupScreenWritesAnArchiveBehindTheAdministratorKey)
{
    GuiHarness h;
    realTables(h);
    h.start("admin");
    // The copias folder is not created by the test; the first message reports that path.
    const std::string archive = h.dir.file("copias/empresa.zip");
    // The administrator key screen comes before the backup screen, and the expectations are taken
    // in that order.
    h.modals.expect(shell::win::kAdministrador, [](QWidget* w) { typeAndEnter(w, "Clave", "admin"); });
    h.modals.expect(shell::win::kRespaldo, [&](QWidget* w) {
        auto* pages = w->findChild<QTabWidget*>("Paginas");
        QStringList titles;
        for (int i = 0; i < pages->count(); ++i)
            titles << pages->tabText(i);
        EXPECT_EQ(titles, (QStringList{"Respaldar", "Restaurar", "Crear Bases de Datos"}));
        EXPECT_TRUE(w->findChild<QLabel*>("Advertencia")->text().startsWith("Advertencia: Este proceso"));
        EXPECT_EQ(w->findChild<QLineEdit*>("DirectorioFuente")->text().toStdString(), h.inst.dataFolder);
        EXPECT_EQ(w->findChild<QLineEdit*>("DirectorioDes")->text().toStdString(), h.inst.dataFolder);
        EXPECT_TRUE(w->findChild<QRadioButton*>("Normal")->isChecked());
        QTest::keyClicks(w->findChild<QLineEdit*>("DirectorioDestino"), QString::fromStdString(archive));
        // The default is Normal; Comprimido makes the copy a single archive at the typed path.
        w->findChild<QRadioButton*>("Comprimido")->click();
        w->findChild<QPushButton*>("Ejecutar")->click();
    });
    QStringList messages;
    // Two messages are expected in order: the destination folder, then the completion notice with
    // its trailing space.
    h.modals.expectMessage(&messages);
    h.modals.expectMessage(&messages);
    h.main->command("Respaldos1Click")->trigger();
    EXPECT_TRUE(h.modals.done());
    EXPECT_EQ(messages,
              (QStringList{QString::fromStdString(h.dir.file("copias")), "Proceso de Respaldo Archivos Terminado "}));
    EXPECT_TRUE(std::filesystem::exists(archive));
}

TEST(GuiMaintenance, TheGroupScreenRebuildsATickedGroupAndTheVerificationCanBeCancelled)
{
    GuiHarness h;
    realTables(h);
    h.start("admin");
    std::filesystem::remove(h.inst.dataFolder + "/Vendedor.mdx");
    h.modals.expect(shell::win::kAdministrador, [](QWidget* w) { typeAndEnter(w, "Clave", "admin"); });
    h.modals.expect(shell::win::kReindexa, [&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Reindexa");
        // CheckBox3 is the Vendedores group, whose Vendedor.mdx was removed after the login.
        EXPECT_EQ(w->findChildren<QCheckBox*>().size(), 17);
        w->findChild<QCheckBox*>("CheckBox3")->click(); // Vendedores
        // The closing message is answered while the click runs; then the screen is closed.
        w->findChild<QPushButton*>("BotonReindexa")->click();
        w->findChild<QPushButton*>("BitBtn3")->click();
    });
    QStringList messages;
    h.modals.expectMessage(&messages);
    h.main->command("ReindexadodeDatos1Click")->trigger();
    // The message text carries an accented letter, hence fromUtf8.
    EXPECT_EQ(messages, QStringList{QString::fromUtf8("Proceso Términado")});
    EXPECT_TRUE(std::filesystem::exists(h.inst.dataFolder + "/Vendedor.mdx"));

    // Three windows in order: the maintenance screen opening the verification screen with
    // BitBtn10, the verification screen cancelled with BitBtn5, then the maintenance screen again.
    h.modals.expect(shell::win::kReindexaTodo, [](QWidget* w) { w->findChild<QPushButton*>("BitBtn10")->click(); });
    h.modals.expect(shell::win::kVerificaRegistros, [&](QWidget* w) {
        EXPECT_EQ(w->findChild<QLineEdit*>("Edit1")->text().toStdString(), h.inst.dataFolder);
        EXPECT_GT(items(w, "FileListBox1").size(), 20);
        w->findChild<QPushButton*>("BitBtn5")->click();
    });
    h.modals.expect(shell::win::kReindexaTodo, [](QWidget* w) {
        // No index is listed as lost now that the group rebuild restored Vendedor.mdx.
        EXPECT_EQ(items(w, "ListBox1"), QStringList{});
        w->findChild<QPushButton*>("BitBtn3")->click();
    });
    h.main->command("ReindexaTodo1Click")->trigger();
    EXPECT_TRUE(h.modals.done());
}
