// The field lists of the editor: the shipped files name every field of their tables by the
// position the interpreter reads, and the field catalogue window loads them.
#include "editor/visor.h"
#include "program/harness.h"

#include "base/fs.h"
#include "base/path.h"
#include "config/settings.h"
#include "formats/campos.h"
#include "formats/interpreter.h"
#include "formats/language.h"
#include "shell/keycodes.h"
#include "shell/recordingcanvas.h"
#include "store/catalog.h"
#include "store/table.h"

#include <gtest/gtest.h>

namespace {

// Scans fieldListTables for the entry whose choice text matches exactly and returns its position,
// or -1 if none does. TablaChange takes this position, so tests name tables instead of hard-coding
// indexes.
int indexOf(const char* choice)
{
    auto tables = formats::fieldListTables();
    for (std::size_t i = 0; i < tables.size(); ++i)
        if (std::string(tables[i].choice) == choice)
            return static_cast<int>(i);
    return -1;
}

} // namespace

TEST(FieldLists, TheShippedFilesAreTheTablesFieldsInTheirOrder)
{
    base::FileSystem& disk = base::FileSystem::real();
    // The test expects exactly nine field-list tables, so adding or removing one from
    // fieldListTables must change this count.
    ASSERT_EQ(formats::fieldListTables().size(), 9u);
    for (const formats::FieldListTable& table : formats::fieldListTables()) {
        // Files are read from the shipped folder on the real disk, not from a harness filesystem,
        // so the files actually distributed are the ones checked.
        std::string path = base::joinPath(formats::shippedFieldListsFolder(), table.fileName);
        auto shipped = config::readTextLines(disk, path);
        ASSERT_TRUE(shipped) << path;
        // The whole file must equal what fieldListLines generates, so changing a table's fields
        // without regenerating its file fails here.
        EXPECT_EQ(*shipped, formats::fieldListLines(table)) << table.fileName;

        // Each reference is the field's position: the header's fields from [000], then the
        // lines' fields from [000] again.
        std::vector<const store::TableSpec*> parts = {store::findTable(table.header)};
        if (table.detail)
            parts.push_back(store::findTable(table.detail));
        std::size_t line = 0;
        for (const store::TableSpec* spec : parts) {
            ASSERT_NE(spec, nullptr);
            for (std::size_t i = 0; i < spec->fields.size(); ++i, ++line) {
                ASSERT_LT(line, shipped->size());
                const std::string& text = (*shipped)[line];
                // The first five characters hold the bracketed reference, such as "[004]", and
                // fieldReference must turn it back into the field's index within its own part.
                EXPECT_EQ(formats::fieldReference(text.substr(0, 5)), static_cast<int>(i)) << text;
                // The name starts at column 6, after the reference and one separator. Only the
                // name's length is compared, so padding or a description after it may vary.
                EXPECT_EQ(text.substr(6, spec->fields[i].name.size()), spec->fields[i].name) << text;
            }
        }
        // No extra line may follow the last field of the last part.
        EXPECT_EQ(line, shipped->size()) << table.fileName;
    }
}

TEST(FieldLists, AReferenceFromTheListPrintsThatField)
{
    Harness h;
    store::createCompanyTables(h.fs, h.inst.dataFolder);
    formats::installFieldLists(h.fs, h.inst.programFolder);
    auto lines = formats::readFieldList(
        h.fs, formats::fieldListPath(h.inst.programFolder, *formats::findFieldListTable("facturas")));
    ASSERT_TRUE(lines);
    std::string reference;
    for (const std::string& line : *lines)
        if (line.find("IMTOD_F ") != std::string::npos)
            reference = formats::fieldListReference(line);
    ASSERT_FALSE(reference.empty());

    auto invoices = store::openTable(h.fs, h.inst.dataFolder, "Facturae.dbf", {});
    invoices->append();
    invoices->setText("CLDOC_F", "7");
    invoices->setText("IMTOD_F", "1160.5");
    invoices->post();
    invoices->first();
    std::string format = base::joinPath(h.inst.programFolder, "prueba.fmt");
    // The reference comes from the installed list rather than being typed, so the printout proves
    // that list and interpreter agree on the field's position.
    config::writeTextLines(h.fs, format, {"@10,5," + reference});
    formats::Interpreter interpreter(h.fs, h.inst.programFolder, h.ui, h.clock);
    shell::RecordingCanvas printer;
    interpreter.print(*invoices, *invoices, format, printer);
    EXPECT_EQ(printer.texts(), std::vector<std::string>{"1160.5"});
}

TEST(FieldLists, TheCatalogueWindowLoadsTheListOfTheTableChosen)
{
    Harness h;
    formats::installFieldLists(h.fs, h.inst.programFolder);
    // The catalogue window is taken from the session registry, the same instance the editor opens.
    auto& campos = h.session.registry().as<formats::TFormaCampos>();
    int facturas = indexOf("Facturas");
    campos.TablaChange(facturas);
    ASSERT_FALSE(campos.lista.empty());
    EXPECT_EQ(campos.lista.front().substr(0, 13), "[000] CLDOC_F");
    // The loaded list is kept so the failed load below can be compared against it.
    auto shown = campos.lista;

    // A missing list leaves the one shown as it was.
    h.fs.remove(base::joinPath(h.inst.programFolder, "define/Vende.cam"));
    campos.TablaChange(indexOf("Vendedores"));
    EXPECT_EQ(campos.lista, shown);
    EXPECT_TRUE(h.ui.messages.empty());

    // Lines without a reference are no fields.
    h.fs.writeAll(base::joinPath(h.inst.programFolder, "define/Clientes.cam"),
                  "Lista de clientes\r\n[000] CLCLI_C    Clave\r\n");
    campos.TablaChange(indexOf("Clientes"));
    EXPECT_EQ(campos.lista, std::vector<std::string>{"[000] CLCLI_C    Clave"});

    // Aceptar sets tag to 1 and Escape sets it back to 0.
    campos.AceptarClick();
    EXPECT_EQ(campos.tag, 1);
    campos.FormKeyDown(shell::key::kEscape);
    EXPECT_EQ(campos.tag, 0);
}
