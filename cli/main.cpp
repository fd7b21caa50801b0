#include <iostream>

int main()
{
    std::cerr << "kaldex-cli\n";
    return 0;
}
