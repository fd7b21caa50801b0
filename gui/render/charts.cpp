/*
 * Builds and fills Qt bar charts and paints them into PNG files. makeBarChart sets up one bar
 * series with a category axis below and a value axis on the left, and setBarChart replaces their
 * contents. setBarChart relies on that layout, taking the first series and the first axis in each
 * direction. saveBarChartPng builds a fresh chart and renders it through a scene into an image.
 */
#include "charts.h"
#include "render.h"

#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QValueAxis>

namespace render {

QChart* makeBarChart(const BarChartData& data)
{
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    auto* series = new QBarSeries(chart);
    chart->addSeries(series);
    auto* categories = new QBarCategoryAxis(chart);
    chart->addAxis(categories, Qt::AlignBottom);
    series->attachAxis(categories);
    auto* values = new QValueAxis(chart);
    values->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(values, Qt::AlignLeft);
    series->attachAxis(values);
    setBarChart(*chart, data);
    return chart;
}

void setBarChart(QChart& chart, const BarChartData& data)
{
    chart.setTitle(data.title);
    // A chart whose first series is not a bar series gets only its title.
    auto* series = qobject_cast<QBarSeries*>(chart.series().value(0));
    if (!series)
        return;
    // clear drops the previous bar set, so each call shows only the new values.
    series->clear();
    auto* set = new QBarSet(data.valueTitle);
    for (double v : data.values)
        *set << v;
    series->append(set);
    // The categories are replaced in the same order as the values, one per bar.
    if (auto* x = qobject_cast<QBarCategoryAxis*>(chart.axes(Qt::Horizontal).value(0))) {
        x->clear();
        x->append(data.categories);
    }
    if (auto* y = qobject_cast<QValueAxis*>(chart.axes(Qt::Vertical).value(0))) {
        // Bars are scaled to the largest month; without purchases the axis still has a height.
        y->setRange(0, data.maximum > 0 ? data.maximum : 1);
        y->setTitleText(data.valueTitle);
    }
}

bool saveBarChartPng(const BarChartData& data, const QString& path, QSize size)
{
    ensureWidgetApplication();
    // A chart that is never shown paints only in a scene of its own with its geometry set.
    QGraphicsScene scene;
    QChart* chart = makeBarChart(data);
    // The scene takes the chart and deletes it when the scene goes out of scope.
    scene.addItem(chart);
    chart->setGeometry(QRectF(QPointF(0, 0), size));
    scene.setSceneRect(chart->geometry());
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        scene.render(&painter, QRectF(QPointF(0, 0), size), scene.sceneRect());
    }
    return image.save(path, "PNG");
}

} // namespace render
