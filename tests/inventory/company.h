/*
 * Builds a company for the inventory tests by writing real table files: every company and scratch
 * table is created empty, then movement types and products are appended record by record. The
 * standard lists are function-local statics, so every harness that uses them shares one copy of
 * the same data. makeCompany chains the steps for a fresh installation; the test harnesses call
 * createTables, addTypes and addProducts directly in the same order. Each helper opens its own
 * table handle through open() and drops it on return.
 */
#pragma once
// A company with real movement, product and movement-type tables for the inventory tests (the
// controllers', the command line's and the views').
#include "base/fs.h"
#include "fixtures/company.h"
#include "store/catalog.h"
#include "store/table.h"

#include <string>
#include <vector>

namespace invtest {

// One Inventar.dbf record as addProducts writes it; the numbers default to 0.
struct Product
{
    std::string key;
    std::string description;
    double stock = 0;
    double average = 0;
    double lastCost = 0;
    double price = 0;
};

// Every company table and scratch table created empty and real.
inline void createTables(const fixtures::Installation& inst)
{
    base::FileSystem& fs = base::FileSystem::real();
    store::createCompanyTables(fs, inst.dataFolder);
    store::createScratchTables(fs, inst.programFolder);
}

// The tag is passed through as OpenOptions.tag; callers pass index tags such as ICLPRO when they
// need findKey or a sorted walk.
inline std::unique_ptr<store::Table> open(const std::string& folder, const std::string& file,
                                          const std::string& tag = "")
{
    store::OpenOptions options;
    options.tag = tag;
    return store::openTable(base::FileSystem::real(), folder, file, options);
}

inline void addProducts(const std::string& dataFolder, const std::vector<Product>& products)
{
    auto t = open(dataFolder, "Inventar.dbf");
    for (const Product& p : products) {
        t->append();
        t->setText("CLPRO_I", p.key);
        t->setText("DSCPR_I", p.description);
        t->setNumber("EXIST_I", p.stock);
        t->setNumber("CPROM_I", p.average);
        t->setNumber("ULCOS_I", p.lastCost);
        t->setNumber("PPUBL_I", p.price);
        // Every product is written with costing method PROM.
        t->setText("TICOS_I", "PROM");
        t->post();
    }
}

inline void addTypes(const std::string& dataFolder, const std::vector<std::pair<int, std::string>>& types)
{
    auto t = open(dataFolder, "Comovinv.dbf");
    for (const auto& [number, description] : types) {
        t->append();
        t->setNumber("NUCON_CM", number);
        t->setText("DECON_CM", description);
        t->post();
    }
}

// The list is not in number order (60 comes before 20); tests that see the types sorted get that
// order from the table's tag.
inline const std::vector<std::pair<int, std::string>>& standardTypes()
{
    static const std::vector<std::pair<int, std::string>> types = {
        {1, "Salida por Factura"},    {3, "Salida por Remisión"},  {5, "Salida por Ajuste"},
        {51, "Entrada por Compra"},   {52, "Entrada por Ajuste"},  {57, "Inventario Inicial"},
        {60, "Entrada por Traspaso"}, {20, "Salida por Traspaso"},
    };
    return types;
}

inline const std::vector<Product>& standardProducts()
{
    // Fields in order: key, description, stock, average cost, last cost, public price. FER-0020
    // starts with no stock.
    static const std::vector<Product> products = {
        {"FER-0019", "Martillo de uña 16 oz", 10, 28, 29.5, 45},
        {"FER-0020", "Desarmador plano 1/4", 0, 0, 12, 19.9},
        {"PIN-0100", "Pintura vinílica blanca 19 l", 4, 850, 860, 1290},
    };
    return products;
}

// An installation whose company 1 has the standard types and products.
inline fixtures::Installation makeCompany(const std::string& root)
{
    fixtures::Installation inst = fixtures::makeInstallation(root);
    createTables(inst);
    addTypes(inst.dataFolder, standardTypes());
    addProducts(inst.dataFolder, standardProducts());
    return inst;
}

} // namespace invtest
