// kaldex-cli tabla: looks into a dBase table as the engine sees it.
//   tabla info FILE
//   tabla lista FILE [--tag T] [--desde K] [--hasta K] [--campos A,B,...] [--recno]
//   tabla busca FILE --tag T KEY [--campos A,B,...] [--recno]
// Listings are tab-separated UTF-8: a line of field names, then one line per visible record.
#include "base/fs.h"
#include "base/path.h"
#include "cli/commands.h"
#include "store/keyexpr.h"
#include "store/table.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>

namespace cli {

namespace {

// Options that take a value, so positional() skips both the name and the word after it. --recno is
// a bare flag and is left out.
const std::vector<std::string> kValueOptions = {"--tag", "--desde", "--hasta", "--campos"};

// Usage text for any malformed tabla command; exit code 2 marks a command-line mistake, as opposed
// to 1 for a key not found.
int usage()
{
    std::cerr << "Uso: kaldex-cli tabla info ARCHIVO\n"
                 "     kaldex-cli tabla lista ARCHIVO [--tag T] [--desde K] [--hasta K] [--campos A,B] [--recno]\n"
                 "     kaldex-cli tabla busca ARCHIVO --tag T CLAVE [--campos A,B] [--recno]\n";
    return 2;
}

// Opens the table in its own folder with the given tag as the current order. info and an untagged
// lista pass an empty tag.
std::unique_ptr<store::Table> open(const std::string& path, const std::string& tag)
{
    base::FileSystem& fs = base::FileSystem::real();
    return store::openTable(fs, base::parentFolder(path), base::fileName(path), store::OpenOptions{tag, true, false});
}

// Always drops trailing spaces, and drops leading spaces only when asked: "  12.50 " gives "12.50"
// when leading is true and "  12.50" when false. Empty text, or text of only spaces, gives "".
std::string trim(const std::string& s, bool leading)
{
    std::size_t end = s.find_last_not_of(' ');
    if (end == std::string::npos)
        return "";
    std::size_t begin = leading ? s.find_first_not_of(' ') : 0;
    return s.substr(begin, end - begin + 1);
}

// Memo text on one line: tab, line end and backslash become \t, \n and \\.
std::string escapeMemo(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\r' || c == '\n') {
            // A CR LF pair counts as one line end, so "a\r\nb" becomes a, backslash, n, b rather
            // than two escapes.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out += "\\n";
        } else
            out += c;
    }
    return out;
}

// Text of one field of the current record, as the listing shows it. Character fields keep their
// leading spaces and lose the padding on the right. The default branch, numbers among others, is
// trimmed on both sides. A blank date prints nothing rather than a formatted empty date.
std::string cellText(const store::Table& t, int field)
{
    const store::FieldDef& f = t.fields()[static_cast<std::size_t>(field)];
    switch (f.type) {
    case store::FieldType::Character:
        return trim(t.getText(field), false);
    case store::FieldType::Date:
        return t.isBlank(field) ? "" : store::dateText(t.getDate(field));
    case store::FieldType::Logical: // "T", "F", or nothing for a value never set (blank or '?')
        return t.getText(field);
    case store::FieldType::Memo:
        return escapeMemo(t.getText(field));
    default:
        return trim(t.getText(field), true);
    }
}

// Indexes of the fields to list. Without --campos, all fields in table order. Otherwise, the
// comma-separated names in the order given: "NOMBRE,,CLAVE" gives NOMBRE then CLAVE. Empty pieces
// are skipped, and a repeated name is listed twice.
std::vector<int> chosenFields(const store::Table& t, const std::string* list)
{
    std::vector<int> out;
    if (!list) {
        for (std::size_t i = 0; i < t.fields().size(); ++i)
            out.push_back(static_cast<int>(i));
        return out;
    }
    std::stringstream names(*list);
    std::string name;
    while (std::getline(names, name, ','))
        if (!name.empty())
            out.push_back(t.fieldIndexOrThrow(name));
    return out;
}

// Prints one tab-separated line per call to header or row. The optional RECNO column always comes
// first in both, so header and rows line up.
struct Listing
{
    std::vector<int> fields;
    bool recno = false;

    // Cells are joined with tabs and not escaped; only memo text is made fit for a single line, by
    // escapeMemo.
    void print(std::vector<std::string> cells) const
    {
        std::string line;
        for (std::size_t i = 0; i < cells.size(); ++i)
            line += (i ? "\t" : "") + cells[i];
        std::cout << line << '\n';
    }
    void header(const store::Table& t) const
    {
        std::vector<std::string> cells;
        if (recno)
            cells.push_back("RECNO");
        for (int f : fields)
            cells.push_back(t.fields()[static_cast<std::size_t>(f)].name);
        print(cells);
    }
    void row(const store::Table& t) const
    {
        std::vector<std::string> cells;
        if (recno)
            cells.push_back(std::to_string(t.recNo()));
        for (int f : fields)
            cells.push_back(cellText(t, f));
        print(cells);
    }
};

// The end of a range left open on the command line.
store::Value openEnd(const store::Value& other, bool high)
{
    // The open end takes its type from the bound that was given, so both ends compare as the same
    // kind of key. For example, --desde 100 alone on a numeric tag gives the range 100 to 1e300. A
    // date bound pairs with the default Date or 31/12/9999.
    if (std::holds_alternative<double>(other))
        return high ? 1e300 : -1e300;
    if (std::holds_alternative<base::Date>(other))
        return high ? base::Date{9999, 12, 31} : base::Date{};
    // Any other bound is treated as text. Its high end is the letter below repeated 100 times,
    // meant to sort above any stored key, and its low end is the empty text.
    std::string highest;
    for (int i = 0; i < 100; ++i)
        highest += "\xC3\xBF"; // ÿ, the last letter of Windows-1252
    return high ? highest : std::string();
}

// Prints the table's header data: version and language driver bytes in hex, the record count, each
// field as name, type, width and decimals, and each index tag with its expression and marks.
int info(const std::string& path)
{
    auto t = open(path, "");
    store::TableDef def = t->definition();
    char version[8], language[8];
    std::snprintf(version, sizeof version, "0x%02X", def.version);
    std::snprintf(language, sizeof language, "0x%02X", def.languageDriver);
    std::cout << "Archivo\t" << t->path() << '\n'
              << "Versión\t" << version << '\n'
              << "Página de códigos\t" << language << '\n'
              << "Registros\t" << t->recordCount() << '\n'
              << "Campos\t" << def.fields.size() << '\n';
    for (const auto& f : def.fields)
        std::cout << "  " << f.name << '\t' << static_cast<char>(f.type) << '\t' << f.width << '\t' << f.decimals
                  << '\n';
    std::cout << "Índices\t" << def.indexes.size() << '\n';
    for (const auto& i : def.indexes)
        std::cout << "  " << i.tag << '\t' << i.expression << (i.unique ? "\tÚNICO" : "")
                  << (i.descending ? "\tDESCENDENTE" : "") << '\n';
    return 0;
}

int list(Context& ctx, const std::string& path)
{
    const std::string* tag = option(ctx, "--tag");
    const std::string* from = option(ctx, "--desde");
    const std::string* to = option(ctx, "--hasta");
    // A range is a range of index keys, so it means nothing without a tag. This exits with 2, like
    // other command-line mistakes.
    if ((from || to) && !tag) {
        std::cerr << "--desde y --hasta necesitan --tag\n";
        return 2;
    }
    auto t = open(path, tag ? *tag : "");
    Listing listing{chosenFields(*t, option(ctx, "--campos")), flag(ctx, "--recno")};
    if (from || to) {
        // Each bound typed on the command line is converted to the key type of the tag. The
        // Value{} placeholders are never passed, because an absent end is replaced by openEnd of
        // the other bound.
        store::Value low = from ? keyOfCurrentTag(*t, *from) : store::Value{};
        store::Value high = to ? keyOfCurrentTag(*t, *to) : store::Value{};
        t->setRange(from ? low : openEnd(high, false), to ? high : openEnd(low, true));
    }
    // The header is printed even when no record follows, so an empty result is still one line of
    // field names.
    listing.header(*t);
    for (t->first(); !t->eof(); t->next())
        listing.row(*t);
    return 0;
}

// Shows the record that findKey leaves current for KEY in the tag. args is the whole positional
// list, busca FILE KEY, hence the size of 3.
int find(Context& ctx, const std::string& path, const std::vector<std::string>& args)
{
    const std::string* tag = option(ctx, "--tag");
    if (!tag || args.size() != 3)
        return usage();
    auto t = open(path, *tag);
    Listing listing{chosenFields(*t, option(ctx, "--campos")), flag(ctx, "--recno")};
    // A key that is not found exits with 1, with the message on stderr and no header printed.
    if (!t->findKey(keyOfCurrentTag(*t, args[2]))) {
        std::cerr << "No se encontró la clave " << args[2] << '\n';
        return 1;
    }
    listing.header(*t);
    listing.row(*t);
    return 0;
}

} // namespace

// Dispatches on the first positional word. info and lista take exactly one file, while busca
// checks its own argument count because it also takes the key.
int cmdTabla(Context& ctx)
{
    // For example, "lista c.dbf --tag NOMBRE --recno" gives {lista, c.dbf}: NOMBRE is skipped as
    // an option value and --recno as an option.
    std::vector<std::string> args = positional(ctx, kValueOptions);
    if (args.size() < 2)
        return usage();
    const std::string& action = args[0];
    if (action == "info" && args.size() == 2)
        return info(args[1]);
    if (action == "lista" && args.size() == 2)
        return list(ctx, args[1]);
    if (action == "busca")
        return find(ctx, args[1], args);
    return usage();
}

// The key type comes from parsing the expression of the index whose tag matches the table's
// current tag, ignoring case. If several match, the last one wins. With no match, as when no tag
// is open, the key stays text.
store::Value keyOfCurrentTag(const store::Table& t, const std::string& text)
{
    char type = 'C';
    for (const auto& index : t.indexes())
        if (base::equalsIgnoreCase(index.tag, t.tag()))
            type = store::KeyExpression::parse(index.expression, t.fields()).type();
    if (type == 'N') {
        try {
            // A numeric key such as "125.5" becomes the double 125.5. Text that stod cannot read
            // is reported with the key in the message.
            return std::stod(text);
        } catch (const std::exception&) {
            throw std::runtime_error("La clave " + text + " no es un número");
        }
    }
    if (type == 'D') {
        auto d = store::parseDateText(text);
        if (!d)
            throw std::runtime_error("La clave " + text + " no es una fecha dd/mm/aaaa");
        return *d;
    }
    return text;
}

} // namespace cli
