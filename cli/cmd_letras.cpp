#include "cli/commands.h"

#include <iostream>

namespace cli {

int cmdLetras(Context&)
{
    std::cerr << "Orden no disponible todavía\n";
    return 1;
}

} // namespace cli
