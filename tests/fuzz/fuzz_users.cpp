// The users file "usuarios.def" as the login and the rights checks read it. Input: one byte that
// picks the letter case of the file name, then the file. A damaged file may end a read in
// base::IoError; anything else (another exception, a crash, a hang) is a bug. Every record read
// must come back the same once written and read again.
#include "base/error.h"
#include "base/fs.h"
#include "config/users.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

template <class F> void tolerate(F&& f)
{
    try {
        f();
    } catch (const base::IoError&) {
    }
}

void expectSameRecord(const config::UserRecord& a, const config::UserRecord& b)
{
    if (a.number != b.number || a.name != b.name || a.key != b.key || a.rights != b.rights)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    base::MemoryFileSystem fs;
    fs.makeDirectories("/prog");
    // Files copied from Windows keep their letter case; the reader must find them anyway.
    const char* names[] = {"usuarios.def", "USUARIOS.DEF", "Usuarios.Def", "usuarios.def"};
    fs.writeAll(std::string("/prog/") + names[data[0] & 3],
                std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    config::UsersFile users(fs, "/prog");

    std::int64_t count = users.count();
    if (count != static_cast<std::int64_t>((size - 1) / config::kUserRecordSize))
        std::abort();
    std::string firstKey;
    for (std::int64_t i = 0; i < count && i < 64; ++i) {
        config::UserRecord r = users.read(i);
        if (i == 0)
            firstKey = r.key;
        expectSameRecord(config::UserRecord::decode(r.encode()), r);
    }
    for (std::int64_t i : {std::int64_t{-1}, count, count + 1, INT64_MAX, INT64_MIN})
        tolerate([&] {
            users.read(i);
            std::abort(); // no record there
        });

    for (const std::string& key : {firstKey, std::string(), std::string("clave"), std::string(200, 's')}) {
        auto user = users.userByKey(key);
        if (!user)
            std::abort(); // the file exists
        auto admin = users.isAdministratorKey(key);
        if (!admin || (count > 0 && key == firstKey && !*admin))
            std::abort();
        for (int position : {-1, 0, 1, 10, 40, 50, 51, 1000})
            users.checkRight(*user, position);
    }
    for (int user : {-1, 0, 1, 2, static_cast<int>(count), INT32_MAX, INT32_MIN})
        for (int position : {INT32_MIN, 0, 1, 13, 50, 51, INT32_MAX})
            users.checkRight(user, position);
    return 0;
}
