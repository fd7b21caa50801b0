#pragma once
// Document numbers: the next number of a document type is the last one plus 1, and it is reserved
// at once by posting a record that carries it (the document's first line or header later takes
// that record over). Reading the last number and posting the new one happen inside one company
// transaction, which holds the company lock, so two workstations never take the same number.
//
// A reservation can still be lost before the document is saved: another workstation's browsing
// removes records left with nothing in them (movement placeholders of quantity 0), and then a
// later reservation may take the same number again. The posting therefore claims its number
// again inside its own transaction (claimNumber): the reserved record when it is still there and
// still empty, else the same number when no record holds it, else the next free one. A saved
// document never shares its number with another.
#include "shell/change.h"
#include "shell/session.h"
#include "store/transaction.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace store {
class Table;
}

namespace documents {

// Where a document type keeps its numbers: the numeric field and the tag ordered by it.
struct NumberField
{
    std::string tag;   // "IMOVINV"
    std::string field; // "CLDOC_MI"
};

// The number after the last one by `where.tag` (1 on an empty table; a blank or negative last
// number counts as 0). Reads the table as it is: call it inside a transaction. The cursor is left
// on the last record, its tag changed to `where.tag`.
std::int64_t nextNumber(store::Table& table, const NumberField& where);

struct Reservation
{
    std::int64_t number = 0;
    std::int64_t record = 0; // recNo of the reserving record
};

// Fills the other fields of a reserving record (it is in insert state, its number already set).
using FillRecord = std::function<void(store::Table&)>;

// Reserves the next number: in one company transaction, posts a new record carrying the number
// (and what `fill` writes) and commits. The cursor is left on that record. Throws
// store::Error(Locked) when another workstation keeps the company busy, and whatever the write
// raised (the company then as before).
Reservation reserveNumber(base::FileSystem& fs, const std::string& dataFolder, store::Table& table,
                          const NumberField& where, const FillRecord& fill = {});

// Whether a record is still an untouched reservation (a movement placeholder: quantity 0).
using IsPlaceholder = std::function<bool(const store::Table&)>;

struct Claim
{
    std::int64_t number = 0;
    // True when the reserving record is still there: the caller's first write goes into it (the
    // cursor stands on it). False: the caller appends every record.
    bool intoReserved = false;
};

// Inside the posting's transaction: the number the document is saved with (see above). The cursor
// stands on the reserved record when `intoReserved`.
Claim claimNumber(store::Table& table, const NumberField& where, const Reservation& reservation,
                  const IsPlaceholder& isPlaceholder);

// Starts a company transaction for a window's change, as every window does.
inline bool beginChange(shell::Session& session, const std::string& dataFolder,
                        std::optional<store::Transaction>& change, const std::string& failureMessage)
{
    return shell::beginCompanyChange(session, dataFolder, change, failureMessage);
}

} // namespace documents
