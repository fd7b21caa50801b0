/*
 * Encodes user records (a 32-bit number, a name, a key and rights at fixed offsets) and reads and
 * changes the users file in the program folder. Every UsersFile call locates the file by
 * case-insensitive name and opens it afresh, so nothing is held between calls. The lookups report
 * a missing file as nullopt or RightCheck::NoFile, while count and read throw through RecordFile.
 * Every write path goes through openForWriting; write, append and create store each record's index
 * as its number, while removeAt copies records unchanged.
 */
#include "config/users.h"

#include "base/codepage.h"
#include "base/coding.h"
#include "base/fs.h"
#include "base/path.h"
#include "config/recordfile.h"

#include <stdexcept>

namespace config {

const char* const kMsgNoUsersFile = "El Archivo de Usuarios No Existe ";
const char* const kMsgNoAccess = "No Se Tiene Acceso...";
const char* const kMsgCannotDeleteUser0 = "El Usuario 0 no puede ser dado de baja";

namespace {

constexpr std::size_t kNumberOffset = 0;
// The number takes bytes 0 to 3 (putI32); bytes 4 to 6 lie between it and the name and are never
// written.
constexpr std::size_t kNameOffset = 7, kNameWidth = 61;
constexpr std::size_t kKeyOffset = 68, kKeyWidth = 11;
constexpr std::size_t kRightsOffset = 79, kRightsWidth = 51;

// Texts are converted to Windows-1252 and stored as a short string within the given width, length
// byte included.
void put(std::string& record, std::size_t offset, std::size_t width, const std::string& utf8)
{
    base::putShortString(record.data() + offset, width, base::fromUtf8(utf8, base::CodePage::Cp1252));
}

std::string get(const std::string& record, std::size_t offset, std::size_t width)
{
    return base::toUtf8(base::getShortString(record.data() + offset, width), base::CodePage::Cp1252);
}

} // namespace

std::string UserRecord::encode() const
{
    std::string record(kUserRecordSize, '\0'); // the reserved bytes stay zero
    base::putI32(record.data() + kNumberOffset, number);
    put(record, kNameOffset, kNameWidth, name);
    put(record, kKeyOffset, kKeyWidth, key);
    put(record, kRightsOffset, kRightsWidth, rights);
    return record;
}

UserRecord UserRecord::decode(const std::string& bytes)
{
    if (bytes.size() < kUserRecordSize)
        throw std::invalid_argument("UserRecord::decode: short record");
    UserRecord r;
    r.number = base::getI32(bytes.data() + kNumberOffset);
    r.name = get(bytes, kNameOffset, kNameWidth);
    r.key = get(bytes, kKeyOffset, kKeyWidth);
    r.rights = get(bytes, kRightsOffset, kRightsWidth);
    return r;
}

UsersFile::UsersFile(base::FileSystem& fs, const std::string& programFolder)
    : m_fs(fs), m_programFolder(programFolder), m_path(base::joinPath(programFolder, kUsersFile))
{}

namespace {

// Files copied from Windows keep whatever letter case they had there.
std::string located(base::FileSystem& fs, const std::string& folder, const char* name)
{
    return base::resolveCaseInsensitive(fs, folder, name);
}

// The file keeps every key as typed, so only its owner may read it; it is restricted as soon as
// it is opened for writing, before any key reaches it.
std::unique_ptr<RecordFile> openForWriting(base::FileSystem& fs, const std::string& path, base::OpenMode mode)
{
    auto file = std::make_unique<RecordFile>(fs, path, kUserRecordSize, mode);
    fs.makePrivate(path);
    return file;
}

} // namespace

bool UsersFile::exists() const
{
    std::string path = located(m_fs, m_programFolder, kUsersFile);
    return m_fs.exists(path) && !m_fs.isDirectory(path);
}

// Returns the stored number of the first record whose key matches, not its index; -1 when the file
// exists but no key matches, nullopt when the file is missing.
std::optional<int> UsersFile::userByKey(const std::string& key) const
{
    if (!exists())
        return std::nullopt;
    RecordFile file(m_fs, located(m_fs, m_programFolder, kUsersFile), kUserRecordSize, base::OpenMode::Read);
    for (std::int64_t i = 0, n = file.count(); i < n; ++i) {
        UserRecord r = UserRecord::decode(file.read(i));
        if (r.key == key)
            return r.number;
    }
    return -1;
}

std::optional<bool> UsersFile::isAdministratorKey(const std::string& key) const
{
    if (!exists())
        return std::nullopt;
    RecordFile file(m_fs, located(m_fs, m_programFolder, kUsersFile), kUserRecordSize, base::OpenMode::Read);
    // Only record 0 is compared; an empty file has no record 0, so no key qualifies.
    if (file.count() == 0)
        return false;
    return UserRecord::decode(file.read(0)).key == key;
}

RightCheck UsersFile::checkRight(int user, int position) const
{
    if (!exists())
        return RightCheck::NoFile;
    RecordFile file(m_fs, located(m_fs, m_programFolder, kUsersFile), kUserRecordSize, base::OpenMode::Read);
    // user is a record index; anything outside 0..count-1, negatives included, is NoRecord.
    if (user < 0 || user >= file.count())
        return RightCheck::NoRecord;
    std::string rights = UserRecord::decode(file.read(user)).rights;
    // position is 1-based and only a lowercase 's' grants: with rights "sns", position 1 is
    // Granted, while positions 2 and 4 are Denied.
    if (position >= 1 && static_cast<std::size_t>(position) <= rights.size() &&
        rights[static_cast<std::size_t>(position) - 1] == 's')
        return RightCheck::Granted;
    return RightCheck::Denied;
}

std::int64_t UsersFile::count() const
{
    // Unlike the lookups above, a missing file is not checked here; RecordFile's constructor
    // throws.
    RecordFile file(m_fs, located(m_fs, m_programFolder, kUsersFile), kUserRecordSize, base::OpenMode::Read);
    return file.count();
}

UserRecord UsersFile::read(std::int64_t index) const
{
    RecordFile file(m_fs, located(m_fs, m_programFolder, kUsersFile), kUserRecordSize, base::OpenMode::Read);
    return UserRecord::decode(file.read(index));
}

void UsersFile::write(std::int64_t index, const UserRecord& record)
{
    auto file = openForWriting(m_fs, located(m_fs, m_programFolder, kUsersFile), base::OpenMode::ReadWrite);
    UserRecord numbered = record;
    // The stored number always follows the position, whatever record.number held; index == count()
    // adds a record.
    numbered.number = static_cast<std::int32_t>(index);
    file->write(index, numbered.encode());
}

std::int32_t UsersFile::append(UserRecord record)
{
    auto file = openForWriting(m_fs, located(m_fs, m_programFolder, kUsersFile), base::OpenMode::ReadWrite);
    // The count before appending is the new record's index, and it becomes its number.
    record.number = static_cast<std::int32_t>(file->count());
    file->append(record.encode());
    return record.number;
}

bool UsersFile::removeAt(std::int64_t index)
{
    // Record 0 is never removed; false tells the caller nothing changed.
    if (index == 0)
        return false;
    std::string usersPath = located(m_fs, m_programFolder, kUsersFile);
    std::string workPath = located(m_fs, m_programFolder, kUsersWorkFile);
    {
        RecordFile users(m_fs, usersPath, kUserRecordSize, base::OpenMode::Read);
        // First pass: every record except the one at index goes to the work file.
        auto work = openForWriting(m_fs, workPath, base::OpenMode::Create);
        for (std::int64_t i = 0, n = users.count(); i < n; ++i)
            if (i != index)
                work->append(users.read(i)); // copied byte for byte: numbers keep their old values
    }
    {
        RecordFile work(m_fs, workPath, kUserRecordSize, base::OpenMode::Read);
        // Second pass: the users file is written again from the work file; removing index 2 of 4
        // leaves records numbered 0, 1 and 3 at positions 0, 1 and 2.
        auto users = openForWriting(m_fs, usersPath, base::OpenMode::Create);
        for (std::int64_t i = 0, n = work.count(); i < n; ++i)
            users->append(work.read(i));
    }
    // Only once the users file is whole again: until then the work file is the one full copy.
    m_fs.remove(workPath);
    return true;
}

void UsersFile::create(const std::vector<UserRecord>& records)
{
    // Records are numbered by their position in the vector, from 0 upward.
    auto file = openForWriting(m_fs, located(m_fs, m_programFolder, kUsersFile), base::OpenMode::Create);
    for (std::size_t i = 0; i < records.size(); ++i) {
        UserRecord numbered = records[i];
        numbered.number = static_cast<std::int32_t>(i);
        file->append(numbered.encode());
    }
}

} // namespace config
