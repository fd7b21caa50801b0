#pragma once
// The supplier window: the catalogue window with a second page, the supplier's purchases by
// month as a bar chart (Qt Charts), which can be saved as a PNG file.
#include "catalogueview.h"

#include "catalogues/proveedo.h"

class QChartView;
class QPushButton;
class QTabWidget;

namespace render {
struct BarChartData;
}

namespace gui {

class ProveedoView : public CatalogueView
{
    Q_OBJECT
public:
    ProveedoView(catalogues::TFormaProveedo& window, QtUi& ui);
    void refresh() override;
    QTabWidget* folder() const { return m_folder; }
    QChartView* chart() const { return m_chart; }
    // Writes the chart on screen to a PNG file; false when the file cannot be written.
    bool saveChart(const QString& path);
    // "Imprime Plantilla": the window itself, as it is on screen, on the printer or a PDF file
    // chosen in the print dialog.
    void printWindow();

private:
    render::BarChartData chartData() const;
    void askAndSave();

    catalogues::TFormaProveedo& m_supplier;
    QTabWidget* m_folder = nullptr;
    QChartView* m_chart = nullptr;
    QPushButton* m_save = nullptr;
    bool m_switching = false;
};

} // namespace gui
