/*
 * Keeps a dBase table's tag definitions in a text file beside the .dbf and gives them to the
 * cursor as in-memory tag indexes. openTagStore finds that side file case-insensitively in the
 * table's folder and wraps it in a SideFileTagStore. load parses the file with decodeTagList into
 * empty MemoryTagIndex objects, which the cursor then fills from the records. add rewrites the
 * whole list with encodeTagList. createTagStore writes or removes the file when a table is
 * created, and encoder and decoder share one tab-separated line format per tag.
 */
#include "store/dbftags.h"

#include "base/codepage.h"
#include "base/error.h"
#include "base/path.h"
#include "store/error.h"
#include "store/memindex.h"

#include <sstream>

namespace store::dbf {

namespace {

constexpr const char* kExtension = ".tags";
constexpr const char* kFirstLine = "# Kaldex tags";

// Drops only the last extension of the table's file name and appends ".tags", so "CLIENTS.DBF"
// gives "CLIENTS.tags". A name without a dot keeps all of it.
std::string sideFileName(const std::string& dbfPath)
{
    std::string name = base::fileName(dbfPath);
    std::size_t dot = name.rfind('.');
    return (dot == std::string::npos ? name : name.substr(0, dot)) + kExtension;
}

// Matches an existing file in the table's folder whatever its letter case, so the file is the same
// one on case-sensitive file systems.
std::string sideFilePath(base::FileSystem& fs, const std::string& dbfPath)
{
    return base::resolveCaseInsensitive(fs, base::parentFolder(dbfPath), sideFileName(dbfPath));
}

class SideFileTagStore : public TagStore
{
public:
    SideFileTagStore(base::FileSystem& fs, std::string path, bool writable)
        : m_fs(fs), m_path(std::move(path)), m_writable(writable)
    {}

    // A missing side file means a table without tags, not an error. A failed read becomes
    // Error(Io). Each definition becomes an empty MemoryTagIndex that the cursor fills.
    std::vector<std::unique_ptr<TagIndex>> load() override
    {
        std::vector<std::unique_ptr<TagIndex>> tags;
        if (!m_fs.exists(m_path))
            return tags;
        std::string text;
        try {
            text = m_fs.readAll(m_path);
        } catch (const base::IoError& e) {
            throw Error(Error::Kind::Io, std::string("No se pudo leer la lista de índices: ") + e.what());
        }
        for (IndexDef& def : decodeTagList(text, base::fileName(m_path)))
            tags.push_back(std::make_unique<MemoryTagIndex>(std::move(def)));
        return tags;
    }

    // Always true here: MemoryTagIndex objects start empty and hold nothing on disk.
    bool filledByCursor() const override { return true; }

    // The whole file is rewritten from `all`, so the caller must pass every definition, the new
    // one included. When the write fails, no tag is returned.
    std::unique_ptr<TagIndex> add(const IndexDef& def, const std::vector<IndexDef>& all) override
    {
        if (!m_writable)
            throw Error(Error::Kind::InvalidOperation,
                        "No se puede agregar el índice «" + def.tag + "»: la tabla está abierta sólo para lectura.");
        try {
            m_fs.writeAll(m_path, encodeTagList(all));
        } catch (const base::IoError& e) {
            throw Error(Error::Kind::Io, std::string("No se pudo guardar la lista de índices: ") + e.what());
        }
        return std::make_unique<MemoryTagIndex>(def);
    }

    // Nothing to write: the list is saved in add, and the tags' entries live only in memory.
    void flush() override {}

private:
    base::FileSystem& m_fs;
    std::string m_path;
    bool m_writable;
};

} // namespace

// The first line is a comment the decoder skips. For example, unique and descending tag NAME on
// UPPER(NAME) without FOR gives "NAME<TAB>UPPER(NAME)<TAB>UD<TAB>" with an empty last column; no
// flags are written as "-".
std::string encodeTagList(const std::vector<IndexDef>& tags)
{
    std::string text = std::string(kFirstLine) + "\n";
    for (const IndexDef& t : tags) {
        std::string flags = std::string(t.unique ? "U" : "") + (t.descending ? "D" : "");
        text += t.tag + "\t" + t.expression + "\t" + (flags.empty() ? "-" : flags) + "\t" + t.forExpression + "\n";
    }
    return text;
}

// Line numbers in errors count from 1 and include skipped lines. A CR before the newline is
// dropped, so CRLF files read the same. A flag counts wherever it appears in the third column, and
// "-" sets none.
std::vector<IndexDef> decodeTagList(const std::string& raw, const std::string& file)
{
    std::string text = base::decodeTextFile(raw);
    std::vector<IndexDef> tags;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> parts;
        std::size_t at = 0;
        // Splits at every tab: "A<TAB>B<TAB>-" gives "A", "B", "-". The piece after the last tab
        // is always kept, so a trailing tab yields an empty FOR expression.
        for (std::size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1)
            parts.push_back(line.substr(at, tab - at));
        parts.push_back(line.substr(at));
        if (parts.size() < 3 || parts[0].empty() || parts[1].empty())
            throw Error(Error::Kind::Damaged,
                        "La lista de índices «" + file + "» está dañada (línea " + std::to_string(number) + ").");
        IndexDef def;
        def.tag = parts[0];
        def.expression = parts[1];
        def.unique = parts[2].find('U') != std::string::npos;
        def.descending = parts[2].find('D') != std::string::npos;
        if (parts.size() > 3)
            def.forExpression = parts[3];
        tags.push_back(std::move(def));
    }
    return tags;
}

std::unique_ptr<TagStore> openTagStore(base::FileSystem& fs, const std::string& dbfPath, bool writable)
{
    return std::make_unique<SideFileTagStore>(fs, sideFilePath(fs, dbfPath), writable);
}

// An empty list removes any old side file, so a recreated table does not inherit the tags of the
// one it replaces.
void createTagStore(base::FileSystem& fs, const std::string& dbfPath, const std::vector<IndexDef>& tags)
{
    std::string path = sideFilePath(fs, dbfPath);
    try {
        if (tags.empty()) {
            if (fs.exists(path))
                fs.remove(path);
            return;
        }
        fs.writeAll(path, encodeTagList(tags));
    } catch (const base::IoError& e) {
        throw Error(Error::Kind::Io, std::string("No se pudo guardar la lista de índices: ") + e.what());
    }
}

} // namespace store::dbf
