// RFC and CURP checks over keys of real shape. The valid ones include keys published by the tax
// and population authorities (the SAT's own RFC, the RFC of the SAT's guide, the CURP of the
// RENAPO's guide and a public official's CURP); the check digits of the others were computed
// apart from this code, with the published value tables.
#include "base/identifiers.h"

#include <gtest/gtest.h>

namespace {

struct Case
{
    const char* value;
    const char* problem; // a part of the reason; nullptr = valid
};

void expectCases(const std::vector<Case>& cases, std::optional<std::string> (*check)(std::string_view))
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        auto problem = check(c.value);
        if (!c.problem) {
            EXPECT_EQ(problem, std::nullopt);
            continue;
        }
        ASSERT_TRUE(problem.has_value()) << "accepted";
        EXPECT_NE(problem->find(c.problem), std::string::npos) << *problem;
    }
}

} // namespace

TEST(Rfc, ValidAndInvalidKeysAndTheReasonNamed)
{
    expectCases(
        {
            {"SAT970701NN3", nullptr},    // a company (12), published
            {"GODE561231GR8", nullptr},   // a person (13), published
            {"LOPE7503159K9", nullptr},   // the check digit of a person
            {"BIM920101H26", nullptr},    // ... and of a company
            {"A&B010203XY9", nullptr},    // '&' counts in the company's letters
            {"ÑAÑO800101AB3", nullptr},   // Ñ has its own value
            {"MAGC000229AB2", nullptr},   // 29 February of 2000
            {"gode-561231-gr8", nullptr}, // as people write it
            {"XAXX010101000", nullptr},   // sales to the public at large
            {"XEXX010101000", nullptr},   // sales to foreigners
            {"", "vacío"},
            {"GODE561231G", "12 caracteres (persona moral) o 13 (persona física), y tiene 11"},
            {"GODE561231GR", "seis dígitos (AAMMDD): E56123"}, // twelve: read as a company's
            {"GODE561231GR88", "y tiene 14"},
            {"GOD3561231GR8", "primeras 4 posiciones del R.F.C. de una persona física deben ser letras"},
            {"S4T970701NN3", "primeras 3 posiciones del R.F.C. de una persona moral"},
            {"GODE56123XGR8", "seis dígitos"},
            {"GODE561331GR2", "no existe: 561331"},
            {"MAGC010229AB2", "no existe: 010229"},
            {"GODE561231G_8", "carácter no permitido: _"},
            {"GODE561231G&8", "homoclave"},
            {"GODE561231GR7", "dice 7 y debería ser 8"},
            {"SAT970701NN4", "debería ser 3"},
            {"XAXX010101001", "debería ser 4"}, // only the generic key itself is spared
        },
        base::rfcProblem);
}

TEST(Rfc, CheckDigitOfTheTwoLengths)
{
    EXPECT_EQ(base::rfcCheckDigit("GODE561231GR"), '8');
    EXPECT_EQ(base::rfcCheckDigit("SAT970701NN"), '3');
    EXPECT_EQ(base::rfcCheckDigit("ÑAÑO800101AB"), '3');
    EXPECT_EQ(base::rfcCheckDigit("GODE561231"), '?');
}

TEST(Curp, ValidAndInvalidKeysAndTheReasonNamed)
{
    expectCases(
        {
            {"HEGG560427MVZRRL04", nullptr}, // published example
            {"LOOA531113HTCPBN07", nullptr}, // published
            {"MAGC050315HNELRRA3", nullptr}, // born abroad, in 2005 (a letter at 17)
            {"SOPE800229HDFLRR04", nullptr}, // 29 February of a leap year
            {"SOPE000229HDFLRRA6", nullptr}, // ... of 2000
            {"PEÑA800101MDFXXX03", nullptr}, // Ñ has its own value
            {"hegg560427mvzrrl04", nullptr},
            {"", "vacía"},
            {"HEGG560427MVZRRL0", "18 caracteres, y tiene 17"},
            {"H3GG560427MVZRRL04", "primeras cuatro posiciones"},
            {"HBGG560427MVZRRL04", "segunda posición"},
            {"HEGG56O427MVZRRL04", "seis dígitos"},
            {"HEGG561327MVZRRL04", "no existe: 561327"},
            {"SOPE000229HDFLRR06", "no existe: 000229"}, // 1900 was no leap year
            {"HEGG560427FVZRRL04", "sexo"},
            {"HEGG560427MQQRRL03", "entidad de nacimiento de la C.U.R.P. no existe: QQ"},
            {"HEGG560427MVZRAL04", "consonantes"},
            {"HEGG560427MVZRRL-4", "18 caracteres, y tiene 17"},
            {"HEGG560427MVZRRLX6", nullptr}, // a letter at 17 reads the date as 2056
            {"HEGG560427MVZRRL0A", "debe ser un dígito"},
            {"HEGG560427MVZRRL05", "dice 5 y debería ser 4"},
            {"BADD110313HCMLNS09", "debería ser 6"},
        },
        base::curpProblem);
}
