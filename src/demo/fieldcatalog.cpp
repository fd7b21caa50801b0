#include "demo/demo.h"

#include "base/path.h"
#include "config/fieldcatalog.h"
#include "store/catalog.h"

#include <stdexcept>

// Layout of the shipped "confcamp.cmp". Two kinds of reader look fields up in it:
// - the format-field screen shows fixed record ranges (Clientes 1-18, ...), numbering each entry
//   from 0 within its range as the format language numbers fields;
// - the query, report, SQL and browser windows read records 50t+1..50t+49 for the table whose
//   entry is number t, and the supplier window's non-indexed search reads t+1..t+49.
// The first seven blocks of 50 records therefore hold the format-field ranges, under entries
// that name no table; every table then gets its own block. Proveedo's entry is placed at 46 so
// that t+1 falls on the first supplier field of its format range (record 47) as well.

namespace demo {

namespace {

constexpr int kBlock = 50;
constexpr int kFormatBlocks = 7; // records 0..349 hold the format-field ranges
constexpr const char* kFormatEntryName = "(campos de formato)";
constexpr const char* kUnavailable = "No Disponible";

std::string typeName(const store::FieldSpec& f)
{
    switch (f.type) {
    case store::FieldType::Character:
        return "ftString";
    case store::FieldType::Date:
        return "ftDate";
    case store::FieldType::Logical:
        return "ftBoolean";
    case store::FieldType::Memo:
        return "ftMemo";
    case store::FieldType::Money:
        return "ftCurrency";
    case store::FieldType::Numeric:
    case store::FieldType::Float:
        if (f.decimals > 0 || f.width > 9)
            return "ftFloat";
        return f.width <= 4 ? "ftSmallint" : "ftInteger";
    default:
        return "ftFloat";
    }
}

std::string displayPattern(const store::FieldSpec& f)
{
    if (f.type == store::FieldType::Date)
        return "dd/MM/yyyy";
    if (f.type == store::FieldType::Money || (f.type == store::FieldType::Numeric && f.decimals == 2))
        return "###,###,##0.00";
    if (f.type == store::FieldType::Numeric && f.decimals > 0)
        return "###,##0." + std::string(static_cast<std::size_t>(std::min(f.decimals, 4)), '0');
    if (f.type == store::FieldType::Numeric)
        return "0";
    return "";
}

config::FieldCatalogRecord fieldRecord(const store::FieldSpec& f, int position)
{
    return config::FieldCatalogRecord{std::to_string(position), f.name,           f.description, typeName(f),
                                      std::to_string(f.width),  displayPattern(f)};
}

config::FieldCatalogRecord filler()
{
    return config::FieldCatalogRecord{"", "", kUnavailable, "", "", ""};
}

std::string lower(const std::string& s)
{
    return base::toLowerAscii(s);
}

std::vector<config::FieldCatalogRecord> formatRegion()
{
    std::vector<config::FieldCatalogRecord> records(kFormatBlocks * kBlock, filler());
    std::vector<bool> used(records.size(), false);
    for (const auto& range : formatFieldRanges()) {
        const store::TableSpec* spec = store::findTable(range.fileName);
        if (!spec || static_cast<int>(spec->fields.size()) < range.last - range.first + 1)
            throw std::logic_error("rango de campos de formato sin tabla suficiente: " + range.title);
        for (std::size_t i = 0; i < spec->fields.size(); ++i) {
            std::size_t at = static_cast<std::size_t>(range.first) + i;
            if (at >= records.size() || used[at])
                throw std::logic_error("los campos de " + range.fileName + " se enciman en el catálogo");
            used[at] = true;
            records[at] = fieldRecord(spec->fields[i], static_cast<int>(i));
        }
    }
    return records;
}

config::FieldCatalogTable tableBlock(const store::TableSpec& spec)
{
    if (spec.fields.size() >= kBlock)
        throw std::logic_error("demasiados campos para el catálogo: " + spec.fileName);
    config::FieldCatalogTable block{lower(spec.fileName), {}};
    block.fields.push_back(config::FieldCatalogRecord{"", "", lower(spec.fileName), "", "", ""});
    for (std::size_t i = 0; i < spec.fields.size(); ++i)
        block.fields.push_back(fieldRecord(spec.fields[i], static_cast<int>(i)));
    block.fields.resize(kBlock, filler());
    return block;
}

config::FieldCatalogTable emptyBlock(std::vector<config::FieldCatalogRecord> records)
{
    records.resize(kBlock, filler());
    return config::FieldCatalogTable{kFormatEntryName, std::move(records)};
}

} // namespace

const std::vector<FormatFieldRange>& formatFieldRanges()
{
    static const std::vector<FormatFieldRange> ranges = {
        {"Clientes", "Cliente.dbf", 1, 18},        {"Vendedores", "Vendedor.dbf", 31, 34},
        {"Proveedores", "Proveedo.dbf", 47, 61},   {"Facturas", "Facturae.dbf", 74, 101},
        {"Compras", "Comprase.dbf", 135, 151},     {"Mov. Inventario", "Movinven.dbf", 185, 196},
        {"Inventarios", "Inventar.dbf", 228, 255}, {"Ctas. Cobrar", "Cucobrar.dbf", 268, 280},
        {"Ctas. Pagar", "Cuepagar.dbf", 295, 306},
    };
    return ranges;
}

std::vector<config::FieldCatalogTable> shippedFieldCatalog()
{
    std::vector<config::FieldCatalogTable> blocks;
    auto region = formatRegion();
    for (int b = 0; b < kFormatBlocks; ++b)
        blocks.push_back(emptyBlock({region.begin() + b * kBlock, region.begin() + (b + 1) * kBlock}));

    const store::TableSpec* supplier = store::findTable("Proveedo.dbf");
    int supplierEntry = 0;
    for (const auto& range : formatFieldRanges())
        if (range.fileName == supplier->fileName)
            supplierEntry = range.first - 1;

    std::vector<const store::TableSpec*> tables;
    // Purchase order lines are looked up as purchase receipt lines. The program folder's tables
    // have no entry: nothing looks them up, and their names do not fit a 10-character slot.
    for (const auto& spec : store::companyTables())
        if (&spec != supplier && !base::equalsIgnoreCase(spec.fileName, "Ordendet.dbf"))
            tables.push_back(&spec);

    // Entries after the format blocks, with the supplier at its fixed entry; the gap before it
    // gets empty blocks.
    const std::size_t supplierAt = static_cast<std::size_t>(supplierEntry - kFormatBlocks);
    if (tables.size() < supplierAt)
        tables.resize(supplierAt, nullptr);
    tables.insert(tables.begin() + static_cast<std::ptrdiff_t>(supplierAt), supplier);
    for (const auto* spec : tables)
        blocks.push_back(spec ? tableBlock(*spec) : emptyBlock({}));
    return blocks;
}

void writeShippedFieldCatalog(base::FileSystem& fs, const std::string& programFolder)
{
    config::writeFieldCatalog(fs, base::joinPath(programFolder, config::kFieldCatalogFile), shippedFieldCatalog());
}

} // namespace demo
