#pragma once
// Every report of the program, declared once: the table it reads, its kind, its fixed conditions,
// its key and value columns (fields or engine expressions), titles and widths, its chart texts and
// the caption of the report window. The windows, the command line and the tests run them through
// one path (runner.h); no report is written by hand.
#include "reports/query.h"

#include <string>
#include <vector>

namespace reports {

// A key or value column: a field name or an engine expression, and its title. A title beginning
// with "-" marks a column that keeps its own kind: shown as it reads, never summed.
struct ColumnDef
{
    const char* source = "";
    const char* title = "";
    Conversion conversion = {};
};

struct ChartDef
{
    const char* title = ""; // "" = the report has no chart of its own (the window still draws one)
    const char* axisX = "";
    const char* axisY = "";
    int series = 1; // value columns the chart plots, from the chosen one on
};

struct ReportDef
{
    const char* name = "";       // the command line's name ("ventas-comisiones")
    const char* menuPath = "";   // where the person finds it ("Ventas > Reportes > Comisiones")
    const char* handler = "";    // the menu item's handler ("Comisiones1Click")
    const char* table = "";      // "Facturae.dbf", in the data folder
    const char* tag = "";        // the order the key range reads ("INUMENC"); "" = physical order
    const char* rangeField = ""; // the field of that tag whose first and last values preset the range
    Mode mode = Mode::Detailed;
    const char* statusField = "";
    char statusOp = 'X';
    const char* statusValue = "";
    const char* dateField = "f"; // the field the period applies to; "f" = no period
    // Groups of the conditions dialog the report offers.
    bool keyRange = true;
    bool conditions = true;
    ColumnDef key1;
    KeyKind key1Kind = KeyKind::Field;
    ColumnDef key2;
    std::vector<ColumnDef> columns; // up to 8
    std::vector<int> widths = {};   // key 1, key 2, columns 1..8; fewer = 20 for the rest
    ChartDef chart;
    const char* title = "";   // the report title kept in the labels file
    const char* caption = ""; // the report window's caption
    bool wide = false;        // 40-character columns (customer and salesperson lists)
    // A step the owning window runs before the query (the balance refresh of the collections).
    const char* before = "";
};

const std::vector<ReportDef>& allReports();
// By command-line name; nullptr when there is none.
const ReportDef* findReport(const std::string& name);
// The reports of one window, in menu order (by the first part of the menu path: "Ventas").
std::vector<const ReportDef*> reportsOf(const std::string& window);
// The caption of the menu item: the last part of the menu path.
std::string menuCaption(const ReportDef& def);

// The engine's definition of a report (before the person's range, period and conditions).
QueryDefinition queryOf(const ReportDef& def);
// The labels of record 1 of the labels file (the "-" marks taken off) and the ten widths.
Labels labelsOf(const ReportDef& def);
Widths widthsOf(const ReportDef& def);

} // namespace reports
