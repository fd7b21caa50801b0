#pragma once
// Installing the program's own files into a program folder, and the demonstration company that
// `kaldex-cli demo` builds: a complete installation with users, settings, help lines, the field
// catalogue, scratch tables and a data folder of consistent business records.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace base {
class FileSystem;
}
namespace config {
struct FieldCatalogTable;
}

namespace demo {

// ---- program files ----------------------------------------------------------------------------

// Folder of the files that ship with the program (help lines, button help).
std::string shippedDataFolder();

// Writes the help-line files (*.des) and "ayuda\describe.des" into the program folder, creating
// "ayuda" when missing. `shippedFolder` is read from the real disk.
void installProgramFiles(base::FileSystem& fs, const std::string& programFolder,
                         const std::string& shippedFolder = shippedDataFolder());

// ---- field catalogue --------------------------------------------------------------------------

// A block of the field catalogue that the format-field screen shows: records first..last are the
// first fields of `fileName`, field 0 at `first`, so that the running number of an entry within
// the block is the field's position in its table ([nnn] of the format language).
struct FormatFieldRange
{
    std::string title; // "Clientes"
    std::string fileName;
    int first;
    int last;
};
const std::vector<FormatFieldRange>& formatFieldRanges();

// The catalogue as written: the leading blocks hold the format-field ranges, then every table
// has a block of 50 records at 50 × its entry number (a title record, then its fields, then
// "No Disponible" fillers), which is where the query, report and browser windows read it.
std::vector<config::FieldCatalogTable> shippedFieldCatalog();
void writeShippedFieldCatalog(base::FileSystem& fs, const std::string& programFolder);

// ---- demonstration installation ---------------------------------------------------------------

struct DemoOptions
{
    std::string adminKey = "admin";
    int documents = 300; // invoices; every other kind of document scales with it
    std::uint32_t seed = 20240102;
    // An installation already in the folder is replaced only when asked: its companies' data
    // would be lost.
    bool replace = false;
};

// Raised by createDemo when the folder already holds an installation and `replace` is off.
class InstallationExists : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// True when `folder` holds a start-up file, a users file, a company file or the demo's data
// folder: something a person may have typed data into.
bool holdsInstallation(base::FileSystem& fs, const std::string& folder);

constexpr const char* kDemoCompanyName = "Comercializadora Demo, S.A. de C.V.";
constexpr const char* kDemoClerkName = "Mostrador";
constexpr const char* kDemoClerkKey = "mostrador";
constexpr const char* kDemoDataFolderName = "datos1";
constexpr const char* kDemoStartupFileName = "kaldex.ini";

struct DemoCounts
{
    int customers = 0;
    int suppliers = 0;
    int salespeople = 0;
    int products = 0;
    int invoices = 0;
    int purchases = 0;
    int movements = 0; // movement records
};

// The clerk's rights: customers, invoicing, receivables and products may be opened, customers
// and invoices added; everything else is refused.
std::string demoClerkRights();

// Creates the installation in `folder` (the program folder): users file, company file 1 with
// its data folder `folder`/datos1, start-up file `folder`/kaldex.ini, field catalogue, help
// lines, ayuda, tempo and consulta folders, scratch tables and the company data. Throws
// InstallationExists when the folder holds an installation and options.replace is off.
DemoCounts createDemo(base::FileSystem& fs, const std::string& folder, const DemoOptions& options);

// Creates every company table in `dataFolder` and fills it. Deterministic for a given seed.
// The records agree with each other as posting would leave them:
// - a product's EXIST_I is the sum of its movements, entries (type 51 and above) and returned
//   goods (type 2) adding, every other type taking away; stock never goes below zero;
// - a customer's CARGO_C and ABONO_C are the charges and credits of its receivables, SALDO_C their
//   difference, COMPR_C the total of its invoices; the main record of each invoice's account
//   holds the account balance in SALDO_CC; suppliers and payables likewise;
// - every sales document's SUBTO_F is the sum of its lines (quantity × price less the line
//   discount), IMIM2_F is IMIM1_F percent of it and IMTOD_F = SUBTO_F + IMIM2_F, in cents;
//   purchases follow the purchase totals with their discounts.
DemoCounts fillDemoCompany(base::FileSystem& fs, const std::string& dataFolder, int documents, std::uint32_t seed);

} // namespace demo
