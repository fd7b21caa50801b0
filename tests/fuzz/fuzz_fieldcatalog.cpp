// The field catalogue "confcamp.cmp" as the search and report windows read it. Input: the file.
// A damaged file must end in base::IoError (std::invalid_argument only for an item kind outside
// 0..5, as documented); anything else (another exception, a crash, a hang) is a bug.
#include "base/error.h"
#include "base/fs.h"
#include "config/fieldcatalog.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

template <class F> void tolerate(F&& f)
{
    try {
        f();
    } catch (const base::IoError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string file(reinterpret_cast<const char*>(data), size);
    base::MemoryFileSystem fs;
    fs.makeDirectories("/prog");
    fs.writeAll("/prog/CONFCAMP.CMP", file);
    const std::string path = "/prog/confcamp.cmp";
    auto records = static_cast<int>(size / config::kFieldCatalogRecordSize);

    // The table names the file itself holds, so that lookups also succeed now and then.
    std::vector<std::string> names = {"cliente.dbf", "ordendet.dbf", "comprasd.dbf", ""};
    for (int r = 0; r < records && r < 32; ++r)
        names.push_back(config::fieldCatalogItem(fs, path, r, 2));
    for (const std::string& name : names)
        tolerate([&] {
            int n = config::fieldCatalogTableNumber(fs, path, name);
            if (n < -1 || n >= records)
                std::abort();
        });

    for (int r = 0; r < records && r < 64; ++r)
        for (int kind = 0; kind <= 5; ++kind)
            config::fieldCatalogItem(fs, path, r, kind);
    for (int r : {-1, records, records + 1, INT32_MAX, INT32_MIN})
        tolerate([&] {
            config::fieldCatalogItem(fs, path, r, 0);
            std::abort(); // no record there
        });
    for (int kind : {-1, 6, INT32_MIN, INT32_MAX}) {
        try {
            config::fieldCatalogItem(fs, path, 0, kind);
            std::abort();
        } catch (const std::invalid_argument&) {
        }
    }
    return 0;
}
