#pragma once
// The users file "usuarios.def" of the program folder: 132-byte records numbered from 0.
//   OFFSET SIZE DESCRIPTION
//   0      4    user number, signed 32-bit little-endian (the record's position when written)
//   4      3    reserved (written as zeros)
//   7      61   name, short string up to 60 characters
//   68     11   key, short string up to 10 characters, as typed
//   79     51   rights, short string up to 50 characters ('s' granted, 'n' not), 40 written
//   130    2    reserved (written as zeros)
// Record 0 is the administrator. Opened, read or written and closed within each operation.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace base {
class FileSystem;
}

namespace config {

constexpr std::size_t kUserRecordSize = 132;
constexpr const char* kUsersFile = "usuarios.def";
constexpr const char* kUsersWorkFile = "usuatemp.def";
extern const char* const kMsgNoUsersFile;       // "El Archivo de Usuarios No Existe "
extern const char* const kMsgNoAccess;          // "No Se Tiene Acceso..."
extern const char* const kMsgCannotDeleteUser0; // "El Usuario 0 no puede ser dado de baja"

struct UserRecord
{
    std::int32_t number = 0;
    std::string name;   // UTF-8
    std::string key;    // UTF-8, compared exactly
    std::string rights; // 's'/'n' per position, position 1 first

    std::string encode() const;
    static UserRecord decode(const std::string& bytes);
};

// Rights positions: module access 1..10, then add/delete/change per module.
namespace rights {
constexpr int kClientes = 1, kVendedores = 2, kProveedores = 3, kFacturacion = 4, kCompras = 5, kCuentasCobrar = 6,
              kCuentasPagar = 7, kInventarios = 8, kMovInventario = 9, kConfiguracion = 10;
// Add ("Altas"), delete ("Bajas"), change ("Cambios") of module m (1..10).
constexpr int add(int module)
{
    return 8 + 3 * module;
}
constexpr int remove(int module)
{
    return 9 + 3 * module;
}
constexpr int change(int module)
{
    return 10 + 3 * module;
}
} // namespace rights

enum class RightCheck
{
    Granted,
    Denied,   // the caller shows kMsgNoAccess
    NoRecord, // no such user record: no access, no message
    NoFile,   // the caller shows kMsgNoUsersFile
};

class UsersFile
{
public:
    UsersFile(base::FileSystem& fs, const std::string& programFolder);
    const std::string& path() const { return m_path; }
    bool exists() const;
    // Number field of the first record whose key equals `key` exactly (case-sensitive); -1 when none.
    // nullopt when the file is missing.
    std::optional<int> userByKey(const std::string& key) const;
    // nullopt when the file is missing.
    std::optional<bool> isAdministratorKey(const std::string& key) const;
    // Position 1 is the first character of the rights; a position beyond them is not granted.
    RightCheck checkRight(int user, int position) const;

    // count, read, write, append and removeAt throw base::IoError when the file is missing or
    // cannot be read or written; every write first restricts the file to its owner.
    std::int64_t count() const;
    UserRecord read(std::int64_t index) const;
    // Overwrites record `index` (or adds it at index == count()) with number = index.
    void write(std::int64_t index, const UserRecord& record);
    // Appends with number = the record count before appending; returns that number.
    std::int32_t append(UserRecord record);
    // Copies every other record to the work file, then rewrites the users file from it; numbers
    // of later records keep their old values. Refuses record 0 (returns false); an index that is
    // no record removes nothing. The work file is removed once the users file is rewritten and
    // kept when that fails, as the one whole copy of the records.
    bool removeAt(std::int64_t index);
    // Creates the file with the records numbered by position (used by installations, never by
    // the windows).
    void create(const std::vector<UserRecord>& records);

private:
    base::FileSystem& m_fs;
    std::string m_programFolder;
    std::string m_path;
};

} // namespace config
