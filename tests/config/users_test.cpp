/*
 * Checks the users file, usuarios.def in the program folder, found in any letter case. Each
 * 132-byte record holds a number, a name, a key and a rights text of 's' and 'n'. UsersFile finds
 * users by key, checks rights by record position, and numbers each written record by its position.
 * It removes a user by copying the kept records to the work file usuatemp.def before rewriting the
 * users file. Every write leaves the file readable and writable by its owner only.
 */
#include "config/users.h"

#include "base/error.h"
#include "base/fs.h"
#include "config/recordfile.h"
#include "fixtures/fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace config;

namespace {

// Rights text of `length` characters granting the given positions.
std::string rightsGranting(std::initializer_list<int> positions, std::size_t length = 40)
{
    std::string r(length, 'n');
    for (int p : positions)
        r[static_cast<std::size_t>(p) - 1] = 's';
    return r;
}

UserRecord user(const std::string& name, const std::string& key, const std::string& rights)
{
    UserRecord r;
    r.name = name;
    r.key = key;
    r.rights = rights;
    return r;
}

std::vector<UserRecord> fiveUsers()
{
    // Record 0 is the administrator with all forty rights. Every other user holds only the right
    // numbered like its own position.
    return {user("Administrador", "jefe", std::string(40, 's')), user("Ana", "k1", rightsGranting({1})),
            user("Beto", "k2", rightsGranting({2})), user("Carla", "k3", rightsGranting({3})),
            user("Dario", "k4", rightsGranting({4}))};
}

} // namespace

TEST(UserRecord, LayoutMatchesHandBuiltBytes)
{
    UserRecord r;
    r.number = 3;
    r.name = "José";
    r.key = "Ab1";
    r.rights = "sn";
    // The number takes four bytes, least significant first, and bytes 4 to 6 are reserved. Then
    // come length-prefixed texts: the name at 7 with 60 characters, the key at 68 with 10, and the
    // rights at 79 with 50. The last two bytes are reserved: 4 + 3 + 61 + 11 + 51 + 2 = 132. The é
    // takes one byte.
    std::string expected(132, '\0');
    expected.replace(0, 4, std::string("\x03\0\0\0", 4));
    expected.replace(7, 5, "\x04Jos\xE9");
    expected.replace(68, 4,
                     "\x03"
                     "Ab1");
    expected.replace(79, 3, "\x02sn");
    EXPECT_EQ(r.encode(), expected);

    UserRecord back = UserRecord::decode(expected);
    EXPECT_EQ(back.number, 3);
    EXPECT_EQ(back.name, "José");
    EXPECT_EQ(back.key, "Ab1");
    EXPECT_EQ(back.rights, "sn");

    r.number = -1;
    EXPECT_EQ(r.encode().substr(0, 4), "\xFF\xFF\xFF\xFF");
}

TEST(UserRecord, TextsAreCutToTheirWidthsAndReservedBytesIgnored)
{
    UserRecord r = user(std::string(70, 'N'), "0123456789AB", std::string(55, 's'));
    std::string bytes = r.encode();
    UserRecord back = UserRecord::decode(bytes);
    EXPECT_EQ(back.name, std::string(60, 'N'));
    EXPECT_EQ(back.key, "0123456789");
    EXPECT_EQ(back.rights, std::string(50, 's'));

    // Files of other installations may hold anything in the reserved bytes, and a damaged
    // length byte must not read into the next field.
    bytes[4] = bytes[5] = bytes[6] = '\x7F';
    bytes[130] = bytes[131] = '\x01';
    // The length 0xFF claimed at byte 68 is capped at the key's width of 10.
    bytes[68] = '\xFF';
    back = UserRecord::decode(bytes);
    EXPECT_EQ(back.name, std::string(60, 'N'));
    EXPECT_EQ(back.key.size(), 10u);
}

TEST(UsersFile, RightChecks)
{
    base::MemoryFileSystem fs;
    UsersFile users(fs, "/kaldex");
    // Before the file exists, every check answers NoFile.
    EXPECT_EQ(users.checkRight(0, 1), RightCheck::NoFile);

    users.create({
        user("Administrador", "jefe", std::string(40, 's')),
        user("Diez", "d", std::string(10, 's')), // an old file with only the module rights
        user("Altas", "a", rightsGranting({rights::add(rights::kClientes), rights::change(rights::kConfiguracion)})),
        user("Mayuscula", "m", "S"),
    });
    // Only a lower-case 's' at the position grants. Position 0, or a position past the rights
    // text, is Denied. A user index that is negative, or at or past the record count, gives
    // NoRecord.
    struct Case
    {
        int user;
        int position;
        RightCheck expected;
    } cases[] = {
        {0, 1, RightCheck::Granted},   {0, 40, RightCheck::Granted},
        {0, 41, RightCheck::Denied}, // beyond the forty written
        {1, 10, RightCheck::Granted},  {1, 11, RightCheck::Denied},
        {1, 25, RightCheck::Denied},   {1, 40, RightCheck::Denied},
        {2, 11, RightCheck::Granted},  {2, 12, RightCheck::Denied},
        {2, 40, RightCheck::Granted},  {2, 1, RightCheck::Denied},
        {2, 0, RightCheck::Denied},    {3, 1, RightCheck::Denied}, // only a lower-case 's' grants
        {4, 1, RightCheck::NoRecord},                              // the record count itself
        {-1, 1, RightCheck::NoRecord}, {1000, 1, RightCheck::NoRecord},
    };
    for (const auto& c : cases)
        EXPECT_EQ(users.checkRight(c.user, c.position), c.expected) << "user " << c.user << " position " << c.position;
    // Clientes' add right is position 11, and Configuración's change right is 40, the last of the
    // forty.
    EXPECT_EQ(rights::add(rights::kClientes), 11);
    EXPECT_EQ(rights::change(rights::kConfiguracion), 40);
}

TEST(UsersFile, KeysMatchExactlyAndTheFirstRecordWins)
{
    base::MemoryFileSystem fs;
    UsersFile users(fs, "/kaldex");
    // With no file, userByKey gives an empty result rather than -1.
    EXPECT_FALSE(users.userByKey("jefe"));
    EXPECT_FALSE(users.isAdministratorKey("jefe"));

    users.create({user("Administrador", "jefe", ""), user("Ana", "clave", ""), user("Beto", "clave", ""),
                  user("Ñoño", "año", "")});
    // Keys match byte for byte, case and trailing blanks included. A duplicate key returns the
    // first record, 1, and a miss returns -1.
    EXPECT_EQ(users.userByKey("clave"), 1);
    EXPECT_EQ(users.userByKey("CLAVE"), -1);
    EXPECT_EQ(users.userByKey("clave "), -1);
    EXPECT_EQ(users.userByKey("año"), 3);
    EXPECT_EQ(users.userByKey("jefe"), 0);
    // The key of record 0 is the administrator's; the keys of other records give false.
    EXPECT_EQ(users.isAdministratorKey("jefe"), true);
    EXPECT_EQ(users.isAdministratorKey("Jefe"), false);
    EXPECT_EQ(users.isAdministratorKey("clave"), false);
}

TEST(UsersFile, DeletedUserLeavesLaterNumbersAsTheyWere)
{
    base::MemoryFileSystem fs;
    UsersFile users(fs, "/kaldex");
    users.create(fiveUsers());

    // Record 0 is never removed: the call returns false and all five records stay.
    EXPECT_FALSE(users.removeAt(0));
    EXPECT_EQ(users.count(), 5);

    ASSERT_TRUE(users.removeAt(2));
    // After a successful removal, the work file is gone.
    EXPECT_FALSE(fs.exists("/kaldex/usuatemp.def"));
    ASSERT_EQ(users.count(), 4);
    EXPECT_EQ(users.read(2).key, "k3");
    // Removal shifts the records without renumbering them, so Carla, now at position 2, keeps
    // number 3.
    EXPECT_EQ(users.read(2).number, 3);
    EXPECT_EQ(users.read(3).number, 4);
    EXPECT_EQ(users.userByKey("k2"), -1);
    // Carla logs in as number 3, so her rights are read from the record now at position 3 (Dario's).
    EXPECT_EQ(users.userByKey("k3"), 3);
    EXPECT_EQ(users.checkRight(3, 3), RightCheck::Denied);
    EXPECT_EQ(users.checkRight(3, 4), RightCheck::Granted);
    // Dario's number is now the record count: he gets no access at all.
    EXPECT_EQ(users.checkRight(*users.userByKey("k4"), 4), RightCheck::NoRecord);

    // A new user takes the record count as number, even if a later record already carries it.
    EXPECT_EQ(users.append(user("Elena", "k5", "")), 4);
    EXPECT_EQ(users.read(4).number, 4);
    EXPECT_EQ(users.userByKey("k5"), 4);
    // Dario, at position 3, comes before Elena, who has the same number 4.
    EXPECT_EQ(users.userByKey("k4"), 4);
}

TEST(UsersFile, WriteNumbersTheRecordByPosition)
{
    base::MemoryFileSystem fs;
    UsersFile users(fs, "/kaldex");
    users.create(fiveUsers());
    UserRecord changed = user("Ana María", "nueva", rightsGranting({1, 11}));
    changed.number = 99;
    users.write(1, changed);
    UserRecord back = users.read(1);
    // write stores the position as the number and ignores the 99 given.
    EXPECT_EQ(back.number, 1);
    EXPECT_EQ(back.name, "Ana María");
    EXPECT_EQ(back.key, "nueva");
    EXPECT_EQ(users.count(), 5);
    // Position 5 equals the record count and is out of range.
    EXPECT_THROW(users.read(5), base::IoError);
}

TEST(UsersFile, WritingAMissingFileFails)
{
    base::MemoryFileSystem fs;
    UsersFile users(fs, "/kaldex");
    EXPECT_THROW(users.write(0, user("A", "a", "")), base::IoError);
    EXPECT_THROW(users.append(user("A", "a", "")), base::IoError);
    EXPECT_THROW(users.removeAt(1), base::IoError);
    // None of the three writes creates the file when it is missing.
    EXPECT_FALSE(fs.exists("/kaldex/usuarios.def"));
}

TEST(UsersFile, FullDiskKeepsTheWorkFileAsTheWholeCopy)
{
    base::MemoryFileSystem memory;
    UsersFile(memory, "/kaldex").create(fiveUsers());
    base::FaultFileSystem fs(memory);
    UsersFile users(fs, "/kaldex");

    fs.failWritesAfter(0);
    // The first write fails, so append raises.
    EXPECT_THROW(users.append(user("Elena", "k5", "")), base::IoError);

    // Four records reach the work file, then the disk fills while the users file is rewritten.
    fs.failWritesAfter(6);
    EXPECT_THROW(users.removeAt(2), base::IoError);
    ASSERT_TRUE(memory.exists("/kaldex/usuatemp.def"));
    // The work file still holds every kept record with k4 last, so the remaining users can be
    // recovered from it.
    RecordFile work(memory, "/kaldex/usuatemp.def", kUserRecordSize, base::OpenMode::Read);
    ASSERT_EQ(work.count(), 4);
    EXPECT_EQ(UserRecord::decode(work.read(3)).key, "k4");
}

TEST(UsersFile, EveryWriteRestrictsTheFileToItsOwnerOnRealDisk)
{
    fixtures::TempDir dir;
    namespace stdfs = std::filesystem;
    const auto ownerOnly = stdfs::perms::owner_read | stdfs::perms::owner_write;
    auto permsOf = [](const std::string& path) { return stdfs::status(path).permissions() & stdfs::perms::all; };

    // A file copied from an existing installation, in upper case and readable by everyone.
    std::string old = dir.file("USUARIOS.DEF");
    // Two records written straight to disk under an upper-case name, as if copied from another
    // installation.
    fixtures::writeFile(old,
                        user("Administrador", "jefe", std::string(40, 's')).encode() + user("Ana", "k1", "s").encode());
    stdfs::permissions(old, stdfs::perms::owner_read | stdfs::perms::owner_write | stdfs::perms::group_read |
                                stdfs::perms::others_read);

    base::FileSystem& fs = base::FileSystem::real();
    UsersFile users(fs, dir.path());
    ASSERT_TRUE(users.exists());
    EXPECT_EQ(users.isAdministratorKey("jefe"), true);
    // The new user takes number 2. The append goes to the existing upper-case file, creates no
    // lower-case one, and grows it to three records.
    EXPECT_EQ(users.append(user("Beto", "k2", "")), 2);
    EXPECT_EQ(permsOf(old), ownerOnly);
    EXPECT_FALSE(stdfs::exists(dir.file("usuarios.def")));
    EXPECT_EQ(fixtures::readFile(old).size(), 3 * kUserRecordSize);

    // Each time read access for others is added back, the next write or removal must take it away
    // again.
    stdfs::permissions(old, stdfs::perms::others_read, stdfs::perm_options::add);
    users.write(1, user("Ana", "k1", "ss"));
    EXPECT_EQ(permsOf(old), ownerOnly);

    stdfs::permissions(old, stdfs::perms::others_read, stdfs::perm_options::add);
    ASSERT_TRUE(users.removeAt(1));
    EXPECT_EQ(permsOf(old), ownerOnly);
    // After Ana is removed, Beto keeps number 2.
    EXPECT_EQ(users.userByKey("k2"), 2);

    fixtures::TempDir fresh;
    // A newly created file is owner-only from the start.
    UsersFile(fs, fresh.path()).create({user("Administrador", "jefe", "")});
    EXPECT_EQ(permsOf(fresh.file("usuarios.def")), ownerOnly);
}

TEST(UsersFile, MessagesKeepTheirExactTexts)
{
    // The trailing blank is part of the text people have always seen.
    EXPECT_STREQ(kMsgNoUsersFile, "El Archivo de Usuarios No Existe ");
    EXPECT_STREQ(kMsgNoAccess, "No Se Tiene Acceso...");
    EXPECT_STREQ(kMsgCannotDeleteUser0, "El Usuario 0 no puede ser dado de baja");
}
