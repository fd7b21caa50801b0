#pragma once
// The snapshot files of the purchase window, written when a document is changed, deleted or turned
// from an order into a receipt: "bufer.tmp" (one record per line) and "buferEnc.tmp" (the header
// inputs). Texts are short strings in Windows-1252; numbers are 6-byte reals. Both are files of
// the window's own folder, replaced whole each time.
//
// "bufer.tmp", one 82-byte record per line:
//   OFFSET SIZE DESCRIPTION
//   0      6    quantity (Real48)
//   6      16   product key: short string, up to 15 characters
//   22     41   description: short string, up to 40 characters
//   63     1    filler (0)
//   64     6    unit cost (Real48)
//   70     6    discount, percent (Real48)
//   76     6    amount (Real48)
//
// "buferEnc.tmp", one 321-byte record of short strings:
//   OFFSET SIZE DESCRIPTION
//   0      16   document number (15)
//   16     16   supplier key (15)
//   32     61   supplier name (60)
//   93     61   address (60)
//   154    41   town (40)
//   195    13   document date (12)
//   208    13   date received (12)
//   221    13   payment date (12)
//   234    21   tax rate (20)
//   255    21   document discount (20)
//   276    21   financial discount (20)
//   297    21   indirect costs (20)
//   318    3    warehouse (2)
//
// The line record keeps only 15 characters of a product key: the snapshot is a record of what was
// on screen, never the way back to a product. Stock is reversed from the stored lines, by the
// whole key.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace base {
class FileSystem;
}

namespace purchases {

inline constexpr const char* kLinesSnapshot = "bufer.tmp";
inline constexpr const char* kHeaderSnapshot = "buferEnc.tmp";
inline constexpr std::size_t kLineRecordSize = 82;
inline constexpr std::size_t kHeaderRecordSize = 321;

struct SnapshotLine
{
    double quantity = 0;
    std::string key;         // UTF-8; 15 characters kept
    std::string description; // UTF-8; 40 characters kept
    double unitCost = 0;
    double discount = 0;
    double amount = 0;
};

// The header texts, in the record's order.
enum HeaderSlot
{
    kSlotNumber,
    kSlotSupplier,
    kSlotName,
    kSlotAddress,
    kSlotTown,
    kSlotDocumentDate,
    kSlotReceivedDate,
    kSlotPaymentDate,
    kSlotTax,
    kSlotDiscount,
    kSlotFinancial,
    kSlotIndirects,
    kSlotWarehouse,
    kHeaderSlotCount
};
using SnapshotHeader = std::array<std::string, kHeaderSlotCount>; // UTF-8 texts

std::string encodeLines(const std::vector<SnapshotLine>& lines);
// Throws std::runtime_error when the size is not a whole number of records.
std::vector<SnapshotLine> decodeLines(std::string_view bytes);
std::string encodeHeader(const SnapshotHeader& header);
// Throws std::runtime_error when the record is not 321 bytes long.
SnapshotHeader decodeHeader(std::string_view record);

// Writes both files into `folder` (base::IoError on failure).
void writeSnapshot(base::FileSystem& fs, const std::string& folder, const SnapshotHeader& header,
                   const std::vector<SnapshotLine>& lines);

} // namespace purchases
