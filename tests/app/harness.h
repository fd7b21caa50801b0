#pragma once
// A session over a temporary installation with the scripted Ui.
#include "app/administrador.h"
#include "app/empresas.h"
#include "app/principal.h"
#include "app/registry.h"
#include "app/scriptedui.h"
#include "app/session.h"
#include "base/clock.h"
#include "base/fs.h"
#include "fixtures/company.h"
#include "fixtures/fixtures.h"

#include <gtest/gtest.h>

#include <memory>

struct Harness
{
    explicit Harness(const fixtures::InstallOptions& options = {})
        : inst(fixtures::makeInstallation(dir.path(), options)),
          session(base::FileSystem::real(), ui, clock, inst.iniPath, inst.programFolder)
    {
        app::WindowRegistry::install(session);
    }

    app::TFormaPrincipal& main() { return session.registry().main(); }
    app::TFormaEmpresas& companies() { return session.registry().as<app::TFormaEmpresas>("TFormaEmpresas"); }

    // Types a key on the company screen the way the person does: the screen is shown by the main
    // window's first activation, the key typed and Enter pressed.
    void login(const std::string& key, int company = 1)
    {
        ui.onModal("TFormaEmpresas", [&](app::Window& w) {
            auto& c = static_cast<app::TFormaEmpresas&>(w);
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
        ui.onModal("TFormaAdministrador", [key](app::Window& w) {
            auto& a = static_cast<app::TFormaAdministrador&>(w);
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
    app::ScriptedUi ui;
    base::FixedClock clock{base::Date{2026, 12, 12}};
    app::Session session;
};
