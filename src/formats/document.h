#pragma once
// The records a document format prints: the header record and, when the detail is a line table
// of documents (Facturad, Comprasd...), only the lines of that header's document.
namespace store {
class Table;
}

namespace formats {

// When both tables carry a document-number field ("CLDOC_" + their own suffix: CLDOC_F and
// CLDOC_FD, CLDOC_O and CLDOC_OD) and they are two tables, filters the detail to the records
// whose number equals the header's. Returns whether it did; other pairs are left as they are.
bool restrictToDocument(store::Table& header, store::Table& detail);

} // namespace formats
