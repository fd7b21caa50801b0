/*
 * Keeps the entry of the data-entry dialog. Each change is stored, and a numeric entry is cut down
 * to its digits and points and then judged as a number. Accepting leaves tag 1.
 */
#include "formats/dato.h"

#include "formats/language.h"
#include "shell/routines.h"

namespace formats {

const char* const kMsgValidNumber = "Número Valido";
const char* const kMsgInvalidNumber = "Número no Valido";
const char* const kDataCaption = "Inserta un Dato";

TFormaDato::TFormaDato(std::string prompt, bool numeric) : Label1(std::move(prompt)), m_numeric(numeric)
{}

void TFormaDato::EditDatoChange(const std::string& text)
{
    EditDato = text;
    if (!m_numeric)
        return;
    // Only digits and '.' stay: the key just typed, and whatever a paste brought in.
    std::string kept;
    for (char c : EditDato)
        if ((c >= '0' && c <= '9') || c == '.')
            kept += c;
    EditDato = std::move(kept);
    Label2 = parseNumber(EditDato) ? kMsgValidNumber : kMsgInvalidNumber;
}

void TFormaDato::AceptarClick()
{
    // A numeric entry that shell::digitsOrPoint rejects reaches the format as "0"; a text entry is
    // passed on as typed.
    if (m_numeric && !shell::digitsOrPoint(EditDato))
        EditDato = "0";
    tag = 1;
}

} // namespace formats
