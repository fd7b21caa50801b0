// The receivables windows on their real views over the demo company: F8 opens the collections
// window, the navigator finds a customer with open invoices, Enter opens the invoice's account,
// Nuevo enters a payment through the movement window with its concept picked by F2 from the
// concepts, and the account and the summary show the new balance. With KALDEX_SCREENS_DIR set the
// windows are photographed there (docs/screens/cxc_*.png).
#include "guitest.h"

#include "demo/demo.h"
#include "receivables/cobranza.h"
#include "receivables/detalle.h"
#include "shell/windownames.h"
#include "store/catalog.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

// Waits 30 ms while Qt keeps processing events, so the focus changes, table refreshes and label
// updates posted by the last key or click have run before the next check.
void settle()
{
    QTest::qWait(30);
}

// Does nothing when KALDEX_SCREENS_DIR is unset or empty. Otherwise it creates the folder if
// needed and saves a grab of the window under the given name. A failed save fails the test without
// stopping it, and the message carries the name.
void photograph(QWidget* window, const char* name)
{
    QString folder = qEnvironmentVariable("KALDEX_SCREENS_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    EXPECT_TRUE(window->grab().save(QDir(folder).filePath(QString::fromLatin1(name)))) << name;
}

// Returns the index-th push button with that object name, or null when there are fewer. Index 2 of
// "DBNavigator" serves as the navigator's next button.
QPushButton* button(QWidget* w, const char* name, int index = 0)
{
    auto all = w->findChildren<QPushButton*>(QString::fromLatin1(name));
    return index < all.size() ? all[index] : nullptr;
}

} // namespace

TEST(GuiReceivables, APaymentIsEnteredFromTheCollectionsWindow)
{
    GuiHarness h;
    base::FileSystem& fs = base::FileSystem::real();
    demo::fillDemoCompany(fs, h.inst.dataFolder, 40, 11);
    demo::installProgramFiles(fs, h.inst.programFolder);

    h.start("admin");
    h.activateMain();
    QTest::keyClick(h.main, Qt::Key_F8); // Ventas > Cuent. por Cobrar > XCliente
    QWidget* w = visibleTopLevel(shell::win::kConsultaCobranza);
    ASSERT_NE(w, nullptr);
    // The controller behind the collections window; its clave and saldoTexto are compared with
    // what the window shows.
    auto& collections = h.session.registry().as<receivables::TFormaConsultaCobranza>();
    auto* grid = w->findChild<QTableWidget*>("Detalle");
    ASSERT_NE(grid, nullptr);
    // The navigator's next button until a customer owes something.
    for (int i = 0; i < 60 && grid->rowCount() == 0; ++i) {
        QTest::mouseClick(button(w, "DBNavigator", 2), Qt::LeftButton);
        settle();
    }
    ASSERT_GT(grid->rowCount(), 0) << "no customer of the demo owes anything";
    EXPECT_EQ(w->findChild<QLineEdit*>("EditCliente")->text().toStdString(), collections.clave);
    EXPECT_TRUE(w->findChild<QLabel*>("Nombre")->text().startsWith("Nombre  "));
    EXPECT_TRUE(w->findChild<QLabel*>("SaldoTotal")->text().startsWith("Saldo  :   $"));
    photograph(w, "cxc_cobranza.png");
    // The summary balance is kept as text before the payment, so the last check can compare it
    // with the balance after.
    const std::string balanceBefore = collections.saldoTexto;

    std::string invoiceBalance, invoiceAfter;
    // The three scripts are registered in the order their windows open: the invoice account opens
    // from Enter on the grid, the movement window from its BotonCxC, and the concepts from F2
    // inside the movement window.
    h.modals.expect(shell::win::kCxCDetalle, [&](QWidget* detail) {
        auto* saldo = detail->findChild<QLabel*>("Saldo");
        invoiceBalance = saldo->text().toStdString();
        EXPECT_EQ(detail->findChild<QLabel*>("Estado")->text(), "Deudor");
        EXPECT_GT(detail->findChild<QTableWidget*>("Detalle")->rowCount(), 0);
        EXPECT_EQ(detail->findChild<QTableWidget*>("Detalle")->item(0, 0)->text(), "1") << "main record first";
        photograph(detail, "cxc_detalle.png");
        // The movement window is modal, so this click returns only after it closes, and the Saldo
        // label read next already shows the balance after the payment.
        QTest::mouseClick(button(detail, "BotonCxC"), Qt::LeftButton); // the movement window, modal
        invoiceAfter = saldo->text().toStdString();
        QTest::mouseClick(button(detail, "BotonSalir"), Qt::LeftButton);
    });
    h.modals.expect(shell::win::kCuCobra, [&](QWidget* entry) {
        auto* kind = entry->findChild<QLineEdit*>("EditTIMOV_CC");
        ASSERT_TRUE(kind->hasFocus());
        EXPECT_TRUE(entry->findChild<QLineEdit*>("EditCLCLI_CC")->isReadOnly());
        QTest::keyClick(kind, Qt::Key_F2); // the concepts, as a picker
        settle();
        EXPECT_EQ(kind->text(), "2");
        EXPECT_EQ(entry->findChild<QLabel*>("Concepto")->text(), "Pago");
        auto& form = h.session.registry().as<receivables::TFormaCuCobra>();
        QTest::keyClick(kind, Qt::Key_Return); // Enter walks on, over the locked invoice number too
        EXPECT_EQ(form.focusIndex, receivables::MovementWindow::kNumber);
        auto* amount = entry->findChild<QLineEdit*>("EditIMCUE_CC");
        // This 1.00 is the amount both final checks expect the balances to drop by.
        QTest::keyClicks(amount, "1.00");
        QTest::keyClick(amount, Qt::Key_Return);
        EXPECT_EQ(form.focusIndex, receivables::MovementWindow::kApplied);
        auto* applied = entry->findChild<QLineEdit*>("EditFEAPL_CC");
        QTest::keyClick(applied, Qt::Key_F3); // today
        settle();
        EXPECT_EQ(applied->text(), "12/12/2026");
        photograph(entry, "cxc_movimiento.png");
        // BotonSi accepts the movement and closes the window, which lets the click in the account
        // window return.
        QTest::mouseClick(button(entry, "BotonSi"), Qt::LeftButton);
    });
    h.modals.expect(shell::win::kConceptos, [&](QWidget* concepts) {
        auto* rows = concepts->findChild<QTableWidget*>("Rejilla");
        // pago stays -1 when no row reads "Pago", and the assertion then stops the script. If
        // several rows match, the last one is kept.
        int pago = -1;
        for (int r = 0; r < rows->rowCount(); ++r)
            if (rows->item(r, 1)->text() == "Pago")
                pago = r;
        ASSERT_GE(pago, 0);
        rows->setCurrentCell(pago, 0);
        photograph(concepts, "cxc_conceptos.png");
        // Enter picks the current row and closes the picker, returning to the F2 in the movement
        // window.
        QTest::keyClick(rows, Qt::Key_Return);
    });
    // The grid gets focus and its first row is selected, so Enter opens that row's invoice
    // account.
    grid->setFocus();
    grid->setCurrentCell(0, 0);
    QTest::keyClick(grid, Qt::Key_Return);
    // Waits up to 10 s until every scripted modal has run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.modals.done(); }, 10000));
    settle();

    // Keeps only digits, dots and minus signs, so "Saldo  :   $1,234.50" becomes "1234.50" and
    // then 1234.5. If no digit survives, std::stod throws.
    auto money = [](const std::string& text) {
        std::string digits;
        for (char c : text)
            if ((c >= '0' && c <= '9') || c == '.' || c == '-')
                digits += c;
        return std::stod(digits);
    };
    // The invoice balance and the customer's total must each fall by exactly the 1.00 paid, within
    // 0.001.
    EXPECT_NEAR(money(invoiceAfter), money(invoiceBalance) - 1.0, 0.001);
    EXPECT_NEAR(money(collections.saldoTexto), money(balanceBefore) - 1.0, 0.001);
}
