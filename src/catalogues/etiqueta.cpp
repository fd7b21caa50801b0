/*
 * Turns a Label into the fixed 82-byte record and back, and writes or reads it at the label path
 * below the program folder. Texts are cut to their slot in characters, converted between UTF-8 and
 * Windows-1252, and stored as length-prefixed short strings.
 */
#include "catalogues/etiqueta.h"

#include "base/codepage.h"
#include "base/coding.h"
#include "base/fs.h"
#include "base/path.h"

#include <stdexcept>

namespace catalogues {

namespace {
// Each slot is one length byte plus its characters: 21 + 61 = 82, which the static_assert ties to
// the record size.
constexpr std::size_t kKeySlot = kLabelKeyLength + 1;
constexpr std::size_t kDescriptionSlot = kLabelDescriptionLength + 1;
static_assert(kKeySlot + kDescriptionSlot == kLabelRecordSize);

std::string slotText(std::string_view utf8, std::size_t length)
{
    // The text is cut in UTF-8 characters before conversion, so a multibyte character counts as
    // one toward the slot length.
    return base::fromUtf8(base::utf8Left(utf8, length), base::CodePage::Cp1252);
}
} // namespace

std::string Label::encode() const
{
    // The record starts as all zero bytes, so slot space past a short text stays zero.
    std::string record(kLabelRecordSize, '\0');
    base::putShortString(record.data(), kKeySlot, slotText(key, kLabelKeyLength));
    base::putShortString(record.data() + kKeySlot, kDescriptionSlot, slotText(description, kLabelDescriptionLength));
    return record;
}

Label Label::decode(std::string_view record)
{
    if (record.size() != kLabelRecordSize)
        throw std::runtime_error("El archivo de la etiqueta no tiene el tamaño de una etiqueta (" +
                                 std::to_string(kLabelRecordSize) + " bytes)");
    Label label;
    label.key = base::toUtf8(base::getShortString(record.data(), kKeySlot), base::CodePage::Cp1252);
    label.description =
        base::toUtf8(base::getShortString(record.data() + kKeySlot, kDescriptionSlot), base::CodePage::Cp1252);
    return label;
}

std::string labelPath(const std::string& programFolder)
{
    return base::joinPath(programFolder, kLabelFile);
}

void writeLabel(base::FileSystem& fs, const std::string& programFolder, const Label& label)
{
    std::string path = labelPath(programFolder);
    fs.makeDirectories(base::parentFolder(path));
    fs.writeAll(path, label.encode());
}

Label readLabel(base::FileSystem& fs, const std::string& programFolder)
{
    // The path is resolved ignoring letter case, so the file is found whatever case it was written
    // with.
    return Label::decode(fs.readAll(base::resolveCaseInsensitive(fs, labelPath(programFolder))));
}

} // namespace catalogues
