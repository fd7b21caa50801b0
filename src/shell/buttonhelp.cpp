/*
 * Reads and writes the toolbar help records of describe.des: encode and decode convert one fixed
 * record between UTF-8 text and Windows-1252 short strings, and readButtonHelp finds the file,
 * reads a topic's record and reports failures to the session.
 */
#include "shell/buttonhelp.h"

#include "base/codepage.h"
#include "base/coding.h"
#include "base/error.h"
#include "base/fs.h"
#include "base/path.h"
#include "config/recordfile.h"
#include "shell/session.h"

#include <stdexcept>

namespace shell {

std::string ButtonHelp::encode() const
{
    std::string bytes(kButtonHelpRecordSize, '\0');
    base::putShortString(bytes.data(), 12, base::fromUtf8(title, base::CodePage::Cp1252));
    base::putShortString(bytes.data() + 12, 251, base::fromUtf8(description, base::CodePage::Cp1252));
    return bytes;
}

ButtonHelp ButtonHelp::decode(const std::string& bytes)
{
    // Any length other than 263 bytes is refused before the fields are read.
    if (bytes.size() != kButtonHelpRecordSize)
        throw std::invalid_argument("registro de ayuda de " + std::to_string(bytes.size()) + " bytes");
    return ButtonHelp{base::toUtf8(base::getShortString(bytes.data(), 12), base::CodePage::Cp1252),
                      base::toUtf8(base::getShortString(bytes.data() + 12, 251), base::CodePage::Cp1252)};
}

std::optional<ButtonHelp> readButtonHelp(Session& session, int topic)
{
    base::FileSystem& fs = session.fs;
    // Folder and file names are matched without regard to case.
    std::string folder = base::resolveCaseInsensitive(fs, session.programFolder(), "ayuda");
    std::string path = base::resolveCaseInsensitive(fs, folder, "describe.des");
    if (!fs.exists(path)) {
        session.message("El Archivo \\ayuda\\describe.des No Existe");
        return std::nullopt;
    }
    // Existence is checked first, so a negative topic still reports a missing file; otherwise it
    // gives nullopt silently, as does a topic past the last record.
    if (topic < 0)
        return std::nullopt;
    try {
        config::RecordFile file(fs, path, kButtonHelpRecordSize, base::OpenMode::Read);
        if (topic >= file.count())
            return std::nullopt;
        return ButtonHelp::decode(file.read(topic));
    } catch (const base::IoError& e) {
        session.message(e.what());
        return std::nullopt;
    }
}

} // namespace shell
