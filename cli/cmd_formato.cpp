#include "cli/commands.h"

#include <iostream>

namespace cli {

int cmdFormato(Context&)
{
    std::cerr << "Orden no disponible todavía\n";
    return 1;
}

} // namespace cli
