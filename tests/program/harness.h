#pragma once
// A session over a temporary installation with the scripted Ui.
#include "base/clock.h"
#include "base/fs.h"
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
#include "store/transaction.h"

#include <gtest/gtest.h>

#include <memory>

struct Harness
{
    explicit Harness(const fixtures::InstallOptions& options = {})
        : inst(fixtures::makeInstallation(dir.path(), options)),
          session(fs, ui, clock, inst.iniPath, inst.programFolder)
    {
        program::installWindows(session);
    }

    // An answer queued for a question the program never asked means the test expected a dialog
    // that did not come.
    ~Harness() { EXPECT_TRUE(ui.allAnswersUsed()) << "a scripted answer was never asked for"; }

    program::TFormaPrincipal& main() { return program::mainWindow(session); }
    program::TFormaEmpresas& companies() { return session.registry().as<program::TFormaEmpresas>(); }

    // Types a key on the company screen the way the person does: the screen is shown by the main
    // window's first activation, the key typed and Enter pressed.
    void login(const std::string& key, int company = 1)
    {
        ui.onModal(shell::win::kEmpresas, [&](shell::Window& w) {
            auto& c = static_cast<program::TFormaEmpresas&>(w);
            if (c.empresa != company) {
                c.empresa = company;
                c.EmpresaChange();
            }
            c.clave = key;
            c.ClaveKeyDown(13);
        });
        main().FormActivate();
    }

    // Answers the administrator key screen with a key (or cancels it when key is null).
    void answerAdministrator(const char* key)
    {
        ui.onModal(shell::win::kAdministrador, [key](shell::Window& w) {
            auto& a = static_cast<program::TFormaAdministrador&>(w);
            if (!key) {
                a.BitBtn2Click();
                return;
            }
            a.clave = key;
            a.ClaveKeyDown(13);
        });
    }

    fixtures::TempDir dir;
    fixtures::Installation inst;
    shell::ScriptedUi ui;
    base::FixedClock clock{base::Date{2026, 12, 12}};
    store::TransactionalFileSystem fs{base::FileSystem::real()};
    shell::Session session;
};
