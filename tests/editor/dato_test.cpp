// TFormaDato, the data entry of a format's "dato" line.
#include "formats/dato.h"

#include <gtest/gtest.h>

TEST(DataEntry, ANumericEntryKeepsDigitsAndPointsAndSaysWhetherItIsANumber)
{
    struct Case
    {
        const char* typed;
        const char* kept;
        const char* feedback;
        const char* accepted; // what the format gets on "Aceptar"
    };
    const Case cases[] = {
        {"12", "12", "Número Valido", "12"},
        {"12.5", "12.5", "Número Valido", "12.5"},
        {"12a", "12", "Número Valido", "12"},             // the key just typed is taken off
        {"1,250.5", "1250.5", "Número Valido", "1250.5"}, // a pasted amount keeps its digits
        {"1.2.3", "1.2.3", "Número no Valido", "1.2.3"},
        {"5.", "5.", "Número Valido", "5."},
        {"", "", "Número no Valido", "0"},  // nothing typed reads as 0
        {"ñ", "", "Número no Valido", "0"}, // a character of two bytes goes whole
    };
    for (const Case& c : cases) {
        formats::TFormaDato dato("Descuento", true);
        dato.EditDatoChange(c.typed);
        EXPECT_EQ(dato.EditDato, c.kept) << c.typed;
        EXPECT_EQ(dato.Label2, c.feedback) << c.typed;
        dato.AceptarClick();
        EXPECT_EQ(dato.value(), c.accepted) << c.typed;
        EXPECT_EQ(dato.tag, 1);
    }
}

TEST(DataEntry, ATextEntryIsTakenAsTyped)
{
    formats::TFormaDato dato("Observaciones", false);
    EXPECT_EQ(dato.caption, "Inserta un Dato");
    EXPECT_EQ(dato.Label1, "Observaciones");
    dato.EditDatoChange("Entrega a domicilio, 2.5 km");
    EXPECT_EQ(dato.Label2, "");
    dato.AceptarClick();
    EXPECT_EQ(dato.value(), "Entrega a domicilio, 2.5 km");
}
