#include "formats/document.h"

#include "formats/interpreter.h"
#include "store/table.h"

#include <string>

namespace formats {

namespace {

// The field whose name begins "CLDOC_": the document number of every document family.
int documentNumberField(const store::Table& t)
{
    const auto& fields = t.fields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string& n = fields[i].name;
        if (n.size() > 6 && (n.rfind("CLDOC_", 0) == 0 || n.rfind("cldoc_", 0) == 0))
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

bool restrictToDocument(store::Table& header, store::Table& detail)
{
    if (&header == &detail)
        return false;
    int h = documentNumberField(header);
    int d = documentNumberField(detail);
    if (h < 0 || d < 0 || header.fields()[h].name == detail.fields()[d].name)
        return false;
    // Numbers compare by their plain text form, so "1024" and "1024.00" are one document.
    std::string number = fieldText(header, h);
    detail.setFilter([d, number](const store::Table& t) { return fieldText(t, d) == number; });
    detail.setFiltered(true);
    detail.first();
    return true;
}

} // namespace formats
