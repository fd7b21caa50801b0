/*
 * Hands out document numbers as the last number by a tag plus one. nextNumber reads that number,
 * and reserveNumber posts a record carrying it inside a company transaction. claimNumber checks at
 * posting time whether that reservation still stands. useTag puts the table in the number's order
 * with no range, so last() and findKey see every record.
 */
#include "documents/numbering.h"

#include "shell/ui.h"
#include "store/error.h"
#include "store/table.h"

namespace documents {

namespace {

std::int64_t numberOf(const store::Table& table, const std::string& field)
{
    int i = table.fieldIndexOrThrow(field);
    // A blank number counts as 0.
    return table.isBlank(i) ? 0 : table.getInteger(i);
}

void useTag(store::Table& table, const std::string& tag)
{
    if (table.tag() != tag)
        table.setTag(tag);
    table.cancelRange();
}

} // namespace

std::int64_t nextNumber(store::Table& table, const NumberField& where)
{
    useTag(table, where.tag);
    table.last();
    // Both eof and bof after last() means no records, so the first number is 1.
    if (table.eof() && table.bof())
        return 1;
    std::int64_t last = numberOf(table, where.field);
    return (last < 0 ? 0 : last) + 1;
}

Reservation reserveNumber(base::FileSystem& fs, const std::string& dataFolder, store::Table& table,
                          const NumberField& where, const FillRecord& fill)
{
    store::Transaction change(fs, dataFolder);
    Reservation r;
    r.number = nextNumber(table, where);
    table.append();
    try {
        table.setInteger(where.field, r.number);
        if (fill)
            fill(table);
        table.post();
    } catch (...) {
        // The half-written record is cancelled before rethrowing, and the transaction is left
        // uncommitted.
        table.cancel();
        throw;
    }
    r.record = table.recNo();
    change.commit();
    return r;
}

Claim claimNumber(store::Table& table, const NumberField& where, const Reservation& reservation,
                  const IsPlaceholder& isPlaceholder)
{
    useTag(table, where.tag);
    // The reservation holds only if its record still exists, still carries the number and, when a
    // test is given, is still a placeholder.
    if (reservation.record != 0 && table.goTo(reservation.record) &&
        numberOf(table, where.field) == reservation.number && (!isPlaceholder || isPlaceholder(table)))
        return {reservation.number, true};
    // The number is looked up by the current tag's key; when no record holds it, the reserved
    // number is still free and is kept.
    if (reservation.number > 0 && !table.findKey(store::Value(static_cast<double>(reservation.number))))
        return {reservation.number, false};
    return {nextNumber(table, where), false};
}

} // namespace documents
