#pragma once
// A data folder with one document of every kind the shipped formats print: invoice 1024 with
// its lines (and invoice 1023 beside it, whose lines must not show), the same lines in the
// invoice window's line table Deta.db, a cancelled invoice 1025 of thirty lines, a purchase with its lines, an
// inventory movement of two lines, a receivables and a payables entry, and a customer, supplier, salesperson and
// product. Tables are made as the table catalogue defines them.
#include <string>

namespace base {
class FileSystem;
}

namespace formats_test {

constexpr int kInvoiceNumber = 1024;

void writeDocuments(base::FileSystem& fs, const std::string& folder);

} // namespace formats_test
