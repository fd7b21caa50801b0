// Posting a 20-line invoice on a company that already holds many invoices (100 000 by default;
// KALDEX_BENCH_FACTURAS changes it): header, lines, a movement header and 20 movement lines,
// 20 products' stock and yearly sales, the receivable and the customer's balance, each table with
// its production index. Measured inside the company transaction the program uses (journal
// synced, tables synced) and straight through without one; the peer is SQLite doing the same
// inserts and updates, on tables of the same sizes with the same indexes, in one synced
// transaction.
//
// Wall time includes the syncs of the disk; CPU time is the posting's own work. Instructions (one
// command line):
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='sales::SalesPosting::postNew*'
//       bench_ventas_bench --benchmark_filter=PostingInATransaction --benchmark_min_time=0.01
#include "base/clock.h"
#include "base/fs.h"
#include "sales/posting.h"
#include "sales/types.h"
#include "store/catalog.h"
#include "store/table.h"
#include "store/transaction.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// Builds one company folder of preloaded tables once per process, then times posting a 20-line
// invoice into it in two ways: inside a journaled transaction over a transactional file system, or
// straight through the real file system. The same work is timed against SQLite doing the matching
// inserts and updates. productKey and customerKey wrap modulo kProducts and kCustomers, so any
// index maps onto a preloaded product or customer. The static Company is shared by both posting
// benchmarks, so invoices posted by the first are still in the tables the second sees. The SQLite
// peer builds and removes its own database.
constexpr int kProducts = 5000;
constexpr int kCustomers = 500;
constexpr int kLines = 20;

// Reads the preload size from the environment; atoi gives 0 for a value that is not a number, and
// then the invoice loops preload nothing. Both the company and the SQLite peer call this, so they
// preload the same count.
int invoiceCount()
{
    const char* n = std::getenv("KALDEX_BENCH_FACTURAS");
    return n ? std::atoi(n) : 100000;
}

// Wraps the index into the 5000 preloaded products: i = 37 gives "P100037", and i = 5003 gives
// "P100003".
std::string productKey(int i)
{
    return "P" + std::to_string(100000 + i % kProducts);
}

// Wraps the same way over 500 customers: i = 1 gives "C1001", and i = 501 gives "C1001" again.
std::string customerKey(int i)
{
    return "C" + std::to_string(1000 + i % kCustomers);
}

// A company folder with the tables filled once per run, as a company of some years looks.
struct Company
{
    // The folder name carries the process id, and any folder already under that name is removed
    // first, so createCompanyTables starts on an empty folder.
    Company()
    {
        folder = std::filesystem::temp_directory_path() / ("kaldex-ventas-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        base::FileSystem& fs = base::FileSystem::real();
        store::createCompanyTables(fs, folder.string());
        const int invoices = invoiceCount();
        auto open = [&](const char* name) { return store::openTable(fs, folder.string(), name); };
        {
            auto t = open("Inventar.dbf");
            // Each table is filled under its own BulkLoad, which is finished once all of its rows
            // are appended.
            store::BulkLoad bulk(*t);
            for (int i = 0; i < kProducts; ++i) {
                t->append();
                t->setText("CLPRO_I", productKey(i));
                t->setText("DSCPR_I", "Producto " + std::to_string(i));
                // Each product starts with 1e6 in stock, which the postings draw down.
                t->setNumber("EXIST_I", 1e6);
                t->setText("PPUBL_I", "125.50");
                t->setText("CPROM_I", "80.2500");
                t->post();
            }
            bulk.finish();
        }
        {
            auto t = open("Cliente.dbf");
            store::BulkLoad bulk(*t);
            for (int i = 0; i < kCustomers; ++i) {
                t->append();
                t->setText("CLCLI_C", customerKey(i));
                t->setText("NOMBR_C", "Cliente " + std::to_string(i));
                t->post();
            }
            bulk.finish();
        }
        auto headers = open("Facturae.dbf");
        auto lines = open("FacturaD.dbf");
        auto movements = open("Movinven.dbf");
        auto receivables = open("Cucobrar.dbf");
        // The four invoice tables load together, so one loop writes a header, a line, a movement
        // and a receivable for each invoice number i. Each loader is finished after the loop.
        store::BulkLoad b1(*headers), b2(*lines), b3(*movements), b4(*receivables);
        for (int i = 1; i <= invoices; ++i) {
            headers->append();
            headers->setInteger("CLDOC_F", i);
            headers->setText("CLCLI_F", customerKey(i));
            headers->setText("NOMBR_F", "Cliente " + std::to_string(i % kCustomers));
            headers->setText("IMTOD_F", "1160.00");
            headers->post();
            lines->append();
            lines->setInteger("CLDOC_FD", i);
            lines->setText("CLPRO_FD", productKey(i));
            lines->setText("CANTI_FD", "8");
            lines->post();
            movements->append();
            movements->setInteger("CLDOC_MI", i);
            movements->setInteger("TIMOV_MI", 1);
            movements->setText("CLPRO_MI", productKey(i));
            movements->setText("REFMO_MI", std::to_string(i));
            movements->setText("BANAF_MI", "F");
            movements->post();
            receivables->append();
            receivables->setInteger("NUFAC_CC", i);
            receivables->setText("CLCLI_CC", customerKey(i));
            receivables->setText("STATU_CC", "F");
            receivables->post();
        }
        b1.finish();
        b2.finish();
        b3.finish();
        b4.finish();
    }
    // The folder, and every invoice posted into it, is removed when the static Company is
    // destroyed at program exit.
    ~Company() { std::filesystem::remove_all(folder); }
    std::filesystem::path folder;
};

// Built lazily on the first call, which Posting makes before its timed loop, so the preload is not
// part of any measured iteration.
Company& company()
{
    static Company c;
    return c;
}

// Every n gives the same invoice shape: customer customerKey(n), and 20 lines whose products step
// by 101 from n * 37. For n = 1, the first two lines take P100037 and P100138.
sales::SalesDocument invoice(int n)
{
    sales::SalesDocument doc;
    doc.code = 'F';
    doc.number = 0; // the next number, taken under the lock
    doc.set("CLCLI_F", customerKey(n));
    doc.set("NOMBR_F", "Cliente");
    doc.set("FEDOC_F", "13/12/2026");
    doc.set("FEVEN_F", "12/01/2027");
    doc.set("IMIM1_F", "16");
    doc.set("DECOT_F", "5");
    doc.set("DIVIS_F", "1.00");
    doc.set("NOMDI_F", "M.N.");
    doc.set("NALMA_F", "1");
    for (int line = 0; line < kLines; ++line) {
        sales::SalesLine l;
        // Quantities cycle 1, 2, 3 over the lines; the cost is the unit amount multiplied by that
        // quantity, while the price stays per unit.
        l.quantity = 1 + line % 3;
        l.key = productKey(n * 37 + line * 101);
        l.description = "Producto";
        l.unit = "PZA";
        l.price = base::Money::fromUnits(1255000);
        l.cost = base::Money::fromUnits(802500) * l.quantity;
        doc.lines.push_back(l);
    }
    return doc;
}

// Each iteration posts a fresh invoice with the next n, matching the SQLite peer's k. Building the
// document is part of the timed loop.
void Posting(benchmark::State& state, bool journal)
{
    Company& c = company();
    // The transactional file system wraps the real one and is used only on the journaled path; the
    // other path writes through the real file system directly.
    store::TransactionalFileSystem fs(base::FileSystem::real());
    base::FileSystem& direct = base::FileSystem::real();
    int n = 0;
    for (auto _ : state) {
        ++n;
        sales::SalesDocument doc = invoice(n);
        if (journal) {
            // The transaction is opened on the company folder before the posting and committed
            // after it, so the timing covers the journal and its syncs.
            store::Transaction tx(fs, c.folder.string());
            sales::SalesPosting(fs, c.folder.string(), sales::kindOfCode('F')).postNew(doc);
            tx.commit();
        } else {
            sales::SalesPosting(direct, c.folder.string(), sales::kindOfCode('F')).postNew(doc);
        }
    }
    // Reports the preload size, not the number of iterations.
    state.counters["facturas"] = invoiceCount();
}

void PostingInATransaction(benchmark::State& state)
{
    Posting(state, true);
}

void PostingStraightThrough(benchmark::State& state)
{
    Posting(state, false);
}

void exec(sqlite3* db, const std::string& sql)
{
    // sqlite3_exec runs every statement in the string in turn, which the schema string at setup
    // relies on.
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
}

// The peer: the same rows and the same work in SQLite, one synced transaction per invoice.
void SqlitePosting(benchmark::State& state)
{
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kaldex-ventas-peer-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    sqlite3* db = nullptr;
    sqlite3_open((folder / "peer.db").string().c_str(), &db);
    // journal_mode=DELETE with synchronous=FULL makes each commit sync the rollback journal and
    // the database. This is the peer's counterpart to the synced company transaction.
    exec(db,
         "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;"
         "CREATE TABLE fac(num INTEGER, cli TEXT, nom TEXT, sub REAL, iva REAL, tot REAL);"
         "CREATE INDEX fac_num ON fac(num); CREATE INDEX fac_nom ON fac(nom); CREATE INDEX fac_cli ON fac(cli, num);"
         "CREATE TABLE det(num INTEGER, pro TEXT, can REAL, pre REAL, cos REAL);"
         "CREATE INDEX det_num ON det(num);"
         "CREATE TABLE mov(num INTEGER, tip INTEGER, pro TEXT, can REAL, ref TEXT, ori TEXT);"
         "CREATE INDEX mov_num ON mov(num); CREATE INDEX mov_pro ON mov(pro); CREATE INDEX mov_fec ON mov(ref);"
         "CREATE TABLE inv(pro TEXT, exi REAL, vca REAL, vmo REAL); CREATE INDEX inv_pro ON inv(pro);"
         "CREATE TABLE cxc(num INTEGER, cli TEXT, imp REAL, sal REAL); CREATE INDEX cxc_num ON cxc(num);"
         "CREATE INDEX cxc_cli ON cxc(cli);"
         "CREATE TABLE cli(cli TEXT, sal REAL, com REAL); CREATE INDEX cli_cli ON cli(cli);");
    // The preload runs in one transaction, so its many inserts pay for a single commit.
    exec(db, "BEGIN");
    for (int i = 0; i < kProducts; ++i)
        exec(db, "INSERT INTO inv VALUES('" + productKey(i) + "', 1e6, 0, 0)");
    for (int i = 0; i < kCustomers; ++i)
        exec(db, "INSERT INTO cli VALUES('" + customerKey(i) + "', 0, 0)");
    const int invoices = invoiceCount();
    for (int i = 1; i <= invoices; ++i) {
        std::string n = std::to_string(i);
        exec(db, "INSERT INTO fac VALUES(" + n + ", '" + customerKey(i) + "', 'Cliente', 1000, 160, 1160)");
        exec(db, "INSERT INTO det VALUES(" + n + ", '" + productKey(i) + "', 8, 125.5, 80.25)");
        exec(db, "INSERT INTO mov VALUES(" + n + ", 1, '" + productKey(i) + "', 8, '" + n + "', 'F')");
        exec(db, "INSERT INTO cxc VALUES(" + n + ", '" + customerKey(i) + "', 1160, 1160)");
    }
    exec(db, "COMMIT");
    sqlite3_stmt *last = nullptr, *fac = nullptr, *det = nullptr, *mov = nullptr, *inv = nullptr, *cxc = nullptr,
                 *cli = nullptr;
    // The seven statements are prepared once and reused; each use binds, steps and resets.
    sqlite3_prepare_v2(db, "SELECT COALESCE(MAX(num), 0) FROM fac", -1, &last, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO fac VALUES(?, ?, 'Cliente', 0, 0, 0)", -1, &fac, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO det VALUES(?, ?, ?, 125.5, 80.25)", -1, &det, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO mov VALUES(?, 1, ?, ?, ?, 'F')", -1, &mov, nullptr);
    // Numbered parameters let the one bound quantity, ?2, feed all three updated columns of the
    // product's row.
    sqlite3_prepare_v2(db, "UPDATE inv SET exi = exi - ?2, vca = vca + ?2, vmo = vmo + ?2 * 125.5 WHERE pro = ?1", -1,
                       &inv, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO cxc VALUES(?, ?, 1000, 1000)", -1, &cxc, nullptr);
    sqlite3_prepare_v2(db, "UPDATE cli SET sal = sal + 1000, com = com + 1000 WHERE cli = ?", -1, &cli, nullptr);
    int k = 0;
    for (auto _ : state) {
        ++k;
        // BEGIN IMMEDIATE takes the write lock before the MAX(num) read, so the number computed
        // from it is taken under the lock, as the company posting's number is.
        exec(db, "BEGIN IMMEDIATE");
        sqlite3_step(last);
        // COALESCE makes an empty fac table yield 0, so the first number is 1; after the default
        // preload it is 100001.
        sqlite3_int64 number = sqlite3_column_int64(last, 0) + 1;
        sqlite3_reset(last);
        std::string customer = customerKey(k);
        sqlite3_bind_int64(fac, 1, number);
        // SQLITE_TRANSIENT makes SQLite copy the text, because bindings outlive sqlite3_reset
        // while the local strings end with each pass.
        sqlite3_bind_text(fac, 2, customer.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(fac);
        sqlite3_reset(fac);
        for (int line = 0; line < kLines; ++line) {
            // Uses the same products and quantities as invoice(k): keys step by 101 from k * 37,
            // and quantities cycle 1, 2, 3.
            std::string key = productKey(k * 37 + line * 101);
            double quantity = 1 + line % 3;
            sqlite3_bind_int64(det, 1, number);
            sqlite3_bind_text(det, 2, key.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(det, 3, quantity);
            sqlite3_step(det);
            sqlite3_reset(det);
            sqlite3_bind_int64(mov, 1, number);
            sqlite3_bind_text(mov, 2, key.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(mov, 3, quantity);
            std::string ref = std::to_string(number);
            sqlite3_bind_text(mov, 4, ref.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(mov);
            sqlite3_reset(mov);
            sqlite3_bind_text(inv, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(inv, 2, quantity);
            sqlite3_step(inv);
            sqlite3_reset(inv);
        }
        sqlite3_bind_int64(cxc, 1, number);
        sqlite3_bind_text(cxc, 2, customer.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(cxc);
        sqlite3_reset(cxc);
        sqlite3_bind_text(cli, 1, customer.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(cli);
        sqlite3_reset(cli);
        exec(db, "COMMIT");
    }
    // Every prepared statement is finalized before sqlite3_close.
    for (sqlite3_stmt* s : {last, fac, det, mov, inv, cxc, cli})
        sqlite3_finalize(s);
    sqlite3_close(db);
    std::filesystem::remove_all(folder);
}

} // namespace

// All three benchmarks report milliseconds per posted invoice.
BENCHMARK(PostingInATransaction)->Unit(benchmark::kMillisecond);
BENCHMARK(PostingStraightThrough)->Unit(benchmark::kMillisecond);
BENCHMARK(SqlitePosting)->Unit(benchmark::kMillisecond);
