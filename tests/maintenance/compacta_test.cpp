// The purge of settled accounts ("&Compactar"): which entries go, by the process date.
#include "support.h"

#include "base/path.h"
#include "maintenance/common.h"
#include "maintenance/reindexa.h"
#include "store/table.h"

#include <gtest/gtest.h>

using maintenance::TFormaReindexa;

namespace {

// Appends one record to the named company table, sets each listed field from its text, and posts
// it.
void add(mnt::DemoCompany& c, const char* table, const std::vector<std::pair<const char*, std::string>>& values)
{
    auto t = store::openTable(c.fs, c.data, table);
    t->append();
    for (const auto& [field, text] : values)
        t->setText(field, text);
    t->post();
}

// Opens the table on the given tag and seeks the key. The key's type has to match the tag, which
// is why the checks pass numbers for ICUECOB, INUMENC, CLDOC_FD and ICOMENC but a string for
// NUCOM.
bool holds(mnt::DemoCompany& c, const char* table, const char* tag, const store::Value& key)
{
    store::OpenOptions options;
    options.tag = tag;
    return store::openTable(c.fs, c.data, table, options)->findKey(key);
}

// Marks every group whose caption matches exactly; a caption with no match leaves all the marks as
// they were.
void tick(TFormaReindexa& screen, const char* caption)
{
    for (std::size_t g = 0; g < TFormaReindexa::groups().size(); ++g)
        if (std::string(TFormaReindexa::groups()[g].caption) == caption)
            screen.marcados[g] = true;
}

// An invoice fully paid and applied on 10/12/2026, and a purchase settled the same day.
void settledOnTheTenth(mnt::DemoCompany& c)
{
    // The receivable and its invoice header and detail share one number, and the payable and its
    // purchase header share another, so each purge can be checked on every table it reaches.
    add(c, "CuCobrar.dbf",
        {{"NUFAC_CC", "777777"}, {"TIMOV_CC", "1"}, {"SALDO_CC", "0"}, {"FEAPL_CC", "10/12/2026"}, {"CLCLI_CC", "X"}});
    add(c, "FacturaE.dbf", {{"CLDOC_F", "777777"}});
    add(c, "FacturaD.dbf", {{"CLDOC_FD", "777777"}});
    add(c, "CuePagar.dbf",
        {{"NUCOM_CP", "888888"}, {"TIMOV_CP", "51"}, {"SALDO_CP", "0"}, {"FEAPL_CP", "10/12/2026"}, {"CLPRO_CP", "X"}});
    add(c, "ComprasE.dbf", {{"CLDOC_O", "888888"}});
}

} // namespace

TEST(Purge, AReceivableAppliedOnTheProcessDateGoesWithItsInvoiceAPayableOnThatDateStays)
{
    mnt::DemoCompany c;
    settledOnTheTenth(c);
    auto screen = c.create<TFormaReindexa>(shell::win::kReindexa);
    tick(*screen, "Cuentas por Cobrar");
    tick(*screen, "Cuentas por Pagar");
    // Setting the process date to the very day both entries were applied is what separates them:
    // the receivable goes, and the payable stays until a later date.
    screen->fechaProceso = "10/12/2026";
    // answerAdministrator supplies the key that the purge asks for before it does anything.
    c.answerAdministrator("admin");
    screen->BotonCompactaClick();
    EXPECT_EQ(c.ui.messages, std::vector<std::string>{maintenance::kMsgFinished});
    EXPECT_EQ(screen->avance, 100);
    EXPECT_FALSE(holds(c, "CuCobrar.dbf", "ICUECOB", 777777.0));
    EXPECT_FALSE(holds(c, "FacturaE.dbf", "INUMENC", 777777.0));
    EXPECT_FALSE(holds(c, "FacturaD.dbf", "CLDOC_FD", 777777.0));
    EXPECT_TRUE(holds(c, "CuePagar.dbf", "NUCOM", std::string("888888")));
    EXPECT_TRUE(holds(c, "ComprasE.dbf", "ICOMENC", 888888.0));
    // The numbers purged were written one per line; the payables run rewrote the file last.
    auto lines = fixtures::readFile(c.home + "/compacta.cta");
    EXPECT_EQ(lines.find("888888"), std::string::npos);

    // A day later the payable goes too.
    screen->fechaProceso = "11/12/2026";
    c.answerAdministrator("admin");
    screen->BotonCompactaClick();
    EXPECT_FALSE(holds(c, "CuePagar.dbf", "NUCOM", std::string("888888")));
    EXPECT_FALSE(holds(c, "ComprasE.dbf", "ICOMENC", 888888.0));
    EXPECT_NE(fixtures::readFile(c.home + "/compacta.cta").find("888888"), std::string::npos);
    // After the deletions every index still agrees with its table.
    EXPECT_EQ(mnt::tagDisagreements(c.fs, c.data), "");
}

TEST(Purge, WithoutAProcessDateOrWithoutTheKeyNoEntryGoes)
{
    mnt::DemoCompany c;
    settledOnTheTenth(c);
    const auto before = mnt::snapshot(c.data);
    auto screen = c.create<TFormaReindexa>(shell::win::kReindexa);
    tick(*screen, "Cuentas por Cobrar");
    tick(*screen, "Cuentas por Pagar");
    // A wrong key ends with the no-access message, and a null answer gives no message at all.
    // Neither one changes any file, as the snapshot compare shows.
    c.answerAdministrator("equivocada");
    screen->BotonCompactaClick();
    EXPECT_EQ(c.ui.messages, std::vector<std::string>{maintenance::kMsgNoAccess});
    c.answerAdministrator(nullptr);
    screen->BotonCompactaClick();
    EXPECT_EQ(mnt::snapshot(c.data), before);

    c.ui.messages.clear();
    // With the right key but no process date set, the run still reports it finished, yet every
    // entry stays and compacta.cta is left empty.
    c.answerAdministrator("admin");
    screen->BotonCompactaClick();
    EXPECT_EQ(c.ui.messages, std::vector<std::string>{maintenance::kMsgFinished});
    EXPECT_TRUE(holds(c, "CuCobrar.dbf", "ICUECOB", 777777.0));
    EXPECT_TRUE(holds(c, "FacturaE.dbf", "INUMENC", 777777.0));
    EXPECT_TRUE(holds(c, "CuePagar.dbf", "NUCOM", std::string("888888")));
    EXPECT_EQ(fixtures::readFile(c.home + "/compacta.cta"), "");
}
