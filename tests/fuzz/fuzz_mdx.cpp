// A production index (.mdx) read and changed. Input: the file's bytes. Every tag is walked both
// ways, searched, checked, then changed with keys taken from the input; after a change fails the
// file must refuse further work cleanly. Damaged input must end in store::Error; anything else
// (another exception, a crash, a hang, a read outside a block) is a bug.
#include "base/fs.h"
#include "store/error.h"
#include "store/keyexpr.h"
#include "store/mdx.h"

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

// A key the tag accepts, made from input bytes.
std::string keyFrom(store::MdxTag& tag, const std::string& input, std::size_t at)
{
    if (tag.keyType() == 'C') {
        std::string key;
        for (int i = 0; i < tag.keyLength(); ++i)
            key += input.empty() ? 'A' : input[(at + static_cast<std::size_t>(i)) % input.size()];
        return key;
    }
    double v = input.empty() ? 0 : static_cast<unsigned char>(input[at % input.size()]) - 128;
    return store::encodeNumberKey(v);
}

void exercise(store::MdxTag& tag, const std::string& input)
{
    int steps = 0;
    tolerate([&] {
        for (auto e = tag.first(); e && steps < 5000; e = tag.next(*e))
            ++steps;
    });
    steps = 0;
    tolerate([&] {
        for (auto e = tag.last(); e && steps < 5000; e = tag.prior(*e))
            ++steps;
    });
    tolerate([&] { tag.seek(keyFrom(tag, input, 7)); });
    tolerate([&] { tag.seek(keyFrom(tag, input, 3).substr(0, 1)); });
    tolerate([&] { tag.size(); });
    tolerate([&] { tag.check(); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string input(reinterpret_cast<const char*>(data), size);
    base::MemoryFileSystem fs;
    fs.writeAll("/d/t.mdx", input);
    std::unique_ptr<store::MdxFile> file;
    try {
        file = store::MdxFile::open(fs, "/d/t.mdx");
    } catch (const store::Error&) {
        return 0;
    }
    file->setCacheCapacity(64);
    for (std::size_t i = 0; i < file->tagCount(); ++i)
        exercise(file->tag(i), input);
    for (std::size_t i = 0; i < file->tagCount(); ++i) {
        store::MdxTag& tag = file->tag(i);
        tolerate([&] {
            for (std::uint32_t r = 1; r <= 40; ++r)
                tag.insert(keyFrom(tag, input, r * 13), r);
            for (std::uint32_t r = 1; r <= 40; r += 2)
                tag.erase(keyFrom(tag, input, r * 13), r);
        });
        exercise(tag, input);
    }
    tolerate([&] {
        store::MdxTagDef def;
        def.index.tag = "NUEVA";
        def.index.expression = "NUEVA";
        def.type = 'C';
        def.length = 5;
        file->addTag(def).rebuild({{"AAAAA", 1}, {"BBBBB", 2}});
    });
    tolerate([&] { file->flush(); });
    tolerate([&] { file->reload(); });
    for (std::size_t i = 0; i < file->tagCount(); ++i)
        exercise(file->tag(i), input);
    return 0;
}
