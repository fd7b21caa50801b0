// The label file "\tempo\leecodigo.tmp" as the label program reads it. Input: the file. A file
// that is no label ends in std::runtime_error; anything else (another exception, a crash) is a
// bug. A label read must come back the same once written and read again.
#include "catalogues/etiqueta.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string record(reinterpret_cast<const char*>(data), size);
    catalogues::Label label;
    try {
        label = catalogues::Label::decode(record);
    } catch (const std::runtime_error&) {
        if (size == catalogues::kLabelRecordSize)
            std::abort(); // a record of the right size always reads
        return 0;
    }
    catalogues::Label again = catalogues::Label::decode(label.encode());
    if (again.key != label.key || again.description != label.description)
        std::abort();
    return 0;
}
