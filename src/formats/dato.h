#pragma once
// TFormaDato ("Inserta un Dato"): the data-entry dialog a format's "dato" line shows (Label1 the
// prompt, EditDato the entry, Label2 the feedback, "Aceptar"). A numeric entry takes digits and
// '.' only: after each key any other character is taken off again (the key just typed, or what a
// paste brought) and the feedback says whether the entry reads as a number. "Aceptar" turns a numeric entry that does
// not end in a digit or '.' into "0".
//
// The dialog is shown from inside a format run, which runs without windows in kaldex-cli and the
// tests (shell::Ui::enterData answers there), so it is a controller of its own that the desktop's
// Ui shows, not a window of the registry.
#include <string>

namespace formats {

extern const char* const kMsgValidNumber;   // "Número Valido"
extern const char* const kMsgInvalidNumber; // "Número no Valido"
extern const char* const kDataCaption;      // "Inserta un Dato"

class TFormaDato
{
public:
    TFormaDato(std::string prompt, bool numeric);

    // The entry after a key: a numeric entry keeps its digits and points only, and the feedback
    // says whether they read as a number.
    void EditDatoChange(const std::string& text);
    // Fixes the entry for the format and closes (tag 1).
    void AceptarClick();

    bool numeric() const { return m_numeric; }
    // The text the format gets once "Aceptar" was pressed.
    const std::string& value() const { return EditDato; }

    std::string caption = kDataCaption;
    std::string Label1; // prompt
    std::string EditDato;
    std::string Label2; // feedback
    int tag = 0;

private:
    bool m_numeric;
};

} // namespace formats
