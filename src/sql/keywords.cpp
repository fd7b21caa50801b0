/*
 * Holds the Spanish-to-SQL keyword table and turns query lines into SQL by replacing whole words,
 * compared after ASCII upper-casing, with their SQL form.
 */
#include "sql/keywords.h"

#include "base/path.h"

namespace sql {

const std::vector<Keyword>& spanishKeywords()
{
    static const std::vector<Keyword> table = {
        {"SELECCIONA", "SELECT"},
        {"DESDE", "FROM"},
        {"CUANDO", "WHERE"},
        {"Y", "AND"},
        {"O", "OR"},
        {"COMO", "AS"},
        {"INSERTA", "INSERT"},
        {"BORRA", "DELETE"},
        {"ACTUALIZA", "UPDATE"},
        {"CAMPOS", "SET"},
        {"ORDENAR", "ORDER"},
        {"POR", "BY"},
        {"CONTIENE", "LIKE"},
        {"SUMA", "SUM"},
        {"CUENTA", "COUNT"},
        {"PROMEDIO", "AVG"},
        {"MAXIMO", "MAX"},
        {"MINIMO", "MIN"},
        {"EN", "IN"},
        {"DENTRO", "INTO"},
        {"VALORES", "VALUES"},
        {"CREAR", "CREATE"},
        {"ALTERAR", "ALTER"},
        {"AGRUPAR", "GROUP"},
        {"TENIENDO", "HAVING"},
        {"ELIMINA", "DROP"},
        {"CONVIERTE", "CONVERT"},
        {"UNICO", "UNIQUE"},
        {"INDICE", "INDEX"},
        {"TABLA", "TABLE"},
        {"CON", "WITH"},
        {"NULO", "NULL"},
        {"PRIMARIO", "PRIMARY"},
        {"LLAVE", "KEY"},
        {"NO", "NOT"},
        {"AGREGAR", "ADD"},
    };
    return table;
}

namespace {
// A word that matches no entry is returned as typed, keeping its case; the empty word between two
// adjacent separators comes back empty.
std::string translateWord(const std::string& word)
{
    std::string upper = base::toUpperAscii(word);
    for (const Keyword& k : spanishKeywords())
        if (upper == k.spanish)
            return k.sql;
    return word;
}
} // namespace

// For example, "SELECCIONA a,b DESDE t" becomes "SELECT a,b FROM t " with its trailing blank.
std::string translateLine(const std::string& line)
{
    std::string out;
    std::string word;
    // A blank is appended so the last word is ended like the others; it stays in the output, as
    // the SQL window always wrote it.
    for (char c : line + " ") {
        // Only blanks and commas end a word, so a keyword touching a parenthesis or tab, as in
        // "(DESDE", stays untranslated, while a field named exactly like an entry, such as a lone
        // "o", is replaced.
        if (c == ' ' || c == ',') {
            out += translateWord(word);
            out += c;
            word.clear();
        } else {
            word += c;
        }
    }
    return out;
}

// Lines are translated separately, so no word spans a line break.
std::vector<std::string> translateLines(const std::vector<std::string>& lines)
{
    std::vector<std::string> out;
    out.reserve(lines.size());
    for (const auto& l : lines)
        out.push_back(translateLine(l));
    return out;
}

} // namespace sql
