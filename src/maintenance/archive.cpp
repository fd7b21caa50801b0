/*
 * Packs table files into a zip backup with a SHA-256 manifest, and hands such a backup back only
 * after checking it end to end. writeArchive hashes each file into a manifest line made of 64 hex
 * digits, two spaces and the name. It zips the files and the manifest in memory, then replaces the
 * target through a synced temporary file and a rename. readVerifiedArchive refuses, through
 * refused, any entry that is not a table file or that repeats a name ignoring case, any entry
 * missing from the manifest or with a different checksum, and any manifest name with no entry. It
 * then opens every table with checkTables.
 */
#include "maintenance/archive.h"

#include "base/fs.h"
#include "base/path.h"
#include "store/dbftable.h"
#include "store/table.h"

#include <openssl/evp.h>
#include <zip.h>

#include <algorithm>
#include <map>
#include <memory>

namespace maintenance {

namespace {

struct ZipSourceFree
{
    void operator()(zip_source_t* s) const { zip_source_free(s); }
};
using SourcePtr = std::unique_ptr<zip_source_t, ZipSourceFree>;

// The extension keeps its dot and is lower-cased: "CLIENTES.DBF" gives ".dbf", "a.tar.dbf" gives
// ".dbf", and a name without a dot gives an empty string.
std::string lowerExtension(const std::string& name)
{
    auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : base::toLowerAscii(name.substr(dot));
}

ArchiveError refused(const std::string& why)
{
    // Every verification failure goes through here, so each refusal message ends by saying no file
    // was modified; readVerifiedArchive itself writes nothing.
    return ArchiveError("El Respaldo No es Válido: " + why + ". No se Modificó Ningún Archivo.");
}

std::map<std::string, std::string> parseManifest(const std::string& text)
{
    std::map<std::string, std::string> out; // name -> checksum
    std::size_t pos = 0;
    while (pos < text.size()) {
        auto end = text.find('\n', pos);
        std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? text.size() : end + 1;
        // A trailing carriage return is dropped so that manifests with CRLF line ends parse the
        // same way.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        // A line needs 64 checksum characters, two spaces and at least one character of name,
        // hence the minimum length of 67.
        if (line.size() < 67 || line.compare(64, 2, "  ") != 0)
            throw refused("una línea del manifiesto no se entiende");
        std::string sum = line.substr(0, 64);
        if (!std::all_of(sum.begin(), sum.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
            throw refused("una línea del manifiesto no se entiende");
        std::string name = line.substr(66);
        if (!isTableFileName(name))
            throw refused("el manifiesto nombra un archivo que no es una tabla: " + name);
        // Name and checksum are both lower-cased, so "Clientes.DBF" and "clientes.dbf" count as
        // one name, and checksums compare with sha256Hex's lower-case output whatever case they
        // were written in.
        if (!out.emplace(base::toLowerAscii(name), base::toLowerAscii(sum)).second)
            throw refused("el manifiesto nombra dos veces " + name);
    }
    return out;
}

// Every table of the archive opens through the engine (with its index when its header announces
// one) and every value of every record reads.
void checkTables(const std::vector<ArchiveFile>& files)
{
    // The files are copied into a memory file system so that the engine can open them without
    // anything being written to disk.
    base::MemoryFileSystem memory;
    const std::string folder = "/respaldo";
    memory.makeDirectories(folder);
    for (const ArchiveFile& f : files)
        memory.writeAll(folder + "/" + f.name, f.bytes);
    for (const ArchiveFile& f : files) {
        // Only .dbf files are opened here; the .mdx and .dbt files sit in the same memory folder,
        // where an opening table can find them.
        if (lowerExtension(f.name) != ".dbf")
            continue;
        try {
            store::OpenOptions readOnly;
            readOnly.readOnly = true;
            auto t = store::openDbfTable(memory, folder + "/" + f.name, readOnly);
            const int fields = static_cast<int>(t->fields().size());
            for (t->first(); !t->eof(); t->next())
                for (int i = 0; i < fields; ++i)
                    (void)t->getText(i);
            // Walking each tag from first to last makes the engine traverse the whole index, so a
            // damaged index throws as well.
            for (const std::string& tag : t->indexNames()) {
                t->setTag(tag);
                for (t->first(); !t->eof(); t->next()) {
                }
            }
        } catch (const std::exception& e) {
            // Any std::exception from the engine is turned into a refusal that names the table.
            throw refused("la tabla " + f.name + " no se puede leer (" + e.what() + ")");
        }
    }
}

} // namespace

std::string sha256Hex(const std::string& bytes)
{
    // SHA-256 fills 32 bytes of the digest, which gives 64 lower-case hex characters, the width
    // parseManifest expects.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("No se pudo calcular la suma de verificación SHA-256");
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 0x0F]);
    }
    return out;
}

bool isTableFileName(const std::string& name)
{
    // Names with a leading dot, control characters, slashes, backslashes or colons are refused, so
    // a name is always a single plain file name and never a path.
    if (name.empty() || name.size() > 255 || name[0] == '.')
        return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':')
            return false;
    const std::string ext = lowerExtension(name);
    // The extension test ignores case, so "CLIENTES.MDX" passes.
    return ext == ".dbf" || ext == ".mdx" || ext == ".dbt";
}

void writeArchive(base::FileSystem& fs, const std::string& path, const std::vector<ArchiveFile>& files,
                  const std::function<void(std::size_t)>& step)
{
    zip_error_t error;
    zip_error_init(&error);
    // The whole archive is built in a growable memory buffer; nothing is written near path until
    // the archive is complete.
    SourcePtr buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!buffer)
        throw std::runtime_error("No se pudo preparar el respaldo comprimido");
    zip_source_keep(buffer.get()); // the archive is read back from it after zip_close
    zip_t* archive = zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error);
    if (!archive) {
        std::string why = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw std::runtime_error("No se pudo preparar el respaldo comprimido: " + why);
    }
    std::string manifest;
    // zip_source_buffer does not copy, so the bytes of each file and of manifest must stay alive
    // until zip_close; manifest is declared before add and outlives the close.
    auto add = [&](const std::string& name, const std::string& bytes) {
        zip_source_t* s = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        zip_int64_t index = s ? zip_file_add(archive, name.c_str(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        // zip_file_add did not take the source, so it is freed here, and the whole archive is
        // discarded before throwing.
        if (index < 0) {
            if (s)
                zip_source_free(s);
            std::string why = zip_strerror(archive);
            zip_discard(archive);
            throw std::runtime_error("No se pudo agregar " + name + " al respaldo: " + why);
        }
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 6);
    };
    // All names are checked and hashed before any entry is added to the archive.
    for (const ArchiveFile& f : files) {
        if (!isTableFileName(f.name))
            throw std::logic_error("not a table file: " + f.name);
        manifest += sha256Hex(f.bytes) + "  " + f.name + "\n";
    }
    for (const ArchiveFile& f : files)
        add(f.name, f.bytes);
    // The manifest is added last, under kManifestName, listing the files in the order they were
    // given.
    add(kManifestName, manifest);
    if (zip_close(archive) != 0) {
        std::string why = zip_strerror(archive);
        zip_discard(archive);
        throw std::runtime_error("No se pudo escribir el respaldo comprimido: " + why);
    }
    std::string bytes;
    zip_stat_t st;
    // After zip_close the kept buffer holds the finished archive; it is read whole in one call,
    // and a short read is refused.
    if (zip_source_stat(buffer.get(), &st) != 0 || zip_source_open(buffer.get()) != 0)
        throw std::runtime_error("No se pudo leer el respaldo comprimido preparado");
    bytes.resize(static_cast<std::size_t>(st.size));
    zip_int64_t got = zip_source_read(buffer.get(), bytes.data(), bytes.size());
    zip_source_close(buffer.get());
    if (got < 0 || static_cast<std::size_t>(got) != bytes.size())
        throw std::runtime_error("No se pudo leer el respaldo comprimido preparado");

    // Writing to path + ".tmp", syncing it and then renaming means path holds either the previous
    // archive or the complete new one; syncDirectory makes the rename itself durable.
    const std::string temporary = path + ".tmp";
    {
        auto out = fs.open(temporary, base::OpenMode::Create);
        out->writeAt(0, bytes.data(), bytes.size());
        out->sync();
    }
    fs.rename(temporary, path);
    fs.syncDirectory(base::parentFolder(path));
    // step is called once, with the file count, and only after the archive is in place.
    if (step)
        step(files.size());
}

std::vector<ArchiveFile> readVerifiedArchive(base::FileSystem& fs, const std::string& path)
{
    if (!fs.exists(path))
        throw ArchiveError("El Respaldo " + path + " No Existe");
    // data must outlive the buffer source and the archive because the source does not copy it; as
    // a local of this function it does.
    std::string data = fs.readAll(path);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(data.data(), data.size(), 0, &error);
    if (!source)
        throw refused("no se pudo leer");
    // ZIP_CHECKCONS asks libzip for its stricter consistency checks while opening.
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive) {
        std::string why = zip_error_strerror(&error);
        zip_error_fini(&error);
        // When opening fails, the source is still ours to free; once opening succeeds, owner
        // releases it through zip_discard.
        zip_source_free(source);
        throw refused("no es un archivo comprimido íntegro (" + why + ")");
    }
    std::unique_ptr<zip_t, void (*)(zip_t*)> owner(archive, [](zip_t* z) { zip_discard(z); });

    auto readEntry = [&](zip_uint64_t index, const std::string& name) {
        zip_stat_t st;
        if (zip_stat_index(archive, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            throw refused("no se puede leer " + name);
        zip_file_t* file = zip_fopen_index(archive, index, 0);
        if (!file)
            throw refused("no se puede leer " + name);
        // The buffer is sized from the stated size, so an entry of size 0 skips the read and goes
        // straight to the end-of-file read.
        std::string bytes(static_cast<std::size_t>(st.size), '\0');
        zip_int64_t got = bytes.empty() ? 0 : zip_fread(file, bytes.data(), bytes.size());
        char extra;
        zip_int64_t more = zip_fread(file, &extra, 1); // reaching the end checks the CRC
        zip_fclose(file);
        // Fewer bytes than stated, more bytes than stated, or a read error all count as damage.
        if (got < 0 || static_cast<std::size_t>(got) != bytes.size() || more != 0)
            throw refused("el contenido de " + name + " está dañado");
        return bytes;
    };

    zip_int64_t count = zip_get_num_entries(archive, 0);
    std::map<std::string, zip_uint64_t> entries; // lower-case name -> index
    std::map<std::string, std::string> names;    // lower-case name -> name as stored
    for (zip_int64_t i = 0; i < count; ++i) {
        // ZIP_FL_ENC_GUESS lets libzip convert names stored without the UTF-8 flag using its guess
        // of their encoding.
        const char* raw = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (!raw)
            throw refused("una entrada no tiene nombre");
        std::string name = raw;
        if (name != kManifestName && !isTableFileName(name))
            throw refused("contiene un archivo que no es una tabla: " + name);
        // Duplicates are detected after lower-casing, so two entries whose names differ only in
        // case are refused.
        if (!entries.emplace(base::toLowerAscii(name), static_cast<zip_uint64_t>(i)).second)
            throw refused("contiene dos veces " + name);
        names[base::toLowerAscii(name)] = name;
    }
    auto manifestEntry = entries.find(base::toLowerAscii(kManifestName));
    if (manifestEntry == entries.end())
        throw refused("no tiene manifiesto de sumas de verificación");
    const auto manifest = parseManifest(readEntry(manifestEntry->second, kManifestName));
    // The manifest entry is removed so that the loop below sees only table files.
    entries.erase(manifestEntry);

    std::vector<ArchiveFile> files;
    // entries is ordered by lower-case name, so files come back in that order, each with its name
    // as stored.
    for (const auto& [lower, index] : entries) {
        auto line = manifest.find(lower);
        if (line == manifest.end())
            throw refused("el manifiesto no nombra " + names[lower]);
        std::string bytes = readEntry(index, names[lower]);
        if (sha256Hex(bytes) != line->second)
            throw refused("la suma de verificación de " + names[lower] + " no coincide");
        files.push_back({names[lower], std::move(bytes)});
    }
    // This is the reverse check: a manifest name with no entry means a file was left out of the
    // archive.
    for (const auto& [lower, sum] : manifest)
        if (!entries.count(lower))
            throw refused("falta " + lower + ", que el manifiesto nombra");
    // Tables are opened only after every checksum has matched, so the engine reads only bytes that
    // the manifest lists.
    checkTables(files);
    return files;
}

} // namespace maintenance
