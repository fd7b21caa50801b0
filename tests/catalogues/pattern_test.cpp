// The catalogue pattern as a supplier or product window will use it, on a small article
// catalogue of the test's own: field kinds beyond line editors, F2 lookups and choice lists,
// fields that postings own, opening on a key, its own formats for print and preview, and the
// report hook.
#include "catalogues/eleccion.h"
#include "catalogues/fieldtext.h"
#include "catalogues/lookup.h"
#include "editor/visor.h"
#include "harness.h"

#include "base/money.h"
#include "base/path.h"
#include "formats/interpreter.h"
#include "reports/formatos.h"
#include "shell/windownames.h"

#include <algorithm>

using catalogues::CatalogueField;
using catalogues::CatalogueSpec;
using catalogues::CatalogueWindow;
using catalogues::FieldKind;
using catalogues::Mode;
namespace keys = catalogues::keys;
using cattest::CatalogueHarness;

namespace {

// Index of every field in the window, in the order of articleFields() below.
enum Field
{
    kClave = 1,
    kNombre,
    kActivo,
    kCosteo,
    kVendedor,
    kExistencia,
    kFactor,
    kEnUnidades,
    kSerie,
    kImagen,
};

// Each entry maps an editor to its field. Fields marked inWalk false are left out of Enter/Up/Down
// navigation. ReadOnly, Check and Picture kinds refuse typed text. eachKey sends every keystroke
// to fieldTyped. A lookup entry opens that window on F2. choices make F2 offer a list, with
// preselected marked when the field is empty.
std::vector<CatalogueField> articleFields()
{
    return {
        {.editor = "EditCLAVE_X", .field = "CLAVE_X", .caption = "Clave:", .eachKey = true},
        {.editor = "EditNOMBR_X", .field = "NOMBR_X", .caption = "Nombre:"},
        {.editor = "EditACTIV_X", .field = "ACTIV_X", .caption = "Activo:"},
        {.editor = "EditTICOS_X",
         .field = "TICOS_X",
         .caption = "Tipo de costeo:",
         .choiceCaption = "Control",
         .choices = {"PEPS", "UEPS", "PROM"},
         .preselected = "PROM"},
        {.editor = "EditCLVEN_X", .field = "CLVEN_X", .caption = "Vendedor:", .lookup = shell::win::kConVendedores},
        {.editor = "EditEXIST_X", .field = "EXIST_X", .caption = "Existencias:", .kind = FieldKind::ReadOnly},
        {.editor = "DBEdit2", .field = "FACTO_X", .caption = "Factor Venta:", .inWalk = false},
        {.editor = "DBEdit3", .field = "EXIFA_X", .caption = "", .kind = FieldKind::ReadOnly, .inWalk = false},
        {.editor = "Series",
         .field = "SERIE_X",
         .caption = "Números de Serie",
         .kind = FieldKind::Check,
         .inWalk = false},
        {.editor = "PanelImagen", .field = "IMAGE_X", .caption = "", .kind = FieldKind::Picture, .inWalk = false},
    };
}

// Two function-local statics are built once and then reused. inPlace is a copy of withCopy with no
// edit-copy file, so that changes are made directly in Articulo.dbf. postedFields lists the
// columns a save must not overwrite with what the window last read.
const CatalogueSpec& articleSpec(bool editCopy)
{
    static const CatalogueSpec withCopy{
        .className = "TFormaArticulos",
        .caption = "Artículos",
        .mainFile = "Articulo.dbf",
        .keyTag = "ICLAVEX",
        .nameTag = "NOMBR_X",
        .keyField = "CLAVE_X",
        .editCopy = "ArtiAux.dbf",
        .fields = articleFields(),
        .copyBack = {"CLAVE_X", "NOMBR_X", "ACTIV_X", "TICOS_X", "CLVEN_X", "EXIST_X", "FACTO_X", "EXIFA_X", "SERIE_X",
                     "IMAGE_X"},
        .postedFields = {"EXIST_X", "VANMO_X"},
        .rightsModule = config::rights::kInventarios,
        .printFormat = {.file = "\\consulta\\articulo.fmt"},
        .previewFormat = {.companyLine = 24},
        .msgDuplicateKey = "La Clave del Artículo ya Existe",
        .msgChangedKeyUsed = "La Clave del Artículo está Repetida",
    };
    static const CatalogueSpec inPlace = [] {
        CatalogueSpec s = withCopy;
        s.editCopy = "";
        return s;
    }();
    return editCopy ? withCopy : inPlace;
}

// What the article window adds to the shared behaviour.
class Articles : public CatalogueWindow
{
public:
    // editCopy picks which of the two specs the window is built on.
    Articles(shell::Session& session, bool editCopy) : CatalogueWindow(session, articleSpec(editCopy)) {}

    // The summary shows only the key-length text kept by fieldTyped.
    std::vector<std::string> summary() const override { return {tamano}; }
    // Two report names, so ReportClick indexes 0 and 1 are valid and 2 is not.
    std::vector<std::string> reports() const override { return {"Existencias", "Costos"}; }

    std::string tamano; // "Caracteres n" while the key is typed
    std::vector<int> reportsRun;
    int openedForKeyCalls = 0;

protected:
    // Called on each keystroke only for fields with eachKey. In this spec only the key has it. For
    // example, typing "ABC" leaves "Caracteres 3".
    void fieldTyped(int index, const std::string& text) override
    {
        if (index == kClave)
            tamano = "Caracteres " + std::to_string(text.size());
    }
    // Only leaving the factor field recomputes EXIFA_X. It multiplies FACTO_X by EXIST_X as read
    // from source() and rounds to two decimals. For example, 2.5 × 12 gives "30.00".
    void fieldExited(int index) override
    {
        if (index != kFactor)
            return;
        const store::Table* t = source();
        setSourceText("EXIFA_X", base::fixedDecimal(t->number("FACTO_X") * t->number("EXIST_X"), 2));
    }
    void runReport(int index) override { reportsRun.push_back(index); }
    // Counts how many times the window was opened through a key rather than by activation.
    void openedForKey() override { ++openedForKeyCalls; }
};

struct Article
{
    std::string key;
    std::string name;
    // EXIST_X and VANMO_X, the two posted columns.
    double exist = 0;
    double vanmo = 0;
    char activo = ' '; // stored as it is: 'T', 'F', '?' or blank
};

class ArticleHarness : public CatalogueHarness
{
public:
    ArticleHarness()
    {
        // Widths here fix the byte layout that addArticles patches. ICLAVEX orders by key and
        // NOMBR_X by name.
        store::TableDef def;
        def.fields = {{"CLAVE_X", store::FieldType::Character, 5, 0}, {"NOMBR_X", store::FieldType::Character, 30, 0},
                      {"ACTIV_X", store::FieldType::Logical, 1, 0},   {"TICOS_X", store::FieldType::Character, 4, 0},
                      {"CLVEN_X", store::FieldType::Character, 5, 0}, {"EXIST_X", store::FieldType::Numeric, 12, 2},
                      {"FACTO_X", store::FieldType::Numeric, 10, 2},  {"EXIFA_X", store::FieldType::Numeric, 12, 2},
                      {"SERIE_X", store::FieldType::Character, 1, 0}, {"IMAGE_X", store::FieldType::Character, 60, 0},
                      {"VANMO_X", store::FieldType::Numeric, 12, 2}};
        def.indexes = {{"ICLAVEX", "CLAVE_X", false, false, ""}, {"NOMBR_X", "NOMBR_X", false, false, ""}};
        store::createTable(fs, inst.dataFolder, "Articulo.dbf", def)->close();
    }

    void addArticles(const std::vector<Article>& articles)
    {
        auto t = open("Articulo.dbf");
        for (const auto& a : articles) {
            // ACTIV_X is not set here. It is patched in the file afterwards.
            t->append();
            t->setText("CLAVE_X", a.key);
            t->setText("NOMBR_X", a.name);
            t->setNumber("EXIST_X", a.exist);
            t->setNumber("VANMO_X", a.vanmo);
            t->post();
        }
        // Releases the table before the file bytes are rewritten.
        t.reset();
        // The logical field byte is written as it is, whatever the engine writes for a value.
        std::string path = base::joinPath(inst.dataFolder, "Articulo.dbf");
        std::string bytes = fs.readAll(path);
        // In the dBase header, bytes 8–9 hold the header size and bytes 10–11 the record size,
        // both little-endian.
        std::size_t header = static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8;
        std::size_t length = static_cast<unsigned char>(bytes[10]) | static_cast<unsigned char>(bytes[11]) << 8;
        for (std::size_t i = 0; i < articles.size(); ++i)
            bytes[header + i * length + 1 + 5 + 30] = articles[i].activo;
        fs.writeAll(path, bytes);
    }

    // A posting (a sale, a movement) writes to the article while the window has it open.
    void post(const std::string& key, const std::string& field, double value)
    {
        // Opens its own handle, separate from the window's. A write here is one the window does
        // not see.
        auto t = open("Articulo.dbf", "ICLAVEX");
        ASSERT_TRUE(t->findKey(store::Value{key}));
        t->edit();
        t->setNumber(field, value);
        t->post();
    }

    Articles& articles(bool editCopy = true)
    {
        // One window per mode is created lazily and reused on later calls, so state carries
        // between calls in a test.
        auto& w = editCopy ? m_withCopy : m_inPlace;
        if (!w) {
            w = std::make_unique<Articles>(session, editCopy);
            w->usuario = "0";
        }
        // Shown on every call, including after the first.
        session.show(*w);
        return *w;
    }

private:
    std::unique_ptr<Articles> m_withCopy, m_inPlace;
};

std::string stored(ArticleHarness& h, const std::string& fields)
{
    // Each row holds the requested fields joined by ":" in key order. Rows are joined with "|",
    // for example "A1:3.00:36.00|A2:…".
    auto rows = h.keys("Articulo.dbf", "ICLAVEX", fields);
    std::string out;
    for (const auto& r : rows)
        out += (out.empty() ? "" : "|") + r;
    return out;
}

} // namespace

TEST(CataloguePattern, AnUnknownLogicalShowsBlankAndARewriteKeepsIt)
{
    // Runs once with an edit copy and once editing the table in place. The same behaviour is
    // required of both.
    for (bool editCopy : {true, false}) {
        SCOPED_TRACE(editCopy ? "edit copy" : "in place");
        ArticleHarness h;
        h.addArticles({{"A1", "Desconocido", 0, 0, '?'},
                       {"A2", "En blanco", 0, 0, ' '},
                       {"A3", "Sí", 0, 0, 'T'},
                       {"A4", "No", 0, 0, 'F'}});
        auto& w = h.articles(editCopy);
        std::vector<std::string> shown;
        // Reads the field and then moves to the next record, in key order A1..A4.
        for (int i = 0; i < 4; ++i) {
            shown.push_back(w.fieldText(kActivo));
            w.NavegadorClick(catalogues::NavButton::Next);
        }
        // '?' and blank both show as empty. Only 'T' and 'F' show as themselves.
        EXPECT_EQ(shown, (std::vector<std::string>{"", "", "T", "F"}));

        w.NavegadorClick(catalogues::NavButton::First);
        w.BotonCambiosClick();
        w.setFieldText(kNombre, "Desconocido todavía");
        // The save rewrites the record. An unknown logical must stay blank rather than be turned
        // into false.
        w.BotonGuardarClick();
        EXPECT_TRUE(h.takeMessages().empty());
        auto t = h.open("Articulo.dbf", "ICLAVEX");
        ASSERT_TRUE(t->findKey(store::Value{std::string("A1")}));
        EXPECT_EQ(t->text("NOMBR_X"), "Desconocido todavía");
        EXPECT_TRUE(t->isBlank(t->fieldIndex("ACTIV_X"))) << "no \"F\" written for an unknown value";
        EXPECT_EQ(catalogues::displayText(*t, t->fieldIndex("ACTIV_X")), "");
    }
}

TEST(CataloguePattern, TheWalkSkipsFieldsOutsideItAndReadOnlyFieldsTakeNoTyping)
{
    ArticleHarness h;
    h.addArticles({{"A1", "Uno", 12}});
    auto& w = h.articles();
    w.BotonCambiosClick();
    std::vector<int> walk{w.focusIndex};
    // Seven Enters from the key. The walk skips every inWalk-false field, still stops on the
    // read-only Existencias, and wraps back to the key after it.
    for (int i = 0; i < 7; ++i) {
        w.FieldKeyDown(keys::kEnter);
        walk.push_back(w.focusIndex);
    }
    EXPECT_EQ(walk, (std::vector<int>{kClave, kNombre, kActivo, kCosteo, kVendedor, kExistencia, kClave, kNombre}));
    w.FieldKeyDown(keys::kUp);
    w.FieldKeyDown(keys::kUp);
    EXPECT_EQ(w.focusIndex, kClave) << "Up from the first field stays there";
    // A field outside the walk, reached by the mouse, goes on into the walk.
    w.focusField(kFactor);
    w.FieldKeyDown(keys::kDown);
    EXPECT_EQ(w.focusIndex, kClave);

    // Each of these is refused with no message. The read-only value still shows EXIST_X as 12.00.
    EXPECT_FALSE(w.setFieldText(kExistencia, "99"));
    EXPECT_FALSE(w.setFieldText(kEnUnidades, "99"));
    EXPECT_FALSE(w.setFieldText(kSerie, "S")) << "a check box is ticked, not typed";
    EXPECT_EQ(w.fieldText(kExistencia), "12.00");
    EXPECT_TRUE(h.takeMessages().empty());
}

TEST(CataloguePattern, AValueComputedWhenItsFieldIsLeft)
{
    ArticleHarness h;
    h.addArticles({{"A1", "Uno", 12}});
    auto& w = h.articles();
    w.BotonCambiosClick();
    w.focusField(kFactor);
    w.setFieldText(kFactor, "2.5");
    // The computed field is still empty because fieldExited has not run yet.
    EXPECT_EQ(w.fieldText(kEnUnidades), "") << "nothing until the field is left";
    w.focusField(kNombre);
    EXPECT_EQ(w.fieldText(kEnUnidades), "30.00");
    // Saving from the field computes it too.
    w.focusField(kFactor);
    w.setFieldText(kFactor, "3");
    // Saving while focus is still on Factor runs the exit first, so 3 × 12 stores 36.00.
    w.BotonGuardarClick();
    EXPECT_EQ(stored(h, "CLAVE_X,FACTO_X,EXIFA_X"), "A1:3.00:36.00");
}

TEST(CataloguePattern, CheckBoxesAndThePictureStoreWhatTheyShow)
{
    ArticleHarness h;
    h.addArticles({{"A1", "Uno"}});
    std::string bitmap = base::joinPath(h.inst.programFolder, "foto.BMP");
    // The file on disk is spelled with an upper-case extension, unlike the path answered below.
    h.fs.writeAll(bitmap, "BM");
    auto& w = h.articles();
    EXPECT_FALSE(w.isChecked(kSerie));
    EXPECT_EQ(w.pictureCaption(kImagen), "Imagen");
    // Ticking is refused while browsing.
    EXPECT_FALSE(w.setChecked(kSerie, true)) << "only while entering or changing";

    // Browsing, a double click shows the picture; there is none.
    w.PictureDblClick(kImagen);
    EXPECT_EQ(h.takeMessages(), std::vector<std::string>{"No Tiene Imágen"});

    w.BotonCambiosClick();
    EXPECT_TRUE(w.setChecked(kSerie, true));
    EXPECT_TRUE(w.isChecked(kSerie));
    // While changing, a double click asks for a .bmp in the program folder. The answer is matched
    // to the file as it exists on disk.
    h.ui.fileAnswers = {base::joinPath(h.inst.programFolder, "foto.bmp")};
    w.PictureDblClick(kImagen);
    EXPECT_EQ(h.ui.fileQuestions, std::vector<std::string>{"Imagen|" + h.inst.programFolder + "|*.bmp"});
    EXPECT_EQ(w.pictureCaption(kImagen), bitmap) << "the file as the folder spells it";
    EXPECT_EQ(w.picturePath(kImagen), bitmap);
    w.BotonGuardarClick();
    // A ticked box stores "S", and the picture stores its full path.
    EXPECT_EQ(stored(h, "CLAVE_X,SERIE_X,IMAGE_X"), "A1:S:" + bitmap);

    // A file that is not there leaves the panel without a picture.
    w.BotonCambiosClick();
    h.ui.fileAnswers = {base::joinPath(h.inst.programFolder, "no-esta.bmp")};
    // The answered file does not exist, so the path is cleared. The unticked box then stores "N".
    w.PictureDblClick(kImagen);
    EXPECT_EQ(w.pictureCaption(kImagen), "Imagen");
    w.setChecked(kSerie, false);
    w.BotonGuardarClick();
    EXPECT_EQ(stored(h, "CLAVE_X,SERIE_X,IMAGE_X"), "A1:N:");
    EXPECT_TRUE(h.takeMessages().empty());
}

TEST(CataloguePattern, EveryKeystrokeReachesAFieldThatAsksForThem)
{
    ArticleHarness h;
    auto& w = h.articles();
    // Browsing, so the keystroke does not reach fieldTyped.
    w.FieldChange(kClave, "AB");
    EXPECT_EQ(w.tamano, "") << "not while browsing";
    w.BotonNuevoClick();
    for (const char* typed : {"A", "AB", "ABC"})
        w.FieldChange(kClave, typed);
    EXPECT_EQ(w.summary(), std::vector<std::string>{"Caracteres 3"});
    // The name field lacks eachKey, so it leaves tamano unchanged.
    w.FieldChange(kNombre, "Nombre largo");
    EXPECT_EQ(w.tamano, "Caracteres 3") << "only the fields that ask";
}

TEST(CataloguePattern, F2OpensTheLookupAtTheNearestKeyAndWritesThePick)
{
    ArticleHarness h;
    h.addArticles({{"A1", "Uno"}});
    h.addSalespeople({{"V01", "Ana"}, {"V02", "Beto"}, {"V05", "Eva"}});
    auto& w = h.articles();
    w.BotonCambiosClick();
    w.focusField(kVendedor);
    // No salesperson is V03. The lookup opens on V05, the next key after it, with V03 in its
    // search box.
    w.setFieldText(kVendedor, "V03");
    std::string startedAt, searchBox;
    h.ui.onModal(shell::win::kConVendedores, [&](shell::Window& lw) {
        auto& lookup = static_cast<catalogues::TFormaConVendedores&>(lw);
        startedAt = lookup.rows().row(lookup.currentRow()).cells[0];
        searchBox = lookup.busca;
        lookup.GridKeyDown(keys::kEnter);
    });
    w.FieldKeyDown(keys::kF2);
    EXPECT_EQ(startedAt, "V05");
    EXPECT_EQ(searchBox, "V03");
    EXPECT_EQ(w.fieldText(kVendedor), "V05");
    // Focus returns to the field after the pick.
    EXPECT_EQ(w.focusIndex, kVendedor);

    // Escape in the lookup writes nothing.
    h.ui.onModal(shell::win::kConVendedores,
                 [](shell::Window& lw) { static_cast<catalogues::LookupWindow&>(lw).GridKeyDown(keys::kEscape); });
    w.FieldKeyDown(keys::kF2);
    EXPECT_EQ(w.fieldText(kVendedor), "V05");
    // Every handler set up with onModal has been consumed.
    EXPECT_TRUE(h.ui.allAnswersUsed());
}

TEST(CataloguePattern, F2OnAFieldWithChoicesOffersThemAndWritesTheOneTaken)
{
    ArticleHarness h;
    h.addArticles({{"A1", "Uno"}});
    auto& w = h.articles();
    w.BotonNuevoClick();
    w.setFieldText(kClave, "A2");
    w.focusField(kCosteo);
    struct Step
    {
        // A new record has an empty TICOS_X, so the first list marks the preselected PROM at index
        // 2. Later lists mark the value already in the field.
        int marked; // what the list marked when it opened
        // Escape leaves the field as it was, so UEPS stays after the third step.
        int pick;   // -1 = cancelled
        const char* result;
    } steps[] = {{2, 0, "PEPS"}, {0, 1, "UEPS"}, {1, -1, "UEPS"}};
    for (const auto& s : steps) {
        int marked = -2;
        std::string caption;
        std::vector<std::string> choices;
        h.ui.onModal(shell::win::kEleccion, [&](shell::Window& cw) {
            auto& choice = static_cast<catalogues::TFormaEleccion&>(cw);
            marked = choice.itemIndex;
            caption = choice.caption;
            choices = choice.choices;
            if (s.pick < 0) {
                choice.ListaKeyDown(keys::kEscape);
            } else {
                choice.ListaClick(s.pick);
                choice.ListaKeyDown(keys::kEnter);
            }
        });
        w.FieldKeyDown(keys::kF2);
        EXPECT_EQ(marked, s.marked) << s.result;
        EXPECT_EQ(w.fieldText(kCosteo), s.result);
        EXPECT_EQ(caption, "Control");
        EXPECT_EQ(choices, (std::vector<std::string>{"PEPS", "UEPS", "PROM"}));
    }
    w.BotonGuardarClick();
    // A1 was added without TICOS_X and stays blank. A2 stores the last choice taken.
    EXPECT_EQ(stored(h, "CLAVE_X,TICOS_X"), "A1:|A2:UEPS");
    EXPECT_TRUE(h.ui.allAnswersUsed());
}

TEST(CataloguePattern, ASaveNeverRollsBackWhatPostingsWroteMeanwhile)
{
    // EXIST_X is copied back from the edit copy; VANMO_X has no editor. Both are posted fields.
    struct Case
    {
        bool editCopy;
        // With a posting, EXIST_X and VANMO_X keep the posted 7 and 250 after the save, whether or
        // not an edit copy is used. Without one, they keep 10 and 100.
        bool posting;         // a posting wrote EXIST_X 7 and VANMO_X 250 while the change was open
        const char* expected; // CLAVE:NOMBR:EXIST:VANMO after the save
    } cases[] = {
        {true, false, "A1:Cambiado:10.00:100.00"},
        {true, true, "A1:Cambiado:7.00:250.00"},
        {false, false, "A1:Cambiado:10.00:100.00"},
        {false, true, "A1:Cambiado:7.00:250.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.editCopy ? "edit copy" : "in place") + (c.posting ? ", posted" : ""));
        ArticleHarness h;
        h.addArticles({{"A1", "Uno", 10, 100}});
        auto& w = h.articles(c.editCopy);
        w.BotonCambiosClick();
        w.setFieldText(kNombre, "Cambiado");
        if (c.posting) {
            // Writes through a separate handle while the change is still open in the window.
            h.post("A1", "EXIST_X", 7);
            h.post("A1", "VANMO_X", 250);
        }
        w.BotonGuardarClick();
        EXPECT_TRUE(h.takeMessages().empty());
        EXPECT_EQ(stored(h, "CLAVE_X,NOMBR_X,EXIST_X,VANMO_X"), c.expected);
    }
}

TEST(CataloguePattern, OpeningOnAKeyForAnotherWindow)
{
    ArticleHarness h;
    h.addArticles({{"A1", "Uno"}, {"A2", "Dos"}, {"A3", "Tres"}});
    // Built directly and never shown, so showKey has to open the tables itself.
    Articles w(h.session, true);
    w.usuario = "0";
    EXPECT_TRUE(w.showKey("A2")) << "the tables open without an activation";
    EXPECT_EQ(w.fieldText(kNombre), "Dos");
    // The hook runs only on the first open through a key. The later successful showKey keeps the
    // count at 1.
    EXPECT_EQ(w.openedForKeyCalls, 1);
    // "A" is only a prefix of the stored keys, so it finds nothing.
    EXPECT_FALSE(w.showKey("A")) << "the key is found exactly";
    EXPECT_TRUE(w.showKey("A3"));
    EXPECT_EQ(w.openedForKeyCalls, 1);

    // A record being entered is not left for another one.
    w.BotonNuevoClick();
    w.setFieldText(kClave, "A9");
    // Refused while entering. The mode and the typed key stay, and the cancel below leaves the
    // file with the original three keys.
    EXPECT_FALSE(w.showKey("A1"));
    EXPECT_EQ(w.mode(), Mode::New);
    EXPECT_EQ(w.fieldText(kClave), "A9");
    w.CancelaMovimiento1Click();
    EXPECT_EQ(stored(h, "CLAVE_X"), "A1|A2|A3");
}

TEST(CataloguePattern, PrintAndPreviewRunTheirOwnFormats)
{
    ArticleHarness h;
    h.addArticles({{"A1", "Uno"}});
    h.fs.makeDirectories(base::joinPath(h.inst.programFolder, "consulta"));
    h.fs.writeAll(base::joinPath(h.inst.programFolder, "consulta/articulo.fmt"), "@10,5,CLAVE_X\r\n");
    h.fs.writeAll(base::joinPath(h.inst.programFolder, "consulta/vista.fmt"), "@10,5,NOMBR_X\r\n");
    h.setCompanyLine(24, "vista.fmt");
    auto& w = h.articles();
    EXPECT_EQ(w.chosenFormat, base::joinPath(h.inst.programFolder, "consulta/articulo.fmt"));
    EXPECT_EQ(w.previewFormat, formats::formatPath(h.inst.programFolder, "vista.fmt"));

    h.ui.printTargets = {{shell::PrintTarget::Kind::Printer, "", ""}};
    w.BotonImprimirClick();
    EXPECT_EQ(h.ui.printout.texts(), std::vector<std::string>{"A1"});

    editortest::answerViewer(h.ui, true);
    h.ui.printTargets = {{shell::PrintTarget::Kind::Printer, "", ""}};
    w.BotonPreliminarClick();
    // The printout keeps both runs. The print gave A1, and printing from the preview adds Uno from
    // the preview format.
    EXPECT_EQ(h.ui.printout.texts(), (std::vector<std::string>{"A1", "Uno"})) << "what was previewed is printed";
    EXPECT_TRUE(h.takeMessages().empty());

    // Choosing a format changes only the print format of a catalogue that has its own preview.
    h.fs.writeAll(base::joinPath(h.inst.programFolder, "consulta/otro.fmt"), "@10,5,NOMBR_X\r\n");
    h.ui.onModal(shell::win::kFormatos, [](shell::Window& d) {
        auto& formats = static_cast<reports::TFormaFormatos&>(d);
        auto it = std::find(formats.formats.begin(), formats.formats.end(), "otro.fmt");
        ASSERT_NE(it, formats.formats.end());
        // Picks otro.fmt by its position in the dialog's list.
        formats.FormatoDblClick(static_cast<int>(it - formats.formats.begin()));
    });
    w.ElegirFormato1Click();
    EXPECT_EQ(w.chosenFormat, base::joinPath(h.inst.programFolder, "consulta/otro.fmt"));
    EXPECT_EQ(w.previewFormat, formats::formatPath(h.inst.programFolder, "vista.fmt"));
}

TEST(CataloguePattern, ReportsRunThroughTheCataloguesHookOnlyWhenNothingIsPending)
{
    ArticleHarness h;
    h.addArticles({{"A1", "Uno"}});
    auto& w = h.articles();
    // Report 1 runs. Report 2 is outside the two names and is ignored.
    w.ReportClick(1);
    w.ReportClick(2); // no such report
    w.BotonCambiosClick();
    // A change is pending, so the report does not run.
    w.ReportClick(0);
    EXPECT_EQ(w.reportsRun, std::vector<int>{1});
    // A catalogue's own reports start with the conditions dialog of the report engine.
    auto& v = h.vendedor();
    h.ui.onModal(shell::win::kFormatos,
                 [](shell::Window& d) { static_cast<reports::TFormaFormatos&>(d).BotonCancelarClick(); });
    v.ReportClick(0);
    EXPECT_EQ(h.ui.modals.back(), shell::win::kFormatos);
    EXPECT_TRUE(h.takeMessages().empty());
}

TEST(CataloguePattern, EachCatalogueNamesItsOwnDuplicateKeys)
{
    ArticleHarness h;
    h.addArticles({{"A1", "Uno"}, {"A2", "Dos"}});
    auto& w = h.articles();
    w.BotonNuevoClick();
    // A1 already exists, so the save shows msgDuplicateKey and writes nothing.
    w.setFieldText(kClave, "A1");
    w.BotonGuardarClick();
    EXPECT_EQ(h.takeMessages(), std::vector<std::string>{"La Clave del Artículo ya Existe"});
    w.CancelaMovimiento1Click();
    w.BotonCambiosClick();
    // Changing A1's key to A2, which is already used, shows msgChangedKeyUsed. Both keys stay as
    // they were.
    w.setFieldText(kClave, "A2");
    w.BotonGuardarClick();
    EXPECT_EQ(h.takeMessages(), std::vector<std::string>{"La Clave del Artículo está Repetida"});
    EXPECT_EQ(stored(h, "CLAVE_X"), "A1|A2");
}
