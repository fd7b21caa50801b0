#pragma once
// The report window's charts on Qt Charts and its printout on a PDF file, shared by the desktop
// program and kaldex-cli: the numbers and texts are the controller's (reports::ChartData, the
// report's pages); this only draws them.
#include "reports/barras.h"

#include <QSize>
#include <QString>

#include <string>

class QChart;

namespace render {

// A chart of `data`: bars (one set per series), a pie of the first series (values above zero), or
// lines; white on black when the report is switched to its dark colours. The caller owns it.
QChart* makeReportChart(const reports::ChartData& data);
// Renders the chart of `data` off screen to a PNG file. False when the file cannot be written.
bool saveReportChartPng(const reports::ChartData& data, const QString& path, QSize size = QSize(1000, 600));
// Prints every page of the report to a PDF file. Throws std::runtime_error naming the file when it
// cannot be written.
void writeReportPdf(const reports::TFormaBarras& report, const std::string& path);

} // namespace render
