// The product window: the Enter walk over its 28 inputs, the stock that is never shown below
// zero, the sales factor, check boxes and picture, the key rules (duplicate, empty, longer than the
// key fields it is copied into), the change through the edit copy that never rolls back what
// postings wrote meanwhile, the F2 choosers, the bar-code label and the key configuration, and the
// product lookup that the line grids use.
#include "catalogues/conproduct.h"
#include "catalogues/eleccion.h"
#include "catalogues/etiqueta.h"
#include "catalogues/fieldtext.h"
#include "catalogues/imagen.h"
#include "catalogues/inventario.h"
#include "harness.h"

#include "base/path.h"
#include "config/settings.h"
#include "config/users.h"
#include "shell/windownames.h"

using catalogues::Mode;
using catalogues::TFormaInventario;
namespace keys = catalogues::keys;
using cattest::CatalogueHarness;

namespace {

// Only these four fields are set by `addProducts`, apart from the costing type.
struct Product
{
    std::string key;
    std::string description;
    double exist = 0;
    double price = 0;
};

class ProductHarness : public CatalogueHarness
{
public:
    // Writes the product window's help file, 66 lines "inventa.des 1" to "inventa.des 66", on top
    // of the base harness help files.
    explicit ProductHarness(const fixtures::InstallOptions& options = {}) : CatalogueHarness(options)
    {
        std::vector<std::string> lines;
        for (int n = 1; n <= 66; ++n)
            lines.push_back("inventa.des " + std::to_string(n));
        config::writeTextLines(fs, base::joinPath(inst.programFolder, "inventa.des"), lines);
    }

    void addProducts(const std::vector<Product>& products)
    {
        auto t = open("Inventar.dbf");
        for (const auto& p : products) {
            t->append();
            t->setText("CLPRO_I", p.key);
            t->setText("DSCPR_I", p.description);
            t->setNumber("EXIST_I", p.exist);
            t->setNumber("PPUBL_I", p.price);
            // Every product is written with the costing type "PROM". This is the entry the F2
            // chooser test expects to be preselected.
            t->setText("TICOS_I", "PROM");
            t->post();
        }
    }

    // What a posting (a sale, a purchase, a movement) writes while the window has the product open.
    void post(const std::string& key, const std::string& field, const std::string& value)
    {
        // This cursor is the test's own, separate from the window's. An ASSERT failure here
        // records the failure but returns only from this helper, not from the test.
        auto t = open("Inventar.dbf", "ICLPRO");
        ASSERT_TRUE(t->findKey(store::Value{key}));
        t->edit();
        ASSERT_TRUE(catalogues::assignText(*t, t->fieldIndexOrThrow(field), value));
        t->post();
    }

    std::string stored(const std::string& key, const std::string& field)
    {
        // Returns "(no está)" for a missing key so a comparison fails with a readable value.
        // Otherwise it returns the field as `displayText` formats it, for example "0.000" for the
        // stock.
        auto t = open("Inventar.dbf", "ICLPRO");
        if (!t->findKey(store::Value{key}))
            return "(no está)";
        return catalogues::displayText(*t, t->fieldIndexOrThrow(field));
    }

    int count() { return static_cast<int>(keys("Inventar.dbf", "ICLPRO", "CLPRO_I").size()); }

    TFormaInventario& inventario(const std::string& user = "0")
    {
        auto& w = window<TFormaInventario>();
        w.usuario = user;
        session.show(w);
        return w;
    }
};

int index(TFormaInventario& w, const char* field)
{
    // `fieldNumber` gives 0 for an unknown name. The EXPECT reports the name, and 0 is still
    // returned.
    int i = w.fieldNumber(field);
    EXPECT_NE(i, 0) << field;
    return i;
}

} // namespace

TEST(Inventario, TheEnterWalkCoversTheTwentyEightInputsAndStartsAgainAtTheKey)
{
    ProductHarness h;
    h.addProducts({{"P1", "Uno"}});
    auto& w = h.inventario();
    // The walk is taken in change mode. It starts on the focused input, and 28 Enter presses give
    // 29 entries, the last one back on the key.
    w.BotonCambiosClick();
    std::vector<std::string> walk{w.field(w.focusIndex).field};
    for (int i = 0; i < 28; ++i) {
        w.FieldKeyDown(keys::kEnter);
        walk.push_back(w.field(w.focusIndex).field);
    }
    EXPECT_EQ(walk, (std::vector<std::string>{"CLPRO_I", "CODIG_I", "DSCPR_I", "UMEDI_I", "LIPRO_I", "UEMPA_I",
                                              "CLPR1_I", "CLPR2_I", "FEULC_I", "FEULV_I", "PTICA_I", "TICOS_I",
                                              "PIVA1_I", "PIVA2_I", "STMIN_I", "STMAX_I", "EXIST_I", "COMRE_I",
                                              "PESUR_I", "ULCOS_I", "CPROM_I", "PPUBL_I", "PLIS2_I", "PLIS3_I",
                                              "PLIS4_I", "PMINI_I", "VANMO_I", "VANCA_I", "CLPRO_I"}));
    w.FieldKeyDown(keys::kUp);
    EXPECT_EQ(w.field(w.focusIndex).field, std::string("CLPRO_I")) << "Up from the key stays on it";
    // Each input shows its own pair of help lines; the stock is shown but takes no typing.
    w.focusField(index(w, "VANCA_I"));
    EXPECT_EQ(w.uno, "inventa.des 55");
    EXPECT_FALSE(w.setFieldText(index(w, "EXIST_I"), "50"));
    w.CancelaMovimiento1Click();
    EXPECT_TRUE(h.takeMessages().empty());
}

TEST(Inventario, AStoredNegativeStockIsShownAndStoredAsZero)
{
    ProductHarness h;
    // P1 is shown first. P3 is negative but is only reached after two Next presses.
    h.addProducts({{"P1", "Uno", -5}, {"P2", "Dos", 7}, {"P3", "Tres", -0.5}});
    auto& w = h.inventario();
    int exist = index(w, "EXIST_I");
    EXPECT_EQ(w.fieldText(exist), "0.000");
    EXPECT_EQ(h.stored("P1", "EXIST_I"), "0.000") << "written back as soon as it is shown";
    EXPECT_EQ(h.stored("P3", "EXIST_I"), "-0.500") << "a product not shown yet is left alone";
    w.NavegadorClick(catalogues::NavButton::Next);
    EXPECT_EQ(w.fieldText(exist), "7.000");
    w.NavegadorClick(catalogues::NavButton::Next);
    EXPECT_EQ(w.fieldText(exist), "0.000");
    EXPECT_EQ(h.stored("P3", "EXIST_I"), "0.000");
    // Stock made negative behind the window's back is corrected when the window is shown again.
    h.post("P3", "EXIST_I", "-2");
    h.inventario();
    EXPECT_EQ(w.fieldText(exist), "0.000");
    EXPECT_EQ(h.stored("P3", "EXIST_I"), "0.000");
    EXPECT_TRUE(h.takeMessages().empty());
}

TEST(Inventario, ANewProductWithAKeyThatExistsIsRefusedAndNothingIsWritten)
{
    ProductHarness h;
    h.addProducts({{"P1", "Uno"}});
    auto& w = h.inventario();
    w.BotonNuevoClick();
    ASSERT_EQ(w.mode(), Mode::New);
    // A new product starts with the window's default switch set.
    EXPECT_EQ(w.switches, TFormaInventario::newSwitches());
    w.setFieldText(w.keyIndex(), "P1");
    w.setFieldText(index(w, "DSCPR_I"), "Otro");
    w.focusField(index(w, "DSCPR_I"));
    w.BotonGuardarClick();
    EXPECT_EQ(h.takeMessages(), std::vector<std::string>{TFormaInventario::kMsgDuplicateKey});
    EXPECT_EQ(w.mode(), Mode::New) << "new mode continues";
    // After the refusal, focus goes back to the key and no record is written.
    EXPECT_EQ(w.focusIndex, w.keyIndex());
    EXPECT_EQ(h.count(), 1);
    EXPECT_EQ(h.stored("P1", "DSCPR_I"), "Uno");

    // Another key saves; the new product has the default costing type and its check boxes.
    w.setFieldText(w.keyIndex(), "P2");
    w.setChecked(index(w, "KITXX_I"), true);
    w.BotonGuardarClick();
    EXPECT_EQ(w.mode(), Mode::Browsing);
    // P1 was written by `addProducts` with empty SERIE_I and KITXX_I. The saved P2 gets "N" and
    // "S" from its check boxes, and "PROM" as its costing type.
    EXPECT_EQ(h.keys("Inventar.dbf", "ICLPRO", "CLPRO_I,DSCPR_I,TICOS_I,SERIE_I,KITXX_I"),
              (std::vector<std::string>{"P1:Uno:PROM::", "P2:Otro:PROM:N:S"}));
    EXPECT_TRUE(h.takeMessages().empty());
}

TEST(Inventario, TheKeyIsNeverLeftEmptyNorLongerThanTheKeyFieldsItIsCopiedInto)
{
    ProductHarness h;
    h.addProducts({{"P1", "Uno"}});
    auto& w = h.inventario();
    w.BotonNuevoClick();
    // Leaving the empty key: the cursor stays on it.
    w.focusField(index(w, "DSCPR_I"));
    EXPECT_EQ(w.focusIndex, w.keyIndex());
    w.BotonGuardarClick();
    EXPECT_EQ(h.takeMessages(), std::vector<std::string>{"Falta la Clave..."});

    std::string longest(TFormaInventario::kKeyLength, 'K');
    struct Case
    {
        std::string key;
        bool taken;
    } cases[] = {
        {longest, true},
        {longest + "X", false},             // one more than a document line's key holds
        {std::string(35, 'Z'), false},      // as long as the table's own field
        {std::string(29, 'N') + "Ñ", true}, // characters, not bytes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(w.setFieldText(w.keyIndex(), c.key), c.taken);
        EXPECT_EQ(h.takeMessages(),
                  c.taken ? std::vector<std::string>{} : std::vector<std::string>{TFormaInventario::kMsgKeyTooLong});
        // FieldChange is fed the case's key even when it was refused, so the counter shows that
        // text's length. A refused key reports its byte size, for example 35 for the Z key.
        w.FieldChange(w.keyIndex(), c.key);
        EXPECT_EQ(w.tamanoCaracteres, "Caracteres " + std::to_string(c.key == longest || c.taken ? 30 : c.key.size()));
    }
    // The two refused keys in between did not replace the field's text.
    EXPECT_EQ(w.fieldText(w.keyIndex()), std::string(29, 'N') + "Ñ") << "a refused key leaves the last one taken";
    w.BotonGuardarClick();
    EXPECT_EQ(h.stored(std::string(29, 'N') + "Ñ", "CLPRO_I"), std::string(29, 'N') + "Ñ");
    EXPECT_EQ(w.tamanoCaracteres, "Caracteres 30");
}

TEST(Inventario, ChangingAndClosingWithNoLeavesTheProductAsItWasAndTheEditCopyEmpty)
{
    ProductHarness h;
    h.addProducts({{"P1", "Uno", 3, 10}});
    auto& w = h.inventario();
    w.BotonCambiosClick();
    ASSERT_EQ(w.mode(), Mode::Changing);
    w.setFieldText(index(w, "DSCPR_I"), "Cambiado");
    w.setFieldText(index(w, "PPUBL_I"), "$99.50");
    // This is the scripted answer to the save question asked on close, the No of the test's name.
    h.ui.saveAnswers = {2};
    EXPECT_TRUE(w.FormCloseQuery());
    EXPECT_EQ(h.stored("P1", "DSCPR_I"), "Uno");
    EXPECT_EQ(h.stored("P1", "PPUBL_I"), "10.00");
    // The edit copy lives in the program folder. A record number of 0 after `first()` means it
    // holds no records.
    auto copy = store::openTable(h.fs, h.inst.programFolder, "INVEAUX.DBF");
    copy->first();
    EXPECT_EQ(copy->recNo(), 0) << "the edit copy is emptied";

    // A new product closed with No leaves nothing behind either.
    h.inventario();
    w.BotonNuevoClick();
    w.setFieldText(w.keyIndex(), "P9");
    h.ui.saveAnswers = {2};
    EXPECT_TRUE(w.FormCloseQuery());
    EXPECT_EQ(h.count(), 1);
}

TEST(Inventario, ASaveNeverRollsBackWhatPostingsWroteMeanwhile)
{
    struct Case
    {
        const char* field;
        const char* posted; // written by a posting after the change began
    } cases[] = {
        {"EXIST_I", "42.000"}, {"ULCOS_I", "12.3456"},    {"CPROM_I", "11.1111"},    {"VANMO_I", "1234.50"},
        {"VANCA_I", "17.000"}, {"FEULC_I", "01/12/2026"}, {"FEULV_I", "11/12/2026"},
    };
    // Each field gets a fresh harness, so one posting cannot affect the next case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        ProductHarness h;
        h.addProducts({{"P1", "Uno", 5, 10}});
        auto& w = h.inventario();
        w.BotonCambiosClick();
        w.setFieldText(index(w, "DSCPR_I"), "Descripción nueva");
        // The posting lands between the start of the change and the save. The expected value is
        // written in the field's display format.
        h.post("P1", c.field, c.posted);
        w.BotonGuardarClick();
        EXPECT_TRUE(h.takeMessages().empty());
        EXPECT_EQ(h.stored("P1", "DSCPR_I"), "Descripción nueva");
        auto t = h.open("Inventar.dbf", "ICLPRO");
        ASSERT_TRUE(t->findKey(store::Value{std::string("P1")}));
        EXPECT_EQ(catalogues::displayText(*t, t->fieldIndexOrThrow(c.field)), c.posted);
    }
}

TEST(Inventario, AChangeWritesBackItsFieldsTheCheckBoxesThePictureAndTheSalesFactor)
{
    ProductHarness h;
    h.addProducts({{"P1", "Uno", 12, 10}});
    std::string bitmap = base::joinPath(h.inst.programFolder, "taladro.bmp");
    // Two bytes are enough for the file to exist and be picked through the file dialog.
    h.fs.writeAll(bitmap, "BM");
    auto& w = h.inventario();
    w.BotonCambiosClick();
    w.setFieldText(w.keyIndex(), "P1-B");
    w.setFieldText(index(w, "CODIG_I"), "7501234567893");
    w.setFieldText(index(w, "PLIS4_I"), "$1,500.25");
    w.setChecked(index(w, "SERIE_I"), true);
    // The path the scripted file dialog hands back when the picture is double-clicked.
    h.ui.fileAnswers = {bitmap};
    w.PictureDblClick(index(w, "IMAGE_I"));
    // The stock in sales units follows the factor when the factor is left.
    w.focusField(index(w, "FACTO_I"));
    w.setFieldText(index(w, "FACTO_I"), "2.5");
    EXPECT_EQ(w.fieldText(index(w, "EXIFA_I")), "") << "nothing until the factor is left";
    w.focusField(index(w, "DSCPR_I"));
    // Leaving the factor recomputes the stock in sales units: 12 × 2.5 = 30.000.
    EXPECT_EQ(w.fieldText(index(w, "EXIFA_I")), "30.000");
    w.BotonGuardarClick();
    // "$1,500.25" is stored as 1500.25, and the factor is shown with four decimals. KITXX_I was
    // never checked, so it stays empty.
    EXPECT_EQ(h.keys("Inventar.dbf", "ICLPRO", "CLPRO_I,CODIG_I,PLIS4_I,SERIE_I,KITXX_I,IMAGE_I,FACTO_I,EXIFA_I"),
              std::vector<std::string>{"P1-B:7501234567893:1500.25:S::" + bitmap + ":2.5000:30.000"});
    // The counter follows the saved key "P1-B", which is 4 characters.
    EXPECT_EQ(w.tamanoCaracteres, "Caracteres 4");
    EXPECT_TRUE(h.takeMessages().empty());
}

TEST(Inventario, FunctionKeyTwoChoosesTheCostingTypeAndOpensTheSupplierLookup)
{
    ProductHarness h;
    h.addProducts({{"P1", "Uno"}});
    auto& w = h.inventario();
    w.BotonCambiosClick();
    // The costing type is emptied before F2 is pressed, but the chooser still preselects PROM.
    w.setFieldText(index(w, "TICOS_I"), "");
    w.focusField(index(w, "TICOS_I"));
    std::vector<std::string> offered;
    int marked = -1;
    // The handler runs when the chooser opens modally. Clicking entry 0 picks PEPS.
    h.ui.onModal(shell::win::kEleccion, [&](shell::Window& win) {
        auto& choice = dynamic_cast<catalogues::TFormaEleccion&>(win);
        offered = choice.choices;
        marked = choice.itemIndex;
        EXPECT_EQ(choice.caption, "Control");
        choice.ListaClick(0);
        choice.AceptarClick();
    });
    w.FieldKeyDown(keys::kF2);
    EXPECT_EQ(offered, (std::vector<std::string>{"PEPS", "UEPS", "PROM"}));
    EXPECT_EQ(marked, 2) << "PROM preselected";
    EXPECT_EQ(w.fieldText(index(w, "TICOS_I")), "PEPS");

    for (const char* supplier : {"CLPR1_I", "CLPR2_I"}) {
        w.focusField(index(w, supplier));
        // An empty handler closes the supplier lookup without choosing anything.
        h.ui.onModal(shell::win::kConProvee, [](shell::Window&) {});
        w.FieldKeyDown(keys::kF2);
    }
    // The modal windows are recorded in the order they were opened.
    EXPECT_EQ(h.ui.modals,
              (std::vector<std::string>{shell::win::kEleccion, shell::win::kConProvee, shell::win::kConProvee}));
    w.BotonGuardarClick();
    EXPECT_EQ(h.stored("P1", "TICOS_I"), "PEPS");
}

TEST(Inventario, CommandsFollowTheirRights)
{
    namespace r = config::rights;
    struct Case
    {
        int position;
        void (TFormaInventario::*command)();
    } cases[] = {
        {r::add(r::kInventarios), &TFormaInventario::BotonNuevoClick},
        {r::change(r::kInventarios), &TFormaInventario::BotonCambiosClick},
        {r::remove(r::kInventarios), &TFormaInventario::Eliminar1Click},
    };
    // The rights positions are fixed: add is 32, remove is 33 and change is 34.
    EXPECT_EQ(cases[0].position, 32);
    EXPECT_EQ(cases[1].position, 34);
    EXPECT_EQ(cases[2].position, 33);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        // User "1" lacks only the right under test, so the command is refused and the window stays
        // in browsing mode.
        ProductHarness h(cattest::withoutRight(c.position));
        h.addProducts({{"P1", "Uno"}});
        auto& w = h.inventario("1");
        (w.*c.command)();
        EXPECT_EQ(w.mode(), Mode::Browsing);
        EXPECT_EQ(h.takeMessages().size(), 1u) << "the rights check's own message";
        EXPECT_EQ(h.count(), 1);
    }
}

TEST(Inventario, TheLabelFileHoldsKeyAndDescriptionAndStartsTheLabelProgram)
{
    struct Case
    {
        std::string key;
        bool programThere;
        std::vector<std::string> messages;
        bool started;
    } cases[] = {
        {"FER-0001", true, {}, true},
        {"FER-0001", false, {TFormaInventario::kMsgNoLabelProgram}, true},
        {std::string(20, 'A'), true, {}, true},
        {std::string(21, 'A'), true, {TFormaInventario::kMsgLabelKeyTooLong}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key + (c.programThere ? "" : " (sin programa)"));
        ProductHarness h;
        h.addProducts({{c.key, "Martillo de uña 16 oz"}});
        h.ui.programStarts = c.programThere;
        auto& w = h.inventario();
        w.ImprimeCdigo1Click();
        EXPECT_EQ(h.takeMessages(), c.messages);
        std::string path = catalogues::labelPath(h.inst.programFolder);
        if (!c.started) {
            EXPECT_TRUE(h.ui.companions.empty());
            EXPECT_FALSE(h.fs.exists(path));
            continue;
        }
        EXPECT_EQ(h.ui.companions, (std::vector<std::vector<std::string>>{{"kaldex-etiquetas", path}}));
        std::string record = h.fs.readAll(path);
        // Byte 0 holds the key length and the key starts at byte 1. Offset 21 follows that length
        // byte and 20 key bytes, and holds the description length.
        ASSERT_EQ(record.size(), 82u);
        EXPECT_EQ(static_cast<unsigned char>(record[0]), c.key.size());
        EXPECT_EQ(record.substr(1, c.key.size()), c.key);
        EXPECT_EQ(static_cast<unsigned char>(record[21]), 21u);
        // In Windows-1252, "ñ" is one byte, so the 21-character description fills exactly 21
        // bytes.
        EXPECT_EQ(record.substr(22, 21), "Martillo de u\xF1"
                                         "a 16 oz")
            << "Windows-1252";
        catalogues::Label label = catalogues::readLabel(h.fs, h.inst.programFolder);
        EXPECT_EQ(label.key, c.key);
        EXPECT_EQ(label.description, "Martillo de uña 16 oz");
    }
}

TEST(Inventario, ConfiguraClaveWritesTheThreeFieldsAndTheirTypes)
{
    ProductHarness h;
    h.addProducts({{"P1", "Uno"}});
    auto& w = h.inventario();
    std::string file = base::joinPath(h.inst.programFolder, "confclav.kdx");
    // Cancelling any of the three questions writes nothing.
    h.ui.onModal(shell::win::kEleccion,
                 [](shell::Window& win) { dynamic_cast<catalogues::TFormaEleccion&>(win).CancelarClick(); });
    w.ConfiguraClave1Click();
    EXPECT_FALSE(h.fs.exists(file));

    std::vector<std::string> wanted{"LIPRO_I", "CLPRO_I", "PPUBL_I"};
    // One handler is registered per question, in the order the three questions come. Each handler
    // clicks the entry whose text matches its wanted field.
    for (const std::string& name : wanted) {
        h.ui.onModal(shell::win::kEleccion, [name](shell::Window& win) {
            auto& choice = dynamic_cast<catalogues::TFormaEleccion&>(win);
            for (std::size_t i = 0; i < choice.choices.size(); ++i)
                if (choice.choices[i] == name)
                    choice.ListaClick(static_cast<int>(i));
            choice.AceptarClick();
        });
    }
    w.ConfiguraClave1Click();
    // The field names are joined by "+" on the first line and their types on the second, each line
    // ending in CRLF.
    EXPECT_EQ(h.fs.readAll(file), "LIPRO_I+CLPRO_I+PPUBL_I\r\nftString+ftString+ftFloat\r\n");
    EXPECT_TRUE(h.takeMessages().empty());
}

TEST(Inventario, ThePictureViewerShowsThePictureOrSaysThereIsNone)
{
    ProductHarness h;
    h.addProducts({{"P1", "Uno"}, {"P2", "Dos"}});
    std::string bitmap = base::joinPath(h.inst.programFolder, "foto.bmp");
    // A 40 x 20 bitmap: the viewer prints it in its own proportions.
    std::string bmp(54, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    // This is a 54-byte BMP header. Offset 14 is the 40-byte info header size, offset 18 the width
    // 40 and offset 22 the height 20.
    bmp[14] = 40;
    bmp[18] = 40;
    bmp[22] = 20;
    h.fs.writeAll(bitmap, bmp);
    // Only P2 gets the picture, so the first look at P1 finds none.
    h.post("P2", "IMAGE_I", bitmap);
    auto& w = h.inventario();
    std::vector<std::string> shown;
    auto look = [&](bool print) {
        h.ui.onModal(shell::win::kImagen, [&, print](shell::Window& win) {
            auto& viewer = dynamic_cast<catalogues::TFormaImagen&>(win);
            shown.push_back(viewer.texto);
            if (print)
                viewer.Imprimir1Click();
        });
        w.PictureDblClick(index(w, "IMAGE_I"));
    };
    look(false);
    w.NavegadorClick(catalogues::NavButton::Next);
    // The printout is sent to a PDF inside the temporary folder.
    h.ui.printTargets = {{shell::PrintTarget::Kind::Pdf, "", base::joinPath(h.dir.path(), "foto.pdf")}};
    look(true);
    EXPECT_EQ(shown, (std::vector<std::string>{"No Tiene Imágen", bitmap}));
    EXPECT_EQ(w.pictureCaption(index(w, "IMAGE_I")), bitmap);
    // As wide as the 800 x 550 sheet, in its own proportions.
    EXPECT_EQ(h.ui.printout.only("bitmap"),
              std::vector<std::string>{"bitmap 0,0 800,400 \"" + bitmap + "\" 54 bytes p1"});
    EXPECT_TRUE(h.takeMessages().empty());
}

TEST(Inventario, OtherWindowsShowAProductByKey)
{
    ProductHarness h;
    h.addProducts({{"P1", "Uno"}, {"P2", "Dos"}});
    auto& w = h.window<TFormaInventario>();
    // `showKey` works on a window that was never shown. It returns false for a key that is not in
    // the table.
    EXPECT_TRUE(w.showKey("P2")) << "opens the tables of a window never activated";
    EXPECT_EQ(w.fieldText(index(w, "DSCPR_I")), "Dos");
    EXPECT_FALSE(w.showKey("P9"));
}

TEST(ConProduct, OpensAtTheNearestKeyFollowsTheTypingAndAnswersTheGridThatAsked)
{
    ProductHarness h;
    h.addProducts({{"A100", "Alicate", 3, 55},
                   {"B200", "Broca", 10, 12.5},
                   {"B300", "Brocha", 4, 30},
                   {"C400", "Cincel", 0, 80}});
    auto& lookup = h.window<catalogues::TFormaConProduct>();
    using Asker = catalogues::TFormaConProduct::Asker;

    std::vector<std::string> titles;
    for (const auto& column : lookup.spec().columns)
        titles.emplace_back(column.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Producto", "Descripción", "Precio", "Existencias"}));

    struct Case
    {
        Asker asker;
        std::string given;
        std::string typed; // "" = nothing typed
        int key;           // Enter or Escape
        std::optional<std::string> picked;
    } cases[] = {
        {Asker::Facturas, "B2", "", keys::kEnter, "B200"},
        {Asker::Compras, "B25", "", keys::kEnter, "B300"}, // the nearest key after the text
        {Asker::Movimientos, "", "C", keys::kEnter, "C400"},
        {Asker::Facturas, "Z", "", keys::kEnter, "C400"}, // past the last key: the last product
        {Asker::Compras, "A", "", keys::kEscape, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given + "|" + c.typed);
        Asker during = Asker::None;
        std::string current;
        h.ui.onModal(shell::win::kConProduct, [&](shell::Window& win) {
            auto& l = dynamic_cast<catalogues::TFormaConProduct&>(win);
            during = l.asker;
            if (!c.typed.empty())
                l.BuscaChange(c.typed);
            // This records the key under the cursor just before Enter or Escape closes the lookup.
            current = l.rows().row(l.currentRow()).cells.at(0);
            l.GridKeyDown(c.key);
        });
        auto picked = lookup.ask(c.asker, c.given);
        EXPECT_EQ(during, c.asker) << "the grid that asked is marked while the lookup is open";
        // Once `ask` returns, the asker is reset to None.
        EXPECT_EQ(lookup.asker, Asker::None);
        ASSERT_EQ(picked.has_value(), c.picked.has_value());
        if (picked) {
            EXPECT_EQ(picked->key, *c.picked);
            EXPECT_EQ(current, *c.picked) << "the product under the cursor";
        }
    }
    // This lambda is called on the spot. A double-click picks the current row, here B200, and
    // returns its description and stock.
    auto picked = [&] {
        h.ui.onModal(shell::win::kConProduct,
                     [](shell::Window& win) { dynamic_cast<catalogues::TFormaConProduct&>(win).GridDblClick(); });
        return lookup.ask(Asker::Facturas, "B2");
    }();
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->description, "Broca");
    EXPECT_EQ(picked->stock, "10.000");
    EXPECT_EQ(h.count(), 4) << "a lookup writes nothing";
}

TEST(Inventario, AfterASaveThatReopensTheTableTheSavedProductIsShownEvenWhenKeysShareTheirStart)
{
    // Product keys are longer than the 20 characters the window used to find again.
    ProductHarness h;
    // With the company line set to "NO", the save reopens the table, as the test name says.
    h.setCompanyLine(config::line::kTablesOpen, "NO");
    // This prefix is 20 characters long, so the two keys differ only at the 21st character.
    std::string shared = "TORNILLO-HEXAGONAL-1";
    h.addProducts({{shared + "/4", "Tornillo de 1/4"}, {shared + "/8", "Tornillo de 1/8"}});
    auto& w = h.inventario();
    w.NavegadorClick(catalogues::NavButton::Last);
    w.BotonCambiosClick();
    w.setFieldText(index(w, "DSCPR_I"), "Tornillo hexagonal de 1/8");
    w.BotonGuardarClick();
    EXPECT_EQ(w.fieldText(w.keyIndex()), shared + "/8");
    EXPECT_EQ(w.fieldText(index(w, "DSCPR_I")), "Tornillo hexagonal de 1/8");
    w.BotonNuevoClick();
    w.setFieldText(w.keyIndex(), shared + "/6");
    w.BotonGuardarClick();
    EXPECT_EQ(w.fieldText(w.keyIndex()), shared + "/6");
    EXPECT_TRUE(h.takeMessages().empty());
}
