/*
 * Defines the product catalogue and its window on top of CatalogueWindow. The spec is built once
 * and drives the shared editing, and the window adds hooks that the shared code calls.
 * recordChanged runs for each record shown: it fills the defaults of a new product, sets a stored
 * negative stock to 0, and updates the key's character count. fieldExited recomputes the stock in
 * sales units when the sales factor is left. The menu commands print a bar-code label, write the
 * key configuration file, open price maintenance and show fiscal data, each only while browsing.
 */
#include "catalogues/inventario.h"

#include "base/codepage.h"
#include "base/error.h"
#include "base/fs.h"
#include "base/money.h"
#include "base/path.h"
#include "catalogues/eleccion.h"
#include "catalogues/etiqueta.h"
#include "catalogues/fieldtext.h"
#include "catalogues/imagen.h"
#include "cfdi/datosfiscales.h"
#include "config/fieldcatalog.h"
#include "config/users.h"
#include "reports/runner.h"
#include "shell/registry.h"
#include "shell/session.h"
#include "shell/ui.h"
#include "shell/windownames.h"
#include "store/transaction.h"

namespace catalogues {

namespace {

// Field names of the product table, shared by the stock correction, the sales-unit recomputation
// and the label.
constexpr const char* kStock = "EXIST_I";
constexpr const char* kFactor = "FACTO_I";
constexpr const char* kStockInSalesUnits = "EXIFA_I";
constexpr const char* kDescription = "DSCPR_I";
// Table t owns records 50t+1 to 50t+49 of the field catalogue; for t = 2 that is 101 to 149.
constexpr int kFieldBlock = 50;     // a table's records in the field catalogue: 50t+1 ..
constexpr int kFieldsPerTable = 49; // .. 50t+49
// How many fields make up the configured key: one choice dialog for each.
constexpr int kKeyConfigFields = 3;

} // namespace

const CatalogueSpec& inventarioSpec()
{
    // A function-local static, so it is built on the first call and the same spec serves every
    // window afterwards.
    static const CatalogueSpec spec{
        .className = shell::win::kInventario,
        .caption = "Inventario",
        .mainFile = "INVENTAR.DBF",
        .keyTag = "ICLPRO",
        .nameTag = "DSCPR_I",
        .keyField = "CLPRO_I",
        .editCopy = "INVEAUX.DBF",
        .fields =
            {
                {.editor = "EditCLPRO_I", .field = "CLPRO_I", .caption = "Clave", .helpLine = 1, .eachKey = true},
                {.editor = "DBEdit1", .field = "CODIG_I", .caption = "Código 2", .helpLine = 3},
                {.editor = "EditDSCPR_I", .field = "DSCPR_I", .caption = "Desc.", .helpLine = 5},
                {.editor = "EditUMEDI_I", .field = "UMEDI_I", .caption = "Medida:", .helpLine = 7},
                {.editor = "EditLIPRO_I", .field = "LIPRO_I", .caption = "Línea:", .helpLine = 9},
                {.editor = "EditUEMPA_I", .field = "UEMPA_I", .caption = "Empaque:", .helpLine = 11},
                {.editor = "EditCLPR_I",
                 .field = "CLPR1_I",
                 .caption = "Proveedor 1:",
                 .helpLine = 13,
                 .lookup = shell::win::kConProvee},
                {.editor = "EditCLPR_I2",
                 .field = "CLPR2_I",
                 .caption = "Proveedor 2:",
                 .helpLine = 15,
                 .lookup = shell::win::kConProvee},
                {.editor = "EditFEULC_I", .field = "FEULC_I", .caption = "Últ. Comp.:", .helpLine = 17},
                {.editor = "EditFEULV_I", .field = "FEULV_I", .caption = "Últ. Vent.:", .helpLine = 19},
                {.editor = "EditPTICA_I", .field = "PTICA_I", .caption = "Tipo de cambio:", .helpLine = 21},
                {.editor = "EditTICOS_I",
                 .field = "TICOS_I",
                 .caption = "Tipo de costeo:",
                 .helpLine = 23,
                 .choiceCaption = "Control",
                 .choices = {"PEPS", "UEPS", "PROM"},
                 .preselected = "PROM"},
                {.editor = "EditPIVA_I", .field = "PIVA1_I", .caption = "Impuesto 1:", .helpLine = 25, .suffix = "%"},
                {.editor = "EditPIVA_I2", .field = "PIVA2_I", .caption = "Impuesto 2:", .helpLine = 27, .suffix = "%"},
                {.editor = "EditSTMIN_I", .field = "STMIN_I", .caption = "Stock mínimo:", .helpLine = 29},
                {.editor = "EditSTMAX_I", .field = "STMAX_I", .caption = "Stock máximo:", .helpLine = 31},
                {.editor = "EditEXIST_I",
                 .field = "EXIST_I",
                 .caption = "Existencias:",
                 .helpLine = 33,
                 .kind = FieldKind::ReadOnly},
                {.editor = "EditCOMRE_I", .field = "COMRE_I", .caption = "Compras por recibir:", .helpLine = 35},
                {.editor = "EditPESUR_I", .field = "PESUR_I", .caption = "Pends. por surtir:", .helpLine = 37},
                {.editor = "EditULCOS_I", .field = "ULCOS_I", .caption = "Últ. Cost:", .helpLine = 39},
                {.editor = "EditCPROM_I", .field = "CPROM_I", .caption = "C.Prom.", .helpLine = 41},
                {.editor = "EditPPUBL_I",
                 .field = "PPUBL_I",
                 .caption = "Precio público:",
                 .helpLine = 43,
                 .amount = true},
                {.editor = "EditPLIS_I", .field = "PLIS2_I", .caption = "Prec. 2:", .helpLine = 45, .amount = true},
                {.editor = "EditPLIS_I2", .field = "PLIS3_I", .caption = "Prec. 3:", .helpLine = 47, .amount = true},
                {.editor = "EditPLIS_I3", .field = "PLIS4_I", .caption = "Prec 4 :", .helpLine = 49, .amount = true},
                {.editor = "EditPMINI_I", .field = "PMINI_I", .caption = "Prec. Mín.", .helpLine = 51, .amount = true},
                {.editor = "EditVANMO_I",
                 .field = "VANMO_I",
                 .caption = "Venta anual monto:",
                 .helpLine = 53,
                 .amount = true},
                {.editor = "EditVANCA_I", .field = "VANCA_I", .caption = "Venta anual cantidad:", .helpLine = 55},
                // Outside the Enter walk: reached with the mouse or Tab.
                {.editor = "DBEdit2", .field = "FACTO_I", .caption = "Factor Venta:", .helpLine = 57, .inWalk = false},
                {.editor = "DBEdit3",
                 .field = "EXIFA_I",
                 .caption = "Exist. en unidades de venta:",
                 .helpLine = 59,
                 .kind = FieldKind::ReadOnly,
                 .inWalk = false},
                {.editor = "Series",
                 .field = "SERIE_I",
                 .caption = "Números de Serie",
                 .helpLine = 61,
                 .kind = FieldKind::Check,
                 .inWalk = false},
                {.editor = "Kit",
                 .field = "KITXX_I",
                 .caption = "Producto Kit",
                 .helpLine = 63,
                 .kind = FieldKind::Check,
                 .inWalk = false},
                {.editor = "PanelImagen",
                 .field = "IMAGE_I",
                 .caption = "Imagen",
                 .helpLine = 65,
                 .kind = FieldKind::Picture,
                 .inWalk = false},
            },
        // The fields a change writes back; the picture, the check boxes and the stock in sales
        // units are set on the edit copy by their own controls and go back with them.
        .copyBack = {"CLPRO_I", "DSCPR_I", "UMEDI_I", "LIPRO_I", "UEMPA_I", "CLPR1_I", "CLPR2_I", "FEULC_I", "FEULV_I",
                     "PTICA_I", "TICOS_I", "PIVA1_I", "PIVA2_I", "STMIN_I", "STMAX_I", "EXIST_I", "COMRE_I", "PESUR_I",
                     "ULCOS_I", "CPROM_I", "PPUBL_I", "PLIS2_I", "PLIS3_I", "PLIS4_I", "PMINI_I", "VANMO_I", "VANCA_I",
                     "CODIG_I", "FACTO_I", "IMAGE_I", "SERIE_I", "KITXX_I", "EXIFA_I"},
        // Sales, purchases and movements post these while the product may be open here.
        .postedFields = {"EXIST_I", "ULCOS_I", "CPROM_I", "FEULC_I", "FEULV_I", "VANMO_I", "VANCA_I"},
        .rightsModule = config::rights::kInventarios,
        .helpLines = "inventa.des",
        .helpText = "\\ayuda\\inventar.rtf",
        .toolbarHelp = {.cambios = 15, .nuevo = 16, .guardar = 17, .buscar = 18, .imprimir = 19},
        .printFormat = {.file = "\\consulta\\inventa.fmt"},
        .previewFormat = {.companyLine = 24},
        .msgFormatMissing = "No Existe",
        .msgDuplicateKey = TFormaInventario::kMsgDuplicateKey,
        .msgChangedKeyUsed = TFormaInventario::kMsgDuplicateKey,
        .keyLength = TFormaInventario::kKeyLength,
        .msgKeyTooLong = TFormaInventario::kMsgKeyTooLong,
    };
    return spec;
}

// Runs the hook once at construction, so the character count label shows a value before any record
// change.
TFormaInventario::TFormaInventario(shell::Session& session) : CatalogueWindow(session, inventarioSpec())
{
    recordChanged();
}

std::vector<std::string> TFormaInventario::reports() const
{
    return {"Lista de Precios",   "Reporte de Existencias",           "Reporte de Stocks",
            "Reporte de Costos",  "Reporte de Vtas. y Comp. Anuales", "Costo del Inventario",
            "Valor de Inventario"};
}

void TFormaInventario::DatosFiscales1Click()
{
    // Only on a shown record while browsing; the key is trimmed of its trailing blanks before it
    // is handed over.
    if (!tablesOpen() || !hasRecord() || mode() != Mode::Browsing)
        return;
    cfdi::showFiscalDataOf(session(), 1, trimRight(fieldText(keyIndex())));
}

std::vector<CatalogueWindow::Command> TFormaInventario::commands()
{
    // Each command is a caption, a menu item name and an action; the actions capture this, so they
    // are valid only while the window lives.
    return {{"Imprime Código", "ImprimeCdigo1", [this] { ImprimeCdigo1Click(); }},
            {"Configura Clave", "ConfiguraClave1", [this] { ConfiguraClave1Click(); }},
            {"Actualiza Precios", "ActualizaPrecios1", [this] { ActualizaPrecios1Click(); }},
            {"Datos Fiscales", "DatosFiscales1", [this] { DatosFiscales1Click(); }}};
}

void TFormaInventario::countKey(const std::string& key)
{
    // Counts characters, not bytes: "AÑO" gives "Caracteres 3" although it takes 4 bytes in UTF-8.
    tamanoCaracteres = "Caracteres " + std::to_string(base::utf8Length(key));
}

void TFormaInventario::recordChanged()
{
    // Each default only fills a field that is still empty, so a value already placed on the new
    // record is kept.
    if (mode() == Mode::New) {
        // A new product starts with no stock, the default costing type and its check boxes clear.
        static const std::pair<const char*, const char*> defaults[] = {
            {"EXIST_I", "0"}, {"TICOS_I", "PROM"}, {"SERIE_I", "N"}, {"KITXX_I", "N"}};
        for (const auto& [name, value] : defaults)
            if (fieldText(fieldNumber(name)).empty())
                setSourceText(name, value);
    }
    // Does nothing outside browsing, so a record being entered or changed is never written from
    // here.
    keepStockOffNegative();
    countKey(fieldText(keyIndex()));
}

void TFormaInventario::fieldTyped(int index, const std::string& text)
{
    // Only the key field counts, and it uses the text as typed, before it reaches the record.
    if (index == keyIndex())
        countKey(text);
}

void TFormaInventario::keepStockOffNegative()
{
    store::Table* t = mainTable();
    // Needs an open table, a record and browsing; otherwise the record is left as it is.
    if (!t || !hasRecord() || mode() != Mode::Browsing)
        return;
    // A table without the stock field is left alone.
    int f = t->fieldIndex(kStock);
    if (f < 0)
        return;
    double stock = 0;
    // A read that fails, or a stock of zero or more, leaves the record untouched.
    if (!step("", [&] { stock = t->getNumber(f); }) || stock >= 0)
        return;
    // Stock is never below zero (the movement rules); a record that holds less is corrected as
    // soon as it is shown, inside a company change of its own.
    try {
        store::Transaction change(session().fs, session().dataFolder());
        // The record is put in edit, set and posted before the company change commits, so the
        // commit covers the written 0.
        t->edit();
        t->setNumber(f, 0.0);
        t->post();
        change.commit();
    } catch (const std::exception&) {
        // Cancels only when a failure left the table in edit, so the cursor is back in browse for
        // the next move.
        if (t->state() != store::EditState::Browse)
            t->cancel();
        message(kMsgPostError);
    }
}

void TFormaInventario::fieldExited(int index)
{
    // Only leaving the sales factor recomputes anything; every other field returns at once.
    if (field(index).field != std::string(kFactor))
        return;
    // The stock in sales units follows the sales factor.
    const store::Table* t = source();
    // Factor times stock: a factor of 12 and a stock of 3.5 give 42 in sales units.
    double product = 0;
    if (!step("", [&] { product = t->number(kFactor) * t->number(kStock); }))
        return;
    // The field's definition gives its number of decimals; fieldIndexOrThrow raises if the table
    // lacks the field.
    const store::FieldDef& def = t->fields().at(static_cast<std::size_t>(t->fieldIndexOrThrow(kStockInSalesUnits)));
    // Written with the field's own decimals, so the text fits what the field stores.
    setSourceText(kStockInSalesUnits, base::fixedDecimal(product, def.decimals));
}

void TFormaInventario::showPicture(int index)
{
    // The viewer is a local, so it exists only for the modal showing and is gone when this
    // returns.
    TFormaImagen viewer(session());
    viewer.showFile(picturePath(index));
    session().showModal(viewer);
}

void TFormaInventario::ImprimeCdigo1Click()
{
    if (!tablesOpen() || !hasRecord() || mode() != Mode::Browsing)
        return;
    // The label carries the key and the description as they are on screen.
    Label label{fieldText(keyIndex()), fieldText(fieldNumber(kDescription))};
    // A key cut to fit the label would scan as another product.
    if (base::utf8Length(label.key) > kLabelKeyLength) {
        message(kMsgLabelKeyTooLong);
        return;
    }
    std::string programFolder = session().programFolder();
    try {
        // The label file is written first; if writing fails, the program is not started.
        writeLabel(session().fs, programFolder, label);
    } catch (const base::IoError& e) {
        message(e.what());
        return;
    }
    // A program that cannot be started is reported with its own message.
    if (!session().ui.startCompanion(kLabelProgram, {labelPath(programFolder)}))
        message(kMsgNoLabelProgram);
}

std::vector<TFormaInventario::KeyField> TFormaInventario::keyFields() const
{
    std::vector<KeyField> fields;
    // Without a main table there is nothing to offer: the list is empty.
    if (!mainTable())
        return fields;
    base::FileSystem& fs = session().fs;
    // The catalogue file is looked up in the program folder, whatever the case of its name.
    std::string catalogue = base::resolveCaseInsensitive(fs, session().programFolder(), config::kFieldCatalogFile);
    try {
        // The table is found by its file name in lowercase; with no catalogue, t is -1 and the
        // loop below does not run.
        int t = fs.exists(catalogue)
                    ? config::fieldCatalogTableNumber(fs, catalogue, base::toLowerAscii(spec().mainFile))
                    : -1;
        // The t >= 0 test keeps t = -1 from reading records -49 onward; for t = 3 the loop reads
        // records 151 to 199.
        for (int r = t * kFieldBlock + 1; t >= 0 && r <= t * kFieldBlock + kFieldsPerTable; ++r) {
            // Items 1, 2 and 3 of a catalogue record are taken as name, description and type.
            KeyField f{config::fieldCatalogItem(fs, catalogue, r, 1), config::fieldCatalogItem(fs, catalogue, r, 2),
                       config::fieldCatalogItem(fs, catalogue, r, 3)};
            // Rows without a name, and rows whose description is "No Disponible", are not offered.
            if (!f.name.empty() && f.description != "No Disponible")
                fields.push_back(f);
        }
    } catch (const base::IoError&) {
        // A catalogue that ends inside the table's block ends the list there.
    }
    // A table the catalogue describes uses only its entries; the table's own fields are the
    // fallback.
    if (!fields.empty())
        return fields;
    // Each field is offered under its own name as its description.
    for (const store::FieldDef& def : mainTable()->fields()) {
        const char* type = "ftString";
        // A date gives ftDate; a numeric or float gives ftFloat with decimals and ftInteger
        // without; every other type gives ftString.
        if (def.type == store::FieldType::Date)
            type = "ftDate";
        else if (def.type == store::FieldType::Numeric || def.type == store::FieldType::Float)
            type = def.decimals > 0 ? "ftFloat" : "ftInteger";
        fields.push_back({def.name, def.name, type});
    }
    return fields;
}

void TFormaInventario::ConfiguraClave1Click()
{
    // Needs only browsing, not a shown record, since the result concerns the table and not a
    // product.
    if (!tablesOpen() || mode() != Mode::Browsing)
        return;
    std::vector<KeyField> fields = keyFields();
    std::string names, types;
    for (int i = 1; i <= kKeyConfigFields; ++i) {
        TFormaEleccion choice(session(), "Configura Clave: Campo " + std::to_string(i));
        for (const KeyField& f : fields)
            choice.choices.push_back(f.description);
        // Each dialog starts on the first field.
        choice.itemIndex = 0;
        session().showModal(choice);
        // A dialog closed without tag 1, or an index outside the list (always the case when the
        // list is empty), ends here and writes nothing, so a partly chosen key is never saved.
        if (choice.tag != 1 || choice.itemIndex < 0 || choice.itemIndex >= static_cast<int>(fields.size()))
            return;
        const KeyField& chosen = fields[static_cast<std::size_t>(choice.itemIndex)];
        // Joined with "+": choosing CLPRO_I, LIPRO_I and DSCPR_I gives "CLPRO_I+LIPRO_I+DSCPR_I",
        // and the types are joined the same way.
        names += (i > 1 ? "+" : "") + chosen.name;
        types += (i > 1 ? "+" : "") + chosen.type;
    }
    // Two lines, names then types, each ending in CR LF, converted from UTF-8 to code page 1252.
    std::string text = base::fromUtf8(names + "\r\n" + types + "\r\n", base::CodePage::Cp1252);
    try {
        // A failed write is shown as a message; the file keeps whatever it held before the
        // attempt.
        session().fs.writeAll(base::joinPath(session().programFolder(), kKeyConfigFile), text);
    } catch (const base::IoError& e) {
        message(e.what());
    }
}

void TFormaInventario::ActualizaPrecios1Click()
{
    // Browsing only; the price maintenance window comes from the session's registry and is shown
    // modally.
    if (!tablesOpen() || mode() != Mode::Browsing)
        return;
    session().showModal(session().registry().get(shell::win::kPreciosInventario));
    // The prices on screen are read again from the file.
    FormActivate();
}

void TFormaInventario::runReport(int index)
{
    // The report engine is given the catalogue name and the index chosen in the Reportes menu.
    reports::runReportOf(session(), "Inventario", index);
}

} // namespace catalogues
