/*
 * Converts between stored field values and the text of editors and grid cells. displayText formats
 * a value by field type, and searchValue parses typed text into a store::Value of the field's
 * kind. assignText stores typed text into a record in edit state: character and memo fields take
 * it as is, and other types go through searchValue. Amounts use the shell's screen form. A date
 * counts as typed only when it contains slashes.
 */
#include "catalogues/fieldtext.h"

#include "base/date.h"

#include "base/money.h"
#include "shell/routines.h"
#include "store/keyexpr.h"

#include <cstdio>
#include <cstdlib>

namespace catalogues {

namespace {

bool isIntegral(store::FieldType type)
{
    // AutoInc counts as integral, so it is shown and assigned as a whole number.
    return type == store::FieldType::Long || type == store::FieldType::AutoInc;
}

std::string trimBlanks(const std::string& text)
{
    auto b = text.find_first_not_of(' ');
    if (b == std::string::npos)
        return {};
    // Only spaces are trimmed, from both ends; for example "  12 " gives "12".
    return text.substr(b, text.find_last_not_of(' ') - b + 1);
}

std::optional<double> parseNumber(const std::string& text)
{
    // strtod runs only on the Decimal's own text, so any text that Decimal::parse refuses is
    // refused here too.
    auto decimal = base::Decimal::parse(text);
    if (!decimal)
        return std::nullopt;
    return std::strtod(decimal->toString().c_str(), nullptr);
}

} // namespace

std::string trimRight(std::string text)
{
    auto end = text.find_last_not_of(' ');
    // An all-blank text gives npos, and erasing from 0 leaves an empty string.
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

std::optional<base::Date> parseDate(const std::string& text)
{
    // A person types the day, the month and the year between slashes; the stored form
    // "YYYYMMDD" and a blank date are no typed date.
    if (text.find('/') == std::string::npos)
        return std::nullopt;
    auto d = base::parseDateText(text);
    if (!d || d->empty())
        return std::nullopt;
    return d;
}

std::string displayText(const store::Table& table, int field)
{
    const store::FieldDef& def = table.fields().at(static_cast<std::size_t>(field));
    if (table.isBlank(field))
        return {};
    if (def.type == store::FieldType::Date || def.type == store::FieldType::Timestamp)
        return store::dateText(table.getDate(field));
    if (def.type == store::FieldType::Logical) {
        // Only a stored yes or no reads as one: an unknown value ('?' or a blank) stays blank on
        // screen, so a rewrite that does not touch the field keeps it unknown.
        std::string text = table.getText(field);
        return text == "T" || text == "F" ? text : std::string();
    }
    if (isIntegral(def.type))
        return std::to_string(table.getInteger(field));
    if (store::isNumericType(def.type)) {
        // Money always shows four decimals, whatever the field declares.
        int decimals = def.type == store::FieldType::Money ? 4 : def.decimals;
        // A Double with no declared decimals shows its decimal form instead of being rounded to a
        // whole number.
        if (def.type == store::FieldType::Double && decimals == 0)
            return base::Decimal::fromDouble(table.getNumber(field)).toString();
        return base::fixedDecimal(table.getNumber(field), decimals);
    }
    return trimRight(table.getText(field));
}

int editWidth(const store::FieldDef& field)
{
    if (field.type == store::FieldType::Date || field.type == store::FieldType::Timestamp)
        return 10;
    if (field.type == store::FieldType::Memo)
        return 0;
    return field.width;
}

std::string amountText(const store::Table& table, int field)
{
    return table.isBlank(field) ? std::string() : shell::screenAmount(table.getNumber(field));
}

std::optional<std::string> amountValue(const std::string& text)
{
    // A blank text is a valid empty amount, which differs from nullopt for a text that is no
    // amount.
    if (trimBlanks(text).empty())
        return std::string();
    auto amount = shell::parseScreenAmount(text);
    if (!amount)
        return std::nullopt;
    return base::Decimal::fromDouble(*amount).toString();
}

std::optional<store::Value> searchValue(const store::FieldDef& field, const std::string& text)
{
    if (field.type == store::FieldType::Date || field.type == store::FieldType::Timestamp) {
        auto d = parseDate(text);
        if (!d)
            return std::nullopt;
        return store::Value{*d};
    }
    if (field.type == store::FieldType::Logical) {
        std::string t = trimBlanks(text);
        // Exactly one letter is accepted. T, S or Y in either case means true, and F or N means
        // false. For example "s" gives true, while "x" or "yes" gives nullopt.
        if (t.size() != 1 || std::string("TtFfSsNnYy").find(t[0]) == std::string::npos)
            return std::nullopt;
        return store::Value{std::string("TtSsYy").find(t[0]) != std::string::npos};
    }
    if (store::isNumericType(field.type)) {
        auto n = parseNumber(text);
        if (!n)
            return std::nullopt;
        return store::Value{*n};
    }
    // Character fields search with the text exactly as typed.
    return store::Value{text};
}

bool assignText(store::Table& table, int field, const std::string& text)
{
    const store::FieldDef& def = table.fields().at(static_cast<std::size_t>(field));
    bool character = def.type == store::FieldType::Character || def.type == store::FieldType::Memo;
    // A blank non-character field is cleared without parsing, so an empty date or number is
    // accepted.
    if (!character && trimBlanks(text).empty()) {
        table.clear(field);
        return true;
    }
    if (character) {
        table.setText(field, text);
        return true;
    }
    auto value = searchValue(def, text);
    if (!value)
        return false;
    try {
        if (auto* d = std::get_if<base::Date>(&*value))
            table.setDate(field, *d);
        else if (auto* b = std::get_if<bool>(&*value))
            table.setLogical(field, *b);
        else if (isIntegral(def.type))
            table.setInteger(field, static_cast<std::int64_t>(std::get<double>(*value)));
        else
            table.setNumber(field, std::get<double>(*value));
    } catch (const store::Error& e) {
        // A number too wide for its field is no value the field can hold.
        if (e.kind() == store::Error::Kind::InvalidOperation)
            return false;
        // Any other store error goes back to the caller.
        throw;
    }
    return true;
}

} // namespace catalogues
