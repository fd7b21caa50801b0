/*
 * Builds Qt Charts charts from the controller's chart data and writes the report's pages to a PDF
 * file. makeReportChart turns a ChartData into a QChart whose series and axes are created as the
 * chart's children. saveReportChartPng puts such a chart into a scene of its own and renders that
 * scene onto an image. writeReportPdf hands a PdfCanvas to the report's printing. Both writers
 * first make sure a Qt application object exists, because painting needs one.
 */
#include "reportrender.h"

#include "render/render.h"

#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>

namespace render {

namespace {

QString q(const std::string& s)
{
    return QString::fromStdString(s);
}

// The value axis spans the values, zero included.
void addAxes(QChart* chart, QAbstractSeries* series, const reports::ChartData& data, QBarCategoryAxis* x, QValueAxis* y)
{
    // The range covers every series in `data`, not just the one attached here, so each line of a
    // line chart gets the same range. Starting low and high at zero keeps zero inside it: values
    // {3, 7} give 0..7, and {-2, 5} give -2..5.
    series->attachAxis(x);
    series->attachAxis(y);
    double low = 0, high = 0;
    for (const auto& s : data.series)
        for (double v : s.values) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    // With no values, or only zeros, high equals low, and the range becomes low..low+1 so it never
    // spans nothing.
    y->setRange(low, high > low ? high : low + 1);
    y->applyNiceNumbers();
    (void)chart;
}

} // namespace

QChart* makeReportChart(const reports::ChartData& data)
{
    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setTheme(data.dark ? QChart::ChartThemeDark : QChart::ChartThemeLight);
    chart->setTitle(q(data.title));
    QStringList categories;
    for (const auto& c : data.categories)
        categories << q(c);

    if (data.kind == reports::ChartKind::Pie) {
        auto* pie = new QPieSeries(chart);
        if (!data.series.empty()) {
            const auto& values = data.series.front().values;
            // Stops at whichever is shorter, the values or the categories, and drops values of
            // zero or below. For example, values {4, 0, 2} with categories {"a", "b"} give a
            // single slice, "a" = 4.
            for (std::size_t i = 0; i < values.size() && i < data.categories.size(); ++i)
                if (values[i] > 0)
                    pie->append(categories[static_cast<int>(i)], values[i]);
        }
        chart->addSeries(pie);
        chart->legend()->setAlignment(Qt::AlignRight);
        return chart;
    }

    // Bar and line charts share a category axis at the bottom and a value axis at the left with
    // whole-number labels.
    auto* x = new QBarCategoryAxis(chart);
    x->append(categories);
    x->setTitleText(q(data.axisX));
    auto* y = new QValueAxis(chart);
    y->setTitleText(q(data.axisY));
    y->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    if (data.kind == reports::ChartKind::Lines) {
        for (const auto& s : data.series) {
            auto* line = new QLineSeries(chart);
            line->setName(q(s.name));
            // Point i goes at x = i, the position of the i-th category on the category axis.
            for (std::size_t i = 0; i < s.values.size(); ++i)
                line->append(static_cast<double>(i), s.values[i]);
            chart->addSeries(line);
            addAxes(chart, line, data, x, y);
        }
    } else {
        auto* bars = new QBarSeries(chart);
        for (const auto& s : data.series) {
            auto* set = new QBarSet(q(s.name));
            for (double v : s.values)
                *set << v;
            bars->append(set);
        }
        chart->addSeries(bars);
        addAxes(chart, bars, data, x, y);
    }
    // Many categories do not fit under the axis: their labels stand upright.
    if (categories.size() > 12)
        x->setLabelsAngle(-90);
    return chart;
}

bool saveReportChartPng(const reports::ChartData& data, const QString& path, QSize size)
{
    ensureWidgetApplication();
    // A chart that is never shown paints only in a scene of its own with its geometry set.
    QGraphicsScene scene;
    QChart* chart = makeReportChart(data);
    scene.addItem(chart);
    // The chart paints only once its geometry is set; the scene rectangle is then made equal to
    // it, so render maps the chart exactly onto the image.
    chart->setGeometry(QRectF(QPointF(0, 0), size));
    scene.setSceneRect(chart->geometry());
    QImage image(size, QImage::Format_ARGB32);
    // The image starts in the theme's background colour, so anything the chart leaves unpainted or
    // antialiases against matches the chart.
    image.fill(data.dark ? Qt::black : Qt::white);
    {
        // The painter is scoped so it finishes with the image before the image is saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        scene.render(&painter, QRectF(QPointF(0, 0), size), scene.sceneRect());
    }
    return image.save(path, "PNG");
}

void writeReportPdf(const reports::TFormaBarras& report, const std::string& path)
{
    ensureGuiApplication();
    // PdfCanvas draws at 300 dots per inch, and its beginJob throws std::runtime_error when the
    // file cannot be written.
    PdfCanvas canvas(path);
    reports::printReport(report, canvas);
}

} // namespace render
