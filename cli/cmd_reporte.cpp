// kaldex-cli reporte: without a name, every report of the program, one per line (name, a tab,
// where its window offers it). With a name, runs it as its window does (the same definition,
// engine and report window) with the range, period and conditions given, and writes the result:
//   --tsv OUT   tab-separated text: a header line, one line per row, the totals last
//   --xlsx OUT  a workbook with number and date cells
//   --pdf OUT   the printed pages
//   --png OUT   the chart of the first page (--grafica barras|pie|lineas, --columna 1..3)
//   --exporta   the window's "Exportar": "\tempo\exel.tmp" of the program folder (its path printed)
#include "base/date.h"
#include "base/path.h"
#include "cli/commands.h"
#include "cli/company.h"
#include "reports/barras.h"
#include "reports/runner.h"
#include "shell/registry.h"
#include "tabular/grid.h"

#ifdef KALDEX_WITH_RENDER
#include "reports/render/reportrender.h"
#endif

#include <cstdio>
#include <iostream>
#include <optional>
#include <stdexcept>

namespace cli {

namespace {

const char* const kUsage =
    "Uso: kaldex-cli [--empresa N --clave K] reporte [NOMBRE [--desde K --hasta K] [--inicio AAAA-MM-DD "
    "--final AAAA-MM-DD] [--condicion CAMPO=VALOR ...] (--tsv SALIDA | --xlsx SALIDA | --pdf SALIDA | "
    "--png SALIDA | --exporta)]";

// "2024-03-15" as the report's dates are typed ("15/03/2024").
std::string dateOption(const Context& ctx, const char* name)
{
    const std::string* text = option(ctx, name);
    if (!text)
        return {};
    int y = 0, m = 0, d = 0;
    char rest = 0;
    if (std::sscanf(text->c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &rest) != 3 || !base::isValidDate(base::Date{y, m, d}))
        throw std::runtime_error(std::string("Fecha no válida en ") + name + ": " + *text + " (AAAA-MM-DD)");
    return base::dateText(base::Date{y, m, d});
}

// "CAMPO=VALOR", "CAMPO<>VALOR", "CAMPO>=VALOR"...: the field, the operator's character, the value.
reports::Condition parseCondition(const std::string& text, const std::vector<reports::ConditionField>& fields)
{
    std::size_t at = text.find_first_of("=<>");
    if (at == std::string::npos || at == 0)
        throw std::runtime_error("Condición no válida: " + text + " (CAMPO=VALOR, CAMPO<>VALOR, CAMPO>=VALOR ...)");
    std::size_t end = at + 1;
    if (end < text.size() && (text.substr(at, 2) == "<>" || text.substr(at, 2) == "<=" || text.substr(at, 2) == ">="))
        ++end;
    reports::Condition c;
    c.field = text.substr(0, at);
    c.op = *reports::operatorCode(text.substr(at, end - at));
    c.value = text.substr(end);
    bool known = false;
    for (const auto& f : fields)
        if (base::equalsIgnoreCase(f.name, c.field)) {
            c.field = f.name;
            c.typeName = f.typeName;
            known = true;
        }
    if (!known)
        throw std::runtime_error("El Campo " + c.field + " No Existe en la Tabla");
    if (auto problem = reports::valueProblem(c.typeName, c.value))
        throw std::runtime_error(*problem + ": " + text);
    return c;
}

} // namespace

int cmdReporte(Context& ctx)
{
    const std::vector<std::string> valued = {"--desde",   "--hasta",   "--inicio", "--final", "--condicion",
                                             "--tsv",     "--xlsx",    "--pdf",    "--png",   "--grafica",
                                             "--columna", "--empresa", "--clave"};
    std::vector<std::string> names = positional(ctx, valued);
    if (names.empty()) {
        for (const reports::ReportDef& def : reports::allReports())
            std::cout << def.name << '\t' << def.menuPath << '\n';
        return 0;
    }
    if (names.size() != 1)
        throw std::runtime_error(kUsage);
    const reports::ReportDef* def = reports::findReport(names.front());
    if (!def)
        throw std::runtime_error("No existe el reporte " + names.front() + " (kaldex-cli reporte los lista)");
    // Logging in takes --empresa and --clave out of the arguments: the options are read first.
    auto take = [&](const char* name) {
        const std::string* value = option(ctx, name);
        return value ? std::optional<std::string>(*value) : std::nullopt;
    };
    const auto tsv = take("--tsv"), xlsx = take("--xlsx"), pdf = take("--pdf"), png = take("--png");
    const auto grafica = take("--grafica"), columna = take("--columna");
    const bool exporta = flag(ctx, "--exporta");
    if (tsv.has_value() + xlsx.has_value() + pdf.has_value() + png.has_value() + exporta != 1)
        throw std::runtime_error(kUsage);

    auto company = openCompany(ctx);
    shell::Session& session = *company->session;
    reports::Choices choices;
    if (const std::string* from = option(ctx, "--desde"))
        choices.from = *from;
    if (const std::string* to = option(ctx, "--hasta"))
        choices.to = *to;
    choices.dateFrom = dateOption(ctx, "--inicio");
    choices.dateTo = dateOption(ctx, "--final");
    std::vector<reports::ConditionField> fields;
    int used = 0;
    for (std::size_t i = 0; i + 1 < ctx.args.size(); ++i) {
        if (ctx.args[i] != "--condicion")
            continue;
        if (used == 3)
            throw std::runtime_error("Un reporte toma a lo más tres condiciones");
        if (fields.empty())
            fields = reports::conditionFields(session, reports::tableOf(*def, {}));
        choices.conditions[used++] = parseCondition(ctx.args[i + 1], fields);
    }

    reports::execute(session, *def, choices);
    auto& window = session.registry().as<reports::TFormaBarras>();
    reports::showResult(window, *def);
    if (grafica) {
        if (*grafica == "pie")
            window.BotonPieClick();
        else if (*grafica == "lineas")
            window.BotonLineasClick();
        else if (*grafica == "barras")
            window.BotonGraficaClick();
        else
            throw std::runtime_error("Gráfica no válida: " + *grafica + " (barras, pie o lineas)");
    }
    if (const auto& column = columna) {
        if (*column == "1")
            window.Primeracolumna1Click();
        else if (*column == "2")
            window.SegundaColumna1Click();
        else if (*column == "3")
            window.TerceraColumna1Click();
        else
            throw std::runtime_error("Columna no válida: " + *column + " (1, 2 o 3)");
    }

    if (exporta) {
        auto path = window.BotonExportaClick();
        if (!path)
            return 1;
        std::cout << *path << '\n';
    } else if (tsv) {
        tabular::Grid grid = reports::reportGrid(window);
        if (*tsv == "-")
            tabular::writeTsv(grid, std::cout);
        else
            tabular::writeTsvFile(grid, *tsv);
    } else if (xlsx) {
        tabular::writeXlsx(reports::reportGrid(window), *xlsx, "Reporte");
    } else {
#ifdef KALDEX_WITH_RENDER
        if (pdf) {
            render::writeReportPdf(window, *pdf);
        } else if (!render::saveReportChartPng(window.chartData(), QString::fromStdString(*png))) {
            throw std::runtime_error("No se Pudo Escribir el Archivo " + *png);
        }
#else
        throw std::runtime_error("Esta versión de kaldex-cli se construyó sin Qt: --pdf y --png no están disponibles");
#endif
    }
    return 0;
}

} // namespace cli
