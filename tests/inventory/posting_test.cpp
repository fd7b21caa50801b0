// Posting a movement document: one company transaction. A failure at any write, sync, cut or
// removal leaves the company as before (or, past the commit point, as after); a saved document
// never shares its number.
#include "base/fs.h"
#include "fixtures/faults.h"
#include "fixtures/fixtures.h"
#include "inventory/company.h"
#include "inventory/posting.h"
#include "store/transaction.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace {

using base::Money;

// A type 51 document with five lines. Quantities are 1 to 5 (10000 units each), products alternate
// FER-0019 for even lines and FER-0020 for odd ones, and unit costs are 30.0000 to 30.0004.
inventory::MovementDocument fiveLines()
{
    inventory::MovementDocument d;
    d.date = base::Date{2026, 12, 13};
    d.type = 51;
    d.reference = "FAC-1";
    for (int i = 0; i < 5; ++i)
        d.lines.push_back({Money::fromUnits((i + 1) * 10000), i % 2 ? "FER-0020" : "FER-0019", "línea",
                           Money::fromUnits(300000 + i), Money()});
    return d;
}

TEST(MovementPosting, AFailureAnywhereLeavesTheCompanyAsBeforeOrAsAfter)
{
    fixtures::TempDir dir;
    fixtures::Installation inst = invtest::makeCompany(dir.file("base"));
    // The callback opens the book before arm(), so the armed faults fall on post.
    auto sweep = fixtures::sweepFaults(inst.dataFolder, dir.path(),
                                       [](base::FileSystem& fs, const std::string& folder, const auto& arm) {
                                           inventory::MovementBook book(fs, folder);
                                           arm();
                                           EXPECT_EQ(book.post(fiveLines(), {}).lines, 5);
                                       });
    // The sweep counts runs whose company ended as before or as after. It needs more than three of
    // the first kind and at least one of the second.
    EXPECT_GT(sweep.asBefore, 3);
    EXPECT_GE(sweep.asAfter, 1);
}

TEST(MovementPosting, TheFirstLineTakesOverTheReservationAndZeroLinesAreSkipped)
{
    fixtures::TempDir dir;
    fixtures::Installation inst = invtest::makeCompany(dir.path());
    store::TransactionalFileSystem fs(base::FileSystem::real());
    inventory::MovementBook book(fs, inst.dataFolder);
    // The reservation on an empty company already occupies one record.
    auto r = book.reserve(base::Date{2026, 12, 13});
    EXPECT_EQ(r.number, 1) << "the first movement ever is number 1";
    EXPECT_EQ(book.movements().recordCount(), 1);

    inventory::MovementDocument d = fiveLines();
    d.lines[0].quantity = Money(); // skipped: the reservation goes to the second line
    inventory::Posted posted = book.post(d, r);
    EXPECT_EQ(posted.number, 1);
    EXPECT_EQ(posted.lines, 4);
    auto lines = book.document(1);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].quantity, Money::fromUnits(20000));
    EXPECT_EQ(lines[0].product, "FER-0020");
    // Four lines in four records means the reservation was written over, not left beside them.
    EXPECT_EQ(book.movements().recordCount(), 4) << "the reserved record became the first line";
    // FER-0020: 0 at 0, +2 at 30.0001, +4 at 30.0003: 6 at 30.000233.. -> 30.0002
    ASSERT_TRUE(book.findProduct("FER-0020"));
    EXPECT_EQ(book.products().number("EXIST_I"), 6);
    EXPECT_EQ(book.products().text("CPROM_I"), "30.0002");

    // A document whose every line is 0 leaves its reservation as it was, to go at the next browse.
    auto r2 = book.reserve(base::Date{2026, 12, 13});
    for (auto& l : d.lines)
        l.quantity = Money();
    // Nothing is posted, and the reserved record keeps its zero quantity.
    EXPECT_EQ(book.post(d, r2).lines, 0);
    ASSERT_EQ(book.document(r2.number).size(), 1u);
    EXPECT_EQ(book.document(r2.number)[0].quantity, Money());
}

TEST(MovementPosting, ALostReservationNeverLendsItsNumberTwice)
{
    fixtures::TempDir dir;
    fixtures::Installation inst = invtest::makeCompany(dir.path());
    store::TransactionalFileSystem mine(base::FileSystem::real());
    store::TransactionalFileSystem theirs(base::FileSystem::real());
    inventory::MovementBook a(mine, inst.dataFolder);
    auto ra = a.reserve(base::Date{2026, 12, 13});
    ASSERT_EQ(ra.number, 1);
    inventory::MovementBook b(theirs, inst.dataFolder);
    // The other workstation's browsing removes the empty record; its next reservation takes 1.
    ASSERT_TRUE(b.movements().findKey(store::Value(1.0)));
    b.movements().remove();
    auto rb = b.reserve(base::Date{2026, 12, 13});
    ASSERT_EQ(rb.number, 1);
    // a's reserved record is gone and 1 now belongs to b, so a's posting claims 2, while b keeps
    // its 1.
    EXPECT_EQ(a.post(fiveLines(), ra).number, 2);
    EXPECT_EQ(b.post(fiveLines(), rb).number, 1);
    // A fresh book over the company sees both documents, each with all five lines.
    store::TransactionalFileSystem later(base::FileSystem::real());
    inventory::MovementBook c(later, inst.dataFolder);
    EXPECT_EQ(c.document(1).size(), 5u);
    EXPECT_EQ(c.document(2).size(), 5u);
}

TEST(MovementPosting, ChecksWhatTheCommandLineNeedsBeforeWriting)
{
    fixtures::TempDir dir;
    fixtures::Installation inst = invtest::makeCompany(dir.path());
    store::TransactionalFileSystem fs(base::FileSystem::real());
    inventory::MovementBook book(fs, inst.dataFolder);
    struct Case
    {
        const char* name;
        void (*change)(inventory::MovementDocument&);
        std::string message; // empty: accepted
    };
    // Each case alters one thing in fiveLines. checkDocument returns either a message or nothing,
    // and value_or("") turns nothing into the empty string that means accepted.
    const Case cases[] = {
        {"good", [](inventory::MovementDocument&) {}, ""},
        {"no date", [](inventory::MovementDocument& d) { d.date = {}; }, inventory::kMsgMissingData},
        {"unknown type", [](inventory::MovementDocument& d) { d.type = 77; }, inventory::kMsgNoType},
        {"warehouse 0", [](inventory::MovementDocument& d) { d.warehouse = 0; }, "El almacén debe estar entre 1 y 10"},
        {"negative", [](inventory::MovementDocument& d) { d.lines[3].quantity = -Money::fromUnits(1); },
         inventory::kMsgNegativeQuantity},
        {"unknown product", [](inventory::MovementDocument& d) { d.lines[4].product = "FER-001"; },
         "El Producto No Se encuenta: FER-001"},
        {"long key", [](inventory::MovementDocument& d) { d.lines[0].product = std::string(31, 'F'); },
         inventory::longKeyMessage(std::string(31, 'F'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        inventory::MovementDocument d = fiveLines();
        c.change(d);
        auto problem = inventory::checkDocument(book, d);
        EXPECT_EQ(problem.value_or(""), c.message);
    }
}

} // namespace
