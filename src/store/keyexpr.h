#pragma once
// dBase index key expressions ("CLCLI_C", "UPPER(NOMBR_C)", "STR(CLDOC_F,10)+DTOS(FEDOC_F)").
//
// A key is evaluated to *sortable bytes*: two keys order as their bytes compare with memcmp.
//   type 'C': the code-page bytes of the text, cut or padded with blanks to the key length
//   type 'N': 8 bytes, an order-preserving image of the IEEE double (see encodeNumberKey)
//   type 'D': as 'N', of the date's Julian day number (empty date: day 0)
// The production index stores keys in its own on-disk form and converts at its boundary.
#include "base/codepage.h"
#include "base/date.h"
#include "store/table.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace store {

// Record values as the key evaluator needs them. Character values are raw code-page bytes
// (not UTF-8), so keys sort as the stored bytes do.
class KeySource
{
public:
    virtual ~KeySource() = default;
    virtual std::string rawText(int field) const = 0;
    virtual double number(int field) const = 0;
    virtual base::Date date(int field) const = 0;
    virtual bool logical(int field) const = 0;
};

std::string encodeNumberKey(double value);
double decodeNumberKey(const std::string& key);
using base::fromJulianDay;
using base::julianDay;

// UPPER() of UTF-8 text: ASCII and the accented letters of Windows-1252 (á -> Á, ñ -> Ñ), as
// case-insensitive searches compare.
std::string upperUtf8(std::string_view text);
using base::dateText;
using base::parseDateText;

class KeyExpression
{
public:
    // Throws Error(InvalidOperation) with a readable message for a bad expression or an
    // unknown field.
    static KeyExpression parse(const std::string& expression, const std::vector<FieldDef>& fields,
                               base::CodePage codePage = base::CodePage::Cp1252);
    KeyExpression();
    ~KeyExpression();
    KeyExpression(KeyExpression&&) noexcept;
    KeyExpression& operator=(KeyExpression&&) noexcept;
    KeyExpression(const KeyExpression&);
    KeyExpression& operator=(const KeyExpression&);

    char type() const;  // 'C', 'N' or 'D'
    int length() const; // key length in bytes for 'C'; 8 for 'N' and 'D'
    const std::string& text() const;
    std::string evaluate(const KeySource& record) const;
    // The search key of a value given by a caller (findKey, ranges). Character values are UTF-8
    // and converted to the code page; `exact` pads them to the key length, otherwise they stay a
    // prefix (find nearest, range starts).
    std::string searchKey(const Value& value, bool exact) const;
    // Field numbers the expression reads (to skip index work when none of them changed).
    const std::vector<int>& fieldsUsed() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace store
