// kaldex-documentos-muestra FOLDER: writes the format tests' data folder (one document of every
// kind the shipped formats print) into FOLDER, for trying a format by hand with
// `kaldex-cli formato ... --tabla FOLDER/Facturae.dbf --pdf salida.pdf`.
#include "base/fs.h"
#include "formats/documents.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "Uso: kaldex-documentos-muestra CARPETA\n";
        return 2;
    }
    try {
        base::FileSystem::real().makeDirectories(argv[1]);
        formats_test::writeDocuments(base::FileSystem::real(), argv[1]);
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    std::cout << "Documentos de muestra escritos en " << argv[1] << "\n";
    return 0;
}
