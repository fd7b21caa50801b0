#pragma once
// Numbers shown and printed through a picture, the way the old reports wrote them:
//   "###,###,##0.00"  grouped thousands, at least one integer digit, two decimals
//   "##0.0000"        four decimals
//   "#,###\" KB\""    quoted text is copied as is
// '0' is a digit always shown, '#' a digit shown only when significant, '.' the decimal point,
// ',' anywhere asks for thousands grouping. Up to three sections separated by ';' give the
// pictures for positive, negative (written without a sign) and zero values; an empty section
// falls back to the first. The output always uses ',' for groups and '.' for decimals, whatever
// the machine's locale. Rounding is half away from zero on the decimal value.
#include "base/money.h"

#include <string>
#include <string_view>

namespace base {

std::string formatFloat(double value, std::string_view picture);
std::string formatFloat(Money value, std::string_view picture);
std::string formatFloat(const Decimal& value, std::string_view picture);

} // namespace base
