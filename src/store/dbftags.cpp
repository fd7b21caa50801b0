#include "store/dbftags.h"

#include "base/error.h"
#include "base/fs.h"
#include "base/path.h"
#include "store/dbffile.h"
#include "store/error.h"

namespace store::dbf {

namespace {

std::string quoted(const std::string& s)
{
    return "«" + s + "»";
}

// Whether the stored key type holds what an expression of type `type` gives: the cursor's number
// keys are the sortable image of a double, which the file's number types all convert to.
bool sameKind(char stored, char type)
{
    switch (type) {
    case 'N':
        return stored == 'N' || stored == 'F' || stored == 'I' || stored == '+' || stored == 'O';
    case 'D':
        return stored == 'D';
    default:
        return stored == 'C';
    }
}

std::string trimmed(const std::string& s)
{
    std::size_t begin = s.find_first_not_of(' ');
    if (begin == std::string::npos)
        return {};
    return s.substr(begin, s.find_last_not_of(' ') - begin + 1);
}

} // namespace

std::string productionIndexPath(base::FileSystem& fs, const std::string& dbfPath)
{
    return companionPath(fs, dbfPath, "mdx");
}

std::unique_ptr<MdxFile> openProductionIndex(base::FileSystem& fs, const std::string& dbfPath, bool readOnly)
{
    std::string path = productionIndexPath(fs, dbfPath);
    if (!fs.exists(path) || fs.isDirectory(path))
        throw Error(Error::Kind::MissingIndex, "No se encuentra el archivo de índices " + quoted(base::fileName(path)) +
                                                   " de la tabla " + quoted(base::fileName(dbfPath)) +
                                                   ". Hay que reconstruir los índices de la tabla.");
    return MdxFile::open(fs, path, readOnly);
}

std::unique_ptr<MdxFile> createProductionIndex(base::FileSystem& fs, const std::string& dbfPath, const Header& header,
                                               const std::vector<MdxTagDef>& tags)
{
    std::string path = productionIndexPath(fs, dbfPath);
    // The language driver goes into the file as the table's byte 29 holds it (0 at level 7).
    int languageDriver = static_cast<unsigned char>(header.bytes()[29]);
    try {
        return MdxFile::create(fs, path, tags, header.level7() ? 7 : 4, languageDriver);
    } catch (const Error&) {
        // A half-made file must not pass for the table's index.
        try {
            if (fs.exists(path))
                fs.remove(path);
        } catch (const base::IoError&) {
        }
        throw;
    }
}

void removeProductionIndex(base::FileSystem& fs, const std::string& dbfPath)
{
    std::string path = productionIndexPath(fs, dbfPath);
    try {
        if (fs.exists(path))
            fs.remove(path);
    } catch (const base::IoError& e) {
        throw Error(Error::Kind::Io,
                    "No se pudo borrar el archivo de índices " + quoted(base::fileName(path)) + ": " + e.what());
    }
}

MdxTagDef mdxTagDef(const IndexDef& def, const KeyExpression& key)
{
    MdxTagDef out;
    out.index = def;
    out.type = key.type();
    out.length = key.type() == 'C' ? key.length() : 0;
    return out;
}

void checkStoredTag(const MdxTag& tag, const KeyExpression& key, const std::string& table)
{
    bool fits = sameKind(tag.keyType(), key.type()) && (key.type() != 'C' || tag.keyLength() == key.length());
    if (!fits)
        throw Error(Error::Kind::Damaged, "El índice " + quoted(tag.definition().tag) + " de la tabla " +
                                              quoted(table) + " no corresponde a su expresión " + quoted(key.text()) +
                                              " (clave de tipo " + std::string(1, tag.keyType()) + " y " +
                                              std::to_string(tag.keyLength()) +
                                              " bytes). Hay que reconstruir los índices de la tabla.");
}

void markProductionIndex(Header& header, const std::vector<IndexDef>& tags)
{
    header.setProductionIndex(true);
    const auto& fields = header.fields();
    for (const IndexDef& tag : tags) {
        std::string key = trimmed(tag.expression);
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (base::equalsIgnoreCase(fields[i].def.name, key))
                header.setFieldIndexFlag(static_cast<int>(i), true);
    }
}

} // namespace store::dbf
