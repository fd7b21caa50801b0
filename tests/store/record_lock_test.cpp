// Record and append locks at the bytes dBase programs agree on: another workstation (ours, or any
// program locking the same bytes with classic POSIX locks) editing a record makes an edit of that
// record wait and then say who holds it, and leaves every other record free.
#include "base/clock.h"
#include "base/fs.h"
#include "dbf_support.h"
#include "fixtures/fixtures.h"
#include "store/dbftable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const base::FixedClock kClock{base::Date{2026, 12, 13}};

void makeTable(const std::string& path)
{
    store::TableDef def;
    def.fields = {{"CLCLI_C", store::FieldType::Character, 8, 0}, {"SALDO_C", store::FieldType::Numeric, 12, 2}};
    auto t = store::createDbfTable(base::FileSystem::real(), path, def, kClock);
    for (int i = 1; i <= 5; ++i) {
        t->append();
        t->setText("CLCLI_C", "C" + std::to_string(i));
        t->post();
    }
}

enum class Holder
{
    ThisProgram,     // another workstation running Kaldex, editing record 3
    ClassicPosixLock // another dBase program locking record 3's byte the classic way
};

} // namespace

TEST(RecordLocks, ARecordEditedElsewhereIsRefusedWithWhoHoldsItAndOthersStayFree)
{
    for (Holder holder : {Holder::ThisProgram, Holder::ClassicPosixLock}) {
        SCOPED_TRACE(holder == Holder::ThisProgram ? "Kaldex" : "classic lock");
        fixtures::TempDir dir;
        const std::string path = dir.file("Clientes.dbf");
        makeTable(path);
        int ready[2], done[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(done), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int status = 0;
            char c = 'r';
            try {
                if (holder == Holder::ThisProgram) {
                    auto t = store::openDbfTable(base::FileSystem::real(), path, {}, kClock);
                    t->goTo(3);
                    t->edit();
                    t->setNumber("SALDO_C", 99);
                    (void)!::write(ready[1], &c, 1);
                    (void)!::read(done[0], &c, 1);
                    t->post();
                } else {
                    int fd = ::open(path.c_str(), O_RDWR);
                    struct flock range = {};
                    range.l_type = F_WRLCK;
                    range.l_whence = SEEK_SET;
                    range.l_start = static_cast<off_t>(0xEFFFFFFEull - 3);
                    range.l_len = 1;
                    if (::fcntl(fd, F_SETLK, &range) != 0)
                        status = 2;
                    (void)!::write(ready[1], &c, 1);
                    (void)!::read(done[0], &c, 1);
                }
            } catch (...) {
                status = 1;
            }
            std::_Exit(status);
        }
        char c = 0;
        ASSERT_EQ(::read(ready[0], &c, 1), 1);

        auto t = store::openDbfTable(base::FileSystem::real(), path, {}, kClock);
        t->goTo(3);
        std::string message;
        EXPECT_EQ(dbftest::errorKind([&] { t->edit(); }, &message), store::Error::Kind::Locked);
        EXPECT_EQ(message, "El registro 3 de la tabla «Clientes.dbf» lo está modificando otro usuario.");
        EXPECT_EQ(t->state(), store::EditState::Browse);

        // The rest of the table is free: another record, an append, a removal.
        t->goTo(4);
        t->edit();
        t->setNumber("SALDO_C", 4);
        t->post();
        t->append();
        t->setText("CLCLI_C", "C6");
        t->post();
        t->goTo(5);
        t->remove();

        (void)!::write(done[1], &c, 1);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

        // Once let go, the record can be changed here.
        t->goTo(3);
        t->edit();
        t->setNumber("SALDO_C", 3);
        t->post();
        t->close();
        auto check = store::openDbfTable(base::FileSystem::real(), path, {}, kClock);
        check->goTo(3);
        EXPECT_EQ(check->number("SALDO_C"), 3);
        ASSERT_TRUE(check->goTo(6));
        EXPECT_EQ(check->text("CLCLI_C"), "C6");
        ::close(ready[0]);
        ::close(ready[1]);
        ::close(done[0]);
        ::close(done[1]);
    }
}
