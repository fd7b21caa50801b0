#pragma once
// The product lookup "Catalogo de Productos" (TFormaConProduct), opened by F2 in the product
// column of the line grids of sales documents, purchases and inventory movements: a grid over
// INVENTAR (tag ICLPRO) that opens at the nearest key to the text given and follows the typing to
// the nearest key. Enter or a double click picks the product under the cursor; Escape closes
// without a pick. The grid that asked is marked while the lookup is open, and gets the key.
#include "catalogues/lookup.h"
#include "shell/windownames.h"

#include <optional>
#include <string>

namespace catalogues {

class TFormaConProduct : public LookupWindow
{
public:
    static constexpr const char* kClassName = shell::win::kConProduct;
    explicit TFormaConProduct(shell::Session& session);

    // The line grids that ask for a product.
    enum class Asker
    {
        None,
        Movimientos, // inventory movement lines
        Compras,     // purchase lines
        Facturas,    // sales document lines
    };

    struct Picked
    {
        std::string key;         // CLPRO_I
        std::string description; // DSCPR_I
        std::string price;       // PPUBL_I, as the grid shows it
        std::string stock;       // EXIST_I
    };

    // Shows the lookup for `asker`, opened at the nearest key to `text`, and returns the product
    // picked (its key goes into the asker's key column), or nothing when it was closed without
    // one. The asker stays marked while the lookup is open.
    std::optional<Picked> ask(Asker asker, const std::string& text);

    Asker asker = Asker::None;
    Picked picked;

protected:
    void takePick(const store::Table& table) override;
};

} // namespace catalogues
