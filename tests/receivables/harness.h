#pragma once
// A company with real tables and the account windows, driven through the scripted Ui: customers,
// suppliers, concepts and accounts are written straight into the tables; the windows are used as
// the person uses them. Header-only, so the payables tests share it.
#include "base/clock.h"
#include "base/fs.h"
#include "fixtures/company.h"
#include "fixtures/fixtures.h"
#include "program/windows.h"
#include "receivables/account.h"
#include "receivables/detalle.h"
#include "shell/registry.h"
#include "shell/scriptedui.h"
#include "shell/session.h"
#include "store/catalog.h"
#include "store/table.h"
#include "store/transaction.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ledgertest {

// A record of a ledger as the test writes it.
struct Record
{
    std::string number;
    std::string kind;
    std::string operation;
    double amount = 0;
    double balance = 0; // stored SALDO
    std::string party = "C001";
    base::Date due = {};
    std::string status = "";
    std::string document = "";
    base::Date applied = {};
};

class LedgerHarness
{
public:
    LedgerHarness()
        : inst(fixtures::makeInstallation(dir.path())), session(fs, ui, clock, inst.iniPath, inst.programFolder)
    {
        store::createCompanyTables(fs, inst.dataFolder);
        program::installWindows(session);
        session.registry().main().usuario = "0";
        session.login.dataFolder = inst.dataFolder;
        addConcepts();
    }
    ~LedgerHarness() { EXPECT_TRUE(ui.allAnswersUsed()) << "a scripted answer was never asked for"; }

    std::unique_ptr<store::Table> open(const std::string& file, const std::string& tag = "")
    {
        store::OpenOptions o;
        o.tag = tag;
        return store::openTable(fs, inst.dataFolder, file, o);
    }

    void addConcepts()
    {
        auto t = open("Concepto.dbf");
        struct C
        {
            int n;
            const char* text;
            const char* type;
        };
        for (C c : {C{1, "Factura", "C"}, C{2, "Pago", "A"}, C{3, "Nota de Crédito", "A"}, C{5, "Intereses", "C"},
                    C{7, "Sin tipo", "X"}, C{51, "Compra", "C"}, C{52, "Pago a Proveedor", "A"},
                    C{55, "Cargo de Proveedor", "C"}}) {
            t->append();
            t->setNumber("NUMOV_MO", c.n);
            t->setText("CONCE_MO", c.text);
            t->setText("TIPOO_MO", c.type);
            t->post();
        }
    }

    void addCustomer(const std::string& key, const std::string& name)
    {
        auto t = open("Cliente.dbf");
        t->append();
        t->setText("CLCLI_C", key);
        t->setText("NOMBR_C", name);
        t->post();
    }

    void addSupplier(const std::string& key, const std::string& name)
    {
        auto t = open("Proveedo.dbf");
        t->append();
        t->setText("CLAVE_P", key);
        t->setText("NOMBR_P", name);
        t->post();
    }

    // Writes a record of either ledger ("CC" or "CP") as posting or an older program left it.
    void addRecord(const std::string& suffix, const Record& r)
    {
        bool cc = suffix == "CC";
        auto t = open(cc ? "Cucobrar.dbf" : "Cuepagar.dbf");
        auto f = [&](const char* stem) { return std::string(stem) + "_" + suffix; };
        t->append();
        t->setText(cc ? "NUFAC_CC" : "NUCOM_CP", r.number);
        t->setText(cc ? "CLCLI_CC" : "CLPRO_CP", r.party);
        t->setText(f("NOMBR"), "Nombre " + r.party);
        t->setText(f("TIMOV"), r.kind);
        t->setText(f("OPERA"), r.operation);
        t->setText(f("STATU"), r.status);
        t->setText(f("NUDOC"), r.document.empty() ? r.number : r.document);
        t->setNumber(f("IMCUE"), r.amount);
        t->setNumber(r.operation == "A" ? f("ABONO") : f("CARGO"), r.amount);
        t->setNumber(f("SALDO"), r.balance);
        if (!r.due.empty())
            t->setDate(f("FEVEN"), r.due);
        if (!r.applied.empty())
            t->setDate(f("FEAPL"), r.applied);
        t->post();
    }

    // "TIMOV:IMCUE:SALDO" of the account's records in ledger order.
    std::vector<std::string> account(const std::string& suffix, const std::string& number)
    {
        bool cc = suffix == "CC";
        auto t = open(cc ? "Cucobrar.dbf" : "Cuepagar.dbf", cc ? "ICUECOB" : "NUCOM");
        std::vector<std::string> out;
        auto f = [&](const char* stem) { return std::string(stem) + "_" + suffix; };
        for (t->first(); t->recNo() != 0 && !t->eof(); t->next()) {
            std::string n = t->text(cc ? "NUFAC_CC" : "NUCOM_CP");
            if (n != number)
                continue;
            out.push_back(t->text(f("TIMOV")) + ":" + t->text(f("IMCUE")) + ":" + t->text(f("SALDO")));
        }
        return out;
    }

    std::string field(const std::string& file, const std::string& tag, const std::string& key, const std::string& name)
    {
        auto t = open(file, tag);
        if (!t->findKey(store::Value{key}))
            return "?";
        return t->text(name);
    }

    // Every file of the data folder by name, with a hash of its bytes (a failure names the files
    // that changed without printing them).
    std::map<std::string, std::size_t> snapshot()
    {
        std::map<std::string, std::size_t> out;
        for (const auto& entry : std::filesystem::directory_iterator(inst.dataFolder))
            if (entry.is_regular_file() && entry.path().filename() != store::kCompanyLockName)
                out[entry.path().filename().string()] =
                    std::hash<std::string>{}(fixtures::readFile(entry.path().string()));
        return out;
    }

    std::vector<std::string> takeMessages()
    {
        std::vector<std::string> out;
        out.swap(ui.messages);
        return out;
    }

    // Opens the entry form from the detail window's command and types the fields given
    // (index: MovementWindow::Field), then presses Acepta.
    void enter(receivables::AccountWindow& w, const std::string& entryClass,
               void (receivables::AccountWindow::*command)(), const std::map<int, std::string>& texts)
    {
        ui.onModal(entryClass, [texts](shell::Window& window) {
            auto& entry = dynamic_cast<receivables::MovementWindow&>(window);
            for (const auto& [field, text] : texts) {
                entry.EnterField(field);
                entry.setText(field, text);
                entry.ExitField(field);
            }
            entry.BotonSiClick();
            if (entry.visible)
                entry.BotonNoClick();
        });
        (w.*command)();
    }

    fixtures::TempDir dir;
    fixtures::Installation inst;
    base::FaultFileSystem faults{base::FileSystem::real()};
    store::TransactionalFileSystem fs{faults};
    shell::ScriptedUi ui;
    base::FixedClock clock{base::Date{2026, 12, 12}};
    shell::Session session;
};

} // namespace ledgertest
