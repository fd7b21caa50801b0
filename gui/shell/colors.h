#pragma once
// Colours as stored settings name them: the named colours of the original toolkit ("clRed",
// "clMenu") or "$00BBGGRR", the colour value in hexadecimal with blue in the high byte.
#include <QColor>

#include <string>

namespace gui {

// The name of a plain colour: its standard name when it has one, else "$00BBGGRR".
std::string colorName(const QColor& color);
// The colour of a name, a "$" hexadecimal value or a decimal value; system colours ("clMenu",
// "clBtnFace"...) take the colours of the running desktop. An unknown name gives an invalid
// colour.
QColor colorFromName(const std::string& name);

} // namespace gui
