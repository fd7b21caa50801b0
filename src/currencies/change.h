#pragma once
#include "shell/change.h"

namespace currencies {

// The currency windows write as every window does.
using shell::companyChange;

} // namespace currencies
