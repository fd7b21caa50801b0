#pragma once
// The SQL windows accept Spanish keywords: SELECCIONA nombr_c DESDE ... The translation goes word
// by word: a word is what lies between blanks and commas, and only a whole word equal to a
// keyword (in any letter case) is replaced, so field names, quoted paths and words that merely
// begin like a keyword ("NOTA") pass unchanged, in the case they were typed.
#include <string>
#include <vector>

namespace sql {

struct Keyword
{
    const char* spanish;
    const char* sql;
};

// The translation table, Spanish word to SQL word.
const std::vector<Keyword>& spanishKeywords();

// One line: each word translated and written with the blank or comma that ended it.
std::string translateLine(const std::string& line);
// Every line of a query text, one translated line per line.
std::vector<std::string> translateLines(const std::vector<std::string>& lines);

} // namespace sql
