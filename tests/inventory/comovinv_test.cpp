// The movement-type catalogue: rows added and saved, cells changed in place, the reserved types
// kept.
#include "inventory/comovinv.h"
#include "inventory/company.h"
#include "program/harness.h"

#include <gtest/gtest.h>

namespace {

using inventory::TFormacomovinv;

// Installs the tables and standard types, logs in, clears the login's messages so checks see only
// the window's own, then creates the catalogue through the registry and runs FormActivate before
// any test step.
struct TypesHarness : Harness
{
    TypesHarness()
    {
        invtest::createTables(inst);
        invtest::addTypes(inst.dataFolder, invtest::standardTypes());
        login("admin");
        ui.messages.clear();
        catalogue = session.registry().create(shell::win::kComovinv);
        window().FormActivate();
    }
    TFormacomovinv& window() { return dynamic_cast<TFormacomovinv&>(*catalogue); }
    // Reads comovinv.dbf in the order of the ITIPMOV tag, one "number description" string per
    // record.
    std::vector<std::string> types()
    {
        std::vector<std::string> out;
        auto t = invtest::open(inst.dataFolder, "comovinv.dbf", "ITIPMOV");
        for (t->first(); !t->eof(); t->next())
            out.push_back(t->text("NUCON_CM") + " " + t->text("DECON_CM"));
        return out;
    }
    // Index of the grid row whose first cell holds the type number as text, or -1 when none does.
    int rowOf(int type)
    {
        auto& rows = window().rows();
        for (int i = 0; i < rows.size(); ++i)
            if (rows.row(i).cells[0] == std::to_string(type))
                return i;
        return -1;
    }
    std::unique_ptr<shell::Window> catalogue;
};

TEST(ComovinvWindow, DeletesOnlyTypesThatAreNotReserved)
{
    TypesHarness h;
    TFormacomovinv& w = h.window();
    // Each reserved type is refused with the same single message and the table keeps all its
    // records.
    for (int type : {1, 3, 5, 51, 52, 57}) {
        SCOPED_TRACE(type);
        w.selectRow(h.rowOf(type));
        w.BotonEliminarClick();
        EXPECT_EQ(h.ui.messages, (std::vector<std::string>{"El concepto no puede Eliminarse..."}));
        h.ui.messages.clear();
    }
    EXPECT_EQ(h.types().size(), invtest::standardTypes().size());
    // Types 20 and 60 are not reserved: they go without any message, leaving the six reserved ones
    // in number order.
    for (int type : {20, 60}) {
        w.selectRow(h.rowOf(type));
        w.BotonEliminarClick(); // no question: a type carries nothing posted
    }
    EXPECT_TRUE(h.ui.messages.empty());
    EXPECT_EQ(h.types(),
              (std::vector<std::string>{"1 Salida por Factura", "3 Salida por Remisión", "5 Salida por Ajuste",
                                        "51 Entrada por Compra", "52 Entrada por Ajuste", "57 Inventario Inicial"}));
}

TEST(ComovinvWindow, NewRowsAreSavedWithANumberAndCellsChangeInPlace)
{
    TypesHarness h;
    TFormacomovinv& w = h.window();
    const int before = w.rows().size();
    w.BotonNuevoClick();
    ASSERT_TRUE(w.adding());
    EXPECT_EQ(w.rows().size(), before + 1);
    EXPECT_FALSE(w.cellEditable(0, 1)) << "only the new row takes text while it is added";
    EXPECT_TRUE(w.cellEditable(before, 1));
    // Without a number the row would be type 0: reserved, never to be deleted.
    ASSERT_TRUE(w.setCell(before, 1, "Entrada por Devolución"));
    w.BotonGuardarClick();
    EXPECT_EQ(h.ui.messages, (std::vector<std::string>{"Falta el Número de Concepto"}));
    EXPECT_TRUE(w.adding());
    // Text that is not a number is refused by setCell, so the row keeps no number until 61 is
    // typed.
    EXPECT_FALSE(w.setCell(before, 0, "sesenta y uno"));
    ASSERT_TRUE(w.setCell(before, 0, "61"));
    w.BotonGuardarClick();
    EXPECT_FALSE(w.adding());
    EXPECT_EQ(h.types().back(), "61 Entrada por Devolución");

    ASSERT_TRUE(w.setCell(h.rowOf(20), 1, "Salida a Sucursal"));
    // Index 3 in number order 1, 3, 5, 20 is type 20, edited in place without Guardar.
    EXPECT_EQ(h.types()[3], "20 Salida a Sucursal");

    // Closing drops a row added and never saved.
    w.BotonNuevoClick();
    w.setCell(w.rows().size() - 1, 0, "70");
    // Closing returns true and writes nothing for the unsaved row 70, so the table holds the
    // standard types plus only 61.
    EXPECT_TRUE(w.FormCloseQuery());
    EXPECT_EQ(h.types().size(), invtest::standardTypes().size() + 1);
    // nextColumn wraps: from 0 it goes to 1, and from 2 back to 0.
    EXPECT_EQ(TFormacomovinv::nextColumn(0), 1);
    EXPECT_EQ(TFormacomovinv::nextColumn(2), 0);
}

} // namespace
