// The demonstration company's data. The year 2024 is played day by day: an initial inventory,
// then purchases, sales documents, adjustments, payments and collections in date order, each
// written as the posting rules would leave it. Until those rules exist as code of their own this
// generator applies the few it needs itself (line amounts, totals, stock and average cost);
// it is meant to be replaced by calls to them.
#include "demo/demo.h"
#include "demo/people.h"

#include "base/money.h"
#include "base/path.h"
#include "store/catalog.h"
#include "store/keyexpr.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <iterator>
#include <map>
#include <memory>

namespace demo {

namespace {

using base::Money;
using demo::Random;

// Days are numbered 0 to 364; schedule drops anything at kDays or later, so payments or returns
// falling after the last day are never posted and their balances stay open.
constexpr int kDays = 365; // 2 January to 31 December 2024
// Tax percent applied to every purchase and sales subtotal; it is also written into document
// headers and product records.
constexpr int kTaxPercent = 16;
// Every movement, document and per-warehouse stock record uses this single warehouse number.
constexpr int kWarehouse = 1;

// c counts cents and Money::fromUnits is given 100 units per cent, so cents(1250) is 125000 units,
// read back as 12.50.
Money cents(std::int64_t c)
{
    return Money::fromUnits(c * 100);
}

// value / divisor rounded half away from zero.
std::int64_t roundDiv(std::int64_t value, std::int64_t divisor)
{
    // Integer division truncates toward zero, so the remainder decides the rounding: roundDiv(250,
    // 100) gives q 2 and r 50, and 2 × 50 ≥ 100 lifts it to 3; roundDiv(-250, 100) gives -3. The
    // test assumes a positive divisor, and every call here passes 100 or 5000.
    std::int64_t q = value / divisor, r = value % divisor;
    if (2 * (r < 0 ? -r : r) >= divisor)
        q += value < 0 ? -1 : 1;
    return q;
}

Money percentOf(Money m, int percent)
{
    // The factor is a double and nothing is rounded here; callers apply roundCents where a stored
    // amount is needed. percentOf(200.00, 16) is 32.00.
    return m * (percent * 0.01);
}

base::Date dayDate(int day)
{
    // Computed once; days are offsets in Julian day numbers from 2 January 2024, so dayDate(0) is
    // 2 January and dayDate(364) is 31 December, while larger offsets, such as late due dates,
    // fall in 2025.
    static const long start = store::julianDay(base::Date{2024, 1, 2});
    return store::fromJulianDay(start + day);
}

std::string compactDate(base::Date d)
{
    char buf[12];
    // Gives eight digits, 2024-03-05 becoming 20240305; serial records keep their dates in this
    // text form.
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.year, d.month, d.day);
    return buf;
}

std::string padNumber(const char* prefix, int n, int digits)
{
    char buf[32];
    // Pads n with zeros to the given width after the prefix: padNumber("C", 7, 4) gives C0007, and
    // a number wider than digits is written in full rather than cut.
    std::snprintf(buf, sizeof buf, "%s%0*d", prefix, digits, n);
    return buf;
}

// ---- catalogue data ---------------------------------------------------------------------------

struct Item
{
    // makeProducts takes the first three letters of this code as the product key prefix.
    const char* line;
    const char* name;
    // Each variant becomes its own product kind, so an item with three variants yields three
    // products per pass over the table.
    std::vector<const char*> variants;
    const char* unit;
    const char* pack;
    int costLow; // pesos
    // With costLow, the range in whole pesos from which makeProducts draws a base cost in cents.
    int costHigh;
    // Products of these items get one serial record per unit received and are skipped by sales
    // returns and stock adjustments.
    bool serial = false;
};

const std::vector<Item>& items()
{
    // Built on first call and never changed, so its data() address is stable; makeProducts
    // subtracts it from an item pointer to get the item's position.
    static const std::vector<Item> all = {
        {"FERRE", "Candado de latón", {"30 mm", "40 mm", "50 mm"}, "PZ", "CAJA", 60, 180},
        {"FERRE", "Cinta métrica", {"3 m", "5 m", "8 m"}, "PZ", "CAJA", 40, 150},
        {"FERRE", "Bisagra de acero", {"2\"", "3\"", "4\""}, "PZ", "CAJA", 8, 30},
        {"FERRE", "Cerradura de sobreponer", {"izquierda", "derecha"}, "PZ", "CAJA", 150, 350},
        {"FERRE", "Cadena galvanizada", {"3/16\"", "1/4\""}, "MT", "ROLLO", 15, 40},
        {"FERRE", "Alambre recocido", {"calibre 16", "calibre 18"}, "KG", "ROLLO", 30, 45},
        {"FERRE", "Clavo estándar", {"1\"", "2\"", "2 1/2\"", "3\""}, "KG", "BULTO", 28, 40},
        {"FERRE", "Lija de agua", {"grano 100", "grano 220", "grano 400"}, "PZ", "PAQUETE", 5, 12},
        {"HERRA", "Martillo de uña", {"16 oz", "20 oz"}, "PZ", "CAJA", 90, 220},
        {"HERRA", "Desarmador plano", {"1/4 x 4\"", "5/16 x 6\""}, "PZ", "CAJA", 25, 60},
        {"HERRA", "Desarmador de cruz", {"#1 x 3\"", "#2 x 4\""}, "PZ", "CAJA", 25, 60},
        {"HERRA", "Pinza de electricista", {"8\"", "9\""}, "PZ", "CAJA", 120, 280},
        {"HERRA", "Llave ajustable", {"8\"", "10\"", "12\""}, "PZ", "CAJA", 110, 260},
        {"HERRA", "Taladro percutor", {"1/2\" 600 W", "1/2\" 750 W"}, "PZ", "CAJA", 850, 1600, true},
        {"HERRA", "Esmeriladora angular", {"4 1/2\" 720 W", "7\" 2000 W"}, "PZ", "CAJA", 780, 2200, true},
        {"HERRA", "Juego de llaves combinadas", {"10 piezas", "14 piezas"}, "JG", "CAJA", 280, 650},
        {"HERRA", "Serrucho", {"18\"", "22\""}, "PZ", "CAJA", 90, 180},
        {"HERRA", "Nivel de aluminio", {"12\"", "24\""}, "PZ", "CAJA", 70, 200},
        {"ELECT", "Cable THW", {"calibre 10", "calibre 12", "calibre 14"}, "MT", "ROLLO", 6, 18},
        {"ELECT", "Foco LED", {"9 W luz blanca", "12 W luz cálida", "15 W luz de día"}, "PZ", "CAJA", 25, 65},
        {"ELECT", "Apagador sencillo", {"blanco", "marfil"}, "PZ", "CAJA", 18, 40},
        {"ELECT", "Contacto dúplex polarizado", {"blanco", "marfil"}, "PZ", "CAJA", 25, 50},
        {"ELECT", "Centro de carga", {"2 polos", "4 polos", "8 polos"}, "PZ", "CAJA", 180, 780},
        {"ELECT", "Interruptor termomagnético", {"15 A", "20 A", "30 A"}, "PZ", "CAJA", 90, 180},
        {"ELECT", "Cinta de aislar", {"negra 19 mm", "roja 19 mm"}, "PZ", "CAJA", 8, 20},
        {"ELECT", "Extensión eléctrica", {"3 m", "5 m", "10 m"}, "PZ", "CAJA", 60, 220},
        {"ELECT", "Tubo conduit galvanizado", {"1/2\"", "3/4\""}, "PZ", "ATADO", 70, 120},
        {"PLOME", "Tubo PVC hidráulico", {"1/2\"", "3/4\"", "1\""}, "PZ", "ATADO", 60, 180},
        {"PLOME", "Codo PVC 90°", {"1/2\"", "3/4\"", "1\""}, "PZ", "BOLSA", 3, 12},
        {"PLOME", "Llave de paso", {"1/2\"", "3/4\""}, "PZ", "CAJA", 90, 220},
        {"PLOME", "Tubo de cobre tipo M", {"1/2\"", "3/4\""}, "MT", "ATADO", 90, 160},
        {"PLOME", "Cinta teflón", {"1/2\" x 10 m", "3/4\" x 13 m"}, "PZ", "CAJA", 6, 18},
        {"PLOME", "Mezcladora para lavabo", {"cromo", "níquel"}, "PZ", "CAJA", 450, 950},
        {"PLOME", "Tinaco", {"450 L", "750 L", "1100 L"}, "PZ", "PIEZA", 1100, 2600},
        {"PLOME", "Pegamento para PVC", {"125 ml", "250 ml"}, "PZ", "CAJA", 35, 80},
        {"PINTU",
         "Pintura vinílica",
         {"blanca 19 L", "blanca 4 L", "beige 19 L", "gris 4 L"},
         "PZ",
         "CUBETA",
         250,
         1400},
        {"PINTU", "Esmalte alquidálico", {"negro 1 L", "rojo 1 L", "blanco 4 L"}, "PZ", "GALON", 120, 520},
        {"PINTU", "Impermeabilizante acrílico", {"5 años 19 L", "10 años 19 L"}, "PZ", "CUBETA", 900, 1800},
        {"PINTU", "Brocha", {"2\"", "3\"", "4\""}, "PZ", "CAJA", 25, 70},
        {"PINTU", "Rodillo de felpa", {"9\"", "4\""}, "PZ", "CAJA", 45, 90},
        {"PINTU", "Thinner estándar", {"1 L", "4 L"}, "LT", "GALON", 30, 110},
        {"PINTU", "Sellador vinílico", {"19 L", "4 L"}, "PZ", "CUBETA", 280, 900},
        {"TORNI", "Tornillo para madera", {"6 x 1\"", "8 x 1 1/2\"", "10 x 2\""}, "CJ", "CAJA", 45, 120},
        {"TORNI", "Taquete de plástico", {"1/4\"", "5/16\""}, "CJ", "CAJA", 25, 60},
        {"TORNI", "Pija para lámina", {"10 x 3/4\"", "12 x 1\""}, "CJ", "CAJA", 60, 140},
        {"TORNI", "Ancla expansiva", {"1/4\"", "3/8\""}, "PZ", "BOLSA", 6, 15},
        {"TORNI", "Tuerca hexagonal", {"1/4\"", "3/8\"", "1/2\""}, "KG", "BULTO", 60, 95},
        {"TORNI", "Rondana plana", {"1/4\"", "3/8\""}, "KG", "BULTO", 50, 90},
    };
    return all;
}

// Trade words offered to demo::companyName when naming suppliers.
const std::vector<std::string> kSupplierTrades = {"Distribuidora", "Industrias", "Fabricantes", "Importadora",
                                                  "Aceros",        "Pinturas",   "Conductores", "Tubos y Conexiones"};
// Description suffix per pass over all item kinds: the first pass adds nothing, the next three add
// a grade, and later passes get a model number instead.
const std::vector<std::string> kGrades = {"", " (línea económica)", " (línea profesional)", " (uso rudo)"};
// Roles for a customer's second contact; run always gives the first contact Cuentas por Pagar.
const std::vector<std::string> kContactRoles = {"Compras", "Cuentas por Pagar", "Gerente General", "Almacén",
                                                "Contabilidad"};
// About one invoice in ten gets one of these as its remark row in factuobs.dbf.
const std::vector<std::string> kInvoiceRemarks = {
    "Entregar en almacén de obra, horario de 8 a 14 horas.", "El cliente recoge en mostrador.",
    "Mercancía revisada y recibida de conformidad.", "Facturar a nombre de la matriz; enviar copia por correo.",
    "Entrega parcial; el resto se surte la próxima semana."};
// About one purchase in ten gets one of these as its remark row in compobs.dbf.
const std::vector<std::string> kPurchaseRemarks = {
    "Llegó con una caja golpeada; se reportó al proveedor.", "Flete pagado por el proveedor.",
    "Pedido urgente para reponer existencias.", "Precio especial por volumen."};

// ---- in-memory state --------------------------------------------------------------------------

struct Salesperson
{
    std::string key, name, cls, phone;
    // Drawn from 2 to 5 and copied into sales headers, invoice receivable records and the customer
    // file.
    int commission; // percent
};

struct Customer
{
    // curp is filled only for customers that are persons; company customers leave it empty.
    std::string key, name, rfc, curp, street, neighbourhood, town, zip, phone, fax, mail, review, zone;
    // Key of one of m_salespeople and the names of two contacts, which run fills in after all
    // customers exist.
    std::string salesperson, collectionsContact, salesContact;
    // Zero means cash: the payment is scheduled on the invoice day and the review text becomes
    // Contado.
    int creditDays = 0;
    // Only company customers can be wholesale; they buy at list 2 or 3 and get the MAYOREO zone.
    bool wholesale = false;
    // Running totals for the year; the balance written to Cliente.dbf is charges minus credits.
    Money charges, credits, purchases;
    base::Date lastPurchase;
};

struct Supplier
{
    // salesperson here is an A-prefixed key from A01 to A99, drawn independently of the V-prefixed
    // keys in m_salespeople.
    std::string key, name, rfc, street, town, zip, phone, fax, mail, contact, review, zone, salesperson;
    // Added to the purchase day for the due date and for the usual payment day.
    int creditDays = 0;
    Money charges, credits, purchases;
    base::Date lastPurchase;
    // Written as ULTCO_P; stays zero if the supplier never gets a purchase.
    int lastPurchaseNumber = 0;
    // Indexes of products whose first supplier this is; purchase buys only from this list and
    // makes no document for a supplier whose list is empty.
    std::vector<int> products;
};

struct Product
{
    // supplier1 is the supplier that restocks the product; supplier2 is any supplier and may be
    // the same one.
    std::string key, barcode, description, unit, pack, line, supplier1, supplier2, image;
    // Each derived from baseCostCents at a fixed markup in makeProducts.
    Money publicPrice, list2, list3, list4, minimum;
    // Drawn once per product; every price list and each purchase cost is computed from it.
    std::int64_t baseCostCents = 0;
    // In pesos and units; exits clamp stock at zero, and averageCost changes only when goods come
    // in through the initial inventory or a purchase.
    double stock = 0, averageCost = 0, lastCost = 0;
    // Raised by invoices and delivery notes, lowered by sales returns.
    double soldQuantity = 0;
    Money soldAmount;
    // Only supplier orders from the last 30 days and customer orders from the last 15 days add
    // here, so these stand for what is still open at year end.
    double onOrder = 0, pendingDelivery = 0;
    // Initial stock is drawn between the two and purchases restock toward stockMax.
    int stockMin = 0, stockMax = 0;
    bool serial = false;
    base::Date lastSale, lastPurchase;
    // First in, first out: serialIn appends and serialOut takes from the front, so the oldest unit
    // leaves first.
    std::deque<std::size_t> serialsInStock; // indexes into the serial records
};

struct SerialRecord
{
    // Dates are YYYYMMDD text; the exit fields stay empty while the unit is still in stock.
    std::string number, product, entryDoc, exitDoc, entryDate, exitDate;
    bool sold = false;
};

struct Ledger
{
    // One receivable or payable record, written when the year is over (balances are known then).
    std::string account; // invoice or purchase number
    // status is set only on main records, F for invoices and C for purchases; kind holds a concept
    // number from Concepto.dbf as text.
    std::string document, reference, party, name, status, kind, conceptText, operation, salesperson;
    // Payments and credits copy due from their main record; applied is their own date.
    base::Date applied, due;
    Money amount;
    // True only on main records, so writeLedgers puts their amount in the charge column and every
    // other record's amount in the credit column.
    bool charge = false;
    // Set only on invoice main records, from the salesperson's commission.
    int commission = 0;
    std::size_t partyIndex = 0;  // customer or supplier
    std::size_t main = SIZE_MAX; // index of the account's main record; SIZE_MAX on the main one
    Money balance;               // main record only
};

struct SaleLine
{
    // Index into m_products.
    std::size_t product;
    int quantity;
    Money price; // unit price
    // Percent, one of 0, 5 or 10 as picked in pickSaleLines.
    int discount;
    // Not rounded: 3 at 12.50 with 10 % gives 37.50 minus 3.75, that is 33.75; callers round the
    // sums.
    Money amount() const { return price * quantity - price * quantity * (discount * 0.01); }
};

// run sorts each day's events by this enum's value, so reordering the enumerators changes the
// order in which a day's documents are produced.
enum class EventKind
{
    Purchase,
    PurchaseOrder,
    PurchaseReturn,
    Adjustment,
    Invoice,
    DeliveryNote,
    CustomerOrder,
    Quotation,
    SalesReturn,
    CreditNote,
    CustomerPayment,
    SupplierPayment,
};

struct Event
{
    EventKind kind;
    std::size_t ref = 0; // ledger record for payments, invoice memo for returns and credit notes
    // For payments, the amount to pay, capped later at the record's balance; zero for other kinds.
    Money amount;
};

// Kept for every invoice so a later return or credit note can find its lines, customer and
// receivable; events refer to it by its index in m_memos.
struct InvoiceMemo
{
    int number;
    std::size_t customer;
    // Index of the invoice's main record in m_receivables.
    std::size_t mainRecord;
    std::vector<SaleLine> lines;
    base::Date date;
};

// A table opened for appending, with its field numbers looked up once.
class Writer
{
public:
    // Generator::out makes one Writer per table name, so each table is opened and bulk-loaded once
    // for the whole run.
    Writer(base::FileSystem& fs, const std::string& folder, const std::string& name)
        : m_table(store::openTable(fs, folder, name))
    {
        // A whole table is loaded in one go: its index blocks are written once, at close.
        m_table->beginBulk();
    }
    // Each record is written as begin, any setters, then post; setters must come between the two.
    Writer& begin()
    {
        m_table->append();
        return *this;
    }
    Writer& text(const char* field, const std::string& v)
    {
        m_table->setText(index(field), v);
        return *this;
    }
    Writer& num(const char* field, double v)
    {
        m_table->setNumber(index(field), v);
        return *this;
    }
    Writer& money(const char* field, Money v) { return num(field, v.toDouble()); }
    // An empty date leaves the field untouched, so an unknown date, such as the last sale of a
    // product never sold, stays blank.
    Writer& date(const char* field, base::Date v)
    {
        if (!v.empty())
            m_table->setDate(index(field), v);
        return *this;
    }
    // Only posted records count toward count().
    void post()
    {
        m_table->post();
        ++m_count;
    }
    // run reads this for Movinven.dbf to report the number of movements.
    int count() const { return m_count; }
    // Per the constructor's comment, index blocks are written here, so every Writer must be closed
    // for its table to be complete.
    void close() { m_table->close(); }

private:
    // Looks each field up once and caches its number; an unknown name makes fieldIndexOrThrow
    // throw, so a misspelt field fails on the first record written.
    int index(const char* field)
    {
        auto it = m_fields.find(field);
        if (it == m_fields.end())
            it = m_fields.emplace(field, m_table->fieldIndexOrThrow(field)).first;
        return it->second;
    }
    std::unique_ptr<store::Table> m_table;
    std::map<std::string, int> m_fields;
    int m_count = 0;
};

class Generator
{
public:
    // Values of documents below 1 are raised to 1; documents scales the counts of masters and of
    // scheduled events in run.
    Generator(base::FileSystem& fs, const std::string& folder, int documents, std::uint32_t seed)
        : m_fs(fs), m_folder(folder), m_documents(std::max(1, documents)), m_rnd(seed)
    {}

    DemoCounts run();

private:
    // Writers are made on first use and kept by table name until run closes them all, so a table
    // receives all its records through one open Writer.
    Writer& out(const std::string& name)
    {
        auto it = m_writers.find(name);
        if (it == m_writers.end())
            it = m_writers.emplace(name, std::make_unique<Writer>(m_fs, m_folder, name)).first;
        return *it->second;
    }

    void makeSalespeople();
    void makeSuppliers(int count);
    void makeCustomers(int count);
    void makeProducts(int count);
    // Days at or past kDays are dropped silently; callers never pass a negative day, since the
    // smallest offset, a supplier payment five days before a credit term of at least 15 days,
    // still adds ten.
    void schedule(int day, Event e)
    {
        if (day < kDays)
            m_days[static_cast<std::size_t>(day)].push_back(e);
    }

    void initialInventory();
    void purchase(int day, EventKind kind);
    void adjustment(int day);
    void salesDocument(int day, EventKind kind);
    void salesReturn(int day, const InvoiceMemo& memo);
    void creditNote(int day, const InvoiceMemo& memo);
    void creditInvoice(const InvoiceMemo& memo, int number, const char* kind, const char* conceptText, base::Date date,
                       Money amount);
    void payment(int day, const Event& e);

    std::vector<SaleLine> pickSaleLines(const Customer& c, bool takeStock);
    void writeSalesHeader(const char* table, int number, const Customer& c, int day, Money subtotal, Money tax,
                          Money cost, const std::string& reference, const std::string& status);
    void writeSalesLines(const char* table, int number, base::Date date, const std::vector<SaleLine>& lines);
    void writeCommentLine(const char* table, int number, base::Date date, const std::string& text, Money amount);
    void movement(int number, base::Date date, int type, const Product& p, double quantity, double price, double cost,
                  const std::string& reference, const std::string& party, const std::string& salesperson,
                  const char* origin);
    void averageIn(Product& p, double quantity, double unitCost);
    void serialIn(std::size_t product, int quantity, const std::string& doc, base::Date date);
    void serialOut(std::size_t product, int quantity, const std::string& doc, base::Date date);
    std::size_t ledger(std::vector<Ledger>& book, Ledger record);

    void writeMasters();
    void writeLedgers();
    void writeFixedCatalogues();
    void writeCurrencyValues();

    base::FileSystem& m_fs;
    std::string m_folder;
    int m_documents;
    Random m_rnd;
    // Keyed by table name; std::map makes run close the tables in name order.
    std::map<std::string, std::unique_ptr<Writer>> m_writers;

    std::vector<Salesperson> m_salespeople;
    std::vector<Customer> m_customers;
    std::vector<Supplier> m_suppliers;
    std::vector<Product> m_products;
    // One record per serial unit ever received; Product::serialsInStock holds indexes into it.
    std::vector<SerialRecord> m_serials;
    // Main records are appended first and later records point back to them by index; the books are
    // only appended to, so indexes stay valid while references may not across a push_back.
    std::vector<Ledger> m_receivables, m_payables;
    // One per invoice, referenced by index from SalesReturn and CreditNote events.
    std::vector<InvoiceMemo> m_memos;
    // Each day's events; handling one day can add events to that same day or to later ones.
    std::vector<std::vector<Event>> m_days = std::vector<std::vector<Event>>(kDays);
    // Key is product index and month; value is invoiced quantity and unrounded line amount,
    // written to Poventas.dbf.
    std::map<std::pair<std::size_t, int>, std::pair<double, Money>> m_monthlySales;

    // Shared by initial inventory, purchases, stock-taking sales, returns and adjustments; all
    // lines of one document carry the same number.
    int m_movementNumber = 0;
    int m_receiptNumber = 0;
    int m_chequeNumber = 0;
    int m_adjustmentNumber = 0;
    // Document numbers per kind; operator[] starts each at 0, so the pre-increment makes the first
    // document of each kind number 1.
    std::map<EventKind, int> m_numbers;
    DemoCounts m_counts;
};

// ---- masters ----------------------------------------------------------------------------------

void Generator::makeSalespeople()
{
    // Six classes, one per salesperson made below.
    const char* classes[] = {"MOSTR", "FORAN", "MAYOR", "FORAN", "MOSTR", "MAYOR"};
    for (int i = 0; i < 6; ++i) {
        demo::Person p = demo::randomPerson(m_rnd);
        Salesperson s;
        // Keys V01 to V06.
        s.key = padNumber("V", i + 1, 2);
        s.name = p.firstName + " " + p.surname1;
        s.cls = classes[i];
        // Every salesperson gets a phone for the first place in demo::places().
        s.phone = demo::phone(demo::places()[0], m_rnd);
        s.commission = m_rnd.between(2, 5);
        m_salespeople.push_back(s);
    }
}

void Generator::makeSuppliers(int count)
{
    for (int i = 0; i < count; ++i) {
        Supplier s;
        s.key = padNumber("P", i + 1, 3);
        s.name = demo::companyName(m_rnd, kSupplierTrades);
        // The founding day is capped at 28 so every month gives a valid date.
        s.rfc = demo::companyRfc(
            s.name, base::Date{m_rnd.between(1975, 2015), m_rnd.between(1, 12), m_rnd.between(1, 28)}, m_rnd);
        const demo::Place& place = m_rnd.pick(demo::places());
        s.street = demo::streetAddress(m_rnd) + ", " + demo::neighbourhood(m_rnd);
        s.town = place.city + ", " + place.state;
        s.zip = demo::postalCode(place, m_rnd);
        s.phone = demo::phone(place, m_rnd);
        s.fax = m_rnd.chance(30) ? demo::phone(place, m_rnd) : "";
        demo::Person contact = demo::randomPerson(m_rnd);
        s.contact = demo::fullName(contact);
        // The second argument is the name's first word, or the whole name if it has no space,
        // followed by the key, so suppliers sharing a first word still differ.
        s.mail = demo::emailAddress("ventas", s.name.substr(0, s.name.find(' ')) + s.key);
        s.review = m_rnd.pick(std::vector<std::string>{"LUN", "MIE", "VIE", "JUE"});
        s.zone = place.zone.substr(0, 5);
        s.salesperson = padNumber("A", m_rnd.between(1, 99), 2);
        // 30 appears twice, so it is drawn twice as often as each other term.
        s.creditDays = m_rnd.pick(std::vector<int>{15, 30, 30, 45, 60});
        m_suppliers.push_back(s);
    }
}

void Generator::makeCustomers(int count)
{
    for (int i = 0; i < count; ++i) {
        Customer c;
        c.key = padNumber("C", i + 1, 4);
        const demo::Place& place = m_rnd.pick(demo::places());
        // About 40 % of customers are persons with RFC, CURP and a personal mail; the rest are
        // companies.
        if (m_rnd.chance(40)) {
            demo::Person p = demo::randomPerson(m_rnd);
            p.birthPlace = &place;
            c.name = demo::fullName(p);
            c.rfc = demo::personRfc(p, m_rnd);
            c.curp = demo::curp(p, m_rnd);
            c.mail = demo::emailAddress(p.firstName + " " + p.surname1, "correo");
        } else {
            c.name = demo::companyName(m_rnd, {demo::customerTrade(m_rnd)});
            c.rfc = demo::companyRfc(
                c.name, base::Date{m_rnd.between(1980, 2018), m_rnd.between(1, 12), m_rnd.between(1, 28)}, m_rnd);
            c.mail = demo::emailAddress("compras", c.name.substr(0, c.name.find(' ')) + c.key);
            // About 40 % of company customers are wholesale; persons never are.
            c.wholesale = m_rnd.chance(40);
        }
        c.street = demo::streetAddress(m_rnd);
        c.neighbourhood = demo::neighbourhood(m_rnd);
        c.town = place.city + ", " + place.state;
        c.zip = demo::postalCode(place, m_rnd);
        c.phone = demo::phone(place, m_rnd);
        c.fax = m_rnd.chance(20) ? demo::phone(place, m_rnd) : "";
        c.zone = c.wholesale ? "MAYOREO" : place.zone;
        // Two entries in seven are zero, so about 2 in 7 customers pay cash.
        c.creditDays = m_rnd.pick(std::vector<int>{0, 0, 15, 30, 30, 45, 60});
        c.review = c.creditDays == 0 ? "Contado" : "Revisión lunes, pago viernes";
        // pick needs a non-empty m_salespeople, so makeSalespeople must run before this.
        c.salesperson = m_rnd.pick(m_salespeople).key;
        m_customers.push_back(c);
    }
}

std::string ean13(int n)
{
    // EAN-13 from 750 plus n padded to nine digits, then a check digit with weights 1 and 3
    // alternating. For n = 1, 750000000001 sums to 7 + 15 + 3 = 25 and the check digit is 5,
    // giving 7500000000015. n must fit in nine digits.
    std::string digits = padNumber("750", n, 9);
    int sum = 0;
    for (std::size_t i = 0; i < 12; ++i)
        sum += (digits[i] - '0') * (i % 2 ? 3 : 1);
    return digits + static_cast<char>('0' + (10 - sum % 10) % 10);
}

void Generator::makeProducts(int count)
{
    // Every item and variant pair, in table order.
    std::vector<std::pair<const Item*, const char*>> kinds;
    for (const auto& item : items())
        for (const char* v : item.variants)
            kinds.emplace_back(&item, v);
    for (int i = 0; i < count; ++i) {
        // Product i takes kind i mod K, K being the number of kinds, and pass i / K chooses the
        // grade suffix, so the first K products are the plain kinds.
        const auto& [item, variant] = kinds[static_cast<std::size_t>(i) % kinds.size()];
        std::size_t round = static_cast<std::size_t>(i) / kinds.size();
        Product p;
        p.line = item->line;
        // Line prefix plus the one-based product number, e.g. FER-0001.
        p.key = std::string(item->line).substr(0, 3) + "-" + padNumber("", i + 1, 4);
        p.barcode = ean13(i + 1);
        p.description = std::string(item->name) + " " + variant +
                        (round < kGrades.size() ? kGrades[round] : " modelo " + std::to_string(round));
        p.unit = item->unit;
        p.pack = item->pack;
        p.serial = item->serial;
        p.baseCostCents = m_rnd.between(item->costLow * 100, item->costHigh * 100);
        // Markup on base cost rounded to whole cents: a base of 10000 cents at 138 gives 13800
        // cents, 138.00.
        auto price = [&](int percent) { return cents(roundDiv(p.baseCostCents * percent, 100)); };
        // Round the public price to 50 cents, as shelf prices are.
        p.publicPrice = cents(roundDiv(p.baseCostCents * 150, 5000) * 50);
        p.list2 = price(138);
        p.list3 = price(130);
        p.list4 = price(124);
        p.minimum = price(115);
        // Under 50 pesos of base cost a product counts as cheap, gets a larger stock band and
        // sells in larger quantities.
        bool cheap = p.baseCostCents < 5000;
        p.stockMin = cheap ? m_rnd.between(40, 80) : m_rnd.between(5, 15);
        // stockMax is three to five times stockMin.
        p.stockMax = p.stockMin * m_rnd.between(3, 5);
        std::vector<int> suppliersOfLine;
        // Suppliers fall into six groups by index mod 6 and an item's products go to the group
        // matching the item's position mod 6; with fewer than six suppliers every supplier
        // qualifies.
        for (std::size_t s = 0; s < m_suppliers.size(); ++s)
            if (s % 6 == static_cast<std::size_t>(item - items().data()) % 6 || m_suppliers.size() < 6)
                suppliersOfLine.push_back(static_cast<int>(s));
        // Guards the pick below against an empty list.
        if (suppliersOfLine.empty())
            suppliersOfLine.push_back(0);
        int first = m_rnd.pick(suppliersOfLine);
        p.supplier1 = m_suppliers[static_cast<std::size_t>(first)].key;
        // Any supplier, possibly the same as supplier1.
        p.supplier2 =
            m_suppliers[static_cast<std::size_t>(m_rnd.between(0, static_cast<int>(m_suppliers.size()) - 1))].key;
        // Only the first supplier lists the product, so purchases restock it only through that
        // supplier.
        m_suppliers[static_cast<std::size_t>(first)].products.push_back(i);
        if (m_rnd.chance(15))
            p.image = "C:\\KALDEX\\IMAGENES\\" + p.key + ".BMP";
        m_products.push_back(p);
    }
}

// ---- stock ------------------------------------------------------------------------------------

void Generator::averageIn(Product& p, double quantity, double unitCost)
{
    // Weighted average of stock on hand and the incoming lot, treating negative stock as zero; 10
    // units at 20.00 plus 5 at 26.00 give 330.00 / 15 = 22.00. Callers must call it before adding
    // the quantity to stock.
    double before = std::max(0.0, p.stock);
    double total = before + quantity;
    p.averageCost = total == 0 ? unitCost : (before * p.averageCost + quantity * unitCost) / total;
}

// Type codes match Comovinv.dbf from writeFixedCatalogues: 1 invoice, 2 customer return, 3
// delivery note, 4 shrinkage exit, 51 purchase, 52 adjustment entry, 57 initial inventory. party
// fills both the supplier and the customer key fields.
void Generator::movement(int number, base::Date date, int type, const Product& p, double quantity, double price,
                         double cost, const std::string& reference, const std::string& party,
                         const std::string& salesperson, const char* origin)
{
    out("Movinven.dbf")
        .begin()
        .num("CLDOC_MI", number)
        .date("FEDOC_MI", date)
        .num("TIMOV_MI", type)
        .text("CLPRO_MI", p.key)
        .text("DESCR_MI", p.description)
        .num("CANTI_MI", quantity)
        .num("PUNIT_MI", price)
        .num("COSUN_MI", cost)
        .num("NALMA_MI", kWarehouse)
        .text("REFMO_MI", reference)
        .text("CLPRV_MI", party)
        .text("CLCOP_MI", party)
        .text("CLVEN_MI", salesperson)
        .text("BANAF_MI", origin)
        .post();
}

void Generator::serialIn(std::size_t product, int quantity, const std::string& doc, base::Date date)
{
    Product& p = m_products[product];
    // Products without serial numbers get no records.
    if (!p.serial)
        return;
    for (int i = 0; i < quantity; ++i) {
        SerialRecord s;
        // SN, the last six barcode digits and a running count of all serial records, e.g.
        // SN000015-000001 for the first unit of the first product.
        s.number = "SN" + p.barcode.substr(7) + padNumber("-", static_cast<int>(m_serials.size()) + 1, 6);
        s.product = p.key;
        s.entryDoc = doc;
        s.entryDate = compactDate(date);
        // The index is taken before push_back, so it is the new record's position.
        p.serialsInStock.push_back(m_serials.size());
        m_serials.push_back(s);
    }
}

void Generator::serialOut(std::size_t product, int quantity, const std::string& doc, base::Date date)
{
    Product& p = m_products[product];
    // Stops early when fewer units are in stock; for products without serials the deque is empty
    // and nothing changes.
    for (int i = 0; i < quantity && !p.serialsInStock.empty(); ++i) {
        SerialRecord& s = m_serials[p.serialsInStock.front()];
        p.serialsInStock.pop_front();
        s.sold = true;
        s.exitDoc = doc;
        s.exitDate = compactDate(date);
    }
}

void Generator::initialInventory()
{
    // One movement number and one date, 2 January, cover the whole initial count.
    const int number = ++m_movementNumber;
    const base::Date date = dayDate(0);
    for (std::size_t i = 0; i < m_products.size(); ++i) {
        Product& p = m_products[i];
        int quantity = m_rnd.between(p.stockMin, p.stockMax);
        double cost = static_cast<double>(p.baseCostCents) / 100.0;
        // stock is still 0 here, so averageCost becomes the base cost.
        averageIn(p, quantity, cost);
        p.stock += quantity;
        p.lastCost = cost;
        // The price field gets the public price and the cost field the base cost.
        movement(number, date, 57, p, quantity, p.publicPrice.toDouble(), cost, "INVENTARIO INICIAL", "", "", "");
        serialIn(i, quantity, "INV-INI", date);
    }
}

// ---- purchases --------------------------------------------------------------------------------

void Generator::purchase(int day, EventKind kind)
{
    // Random supplier; one with no products of its own makes no document.
    Supplier& s = m_suppliers[static_cast<std::size_t>(m_rnd.between(0, static_cast<int>(m_suppliers.size()) - 1))];
    if (s.products.empty())
        return;
    const base::Date date = dayDate(day);
    struct Line
    {
        std::size_t product;
        int quantity;
        std::int64_t costCents;
        int discount;
    };
    std::vector<Line> lines;
    std::vector<int> candidates = s.products;
    // Starting at a random product makes successive purchases from one supplier differ.
    std::rotate(candidates.begin(), candidates.begin() + m_rnd.between(0, static_cast<int>(candidates.size()) - 1),
                candidates.end());
    if (kind == EventKind::Purchase) {
        // Restock what runs short first.
        std::stable_sort(candidates.begin(), candidates.end(), [&](int a, int b) {
            const Product& pa = m_products[static_cast<std::size_t>(a)];
            const Product& pb = m_products[static_cast<std::size_t>(b)];
            // Ranks by stock over stockMin: 5 of 10 (0.5) comes before 30 of 20 (1.5); max(1, …)
            // keeps a zero minimum from dividing by zero.
            return pa.stock / std::max(1, pa.stockMin) < pb.stock / std::max(1, pb.stockMin);
        });
    }
    const int wanted = m_rnd.between(1, 6);
    for (int c : candidates) {
        if (static_cast<int>(lines.size()) >= wanted)
            break;
        const Product& p = m_products[static_cast<std::size_t>(c)];
        // Once one line exists, a purchase stops at the first product already at its minimum, so
        // the neediest product is always bought and well-stocked ones are left out.
        if (kind == EventKind::Purchase && p.stock >= p.stockMin && !lines.empty())
            break;
        // Returns take 1 to 3 units; purchases and orders fill up to stockMax with a floor of 5 to
        // 20, so stock 12 with max 40 orders 28 unless the draw is higher. The cast truncates any
        // fractional gap.
        int quantity = kind == EventKind::PurchaseReturn
                           ? m_rnd.between(1, 3)
                           : std::max(static_cast<int>(p.stockMax - p.stock), m_rnd.between(5, 20));
        // Cost varies from 97 % to 105 % of base: a base of 10000 cents gives 9700 to 10500.
        std::int64_t cost = roundDiv(p.baseCostCents * m_rnd.between(97, 105), 100);
        lines.push_back({static_cast<std::size_t>(c), quantity, cost, m_rnd.pick(std::vector<int>{0, 0, 0, 2, 5})});
    }
    if (lines.empty())
        return;

    // About 15 % of documents get a 3 % header discount.
    const int headerDiscount = m_rnd.chance(15) ? 3 : 0;
    Money sum;
    for (const auto& l : lines)
        sum += cents(l.costCents) * l.quantity - cents(l.costCents) * l.quantity * (l.discount * 0.01);
    // A sum of 1000.00 with a 3 % header discount gives discount 30.00, net 970.00, tax 155.20 and
    // total 1125.20; subtotal adds the discount back to 1000.00.
    Money discount1 = (percentOf(sum, headerDiscount)).roundCents();
    Money net = (sum - discount1).roundCents();
    Money tax = (percentOf(net, kTaxPercent)).roundCents();
    Money total = (net + tax).roundCents();
    Money subtotal = net + discount1;

    const char* header = kind == EventKind::Purchase        ? "Comprase.dbf"
                         : kind == EventKind::PurchaseOrder ? "Ordencom.dbf"
                                                            : "DevolCom.dbf";
    const char* detail = kind == EventKind::Purchase        ? "Comprasd.dbf"
                         : kind == EventKind::PurchaseOrder ? "Ordendet.dbf"
                                                            : "Devoldet.dbf";
    const int number = ++m_numbers[kind];
    // The due date may fall after the year, which dayDate handles.
    const base::Date due = dayDate(day + s.creditDays);
    // Orders and returns get the same header as purchases; the TINDI_O amount is 150 to 600 pesos
    // in about 30 % of headers and zero otherwise.
    out(header)
        .begin()
        .num("CLDOC_O", number)
        .text("CLPRV_O", s.key)
        .text("NOMBR_O", s.name)
        .text("DIREC_O", s.street)
        .text("POBLA_O", s.town)
        .date("FEDOC_O", date)
        .date("FEREC_O", date)
        .date("FEPAG_O", due)
        .text("STDOC_O", "C")
        .money("SUBTO_O", subtotal)
        .num("TIMPU_O", kTaxPercent)
        .num("DTOTA_O", headerDiscount)
        .num("DFINT_O", 0)
        .money("TINDI_O", m_rnd.chance(30) ? cents(m_rnd.between(150, 600) * 100) : Money{})
        .money("IMPMO_O", tax)
        .money("IMDOC_O", total)
        .text("MONED_O", "M.N.")
        .num("NALMA_O", kWarehouse)
        .post();

    // Only purchases change stock, so only they take a movement number; orders and returns stop
    // after their detail lines.
    const int movementNumber = kind == EventKind::Purchase ? ++m_movementNumber : 0;
    for (const auto& l : lines) {
        Product& p = m_products[l.product];
        double unitCost = static_cast<double>(l.costCents) / 100.0;
        out(detail)
            .begin()
            .num("CLDOC_OD", number)
            .date("FEDOC_OD", date)
            .text("CLPRO_OD", p.key)
            .text("DESCR_OD", p.description)
            .num("CANTI_OD", l.quantity)
            .num("CUNIT_OD", unitCost)
            .num("PODES_OD", l.discount)
            .num("NALMA_OD", kWarehouse)
            .post();
        // Orders from the last 30 days count as still on order at year end.
        if (kind == EventKind::PurchaseOrder && day >= kDays - 30)
            p.onOrder += l.quantity;
        if (kind != EventKind::Purchase)
            continue;
        // The header discount replaces the line discount rather than compounding with it: 100.00
        // at 5 % gives a net cost of 95.00.
        int d = headerDiscount != 0 ? headerDiscount : l.discount;
        double netCost = unitCost - unitCost * d * 0.01;
        movement(movementNumber, date, 51, p, l.quantity, unitCost, netCost, std::to_string(number), s.key, "", "C");
        // Averaged before the stock is raised, as averageIn requires.
        averageIn(p, l.quantity, netCost);
        p.stock += l.quantity;
        p.lastCost = netCost;
        p.lastPurchase = date;
        // Serial entries reference the purchase as C plus its number.
        serialIn(l.product, l.quantity, "C" + std::to_string(number), date);
    }
    if (kind != EventKind::Purchase)
        return;

    ++m_counts.purchases;
    // Payable totals; charges grow here and credits grow as payment events are applied.
    s.purchases += total;
    s.charges += total;
    s.lastPurchase = date;
    s.lastPurchaseNumber = number;
    if (m_rnd.chance(10))
        out("compobs.dbf").begin().num("CLDOC_CO", number).text("OBSER_CO", m_rnd.pick(kPurchaseRemarks)).post();

    // The purchase's main payable record; later payments point back to it by index.
    Ledger charge;
    charge.account = std::to_string(number);
    charge.document = charge.account;
    charge.party = s.key;
    charge.name = s.name;
    charge.status = "C";
    charge.kind = "51";
    charge.conceptText = "Compra";
    charge.operation = "C";
    charge.applied = date;
    charge.due = due;
    charge.amount = total;
    charge.charge = true;
    charge.balance = total;
    // s refers into m_suppliers, so pointer subtraction gives its index.
    charge.partyIndex = static_cast<std::size_t>(&s - m_suppliers.data());
    std::size_t main = ledger(m_payables, charge);

    // 1 to 75: full payment near the due date, give or take five days; 76 to 88: half within 10 to
    // 40 days; 89 to 100: nothing is scheduled and the balance stays open.
    int plan = m_rnd.between(1, 100);
    if (plan <= 75)
        schedule(day + s.creditDays + m_rnd.between(-5, 5), {EventKind::SupplierPayment, main, total});
    else if (plan <= 88)
        schedule(day + m_rnd.between(10, 40), {EventKind::SupplierPayment, main, (total * 0.5).roundCents()});
}

// ---- sales ------------------------------------------------------------------------------------

std::vector<SaleLine> Generator::pickSaleLines(const Customer& c, bool takeStock)
{
    std::vector<SaleLine> lines;
    const int wanted = m_rnd.between(1, 5);
    // At most four tries per wanted line, so a document may end up with fewer lines, or none when
    // stock is scarce.
    for (int attempt = 0; attempt < wanted * 4 && static_cast<int>(lines.size()) < wanted; ++attempt) {
        std::size_t i = static_cast<std::size_t>(m_rnd.between(0, static_cast<int>(m_products.size()) - 1));
        const Product& p = m_products[i];
        // A product appears at most once per document.
        bool taken = std::any_of(lines.begin(), lines.end(), [&](const SaleLine& l) { return l.product == i; });
        if (taken || (takeStock && p.stock < 1))
            continue;
        // Cheap products sell 1 to 24 units, others 1 to 6.
        int quantity = m_rnd.between(1, p.baseCostCents < 5000 ? 24 : 6);
        // Stock-taking documents never sell more than is on hand: stock 3 and a draw of 10 sell 3.
        if (takeStock)
            quantity = std::min(quantity, static_cast<int>(p.stock));
        // Wholesale customers get list 2 or list 3 with even odds; everyone else pays the public
        // price.
        Money price = c.wholesale ? (m_rnd.chance(50) ? p.list2 : p.list3) : p.publicPrice;
        // Five entries in eight give no discount, two give 5 % and one gives 10 %.
        lines.push_back({i, quantity, price, m_rnd.pick(std::vector<int>{0, 0, 0, 0, 0, 5, 5, 10})});
    }
    return lines;
}

void Generator::writeSalesHeader(const char* table, int number, const Customer& c, int day, Money subtotal, Money tax,
                                 Money cost, const std::string& reference, const std::string& status)
{
    // Linear search; with no match sp stays null and the commission is written as 0.
    const Salesperson* sp = nullptr;
    for (const auto& s : m_salespeople)
        if (s.key == c.salesperson)
            sp = &s;
    const base::Date date = dayDate(day);
    // Delivery is the same or the next day, and the due date counts the credit days from delivery.
    const int deliveryDay = day + m_rnd.between(0, 1);
    const base::Date delivery = dayDate(deliveryDay);
    const base::Date due = dayDate(deliveryDay + c.creditDays);
    // The header total is subtotal plus tax, with the fixed tax percent.
    out(table)
        .begin()
        .num("CLDOC_F", number)
        .text("CLCLI_F", c.key)
        .text("NOMBR_F", c.name)
        .text("RFCXX_F", c.rfc)
        .text("DIREC_F", c.street)
        .text("DIRE2_F", c.neighbourhood)
        .text("POBLA_F", c.town)
        .text("CPXXX_F", c.zip)
        .text("CLVEN_F", c.salesperson)
        .num("CTOVE_F", sp ? sp->commission : 0)
        .text("CLPED_F", reference)
        .num("CONDI_F", c.creditDays)
        .date("FEDOC_F", date)
        .date("FEVEN_F", due)
        .date("FEENT_F", delivery)
        .money("SUBTO_F", subtotal)
        .num("DESFI_F", 0)
        .text("DESTI_F", c.town)
        .num("IMIM1_F", kTaxPercent)
        .money("IMIM2_F", tax)
        .money("IMTOD_F", subtotal + tax)
        .money("COSTO_F", cost)
        .num("DIVIS_F", 1.0)
        .text("NOMDI_F", "M.N.")
        .num("NALMA_F", kWarehouse)
        .num("DECOT_F", 0)
        .text("STATU_F", status)
        .post();
}

// COPRO_FD takes the product's average cost at the time of writing; sales never change it.
void Generator::writeSalesLines(const char* table, int number, base::Date date, const std::vector<SaleLine>& lines)
{
    for (const auto& l : lines) {
        const Product& p = m_products[l.product];
        out(table)
            .begin()
            .num("CLDOC_FD", number)
            .date("FEDOC_FD", date)
            .text("CLPRO_FD", p.key)
            .text("DEPRO_FD", p.description)
            .text("UNIDA_FD", p.unit)
            .num("CANTI_FD", l.quantity)
            .money("PUNPR_FD", l.price)
            .num("PDES1_FD", l.discount)
            .num("COPRO_FD", p.averageCost)
            .post();
    }
}

// A detail line with product key COMENTARIO and quantity 1, used where a document has no product
// line, as in credit notes.
void Generator::writeCommentLine(const char* table, int number, base::Date date, const std::string& text, Money amount)
{
    out(table)
        .begin()
        .num("CLDOC_FD", number)
        .date("FEDOC_FD", date)
        .text("CLPRO_FD", "COMENTARIO")
        .text("DEPRO_FD", text)
        .num("CANTI_FD", 1)
        .money("PUNPR_FD", amount)
        .num("PDES1_FD", 0)
        .num("COPRO_FD", 0)
        .post();
}

// Returns the new record's index. A caller holding a reference into the same book, as
// creditInvoice does, must finish with it before this push_back, which may move the elements.
std::size_t Generator::ledger(std::vector<Ledger>& book, Ledger record)
{
    book.push_back(std::move(record));
    return book.size() - 1;
}

void Generator::salesDocument(int day, EventKind kind)
{
    // Random customer; ci is kept for the receivable's partyIndex and the memo.
    const std::size_t ci = static_cast<std::size_t>(m_rnd.between(0, static_cast<int>(m_customers.size()) - 1));
    Customer& c = m_customers[ci];
    // Only invoices and delivery notes take goods from stock; orders and quotations are written
    // but change nothing else apart from the pending-delivery total.
    const bool takesStock = kind == EventKind::Invoice || kind == EventKind::DeliveryNote;
    std::vector<SaleLine> lines = pickSaleLines(c, takesStock);
    // With no lines nothing is written and no document number is used.
    if (lines.empty())
        return;
    const base::Date date = dayDate(day);
    Money sum;
    double cost = 0;
    for (const auto& l : lines) {
        sum += l.amount();
        // Cost of goods at current average cost, e.g. 4 units at 22.00 add 88.00.
        cost += l.quantity * m_products[l.product].averageCost;
    }
    const Money subtotal = (sum).roundCents();
    // A subtotal of 33.75 gives tax 5.40 and total 39.15.
    const Money tax = (percentOf(subtotal, kTaxPercent)).roundCents();
    const Money total = subtotal + tax;
    const Money costTotal = Money::fromDouble(cost).roundCents();

    struct Tables
    {
        const char* header;
        const char* lines;
        int movementType;
        const char* serialPrefix;
    };
    // Movement types 1 and 3; orders and quotations never write movements, so their 0 is not used.
    const Tables t = kind == EventKind::Invoice         ? Tables{"Facturae.dbf", "Facturad.dbf", 1, "F"}
                     : kind == EventKind::DeliveryNote  ? Tables{"Remision.dbf", "Remisiod.dbf", 3, "R"}
                     : kind == EventKind::CustomerOrder ? Tables{"Pedido.dbf", "Pedidod.dbf", 0, ""}
                                                        : Tables{"Cotizaci.dbf", "Cotizacd.dbf", 0, ""};
    const int number = ++m_numbers[kind];
    // About half of wholesale documents carry a customer purchase-order reference, OC plus five
    // digits.
    const std::string reference = c.wholesale && m_rnd.chance(50) ? padNumber("OC", m_rnd.between(1, 99999), 5) : "";
    writeSalesHeader(t.header, number, c, day, subtotal, tax, costTotal, reference, "");
    writeSalesLines(t.lines, number, date, lines);

    // Customer orders from the last 15 days count as pending delivery at year end.
    if (kind == EventKind::CustomerOrder && day >= kDays - 15)
        for (const auto& l : lines)
            m_products[l.product].pendingDelivery += l.quantity;
    if (!takesStock)
        return;

    // One movement number for all lines of the document.
    const int movementNumber = ++m_movementNumber;
    for (const auto& l : lines) {
        Product& p = m_products[l.product];
        movement(movementNumber, date, t.movementType, p, l.quantity, l.price.toDouble(), p.averageCost,
                 std::to_string(number), c.key, c.salesperson, "F");
        // pickSaleLines already capped the quantity at stock, so the clamp only keeps stock from
        // going below zero.
        p.stock = std::max(0.0, p.stock - l.quantity);
        p.soldQuantity += l.quantity;
        // soldAmount adds price times quantity before the line discount.
        p.soldAmount += l.price * l.quantity;
        p.lastSale = date;
        // Delivery notes release serials too, prefixed R; invoices use F.
        serialOut(l.product, l.quantity, t.serialPrefix + std::to_string(number), date);
    }
    // Only invoices update monthly sales, customer totals and receivables; delivery notes stop
    // after their stock movements.
    if (kind != EventKind::Invoice)
        return;

    ++m_counts.invoices;
    for (const auto& l : lines) {
        // Missing keys start at zero quantity and zero amount.
        auto& month = m_monthlySales[{l.product, date.month}];
        month.first += l.quantity;
        month.second += l.amount();
    }
    c.purchases += total;
    c.charges += total;
    c.lastPurchase = date;
    if (m_rnd.chance(10))
        out("factuobs.dbf").begin().num("CLDOC_FO", number).text("OBSER_FO", m_rnd.pick(kInvoiceRemarks)).post();

    const Salesperson* sp = nullptr;
    for (const auto& s : m_salespeople)
        if (s.key == c.salesperson)
            sp = &s;
    // The invoice's main receivable; kind 1 is the Factura concept.
    Ledger main;
    main.account = std::to_string(number);
    main.document = main.account;
    main.party = c.key;
    main.name = c.name;
    main.status = "F";
    main.kind = "1";
    main.conceptText = "Factura";
    main.operation = "C";
    main.salesperson = c.salesperson;
    main.commission = sp ? sp->commission : 0;
    main.applied = date;
    // Due counts from the invoice date, while the header's due date counts from delivery.
    main.due = dayDate(day + c.creditDays);
    main.amount = total;
    main.charge = true;
    main.balance = total;
    main.partyIndex = ci;
    const std::size_t mainRecord = ledger(m_receivables, main);

    // The memo's index is its position before push_back.
    const std::size_t memo = m_memos.size();
    m_memos.push_back({number, ci, mainRecord, lines, date});
    // About 2 % of invoices get a return and about 2 % of the rest a 5 % credit note, never both.
    if (m_rnd.chance(2))
        schedule(day + m_rnd.between(1, 15), {EventKind::SalesReturn, memo, Money{}});
    else if (m_rnd.chance(2))
        schedule(day + m_rnd.between(3, 20), {EventKind::CreditNote, memo, Money{}});

    // 1 to 72: paid in full on payDay; 73 to 86: a 30 % to 70 % part within 1 to 20 days, and for
    // half of these a second event for the full total that payment caps at what remains; 87 to
    // 100: left open.
    const int plan = m_rnd.between(1, 100);
    // Cash customers pay on the invoice day; with 30 credit days payment falls 15 to 45 days
    // later.
    const int payDay = day + (c.creditDays == 0 ? 0 : m_rnd.between(c.creditDays / 2, c.creditDays + 15));
    if (plan <= 72) {
        schedule(payDay, {EventKind::CustomerPayment, mainRecord, total});
    } else if (plan <= 86) {
        Money part = (percentOf(total, m_rnd.between(30, 70))).roundCents();
        schedule(day + m_rnd.between(1, 20), {EventKind::CustomerPayment, mainRecord, part});
        if (m_rnd.chance(50))
            schedule(payDay + 20, {EventKind::CustomerPayment, mainRecord, total});
    }
}

void Generator::salesReturn(int day, const InvoiceMemo& memo)
{
    // Only the invoice's first line is returned, and a serial product on that line means no return
    // at all.
    const SaleLine& sold = memo.lines.front();
    if (m_products[sold.product].serial)
        return;
    SaleLine back = sold;
    // Returns 1 up to the sold quantity.
    back.quantity = m_rnd.between(1, sold.quantity);
    const Money subtotal = (back.amount()).roundCents();
    const Money tax = (percentOf(subtotal, kTaxPercent)).roundCents();
    Ledger& main = m_receivables[memo.mainRecord];
    // A return larger than what is still owed on the invoice is skipped, so the invoice balance
    // never goes below zero.
    if (subtotal + tax > main.balance)
        return;
    Customer& c = m_customers[memo.customer];
    const base::Date date = dayDate(day);
    Product& p = m_products[back.product];
    const int number = ++m_numbers[EventKind::SalesReturn];
    // Status P, the invoice number as reference, and cost at current average cost.
    writeSalesHeader("Devoluc.dbf", number, c, day, subtotal, tax,
                     Money::fromDouble(back.quantity * p.averageCost).roundCents(), std::to_string(memo.number), "P");
    writeSalesLines("DevolucD.dbf", number, date, {back});
    // Type 2 customer return with its own movement number; stock goes back while the average cost
    // is left as it was.
    movement(++m_movementNumber, date, 2, p, back.quantity, back.price.toDouble(), p.averageCost,
             "DEV " + std::to_string(number), c.key, c.salesperson, "");
    p.stock += back.quantity;
    p.soldQuantity -= back.quantity;
    p.soldAmount -= back.amount();

    // Concept 4 credits subtotal plus tax against the invoice.
    creditInvoice(memo, number, "4", "Devolución de Mercancía", date, subtotal + tax);
}

// A return or a credit note lowers the balance of the invoice's receivable and the customer's.
void Generator::creditInvoice(const InvoiceMemo& memo, int number, const char* kind, const char* conceptText,
                              base::Date date, Money amount)
{
    Ledger& main = m_receivables[memo.mainRecord];
    Customer& c = m_customers[memo.customer];
    // The credit shares the invoice's account and due date and points to the main record; charge
    // stays false, so the amount lands in the credit column.
    Ledger credit;
    credit.account = main.account;
    credit.document = std::to_string(number);
    credit.party = c.key;
    credit.name = c.name;
    credit.kind = kind;
    credit.conceptText = conceptText;
    credit.operation = "A";
    credit.salesperson = c.salesperson;
    credit.applied = date;
    credit.due = main.due;
    credit.amount = amount;
    credit.main = memo.mainRecord;
    // main is updated through its reference before ledger appends, since the append may move the
    // elements.
    main.balance -= credit.amount;
    c.credits += credit.amount;
    ledger(m_receivables, credit);
}

void Generator::creditNote(int day, const InvoiceMemo& memo)
{
    Money invoiceSum;
    for (const auto& l : memo.lines)
        invoiceSum += l.amount();
    // A 5 % bonus on the invoice's line sum: 1000.00 gives subtotal 50.00, tax 8.00 and a credit
    // of 58.00.
    const Money subtotal = (percentOf(invoiceSum.roundCents(), 5)).roundCents();
    const Money tax = (percentOf(subtotal, kTaxPercent)).roundCents();
    Ledger& main = m_receivables[memo.mainRecord];
    // Skipped when zero or when more than the invoice still owes.
    if (subtotal <= Money{} || subtotal + tax > main.balance)
        return;
    Customer& c = m_customers[memo.customer];
    const base::Date date = dayDate(day);
    const int number = ++m_numbers[EventKind::CreditNote];
    // Cost is zero as no goods move.
    writeSalesHeader("Credito.dbf", number, c, day, subtotal, tax, Money{}, std::to_string(memo.number), "");
    writeCommentLine("CreditoD.dbf", number, date,
                     "Bonificación del 5 % sobre la factura " + std::to_string(memo.number), subtotal);

    creditInvoice(memo, number, "3", "Nota de Crédito", date, subtotal + tax);
}

void Generator::payment(int day, const Event& e)
{
    // Customer payments use receivables, supplier payments payables; e.ref is the main record's
    // index in that book.
    const bool customer = e.kind == EventKind::CustomerPayment;
    std::vector<Ledger>& book = customer ? m_receivables : m_payables;
    Ledger& main = book[e.ref];
    // A later event for the full total pays only what is left; once the balance is zero the event
    // writes nothing.
    const Money amount = std::min(e.amount, main.balance);
    if (amount <= Money{})
        return;
    Ledger pay;
    pay.account = main.account;
    // Receipts are plain numbers; cheques are CH plus seven digits, e.g. CH0000001.
    pay.document = customer ? std::to_string(++m_receiptNumber) : padNumber("CH", ++m_chequeNumber, 7);
    pay.party = main.party;
    pay.name = main.name;
    // Concept 2, Pago, or 52, Pago a Proveedor.
    pay.kind = customer ? "2" : "52";
    pay.conceptText = customer ? "Pago" : "Pago a Proveedor";
    pay.operation = "A";
    pay.salesperson = main.salesperson;
    pay.applied = dayDate(day);
    pay.due = main.due;
    pay.amount = amount;
    pay.main = e.ref;
    pay.partyIndex = main.partyIndex;
    // main is a reference into book, so it is updated before push_back may move the elements.
    main.balance -= amount;
    if (customer)
        m_customers[main.partyIndex].credits += amount;
    else
        m_suppliers[main.partyIndex].credits += amount;
    book.push_back(pay);
}

void Generator::adjustment(int day)
{
    const base::Date date = dayDate(day);
    // The movement number is taken even if every chosen product is skipped below.
    const int number = ++m_movementNumber;
    const std::string reference = "AJUSTE " + std::to_string(++m_adjustmentNumber);
    // About 60 % of adjustments remove stock, the rest add it.
    const bool exit = m_rnd.chance(60);
    const int lines = m_rnd.between(1, 3);
    for (int i = 0; i < lines; ++i) {
        std::size_t pi = static_cast<std::size_t>(m_rnd.between(0, static_cast<int>(m_products.size()) - 1));
        Product& p = m_products[pi];
        // Serial products are never adjusted, and an exit needs stock on hand.
        if (p.serial || (exit && p.stock < 1))
            continue;
        // Exits take 1 to 3 units but never more than on hand; entries add 1 to 5.
        int quantity = exit ? std::min(static_cast<int>(p.stock), m_rnd.between(1, 3)) : m_rnd.between(1, 5);
        // Type 4 exit or 52 entry; entries leave the average cost as it was.
        movement(number, date, exit ? 4 : 52, p, quantity, p.publicPrice.toDouble(), p.averageCost, reference, "", "",
                 "");
        p.stock = exit ? std::max(0.0, p.stock - quantity) : p.stock + quantity;
    }
}

// ---- final writing ----------------------------------------------------------------------------

void Generator::writeMasters()
{
    // Masters are written after the year, so totals and last dates are final.
    for (const auto& s : m_salespeople)
        out("Vendedor.dbf")
            .begin()
            .text("CLVEN_V", s.key)
            .text("NOMBR_V", s.name)
            .text("STATU_V", "A")
            .num("COMIS_V", s.commission)
            .text("CLASV_V", s.cls)
            .text("TELEF_V", s.phone)
            .post();

    for (const auto& c : m_customers) {
        // The salesperson's commission and name are copied into the customer record.
        const Salesperson* sp = nullptr;
        for (const auto& s : m_salespeople)
            if (s.key == c.salesperson)
                sp = &s;
        out("Cliente.dbf")
            .begin()
            .text("CLCLI_C", c.key)
            .text("NOMBR_C", c.name)
            .text("RFCXX_C", c.rfc)
            .text("CURPX_C", c.curp)
            .text("DIREC_C", c.street)
            .text("DIRE2_C", c.neighbourhood)
            .text("POBLA_C", c.town)
            .text("CPXXX_C", c.zip)
            .text("TELEF_C", c.phone)
            .text("FAXXX_C", c.fax)
            .text("MAILX_C", c.mail)
            .text("DREPA_C", c.review)
            .text("ZONAX_C", c.zone)
            .num("DCRED_C", c.creditDays)
            .date("FULCO_C", c.lastPurchase)
            .text("CLVEN_C", c.salesperson)
            .money("CARGO_C", c.charges)
            .money("ABONO_C", c.credits)
            .money("SALDO_C", c.charges - c.credits)
            .money("COMPR_C", c.purchases)
            .num("COMVE_C", sp ? sp->commission : 0)
            .text("COBRA_C", c.collectionsContact)
            .text("VENTA_C", c.salesContact)
            .text("NOMVE_C", sp ? sp->name : "")
            .text("STATU_C", "A")
            .text("DIPAG_C", c.creditDays == 0 ? "" : "Viernes")
            .post();
    }

    for (const auto& s : m_suppliers)
        out("Proveedo.dbf")
            .begin()
            .text("CLAVE_P", s.key)
            .text("NOMBR_P", s.name)
            .text("RFCXX_P", s.rfc)
            .text("DIREC_P", s.street)
            .text("POBLA_P", s.town)
            .text("CPXXX_P", s.zip)
            .text("TELEF_P", s.phone)
            .text("FAXXX_P", s.fax)
            .text("MAILX_P", s.mail)
            .text("CONTA_P", s.contact)
            .text("DREPA_P", s.review)
            .text("ZONAX_P", s.zone)
            .num("DCRED_P", s.creditDays)
            .date("FULCO_P", s.lastPurchase)
            .text("CLVEN_P", s.salesperson)
            .money("CARGO_P", s.charges)
            .money("ABONO_P", s.credits)
            .money("SALDO_P", s.charges - s.credits)
            .money("COMPR_P", s.purchases)
            .text("STATU_P", "A")
            .num("ULTCO_P", s.lastPurchaseNumber)
            .post();

    // Seven zone price columns, filled in the loop after the fixed fields.
    const char* zones[] = {"MEXIC_I", "PUEBL_I", "MONTE_I", "QUERE_I", "GUADA_I", "AGUAS_I", "TOLUC_I"};
    for (std::size_t i = 0; i < m_products.size(); ++i) {
        const Product& p = m_products[i];
        Writer& w = out("Inventar.dbf");
        w.begin()
            .text("CLPRO_I", p.key)
            .text("CODIG_I", p.barcode)
            .text("DSCPR_I", p.description)
            .text("UMEDI_I", p.unit)
            .text("UEMPA_I", p.pack)
            .text("LIPRO_I", p.line)
            .text("CLPR1_I", p.supplier1)
            .text("CLPR2_I", p.supplier2)
            .num("EXIST_I", p.stock)
            .num("EXIFA_I", p.stock)
            .num("FACTO_I", 1)
            .num("STMIN_I", p.stockMin)
            .num("STMAX_I", p.stockMax)
            .num("COMRE_I", p.onOrder)
            .num("PESUR_I", p.pendingDelivery)
            .num("ULCOS_I", p.lastCost)
            .num("CPROM_I", p.averageCost)
            .text("TICOS_I", "PROM")
            .money("PPUBL_I", p.publicPrice)
            .money("PLIS2_I", p.list2)
            .money("PLIS3_I", p.list3)
            .money("PLIS4_I", p.list4)
            .money("PMINI_I", p.minimum)
            .num("PIVA1_I", kTaxPercent)
            .num("PIVA2_I", 0)
            .num("PTICA_I", 1)
            .date("FEULC_I", p.lastPurchase)
            .date("FEULV_I", p.lastSale)
            .money("VANMO_I", p.soldAmount)
            .num("VANCA_I", p.soldQuantity)
            .text("SERIE_I", p.serial ? "S" : "N")
            .text("KITXX_I", "N")
            .text("IMAGE_I", p.image);
        // Zone z gets the public price at 100, 101 or 102 % by z mod 3; the fifth zone, z = 4,
        // gets 101 %.
        for (std::size_t z = 0; z < std::size(zones); ++z)
            w.money(zones[z], (p.publicPrice * ((100 + z % 3) * 0.01)).roundCents());
        w.post();

        // Location cycles over 12 aisles and 6 shelves: product index 13 is Pasillo 2, anaquel B.
        out("Multialm.dbf")
            .begin()
            .text("CLPRO_MA", p.key)
            .num("NALMA_MA", kWarehouse)
            .num("EXIST_MA", p.stock)
            .text("UBICA_MA", "Pasillo " + std::to_string(i % 12 + 1) + ", anaquel " +
                                  std::string(1, static_cast<char>('A' + i % 6)))
            .post();
    }

    // V for sold units, D for those still in stock.
    for (const auto& s : m_serials)
        out("Numserie.dbf")
            .begin()
            .text("NUSER_NS", s.number)
            .text("CLPRO_NS", s.product)
            .text("NUMAL_NS", std::to_string(kWarehouse))
            .text("STATU_NS", s.sold ? "V" : "D")
            .text("DOENT_NS", s.entryDoc)
            .text("DOSAL_NS", s.exitDoc)
            .text("FEENT_NS", s.entryDate)
            .text("FESAL_NS", s.exitDate)
            .post();

    // Map order: by product index, then by month.
    for (const auto& [key, sums] : m_monthlySales)
        out("Poventas.dbf")
            .begin()
            .text("CLPRO_PV", m_products[key.first].key)
            .num("ANOXX_PV", 2024)
            .num("MESXX_PV", key.second)
            .num("CANTI_PV", sums.first)
            .money("IMPOR_PV", (sums.second).roundCents())
            .post();
}

void Generator::writeLedgers()
{
    // Receivable account and document numbers are always decimal text, so stoll parses them; main
    // records get reference 0, others repeat the account.
    for (const auto& r : m_receivables) {
        std::int64_t account = std::stoll(r.account);
        out("Cucobrar.dbf")
            .begin()
            .num("NUFAC_CC", static_cast<double>(account))
            .num("NUDOC_CC", static_cast<double>(std::stoll(r.document)))
            .num("NUREF_CC", r.main == SIZE_MAX ? 0 : static_cast<double>(account))
            .text("CLCLI_CC", r.party)
            .text("NOMBR_CC", r.name)
            .text("STATU_CC", r.status)
            .text("TIMOV_CC", r.kind)
            .text("CONCE_CC", r.conceptText)
            .date("FEAPL_CC", r.applied)
            .date("FEVEN_CC", r.due)
            .money("IMCUE_CC", r.amount)
            .money("CARGO_CC", r.charge ? r.amount : Money{})
            .money("ABONO_CC", r.charge ? Money{} : r.amount)
            .money("SALDO_CC", r.main == SIZE_MAX ? r.balance : Money{})
            .text("OPERA_CC", r.operation)
            .text("CLVEN_CC", r.salesperson)
            .num("COMIS_CC", r.commission)
            .post();
    }
    // Payables keep text fields because cheque numbers carry the CH prefix; the reference is empty
    // on main records.
    for (const auto& r : m_payables)
        out("Cuepagar.dbf")
            .begin()
            .text("NUCOM_CP", r.account)
            .text("NUDOC_CP", r.document)
            .text("NUREF_CP", r.main == SIZE_MAX ? "" : r.account)
            .text("CLPRO_CP", r.party)
            .text("NOMBR_CP", r.name)
            .text("STATU_CP", r.status)
            .text("TIMOV_CP", r.kind)
            .text("CONCE_CP", r.conceptText)
            .date("FEAPL_CP", r.applied)
            .date("FEVEN_CP", r.due)
            .money("IMCUE_CP", r.amount)
            .money("CARGO_CP", r.charge ? r.amount : Money{})
            .money("ABONO_CP", r.charge ? Money{} : r.amount)
            .money("SALDO_CP", r.main == SIZE_MAX ? r.balance : Money{})
            .text("OPERA_CP", r.operation)
            .post();
}

void Generator::writeFixedCatalogues()
{
    struct MovementType
    {
        int number;
        const char* description;
        const char* party;
        const char* account;
    };
    // Codes here must match those movement() writes; several types are listed that the generator
    // never produces.
    const MovementType types[] = {
        {1, "Salida por Venta (Factura)", "Cliente", "501-01-001"},
        {2, "Devolución de Cliente", "Cliente", "402-01-001"},
        {3, "Salida por Remisión", "Cliente", "501-01-002"},
        {4, "Salida por Merma", "", "501-02-001"},
        {5, "Salida por Ajuste de Inventario", "", "501-02-002"},
        {6, "Salida por Traspaso entre Almacenes", "", "115-01-002"},
        {7, "Salida por Consumo Interno", "", "601-01-001"},
        {51, "Entrada por Compra", "Proveedor", "115-01-001"},
        {52, "Entrada por Ajuste de Inventario", "", "115-01-003"},
        {53, "Entrada por Traspaso entre Almacenes", "", "115-01-002"},
        {54, "Entrada por Producción", "", "115-01-004"},
        {55, "Entrada por Préstamo", "Proveedor", "115-01-005"},
        {56, "Entrada por Devolución de Préstamo", "Cliente", "115-01-005"},
        {57, "Inventario Inicial", "", "115-01-000"},
    };
    for (const auto& t : types)
        out("Comovinv.dbf")
            .begin()
            .num("NUCON_CM", t.number)
            .text("DECON_CM", t.description)
            .text("CLPRN_CM", t.party)
            .text("CUCON_CM", t.account)
            .post();

    struct Concept
    {
        int number;
        const char* text;
        const char* type;
    };
    // Numbers match the kind strings stored in ledger records: 1, 2, 3 and 4 for receivables, 51
    // and 52 for payables.
    const Concept concepts[] = {
        {1, "Factura", "C"},
        {2, "Pago", "A"},
        {3, "Nota de Crédito", "A"},
        {4, "Devolución de Mercancía", "A"},
        {5, "Cargo por Intereses", "C"},
        {6, "Cheque Devuelto", "C"},
        {51, "Compra", "C"},
        {52, "Pago a Proveedor", "A"},
        {53, "Nota de Crédito de Proveedor", "A"},
        {54, "Devolución a Proveedor", "A"},
        {55, "Cargo de Proveedor", "C"},
    };
    for (const auto& c : concepts)
        out("Concepto.dbf").begin().num("NUMOV_MO", c.number).text("CONCE_MO", c.text).text("TIPOO_MO", c.type).post();
}

void Generator::writeCurrencyValues()
{
    // Starting rate; each weekday moves it by -0.08 to +0.09 and clamps it to 16.20 to 18.90.
    double value = 16.95;
    const long first = store::julianDay(dayDate(0));
    for (int day = 0; day < kDays; ++day) {
        long jd = first + day;
        if (jd % 7 >= 5) // Saturday and Sunday: no rate is published
            continue;
        value += static_cast<double>(m_rnd.between(-8, 9)) / 100.0;
        value = std::clamp(value, 16.2, 18.9);
        out("DIVISA.dbf")
            .begin()
            .date("FECHA_D", dayDate(day))
            .text("NOMMO_D", "DOLAR AMERICANO")
            .num("VALPE_D", value)
            .num("VALDO_D", 1.0)
            .post();
    }
}

DemoCounts Generator::run()
{
    // Creates the company's tables before any Writer opens one.
    store::createCompanyTables(m_fs, m_folder);

    const int n = m_documents;
    // Order matters: customers pick a salesperson and products pick suppliers, so those are made
    // first.
    makeSalespeople();
    // Masters scale with documents within bounds: 1000 give 10 suppliers, 66 customers and 125
    // products; 1 gives 10, 30 and 60.
    makeSuppliers(std::clamp(n / 100, 10, 300));
    makeCustomers(std::clamp(n / 15, 30, 3000));
    makeProducts(std::clamp(n / 8, 60, 3000));

    // Contacts of customers and suppliers, and the advisers of each salesperson.
    for (auto& c : m_customers) {
        // One or two contacts; with one, the same person is both the collections and the sales
        // contact.
        int contacts = m_rnd.between(1, 2);
        for (int i = 0; i < contacts; ++i) {
            demo::Person p = demo::randomPerson(m_rnd);
            std::string role = i == 0 ? "Cuentas por Pagar" : m_rnd.pick(kContactRoles);
            (i == 0 ? c.collectionsContact : c.salesContact) = demo::fullName(p);
            if (contacts == 1)
                c.salesContact = c.collectionsContact;
            out("ContClie.dbf")
                .begin()
                .text("CLCLI_C", c.key)
                .text("COBRA_C", demo::fullName(p))
                .text("CARGO_C", role)
                .text("TELEF_C", c.phone)
                .text("FAXXX_C", c.fax)
                .text("MAILX_C", demo::emailAddress(p.firstName + " " + p.surname1, c.name.substr(0, 6) + c.key))
                .post();
        }
    }
    for (const auto& s : m_suppliers)
        out("ContProv.dbf")
            .begin()
            .text("CLAVE_P", s.key)
            .text("CONTA_P", s.contact)
            .text("CARGO_P", "Ejecutivo de Ventas")
            .text("TELEF_P", s.phone)
            .text("FAXXX_P", s.fax)
            .text("MAILX_P", s.mail)
            .post();
    for (const auto& sp : m_salespeople)
        for (int i = 0; i < 2; ++i) {
            demo::Person p = demo::randomPerson(m_rnd);
            std::string customer;
            // chance is drawn only for this salesperson's customers until one is chosen, each
            // winning with about 30 %; if none wins the field stays empty.
            for (const auto& c : m_customers)
                if (c.salesperson == sp.key && customer.empty() && m_rnd.chance(30))
                    customer = c.key;
            out("asesor.dbf")
                .begin()
                .text("VENDEDOR", sp.key)
                .text("CLIENTE", customer)
                .text("NOMBRE", demo::fullName(p))
                .text("TELEFONO", demo::phone(demo::places()[0], m_rnd))
                .text("CORREO", demo::emailAddress(p.firstName + " " + p.surname1, "asesores"))
                .num("COMISION", m_rnd.between(1, 2))
                .post();
        }

    // Events of each kind on random days from firstDay to the last day; every call here starts at
    // day 1, leaving day 0 to the initial inventory.
    auto spread = [&](EventKind kind, int count, int firstDay) {
        for (int i = 0; i < count; ++i)
            schedule(m_rnd.between(firstDay, kDays - 1), {kind, 0, Money{}});
    };
    // n = 1000 gives 1000 invoice events, 166 purchases, 52 each of delivery notes, customer
    // orders and quotations, 35 supplier orders, 11 purchase returns and 21 adjustments.
    spread(EventKind::Invoice, n, 1);
    spread(EventKind::Purchase, std::max(8, n / 6), 1);
    spread(EventKind::DeliveryNote, n / 20 + 2, 1);
    spread(EventKind::CustomerOrder, n / 20 + 2, 1);
    spread(EventKind::Quotation, n / 20 + 2, 1);
    spread(EventKind::PurchaseOrder, n / 30 + 2, 1);
    spread(EventKind::PurchaseReturn, n / 100 + 1, 1);
    spread(EventKind::Adjustment, n / 50 + 1, 1);

    // Stock must exist before the first day's sales.
    initialInventory();
    for (int day = 0; day < kDays; ++day) {
        auto& today = m_days[static_cast<std::size_t>(day)];
        // Goods arrive before they are sold on the same day; money moves last.
        std::stable_sort(today.begin(), today.end(), [](const Event& a, const Event& b) { return a.kind < b.kind; });
        // Indexed loop with the size re-read and each event copied: handling one event can append
        // to today, as cash payments do, and those run later the same day, after the sorted ones.
        for (std::size_t i = 0; i < today.size(); ++i) {
            const Event e = today[i];
            switch (e.kind) {
            case EventKind::Purchase:
            case EventKind::PurchaseOrder:
            case EventKind::PurchaseReturn:
                purchase(day, e.kind);
                break;
            case EventKind::Adjustment:
                adjustment(day);
                break;
            case EventKind::Invoice:
            case EventKind::DeliveryNote:
            case EventKind::CustomerOrder:
            case EventKind::Quotation:
                salesDocument(day, e.kind);
                break;
            case EventKind::SalesReturn:
                salesReturn(day, m_memos[e.ref]);
                break;
            case EventKind::CreditNote:
                creditNote(day, m_memos[e.ref]);
                break;
            case EventKind::CustomerPayment:
            case EventKind::SupplierPayment:
                payment(day, e);
                break;
            }
        }
        // Frees the day's events; nothing refers back to them.
        today.clear();
        today.shrink_to_fit();
    }

    // Written after the loop so balances, stock and totals are final.
    writeMasters();
    writeLedgers();
    writeFixedCatalogues();
    writeCurrencyValues();

    m_counts.customers = static_cast<int>(m_customers.size());
    m_counts.suppliers = static_cast<int>(m_suppliers.size());
    m_counts.salespeople = static_cast<int>(m_salespeople.size());
    m_counts.products = static_cast<int>(m_products.size());
    // Movinven.dbf always has a Writer by now, since the initial inventory wrote to it.
    m_counts.movements = out("Movinven.dbf").count();
    // Closing writes each table's index blocks.
    for (auto& [name, w] : m_writers)
        w->close();
    return m_counts;
}

} // namespace

DemoCounts fillDemoCompany(base::FileSystem& fs, const std::string& dataFolder, int documents, std::uint32_t seed)
{
    // A fresh Generator per call; documents sets the scale and seed the random sequence.
    return Generator(fs, dataFolder, documents, seed).run();
}

} // namespace demo
