// kaldex-cli cxc and cxp: payments through the account windows and statements as TSV; every
// refusal is said in Spanish on stderr with exit 1 and leaves the company as it was.
#include "cli/cli_run.h"
#include "harness.h"

namespace {

using ledgertest::LedgerHarness;

// Every test gets one customer (C001), one supplier (P01), a receivable for invoice 7 of 116 still
// owed, and a payable for purchase 12 of 1000 still owed. The receivable names no party, yet it
// appears in C001's statement below.
struct CliCompany : LedgerHarness
{
    CliCompany()
    {
        addCustomer("C001", "Abarrotes La Esperanza");
        addSupplier("P01", "Distribuidora del Golfo");
        // The applied and due dates set here are the two dates that show on invoice 7's statement
        // row.
        addRecord("CC", {.number = "7",
                         .kind = "1",
                         .operation = "C",
                         .amount = 116,
                         .balance = 116,
                         .due = base::Date{2026, 12, 30},
                         .status = "F",
                         .applied = base::Date{2026, 12, 1}});
        // The payable's main record uses kind 51 and gives no dates, so its statement row leaves
        // both date columns empty.
        addRecord("CP", {.number = "12",
                         .kind = "51",
                         .operation = "C",
                         .amount = 1000,
                         .balance = 1000,
                         .party = "P01",
                         .status = "C"});
    }
    // Prefixes the company file, company 1 and the admin key to every command. Pass true as the
    // second argument when the check needs the Spanish refusal text, which goes to stderr.
    CliResult run(const std::string& arguments, bool stderrToo = false)
    {
        return runCli("--ini '" + inst.iniPath + "' --empresa 1 --clave admin " + arguments, stderrToo);
    }
};

// Paying 50 of 116 leaves 66. account() lists each record as kind:amount:balance, and only the
// main record carries the balance; the payment's balance is 0.00.
TEST(CxcCommand, PaymentThenStatement)
{
    CliCompany c;
    CliResult paid = c.run("cxc abono 7 50 --fecha 2026-12-10", true);
    ASSERT_EQ(paid.exitCode, 0) << paid.output;
    EXPECT_EQ(paid.output, "Factura No. 7  Saldo $66.00  Deudor\n");
    EXPECT_EQ(c.account("CC", "7"), (std::vector<std::string>{"1:116.00:66.00", "2:50.00:0.00"}));

    // In the statement the main row shows charge 116.00 and the balance 66.00. The payment row
    // shows concept Pago, its date and the credit 50.00, with an empty Saldo column.
    CliResult statement = c.run("cxc estado C001");
    ASSERT_EQ(statement.exitCode, 0);
    EXPECT_EQ(statement.output,
              "Documento\tMovimiento\tConcepto\tNúmero\tFecha de Pago\tVencimiento\tCargo\tAbono\tSaldo\n"
              "7\t1\t\t7\t2026-12-01\t2026-12-30\t116.00\t0.00\t66.00\n"
              "7\t2\tPago\t\t2026-12-10\t\t0.00\t50.00\t\n");
}

// Each refusal must exit with 1 and print its reason. Concept 5 is a charge and concept 55 is not
// a credit, so both are refused as payments. 2026-02-31 is an impossible date, and 10/12/2026 has
// the wrong format.
TEST(CxcCommand, RefusalsSayWhyAndWriteNothing)
{
    struct Case
    {
        const char* arguments;
        const char* says;
    } cases[] = {
        {"cxc abono 7 cincuenta --fecha 2026-12-10", "El Importe Debe Ser un Número Mayor que Cero"},
        {"cxc abono 7 0 --fecha 2026-12-10", "El Importe Debe Ser un Número Mayor que Cero"},
        {"cxc abono 99 5", "No Existe la Cuenta por Cobrar de la Factura 99"},
        {"cxc abono 7 5 --concepto 5", "No es un Abono"},
        {"cxc abono 7 5 --concepto 77", "No Existe en el Catálogo de Conceptos"},
        {"cxc abono 7 5 --fecha 2026-02-31", "no existe"},
        {"cxc abono 7 5 --fecha 10/12/2026", "AAAA-MM-DD"},
        {"cxc estado C999", "El Cliente C999 No Existe"},
        {"cxc cobra 7", "Uso: kaldex-cli"},
        {"cxp abono 13 5", "No Existe la Cuenta por Pagar de la Compra 13"},
        {"cxp abono 12 5 --concepto 55", "No es un Abono"},
        {"cxp estado P99", "El Proveedor P99 No Existe"},
    };
    CliCompany c;
    // The snapshot is taken once, so each case also proves that the cases before it wrote nothing.
    auto before = c.snapshot();
    for (const auto& k : cases) {
        CliResult r = c.run(k.arguments, true);
        EXPECT_EQ(r.exitCode, 1) << k.arguments;
        EXPECT_NE(r.output.find(k.says), std::string::npos) << k.arguments << ": " << r.output;
        EXPECT_EQ(c.snapshot(), before) << k.arguments;
    }
    // Without the right to the module nothing is entered either.
    CliResult r = runCli("--ini '" + c.inst.iniPath + "' --empresa 1 --clave mostrador cxc abono 7 5", true);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(c.snapshot(), before);
}

// 1000 − 400.50 = 599.50. The supplier payment is stored as kind 52 with the concept "Pago a
// Proveedor". The test only checks that both rows are present, not the whole output.
TEST(CxpCommand, PaymentThenStatement)
{
    CliCompany c;
    CliResult paid = c.run("cxp abono 12 400.50 --fecha 2026-12-11", true);
    ASSERT_EQ(paid.exitCode, 0) << paid.output;
    EXPECT_EQ(paid.output, "Compra No. 12  Saldo $599.50  Deudor\n");
    CliResult statement = c.run("cxp estado P01");
    ASSERT_EQ(statement.exitCode, 0);
    EXPECT_NE(statement.output.find("12\t51\t\t12\t\t\t1000.00\t0.00\t599.50\n"), std::string::npos)
        << statement.output;
    EXPECT_NE(statement.output.find("12\t52\tPago a Proveedor\t\t2026-12-11\t\t0.00\t400.50\t\n"), std::string::npos)
        << statement.output;
}

} // namespace
