// Posting a 20-line purchase receipt on a company that already holds many receipts (20 000 by
// default; KALDEX_BENCH_COMPRAS changes it): the payables charge, the supplier's balance, the
// lines with one movement line each, 20 products' stock, average and last cost, and the header,
// each table with its production index, inside the company transaction the program uses (journal
// synced, tables synced). The peer is SQLite doing the same inserts and updates, on tables of the
// same sizes with the same indexes, in one synced transaction per receipt.
//
// Wall time includes the syncs of the disk; CPU time is the posting's own work.
#include "base/fs.h"
#include "purchases/posting.h"
#include "purchases/types.h"
#include "store/catalog.h"
#include "store/table.h"
#include "store/transaction.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// These are the sizes of the preloaded catalogues and the line count of each posted receipt.
// productKey and supplierKey wrap their argument by these sizes, so any non-negative int maps to
// an existing product or supplier.
constexpr int kProducts = 5000;
constexpr int kSuppliers = 200;
constexpr int kLines = 20;

// An unset variable gives 20 000 earlier receipts. atoi turns text that is not a number into 0,
// which leaves the company with no earlier receipts.
int receiptCount()
{
    const char* n = std::getenv("KALDEX_BENCH_COMPRAS");
    return n ? std::atoi(n) : 20000;
}

// The offset keeps every key at seven characters. productKey(3) is "P100003", and productKey(5003)
// wraps to the same key.
std::string productKey(int i)
{
    return "P" + std::to_string(100000 + i % kProducts);
}

std::string supplierKey(int i)
{
    return "S" + std::to_string(1000 + i % kSuppliers);
}

// The company is built in a folder named after the process id, so two runs at the same time never
// share files. The destructor removes that folder.
struct Company
{
    Company()
    {
        folder = std::filesystem::temp_directory_path() / ("kaldex-compras-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        base::FileSystem& fs = base::FileSystem::real();
        // This creates the company's tables; the blocks below fill products, suppliers and the
        // earlier receipts.
        store::createCompanyTables(fs, folder.string());
        auto open = [&](const char* name) { return store::openTable(fs, folder.string(), name); };
        {
            auto t = open("Inventar.dbf");
            // Each BulkLoad covers the appends of its table until finish() is called. The braces
            // end t's scope before the next table is opened.
            store::BulkLoad bulk(*t);
            for (int i = 0; i < kProducts; ++i) {
                t->append();
                t->setText("CLPRO_I", productKey(i));
                t->setText("DSCPR_I", "Producto " + std::to_string(i));
                // Every product starts with 1000 in stock and 80.2500 as both average and last
                // cost, the same figures the SQLite peer loads.
                t->setNumber("EXIST_I", 1000);
                t->setText("CPROM_I", "80.2500");
                t->setText("ULCOS_I", "80.2500");
                t->post();
            }
            bulk.finish();
        }
        {
            auto t = open("Proveedo.dbf");
            store::BulkLoad bulk(*t);
            for (int i = 0; i < kSuppliers; ++i) {
                t->append();
                t->setText("CLAVE_P", supplierKey(i));
                t->setText("NOMBR_P", "Proveedor " + std::to_string(i));
                t->post();
            }
            bulk.finish();
        }
        auto headers = open("Comprase.dbf");
        auto lines = open("Comprasd.dbf");
        auto movements = open("Movinven.dbf");
        auto payables = open("Cuepagar.dbf");
        // The four receipt tables stay in bulk mode together. Each earlier receipt i adds one
        // header, one line, one movement and one payable, using supplier i % 200 and product i %
        // 5000.
        store::BulkLoad b1(*headers), b2(*lines), b3(*movements), b4(*payables);
        for (int i = 1; i <= receiptCount(); ++i) {
            headers->append();
            headers->setInteger("CLDOC_O", i);
            headers->setText("CLPRV_O", supplierKey(i));
            headers->setText("IMDOC_O", "1160.00");
            headers->post();
            lines->append();
            lines->setInteger("CLDOC_OD", i);
            lines->setText("CLPRO_OD", productKey(i));
            lines->setText("CANTI_OD", "8");
            lines->post();
            movements->append();
            movements->setInteger("CLDOC_MI", i);
            movements->setInteger("TIMOV_MI", 51);
            movements->setText("CLPRO_MI", productKey(i));
            movements->setText("REFMO_MI", std::to_string(i));
            movements->setText("BANAF_MI", "C");
            movements->post();
            payables->append();
            payables->setText("NUCOM_CP", std::to_string(i));
            payables->setText("CLPRO_CP", supplierKey(i));
            payables->setText("STATU_CP", "C");
            payables->post();
        }
        b1.finish();
        b2.finish();
        b3.finish();
        b4.finish();
    }
    ~Company() { std::filesystem::remove_all(folder); }
    std::filesystem::path folder;
};

Company& company()
{
    // The company is built on the first call, which PostingInATransaction makes before its timed
    // loop, so setting it up is never timed.
    static Company c;
    return c;
}

// Receipt n goes to supplier n % 200. Line l carries quantity units of (1 + l % 3) * 10000 and
// cost units of 855000, matching the peer's bound quantity 1 + l % 3 and cost 85.5.
purchases::PurchaseDocument receipt(int n)
{
    purchases::PurchaseDocument doc;
    doc.code = 'R';
    doc.set("CLPRV_O", supplierKey(n));
    doc.set("NOMBR_O", "Proveedor");
    doc.set("FEDOC_O", "13/12/2026");
    doc.set("FEREC_O", "13/12/2026");
    doc.set("FEPAG_O", "12/01/2027");
    doc.set("TIMPU_O", "16");
    doc.set("DTOTA_O", "0");
    doc.set("DFINT_O", "0");
    doc.set("NALMA_O", "1");
    doc.set("MONED_O", "M.N.");
    // Products are n*37 + line*101, wrapped at 5000. The step of 101 keeps all 20 lines on
    // different products: for n = 1 they run 37, 138, 239 … 1956.
    for (int line = 0; line < kLines; ++line)
        doc.lines.push_back({base::Money::fromUnits((1 + line % 3) * 10000), productKey(n * 37 + line * 101),
                             "Producto", base::Money::fromUnits(855000), base::Money()});
    return doc;
}

void PostingInATransaction(benchmark::State& state)
{
    Company& c = company();
    // One transactional file system serves every iteration. Each pass opens its own Transaction on
    // the company folder, posts through it and commits, so every receipt pays for its own syncs.
    store::TransactionalFileSystem fs(base::FileSystem::real());
    int n = 0;
    for (auto _ : state) {
        // n starts at 1 and grows by one per iteration, so successive receipts rotate over
        // suppliers and products exactly as the peer's k does.
        ++n;
        purchases::PurchaseDocument doc = receipt(n);
        store::Transaction tx(fs, c.folder.string());
        purchases::PurchasePosting(fs, c.folder.string(), purchases::kindOfCode('R')).postNew(doc);
        tx.commit();
    }
    // This counter reports how many receipts the company held before the run, not how many were
    // posted during it.
    state.counters["compras"] = receiptCount();
}

// Runs every statement in sql in turn; the result code is not looked at.
void exec(sqlite3* db, const std::string& sql)
{
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
}

// The peer: the same rows and the same work in SQLite, one synced transaction per receipt.
void SqlitePosting(benchmark::State& state)
{
    // The peer uses its own folder named with the process id and deletes it at the end of the
    // function.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kaldex-compras-peer-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    sqlite3* db = nullptr;
    sqlite3_open((folder / "peer.db").string().c_str(), &db);
    // A rollback journal with FULL sync makes every COMMIT wait for the disk. The six tables stand
    // for headers, lines, movements, inventory, payables and suppliers, each with its listed
    // indexes.
    exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;"
             "CREATE TABLE com(num INTEGER, prv TEXT, sub REAL, iva REAL, tot REAL);"
             "CREATE INDEX com_num ON com(num); CREATE INDEX com_prv ON com(prv);"
             "CREATE TABLE det(num INTEGER, pro TEXT, can REAL, cos REAL);"
             "CREATE INDEX det_num ON det(num);"
             "CREATE TABLE mov(num INTEGER, tip INTEGER, pro TEXT, can REAL, ref TEXT, ori TEXT);"
             "CREATE INDEX mov_num ON mov(num); CREATE INDEX mov_pro ON mov(pro); CREATE INDEX mov_fec ON mov(ref);"
             "CREATE TABLE inv(pro TEXT, exi REAL, pro_c REAL, ult REAL); CREATE INDEX inv_pro ON inv(pro);"
             "CREATE TABLE cxp(num TEXT, prv TEXT, imp REAL, sal REAL); CREATE INDEX cxp_num ON cxp(num);"
             "CREATE INDEX cxp_prv ON cxp(prv);"
             "CREATE TABLE prv(prv TEXT, sal REAL, com REAL); CREATE INDEX prv_prv ON prv(prv);");
    // The preload runs in one transaction before the timed loop, so it costs a single commit and
    // is not timed.
    exec(db, "BEGIN");
    for (int i = 0; i < kProducts; ++i)
        exec(db, "INSERT INTO inv VALUES('" + productKey(i) + "', 1000, 80.25, 80.25)");
    for (int i = 0; i < kSuppliers; ++i)
        exec(db, "INSERT INTO prv VALUES('" + supplierKey(i) + "', 0, 0)");
    for (int i = 1; i <= receiptCount(); ++i) {
        std::string n = std::to_string(i);
        // Each earlier receipt gets the same four rows the Kaldex company gets, with the same
        // supplier and product keys.
        exec(db, "INSERT INTO com VALUES(" + n + ", '" + supplierKey(i) + "', 1000, 160, 1160)");
        exec(db, "INSERT INTO det VALUES(" + n + ", '" + productKey(i) + "', 8, 80.25)");
        exec(db, "INSERT INTO mov VALUES(" + n + ", 51, '" + productKey(i) + "', 8, '" + n + "', 'C')");
        exec(db, "INSERT INTO cxp VALUES('" + n + "', '" + supplierKey(i) + "', 1160, 1160)");
    }
    exec(db, "COMMIT");
    sqlite3_stmt *last = nullptr, *lastMov = nullptr, *com = nullptr, *det = nullptr, *mov = nullptr, *inv = nullptr,
                 *cxp = nullptr, *prv = nullptr;
    // Each statement is prepared once; every iteration reuses it with new bindings and a reset
    // after each step.
    sqlite3_prepare_v2(db, "SELECT COALESCE(MAX(num), 0) FROM com", -1, &last, nullptr);
    sqlite3_prepare_v2(db, "SELECT COALESCE(MAX(num), 0) FROM mov", -1, &lastMov, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO com VALUES(?, ?, 1000, 160, 1160)", -1, &com, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO det VALUES(?, ?, ?, 85.5)", -1, &det, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO mov VALUES(?, 51, ?, ?, ?, 'C')", -1, &mov, nullptr);
    // ?1 is the product key and ?2 the quantity. SQLite evaluates every right-hand side with the
    // row's old values, so the average uses the stock from before the receipt. With 1000 in stock
    // at 80.25 and 2 received, the result is (80250 + 171) / 1002 ≈ 80.26.
    sqlite3_prepare_v2(db,
                       "UPDATE inv SET pro_c = (exi * pro_c + ?2 * 85.5) / (exi + ?2), exi = exi + ?2, ult = 85.5 "
                       "WHERE pro = ?1",
                       -1, &inv, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO cxp VALUES(?, ?, 1160, 1160)", -1, &cxp, nullptr);
    sqlite3_prepare_v2(db, "UPDATE prv SET sal = sal + 1160, com = com + 1160 WHERE prv = ?", -1, &prv, nullptr);
    int k = 0;
    for (auto _ : state) {
        ++k;
        // IMMEDIATE takes the write lock at the start, before the reads that pick the next
        // numbers.
        exec(db, "BEGIN IMMEDIATE");
        sqlite3_step(last);
        // With 20 000 earlier receipts, the first posted receipt gets number 20001. The movement
        // number is taken from mov the same way.
        sqlite3_int64 number = sqlite3_column_int64(last, 0) + 1;
        sqlite3_reset(last);
        sqlite3_step(lastMov);
        sqlite3_int64 movement = sqlite3_column_int64(lastMov, 0) + 1;
        sqlite3_reset(lastMov);
        std::string supplier = supplierKey(k);
        // The receipt number as text serves both as the payable's number and as each movement's
        // reference.
        std::string ref = std::to_string(number);
        // SQLITE_TRANSIENT makes SQLite copy the text, since ref, supplier and key are local
        // strings that are rebound on every pass.
        sqlite3_bind_text(cxp, 1, ref.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(cxp, 2, supplier.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(cxp);
        sqlite3_reset(cxp);
        sqlite3_bind_text(prv, 1, supplier.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(prv);
        sqlite3_reset(prv);
        // Each line adds a movement, a detail row and an inventory update, in that order. The
        // header goes in last, after all the lines.
        for (int line = 0; line < kLines; ++line) {
            // This is the same product choice as receipt(): k*37 + line*101, wrapped by
            // productKey.
            std::string key = productKey(k * 37 + line * 101);
            double quantity = 1 + line % 3;
            sqlite3_bind_int64(mov, 1, movement);
            sqlite3_bind_text(mov, 2, key.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(mov, 3, quantity);
            sqlite3_bind_text(mov, 4, ref.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(mov);
            sqlite3_reset(mov);
            sqlite3_bind_int64(det, 1, number);
            sqlite3_bind_text(det, 2, key.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(det, 3, quantity);
            sqlite3_step(det);
            sqlite3_reset(det);
            sqlite3_bind_text(inv, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(inv, 2, quantity);
            sqlite3_step(inv);
            sqlite3_reset(inv);
        }
        sqlite3_bind_int64(com, 1, number);
        sqlite3_bind_text(com, 2, supplier.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(com);
        sqlite3_reset(com);
        exec(db, "COMMIT");
    }
    // Each prepared statement is finalized before the connection is closed.
    for (sqlite3_stmt* s : {last, lastMov, com, det, mov, inv, cxp, prv})
        sqlite3_finalize(s);
    sqlite3_close(db);
    std::filesystem::remove_all(folder);
}

} // namespace

BENCHMARK(PostingInATransaction)->Unit(benchmark::kMillisecond);
BENCHMARK(SqlitePosting)->Unit(benchmark::kMillisecond);
