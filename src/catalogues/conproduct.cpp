/*
 * Sets up the product lookup over INVENTAR with four columns and runs it as a modal question. ask
 * records the asker, opens at the nearest key to the given text, shows the window and counts only
 * a tag of 1 as a pick. takePick copies the four display texts of the current record into picked,
 * and ask returns them.
 */
#include "catalogues/conproduct.h"

#include "catalogues/fieldtext.h"
#include "shell/session.h"

namespace catalogues {

namespace {

const GridSpec& productsSpec()
{
    static const GridSpec spec{shell::win::kConProduct,
                               "Catalogo de Productos",
                               "INVENTAR.DBF",
                               "ICLPRO",
                               "CLPRO_I",
                               {{"CLPRO_I", "Producto", 20},
                                {"DSCPR_I", "Descripción", 40},
                                {"PPUBL_I", "Precio", 14},
                                {"EXIST_I", "Existencias", 12}}};
    return spec;
}

// A field the table lacks reads as an empty text instead of failing.
std::string textOf(const store::Table& table, const char* field)
{
    int f = table.fieldIndex(field);
    return f < 0 ? std::string() : displayText(table, f);
}

} // namespace

TFormaConProduct::TFormaConProduct(shell::Session& session) : LookupWindow(session, productsSpec())
{}

std::optional<TFormaConProduct::Picked> TFormaConProduct::ask(Asker who, const std::string& text)
{
    asker = who;
    startAt(text);
    // Tag is cleared before showing so that a value left from an earlier question is not read as a
    // pick. It is cleared again after, so the next question starts clean.
    tag = 0;
    session().showModal(*this);
    bool wasPicked = tag == 1;
    tag = 0;
    asker = Asker::None;
    if (!wasPicked)
        return std::nullopt;
    return picked;
}

void TFormaConProduct::takePick(const store::Table& table)
{
    picked = {textOf(table, "CLPRO_I"), textOf(table, "DSCPR_I"), textOf(table, "PPUBL_I"), textOf(table, "EXIST_I")};
}

} // namespace catalogues
