#pragma once
// The help texts of the \ayuda folder, read for the help viewer.
#include <string>

namespace shell {

class Session;

// What the help viewer shows of a help file.
struct HelpDocument
{
    std::string name; // the file's name ("clientes.rtf")
    std::string text; // UTF-8: the text of an RTF file, the page of an HTML file, or plain text
    bool html = false;
};

// A help file's bytes as the viewer shows them: RTF as its text, a ".htm"/".html" file as HTML,
// anything else as plain text (UTF-8 when it reads as UTF-8, else Windows-1252).
HelpDocument helpDocument(const std::string& fileName, const std::string& bytes);

// Opens the help file at `path` (found whatever the letter case of its name) in the help viewer.
// A missing file is reported as "El Archivo " + path + " No Existe", an unreadable one with the
// error of the read.
void showHelpFile(Session& session, const std::string& path);

} // namespace shell
