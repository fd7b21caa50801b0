#include "formats/sintaxis.h"

#include "formats/language.h"

namespace formats {

LineSyntax lineSyntax(const std::string& whole)
{
    std::string line = cutLine(whole);
    if (line == kEndCondition)
        return {SyntaxKind::Condition, line.size()};
    switch (lineKind(line)) {
    case LineKind::PageTemplate:
    case LineKind::DetailTemplate:
        return {SyntaxKind::Section, line.size()};
    case LineKind::Condition:
        return {SyntaxKind::Condition, 2};
    case LineKind::Field:
        return {SyntaxKind::Field, 1};
    case LineKind::Command:
        break;
    }
    const KeywordRow* row = findKeyword(line);
    if (!row)
        return {};
    if (row->keyword == Keyword::Variable || row->keyword == Keyword::Cadena) {
        // An assignment names its target up to the first operator character.
        std::size_t end = 0;
        while (end < line.size() && !isOperatorChar(line[end]))
            ++end;
        return {SyntaxKind::Keyword, end};
    }
    std::vector<std::string> parts = splitArguments(line);
    const std::string written = parts.empty() ? std::string() : parts.front();
    // The printer's check is the strict one: a word only the preview accepts is a mistake too.
    if (!wordMatches(*row, written, true))
        return {};
    return {SyntaxKind::Keyword, written.size()};
}

std::vector<LineSyntax> formatSyntax(const std::vector<std::string>& lines)
{
    std::vector<LineSyntax> out;
    out.reserve(lines.size());
    bool inBlock = false;
    for (const std::string& line : lines) {
        LineSyntax syntax = lineSyntax(line);
        if (inBlock) {
            // Inside a condition block "$" and "&" lines are ordinary lines that do nothing, and
            // blocks do not nest: the first "terminacondicion" ends it.
            if (syntax.kind == SyntaxKind::Section)
                syntax = {};
            if (syntax.kind == SyntaxKind::Condition && cutLine(line) == kEndCondition)
                inBlock = false;
            else if (syntax.kind == SyntaxKind::Condition)
                syntax = {};
        } else if (syntax.kind == SyntaxKind::Condition) {
            inBlock = cutLine(line) != kEndCondition;
            if (!inBlock)
                syntax = {}; // a "terminacondicion" outside a block closes nothing
        }
        out.push_back(syntax);
    }
    return out;
}

const char* syntaxKindName(SyntaxKind kind)
{
    switch (kind) {
    case SyntaxKind::Field:
        return "campo";
    case SyntaxKind::Section:
        return "seccion";
    case SyntaxKind::Keyword:
        return "comando";
    case SyntaxKind::Condition:
        return "condicion";
    case SyntaxKind::Plain:
        break;
    }
    return "texto";
}

} // namespace formats
