#pragma once
// "Verifica Sintaxis" of the format editor: what each line of a format is, as the interpreter
// will read it, and which of its characters name the command. The editor colours the command by
// its kind and leaves the rest of the line black; a line the interpreter ignores (a comment, an
// indented or unknown line) stays black throughout.
#include <cstddef>
#include <string>
#include <vector>

namespace formats {

enum class SyntaxKind
{
    Plain,     // does nothing when run: comment, blank, indented or unknown word
    Field,     // "@col,row,expr"
    Section,   // a page-template ("$") or detail-template ("&") marker
    Keyword,   // a command line whose keyword the interpreter recognises
    Condition, // "si(...)" opening a block, or the "terminacondicion" closing it
};

struct LineSyntax
{
    SyntaxKind kind = SyntaxKind::Plain;
    std::size_t length = 0; // bytes of the line (UTF-8) that name the command, from its start
};

// One line, decided as the interpreter decides it: from the first characters, the first 150
// characters only, the keyword by its three-letter prefix and its word check.
// One line alone; formatSyntax also knows the condition blocks it sits in.
LineSyntax lineSyntax(const std::string& line);
std::vector<LineSyntax> formatSyntax(const std::vector<std::string>& lines);

// The name of a kind as the command line prints it ("campo", "seccion", "comando", "condicion",
// "texto").
const char* syntaxKindName(SyntaxKind kind);

} // namespace formats
