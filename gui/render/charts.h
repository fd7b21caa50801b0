#pragma once
// Bar charts on Qt Charts, the same on screen and in a PNG file: the views put the chart in a
// QChartView, the command line and the views' "save" commands render it off screen.
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

class QChart;

namespace render {

struct BarChartData
{
    QString title;
    QStringList categories; // one bar each, in order
    QList<double> values;
    double maximum = 0; // the height of the value axis; 0 = none yet (the axis shows 0..1)
    QString valueTitle; // the value axis' title
};

// A chart holding one bar series of `data` (the caller owns it).
QChart* makeBarChart(const BarChartData& data);
// Shows `data` in a chart made by makeBarChart.
void setBarChart(QChart& chart, const BarChartData& data);
// Renders the chart of `data` to a PNG file of `size` pixels, off screen. A process without a
// QApplication gets one on the offscreen platform when there is no display. False when the file
// cannot be written.
bool saveBarChartPng(const BarChartData& data, const QString& path, QSize size = QSize(900, 540));

} // namespace render
