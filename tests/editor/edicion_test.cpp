// The format editor: opening and saving formats in Windows-1252, inserting a field reference at
// the counter line, the save prompt, and the live preview against a stored invoice.
#include "program/harness.h"

#include "base/fs.h"
#include "base/path.h"
#include "config/settings.h"
#include "formats/campos.h"
#include "formats/edicion.h"
#include "formats/shipped.h"
#include "shell/keycodes.h"
#include "store/catalog.h"
#include "store/table.h"

#include <gtest/gtest.h>

using formats::TFormaEdicion;

namespace {

struct EditorHarness : Harness
{
    // Installs the field lists so the catalogue window has something to load, and creates the
    // consulta folder so formats can be written there.
    EditorHarness()
    {
        formats::installFieldLists(fs, inst.programFolder);
        fs.makeDirectories(base::joinPath(inst.programFolder, "consulta"));
    }
    // The editor is the registry's instance, so every call in a test acts on the same window
    // state.
    TFormaEdicion& editor() { return session.registry().as<TFormaEdicion>(); }
    std::string file(const std::string& name) { return base::joinPath(inst.programFolder, name); }
    // Returns the messages gathered so far and empties them, so each check sees only what the step
    // just before it reported.
    std::vector<std::string> takeMessages()
    {
        auto out = ui.messages;
        ui.messages.clear();
        return out;
    }
};

// Scans liveDocumentKinds for the exact choice text and returns its position, or -1 if absent;
// VistaTablaChange expects this position.
int liveKind(const char* choice)
{
    auto kinds = formats::liveDocumentKinds();
    for (std::size_t i = 0; i < kinds.size(); ++i)
        if (std::string(kinds[i].choice) == choice)
            return static_cast<int>(i);
    return -1;
}

} // namespace

TEST(Editor, AFieldChosenFromTheListIsAppendedToTheCounterLine)
{
    EditorHarness h;
    auto& e = h.editor();
    e.prepareEditor("");
    e.CodigoChange("texto(1,1,Factura)\n@10,5,");
    // When the editor opens the field catalogue as a modal window, this callback stands in for the
    // user: it picks table 4 and accepts.
    h.ui.onModal(shell::win::kCampos, [](shell::Window& w) {
        auto& campos = dynamic_cast<formats::TFormaCampos&>(w);
        campos.TablaChange(4); // "Facturas"
        campos.AceptarClick();
    });
    e.BotonCamposClick();
    ASSERT_TRUE(e.camposVisible);
    ASSERT_GT(e.Campos.size(), 4u);
    // After accepting, the editor's field list holds the chosen table's entries, with entry 4
    // carrying reference [004].
    ASSERT_EQ(e.Campos[4].substr(0, 5), "[004]");

    // The counter shows 12 on a format of two lines: line 12 gets the reference.
    e.PosicionChange(12);
    e.CamposDblClick(4);
    ASSERT_EQ(e.Codigo.size(), 12u);
    EXPECT_EQ(e.Codigo[11], "[004]");
    EXPECT_EQ(e.Codigo[2], "");
    EXPECT_FALSE(e.camposVisible) << "the list is hidden after a choice";

    // Enter in the list does the same on the line the counter shows.
    e.camposVisible = true;
    e.PosicionChange(2);
    // The counter at 2 selects index 1, so entry 0's "[000]" is appended to "@10,5,", giving
    // "@10,5,[000]", and the text is marked as modified.
    e.CamposKeyDown(0, shell::key::kEnter);
    EXPECT_EQ(e.Codigo[1], "@10,5,[000]");
    EXPECT_TRUE(e.modificado);
    // A line outside the list does nothing.
    e.CamposDblClick(static_cast<int>(e.Campos.size()));
    EXPECT_EQ(e.Codigo[1], "@10,5,[000]");
}

TEST(Editor, FormatsAreReadAndWrittenInWindows1252WithCrLf)
{
    EditorHarness h;
    auto& e = h.editor();
    std::string path = h.file("consulta/prueba.fmt");
    // "texto(1,1,Año)" and "texto(1,2,Dirección)" in Windows-1252.
    h.fs.writeAll(path, "texto(1,1,A\xF1o)\r\ntexto(1,2,Direcci\xF3n)\r\n");
    // Opening reports no message, converts each byte to UTF-8 for Codigo, records the path in
    // archivo and clears modificado.
    e.prepareEditor(path);
    ASSERT_TRUE(h.takeMessages().empty());
    EXPECT_EQ(e.Codigo, (std::vector<std::string>{"texto(1,1,Año)", "texto(1,2,Dirección)"}));
    EXPECT_EQ(e.archivo, path);
    EXPECT_FALSE(e.modificado);

    e.CodigoChange("texto(1,1,Año)\ntexto(1,2,Población €)");
    ASSERT_TRUE(e.Guardar1Click());
    // Saving converts back to single bytes, so "€" becomes 0x80, and every line, including the
    // last, ends in CR LF.
    EXPECT_EQ(h.fs.readAll(path), "texto(1,1,A\xF1o)\r\ntexto(1,2,Poblaci\xF3n \x80)\r\n");
    EXPECT_FALSE(e.modificado);

    // Saved under another name: ".fmt" is added, the file becomes the one edited, and no
    // temporary file is left beside it.
    ASSERT_TRUE(e.GuardarComo(h.file("consulta/copia")));
    EXPECT_EQ(e.archivo, h.file("consulta/copia.fmt"));
    EXPECT_EQ(h.fs.readAll(h.file("consulta/copia.fmt")), h.fs.readAll(path));
    auto names = h.fs.list(h.file("consulta"));
    // None of the folder's entries may contain "guardando" once the save has finished.
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [](const std::string& n) { return n.find("guardando") != std::string::npos; }),
              0);
}

TEST(Editor, WhatCannotBeSavedWritesNothing)
{
    EditorHarness h;
    auto& e = h.editor();
    std::string path = h.file("consulta/prueba.fmt");
    h.fs.writeAll(path, "texto(1,1,Hola)\r\n");
    e.prepareEditor(path);

    // A character Windows-1252 has no place for would turn into '?' in the printout.
    e.CodigoChange("texto(1,1,Hola)\ntexto(1,2,東京)");
    EXPECT_FALSE(e.Guardar1Click());
    auto messages = h.takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("línea 2"), std::string::npos) << messages[0];
    EXPECT_EQ(h.fs.readAll(path), "texto(1,1,Hola)\r\n");
    EXPECT_TRUE(e.modificado);

    // A folder that does not exist.
    e.CodigoChange("texto(1,1,Adiós)");
    // A save into a missing folder fails with one message, creates no file and leaves archivo on
    // the previous path.
    EXPECT_FALSE(e.GuardarComo(h.file("no/hay/carpeta.fmt")));
    EXPECT_EQ(h.takeMessages().size(), 1u);
    EXPECT_FALSE(h.fs.exists(h.file("no/hay/carpeta.fmt")));
    EXPECT_EQ(e.archivo, path);

    // Without a file, Guardar asks the view for a name.
    e.prepareEditor("");
    e.CodigoChange("texto(1,1,nuevo)");
    // No name comes back in this harness, so Guardar returns false and shows no message.
    EXPECT_FALSE(e.Guardar1Click());
    EXPECT_TRUE(h.takeMessages().empty());
}

TEST(Editor, AFileThatCannotBeReadLeavesTheEditorAsItWas)
{
    EditorHarness h;
    auto& e = h.editor();
    e.prepareEditor("");
    e.CodigoChange("texto(1,1,sin guardar)");
    struct Case
    {
        const char* name;
        const char* bytes; // null: no file
        const char* message;
    };
    const Case cases[] = {
        {"consulta/falta.fmt", nullptr, "No Existe"},
        {"consulta/tabla.fmt", "\x03\x00\x00\x00", "No es un Formato"},
    };
    for (const Case& c : cases) {
        std::string path = h.file(c.name);
        if (c.bytes)
            h.fs.writeAll(path, std::string(c.bytes, 4));
        EXPECT_FALSE(e.openFormat(path));
        auto messages = h.takeMessages();
        ASSERT_EQ(messages.size(), 1u) << c.name;
        EXPECT_NE(messages[0].find(c.message), std::string::npos) << messages[0];
        // A failed open leaves both the unsaved text and the empty archivo as they were.
        EXPECT_EQ(e.Codigo, std::vector<std::string>{"texto(1,1,sin guardar)"});
        EXPECT_TRUE(e.archivo.empty());
    }
}

TEST(Editor, UnsavedChangesAreAskedForBeforeTheyAreLost)
{
    EditorHarness h;
    auto& e = h.editor();
    std::string path = h.file("consulta/prueba.fmt");
    h.fs.writeAll(path, "texto(1,1,Hola)\r\n");
    e.prepareEditor(path);
    e.CodigoChange("texto(1,1,Hola mundo)");

    // Each entry in saveAnswers answers one save question, in order.
    h.ui.saveAnswers = {3}; // Cancelar: nothing happens
    e.Nuevo1Click();
    EXPECT_EQ(e.Codigo, std::vector<std::string>{"texto(1,1,Hola mundo)"});

    h.ui.saveAnswers = {1}; // Si: saved, then emptied
    e.Nuevo1Click();
    EXPECT_EQ(h.fs.readAll(path), "texto(1,1,Hola mundo)\r\n");
    EXPECT_EQ(e.Codigo, std::vector<std::string>{""});
    EXPECT_TRUE(e.archivo.empty());

    e.CodigoChange("algo");
    h.ui.saveAnswers = {2}; // No: the window may close, the text is dropped
    EXPECT_TRUE(e.FormCloseQuery());
    // Three questions have been asked by now, one for each of the three prompts above.
    EXPECT_EQ(h.ui.saveQuestions, 3);

    // Nothing changed: no question.
    e.prepareEditor(path);
    EXPECT_TRUE(e.FormCloseQuery());
    // After reopening, nothing is modified, so closing asks nothing and the count stays at 3.
    EXPECT_EQ(h.ui.saveQuestions, 3);
}

TEST(Editor, SyntaxCheckColoursByLineAndFollowsTheText)
{
    EditorHarness h;
    auto& e = h.editor();
    e.prepareEditor("");
    e.CodigoChange("$\n@10,5,[004]\ntexto(1,1,a)\nnotas\n$");
    EXPECT_TRUE(e.sintaxis.empty()) << "nothing is coloured before the check";
    e.Compilar1Click();
    // After the check, sintaxis holds one entry per line of the text.
    ASSERT_EQ(e.sintaxis.size(), 5u);
    EXPECT_EQ(e.sintaxis[1].kind, formats::SyntaxKind::Field);
    EXPECT_EQ(e.sintaxis[3].kind, formats::SyntaxKind::Plain);
    // Once checked, the colours follow every change.
    e.CodigoChange("$\n@10,5,[004]\ntexto(1,1,a)\nsaltar(1)\n$");
    EXPECT_EQ(e.sintaxis[3].kind, formats::SyntaxKind::Keyword);
    e.AumentarEditor1Click();
    EXPECT_TRUE(e.editorAumentado);
}

// ---- live preview ---------------------------------------------------------------------------------

namespace {

// Writes invoices 7 and 8 with customer names, plus three line records, two of them for invoice 7.
// Filtering to invoice 7 must therefore give TORNILLO and TUERCA but not CLAVO.
void writeInvoices(EditorHarness& h)
{
    store::createCompanyTables(h.fs, h.inst.dataFolder);
    auto headers = store::openTable(h.fs, h.inst.dataFolder, "Facturae.dbf", {});
    for (const char* n : {"7", "8"}) {
        headers->append();
        headers->setText("CLDOC_F", n);
        headers->setText("NOMBR_F", std::string("Cliente ") + n);
        headers->post();
    }
    auto lines = store::openTable(h.fs, h.inst.dataFolder, "Facturad.dbf", {});
    for (auto [n, key] : {std::pair{"7", "TORNILLO"}, {"8", "CLAVO"}, {"7", "TUERCA"}}) {
        lines->append();
        lines->setText("CLDOC_FD", n);
        lines->setText("CLPRO_FD", key);
        lines->post();
    }
}

// Keeps only the text of the records that are texts, in their order.
std::vector<std::string> texts(const std::vector<formats::PreviewRecord>& records)
{
    std::vector<std::string> out;
    for (const auto& r : records)
        if (r.isText())
            out.push_back(r.text);
    return out;
}

} // namespace

TEST(LivePreview, TheTextRunsAgainstTheChosenDocumentAndFailedLinesAreMarked)
{
    EditorHarness h;
    writeInvoices(h);
    auto& e = h.editor();
    e.prepareEditor("");
    e.CodigoChange("@10,2,NOMBR_F\n&iniciaciclo\n@10,5,CLPRO_FD\nsaltar(1)\n&terminaciclo\n"
                   "texto(x,1,mal)\ndato(cadena1,Observaciones)\n@1,40,[099]");
    e.VistaTablaChange(liveKind("Facturas"));
    // The document kind is chosen first, then the number; the number change runs the preview.
    e.VistaDocumentoChange("7");
    EXPECT_EQ(e.vivoMensaje, "");
    EXPECT_EQ(texts(e.vivoRegistros), (std::vector<std::string>{"Cliente 7", "TORNILLO", "TUERCA"}))
        << "only the lines of invoice 7";
    EXPECT_EQ(e.vivoFallidas, (std::set<int>{5, 7})) << "a column that is no number, a field that is not there";
    EXPECT_EQ(e.vivoPaginas, 1);
    EXPECT_TRUE(h.ui.messages.empty()) << "typing never opens a box";
    EXPECT_TRUE(h.ui.dataPrompts.empty()) << "a data entry is answered without asking";

    // The person fixes a line and types: the next run shows the change and marks nothing there.
    e.CodigoChange("@10,2,NOMBR_F\n&iniciaciclo\n@10,5,CLPRO_FD\nsaltar(1)\n&terminaciclo\n"
                   "texto(1,1,bien)");
    e.refreshLivePreview();
    EXPECT_EQ(texts(e.vivoRegistros), (std::vector<std::string>{"Cliente 7", "TORNILLO", "TUERCA", "bien"}));
    EXPECT_TRUE(e.vivoFallidas.empty());
    // The live preview never writes the tempo/format.tmp file that the print commands use.
    EXPECT_FALSE(h.fs.exists(h.file("tempo/format.tmp"))) << "the preview file of the print commands is not touched";

    e.VistaDocumentoChange("99");
    // An unknown number leaves a message in vivoMensaje, empties the records and opens no box.
    EXPECT_EQ(e.vivoMensaje, "No se encontró Facturas 99");
    EXPECT_TRUE(e.vivoRegistros.empty());
    EXPECT_TRUE(h.ui.messages.empty());
}

TEST(LivePreview, OneRecordDocumentsAndMovementsFindTheirRecord)
{
    EditorHarness h;
    store::createCompanyTables(h.fs, h.inst.dataFolder);
    {
        auto customers = store::openTable(h.fs, h.inst.dataFolder, "Cliente.dbf", {});
        for (const char* key : {"C1", "C2"}) {
            customers->append();
            customers->setText("CLCLI_C", key);
            customers->setText("NOMBR_C", std::string("Nombre ") + key);
            customers->post();
        }
        auto moves = store::openTable(h.fs, h.inst.dataFolder, "Movinven.dbf", {});
        // Movement 3 has two records and movement 4 has one.
        for (auto [n, key] : {std::pair{"3", "A"}, {"4", "B"}, {"3", "C"}}) {
            moves->append();
            moves->setText("CLDOC_MI", n);
            moves->setText("CLPRO_MI", key);
            moves->post();
        }
    }
    auto& e = h.editor();
    e.prepareEditor("");
    e.CodigoChange("@1,1,NOMBR_C");
    e.VistaTablaChange(liveKind("Clientes"));
    e.VistaDocumentoChange("C2");
    // A customer is a one-record document, found by its key C2.
    EXPECT_EQ(texts(e.vivoRegistros), std::vector<std::string>{"Nombre C2"});

    e.CodigoChange("&\n@1,1,CLPRO_MI\nsaltar(1)\n&");
    e.VistaTablaChange(liveKind("Mov. Inventario"));
    // The "&" markers mark the repeated part, which runs once for each movement 3 record: A, then
    // C.
    e.VistaDocumentoChange("3");
    EXPECT_EQ(texts(e.vivoRegistros), (std::vector<std::string>{"A", "C"}));
}
