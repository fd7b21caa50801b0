// A .dbf table (with its .dbt memo file and production index) read and changed through the cursor.
// Input: u32 length of the .dbf, u32 length of the .dbt, the .dbf bytes, the .dbt bytes, and the
// rest as the .mdx. Damaged input must end in store::Error; anything else (another exception,
// a crash, a hang) is a bug.
#include "base/coding.h"
#include "base/fs.h"
#include "store/dbftable.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

template <class F> void tolerate(F&& f)
{
    try {
        f();
    } catch (const store::Error&) {
    }
}

void readEveryField(store::Table& t)
{
    for (int f = 0; f < static_cast<int>(t.fields().size()); ++f) {
        tolerate([&] { t.getText(f); });
        tolerate([&] { t.getNumber(f); });
        tolerate([&] { t.getInteger(f); });
        tolerate([&] { t.getDate(f); });
        tolerate([&] { t.getLogical(f); });
        tolerate([&] { t.isBlank(f); });
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 8)
        return 0;
    std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t dbfLength = base::getU32(input.data()) % (size - 7);
    std::size_t dbtLength = base::getU32(input.data() + 4) % (size - 8 - dbfLength + 1);
    base::MemoryFileSystem fs;
    fs.writeAll("/d/T.DBF", input.substr(8, dbfLength));
    fs.writeAll("/d/T.DBT", input.substr(8 + dbfLength, dbtLength));
    fs.writeAll("/d/T.MDX", input.substr(8 + dbfLength + dbtLength));

    std::unique_ptr<store::Table> t;
    try {
        t = store::openDbfTable(fs, "/d/T.DBF", {});
    } catch (const store::Error&) {
        return 0;
    }
    int visited = 0;
    tolerate([&] {
        for (t->first(); !t->eof() && visited < 200; t->next(), ++visited)
            readEveryField(*t);
    });
    for (const std::string& tag : t->indexNames()) {
        tolerate([&] {
            t->setTag(tag);
            for (t->last(); !t->bof() && visited < 400; t->prior(), ++visited)
                readEveryField(*t);
            t->findNearest(std::string("M"));
        });
    }
    tolerate([&] { t->setTag(""); });
    tolerate([&] { t->recordCount(); });
    tolerate([&] {
        t->append();
        for (int f = 0; f < static_cast<int>(t->fields().size()); ++f) {
            tolerate([&] { t->setText(f, "Ñandú 12"); });
            tolerate([&] { t->setNumber(f, -12.5); });
        }
        t->post();
    });
    tolerate([&] { t->cancel(); });
    // Appends held by a bulk scope, then written at its end.
    tolerate([&] {
        store::BulkLoad bulk(*t);
        for (int i = 0; i < 3; ++i) {
            tolerate([&] {
                t->append();
                for (int f = 0; f < static_cast<int>(t->fields().size()); ++f)
                    tolerate([&] { t->setInteger(f, i); });
                t->post();
            });
            tolerate([&] { t->cancel(); });
        }
        bulk.finish();
    });
    tolerate([&] {
        t->first();
        t->remove();
        t->pack();
    });
    tolerate([&] { t->close(); });
    // Whatever was written must open again.
    tolerate([&] {
        auto again = store::openDbfTable(fs, "/d/T.DBF", {});
        for (again->first(); !again->eof() && visited < 600; again->next(), ++visited)
            readEveryField(*again);
    });
    return 0;
}
