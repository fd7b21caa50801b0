// kaldex-cli letras: an amount in words, as invoices print their total.
#include "base/money.h"
#include "cli/commands.h"
#include "formats/amountwords.h"

#include <iostream>
#include <stdexcept>

namespace cli {

int cmdLetras(Context& ctx)
{
    // Takes one amount, or the amount plus four currency words. Any other count prints the usage
    // and exits 2.
    std::vector<std::string> args = positional(ctx, {});
    if (args.size() != 1 && args.size() != 5) {
        std::cerr << "Uso: kaldex-cli letras IMPORTE [P1 P2 P3 P4] [--estandar]\n"
                     "  P1 moneda en singular, P2 plural tras \"millones\", P3 plural, P4 sufijo\n"
                     "  (por omisión: peso \"de pesos\" pesos M.N.)\n"
                     "  --estandar: ortografía estándar (MIL, UN MILLÓN DE PESOS, VEINTITRÉS)\n";
        return 2;
    }
    // An amount that will not parse is reported exactly as given and exits 1, apart from the usage
    // error's 2.
    auto amount = base::Decimal::parse(args[0]);
    if (!amount) {
        std::cerr << "Importe no válido: " << args[0] << "\n";
        return 1;
    }
    formats::CurrencyWords words = formats::pesoWords();
    if (args.size() == 5)
        words = formats::limitCurrencyWords({args[1], args[2], args[3], args[4]});
    try {
        // The spelling is traditional unless --estandar is given. An amount that amountInWords
        // cannot spell raises range_error and exits 1.
        formats::Spelling spelling =
            flag(ctx, "--estandar") ? formats::Spelling::Standard : formats::Spelling::Traditional;
        std::cout << formats::amountInWords(*amount, words, spelling) << "\n";
    } catch (const std::range_error&) {
        std::cerr << "Importe fuera de rango: " << args[0] << "\n";
        return 1;
    }
    return 0;
}

} // namespace cli
