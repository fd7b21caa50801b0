/*
 * Turns a help file into what the help viewer shows: showHelpFile finds and reads the file,
 * reporting a missing one or a failed read through the session, and helpDocument decides from
 * content and name how its bytes become text.
 */
#include "shell/help.h"

#include "base/codepage.h"
#include "base/fs.h"
#include "base/path.h"
#include "shell/rtf.h"
#include "shell/session.h"
#include "shell/ui.h"

#include <exception>

namespace shell {

HelpDocument helpDocument(const std::string& fileName, const std::string& bytes)
{
    HelpDocument document{fileName, {}, false};
    std::string lower = base::toLowerAscii(fileName);
    auto endsWith = [&](const std::string& tail) {
        return lower.size() >= tail.size() && lower.compare(lower.size() - tail.size(), tail.size(), tail) == 0;
    };
    // The content decides before the name does: a file that starts with "{\rtf" becomes plain text
    // even when it is named ".htm", and html stays false.
    if (isRtf(bytes)) {
        document.text = rtfToText(bytes);
    } else {
        document.html = endsWith(".htm") || endsWith(".html");
        document.text = base::decodeTextFile(bytes);
    }
    return document;
}

void showHelpFile(Session& session, const std::string& path)
{
    std::string file = base::resolveCaseInsensitive(session.fs, base::nativePath(path));
    if (!session.fs.exists(file) || session.fs.isDirectory(file)) {
        // The message names the path as it was given, not the name found on disk.
        session.message("El Archivo " + path + " No Existe");
        return;
    }
    std::string bytes;
    try {
        bytes = session.fs.readAll(file);
    } catch (const std::exception& e) {
        session.message(e.what());
        return;
    }
    session.ui.showHelp(helpDocument(base::fileName(file), bytes));
}

} // namespace shell
