#pragma once
// SQLite reaches the scratch table files through base::FileSystem, like every other file of the
// program, so the scratch tables work on the in-memory and fault-injecting file systems of the
// tests. Each object registers its own SQLite VFS for as long as it lives.
#include <memory>

namespace base {
class FileSystem;
}

namespace store {

class ScratchVfs
{
public:
    explicit ScratchVfs(base::FileSystem& fs);
    ~ScratchVfs();
    ScratchVfs(const ScratchVfs&) = delete;
    ScratchVfs& operator=(const ScratchVfs&) = delete;

    // The registered name to hand to sqlite3_open_v2.
    const char* name() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace store
