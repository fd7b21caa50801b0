/*
 * Builds a logged-in test company. The constructor makes an installation under a temporary folder,
 * creates the company tables and the shipped field catalogue, and fills them with rows. It then
 * installs the windows and scripts the company window's password answer, and only after that
 * activates the main window, which is what can show that window. Members are initialised in
 * declaration order. That order works because inst reads dir's path, and session takes fs, ui,
 * clock and inst, all declared before it. Tests reach live windows through window<T>() and
 * register administrator answers with answerAdministrator before the action that prompts.
 */
#pragma once
// A logged-in company with real tables and the shipped field catalogue, for the SQL, query and
// browser windows: a few customers, products with pictures, invoices and receivables.
#include "base/clock.h"
#include "base/fs.h"
#include "demo/demo.h"
#include "fixtures/company.h"
#include "fixtures/fixtures.h"
#include "program/administrador.h"
#include "program/empresas.h"
#include "program/principal.h"
#include "program/windows.h"
#include "shell/registry.h"
#include "shell/scriptedui.h"
#include "shell/session.h"
#include "shell/windownames.h"
#include "store/catalog.h"
#include "store/table.h"
#include "store/transaction.h"

#include <gtest/gtest.h>

#include <string>

struct SqlHarness
{
    // invoices sets how many Facturae rows fill() appends; with the default 120 each month of the
    // year gets ten invoices.
    explicit SqlHarness(int invoices = 120)
        : inst(fixtures::makeInstallation(dir.path())), session(fs, ui, clock, inst.iniPath, inst.programFolder)
    {
        store::createCompanyTables(fs, inst.dataFolder);
        demo::writeShippedFieldCatalog(fs, inst.programFolder);
        fill(invoices);
        program::installWindows(session);
        // Registered before FormActivate so the answer is waiting when the company window is
        // shown: it sets the password and sends key code 13 to the window's ClaveKeyDown handler.
        ui.onModal(shell::win::kEmpresas, [](shell::Window& w) {
            auto& c = static_cast<program::TFormaEmpresas&>(w);
            c.clave = "admin";
            c.ClaveKeyDown(13);
        });
        program::mainWindow(session).FormActivate();
    }
    // Fails the test when a scripted modal answer was registered but never consumed, so an
    // answerAdministrator call whose prompt never appeared does not pass silently.
    ~SqlHarness() { EXPECT_TRUE(ui.allAnswersUsed()) << "a scripted answer was never asked for"; }

    // Returns a reference to the window the session's registry holds, so tests act on the live
    // instance.
    template <typename T> T& window() { return session.registry().as<T>(); }

    void answerAdministrator(const char* key)
    {
        // key is captured as a pointer, so the characters it points to must stay alive until the
        // administrator prompt actually appears.
        ui.onModal(shell::win::kAdministrador, [key](shell::Window& w) {
            auto& a = static_cast<program::TFormaAdministrador&>(w);
            a.clave = key;
            a.ClaveKeyDown(13);
        });
    }

    // The tag is passed through to OpenOptions unchanged; the default is an empty string.
    std::unique_ptr<store::Table> open(const std::string& name, const std::string& tag = "")
    {
        store::OpenOptions o;
        o.tag = tag;
        return store::openTable(fs, inst.dataFolder, name, o);
    }

    void fill(int invoices)
    {
        auto c = open("Cliente.dbf");
        // Four customers whose names include non-ASCII letters and an apostrophe, with fractional
        // balances such as 0.105 and 99.5.
        const struct
        {
            const char* key;
            const char* name;
            double saldo;
        } customers[] = {{"C0001", "ABARROTES LUNA", 0.105},
                         {"C0002", "BODEGA DEL NORTE", 0.105},
                         {"C0003", "CASA ÑANDÚ", 99.5},
                         {"C0004", "DULCERÍA O'HARA", 100}};
        for (const auto& r : customers) {
            c->append();
            c->setText("CLCLI_C", r.key);
            c->setText("NOMBR_C", r.name);
            c->setNumber("SALDO_C", r.saldo);
            c->post();
        }
        auto f = open("Facturae.dbf");
        for (int i = 1; i <= invoices; ++i) {
            f->append();
            f->setNumber("CLDOC_F", i);
            // i % 4 cycles through the customers: invoice 1 goes to C0002 and invoice 4 to C0001.
            f->setText("CLCLI_F", customers[i % 4].key);
            f->setText("NOMBR_F", customers[i % 4].name);
            // The month 1 + i % 12 stays within 1..12 and the day 1 + i % 28 within 1..28, which
            // is valid in every month; invoice 12 gets 13 January 2026.
            f->setDate("FEDOC_F", base::Date{2026, 1 + i % 12, 1 + i % 28});
            // Amounts grow by 1.5 per invoice, so invoice 120 totals 180.
            f->setNumber("IMTOD_F", i * 1.5);
            f->post();
        }
        auto cc = open("Cucobrar.dbf");
        // Six receivable rows, all for C0001, with amounts 10 to 60 and the movement type written
        // as the text of i.
        for (int i = 1; i <= 6; ++i) {
            cc->append();
            cc->setNumber("NUFAC_CC", i);
            cc->setText("CLCLI_CC", "C0001");
            cc->setText("TIMOV_CC", std::to_string(i));
            cc->setNumber("IMCUE_CC", 10 * i);
            cc->post();
        }
        auto p = open("Inventar.dbf");
        for (int i = 1; i <= 6; ++i) {
            p->append();
            p->setText("CLPRO_I", "P" + std::to_string(i));
            p->setText("DSCPR_I", "PRODUCTO " + std::to_string(i));
            p->setNumber("EXIST_I", i);
            // Only product P2 carries a picture path, pointing inside the temporary folder; the
            // other products leave it empty.
            p->setText("IMAGE_I", i == 2 ? dir.path() + "/foto2.bmp" : "");
            p->post();
        }
    }

    // The declaration order below is the construction order the constructor's initialiser list
    // relies on.
    fixtures::TempDir dir;
    fixtures::Installation inst;
    shell::ScriptedUi ui;
    base::FixedClock clock{base::Date{2026, 12, 12}};
    store::TransactionalFileSystem fs{base::FileSystem::real()};
    shell::Session session;
};
