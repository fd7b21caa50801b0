/*
 * Declares the three report dialog views. Each derives from DialogView, holds its reports
 * controller window by reference for its whole life, and keeps widget pointers that default to
 * null. FormatosView keeps three parallel condition rows. ProgresoView pairs a timer with a worker
 * thread. BarrasView switches a stack between a text page and a chart page and exposes both
 * widgets.
 */
#pragma once
// The report windows' views: the conditions dialog (and format list), the progress window that
// runs the query off the screen's thread, and "Reportes y Graficas".
#include "shell/view.h"

#include "reports/barras.h"
#include "reports/formatos.h"
#include "reports/progreso.h"

#include <array>
#include <thread>

class QChartView;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QSpinBox;
class QStackedWidget;
class QTimer;
class QWidget;

namespace gui {

class QtUi;

// Counterpart of registerSalesViews for the report windows.
void registerReportViews(QtUi& ui);

class FormatosView : public DialogView
{
    Q_OBJECT
public:
    FormatosView(reports::TFormaFormatos& window, QtUi& ui);
    void refresh() override;

protected:
    void reject() override;

private:
    reports::TFormaFormatos& m_window;
    QStackedWidget* m_stack = nullptr;
    QLineEdit* m_de = nullptr;
    QLineEdit* m_hasta = nullptr;
    QLineEdit* m_inicial = nullptr;
    QLineEdit* m_final = nullptr;
    QWidget* m_rangeBox = nullptr;
    QWidget* m_periodBox = nullptr;
    QWidget* m_conditionsBox = nullptr;
    // Index i of m_field, m_operator, m_value, m_name and m_type together make condition row i, so
    // the five arrays must keep the same size.
    std::array<QComboBox*, 3> m_field{};
    std::array<QComboBox*, 3> m_operator{};
    std::array<QLineEdit*, 3> m_value{};
    std::array<QLabel*, 3> m_name{};
    std::array<QLabel*, 3> m_type{};
    QListWidget* m_formats = nullptr;
    bool m_filling = false;
};

class ProgresoView : public DialogView
{
    Q_OBJECT
public:
    ProgresoView(reports::TFormaProgreso& window, QtUi& ui);
    ~ProgresoView() override;
    void refresh() override;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void poll();

    reports::TFormaProgreso& m_window;
    QProgressBar* m_bar = nullptr;
    QTimer* m_timer = nullptr;
    // Destroying a std::thread that is still joinable terminates the program, so the worker must
    // be joined or detached before this member is destroyed.
    std::thread m_worker;
};

class BarrasView : public DialogView
{
    Q_OBJECT
public:
    BarrasView(reports::TFormaBarras& window, QtUi& ui);
    void refresh() override;
    QPlainTextEdit* text() const { return m_text; }
    QChartView* chart() const { return m_chart; }

protected:
    void reject() override;

private:
    void saveChart();
    void saveWorkbook();

    reports::TFormaBarras& m_window;
    QStackedWidget* m_stack = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QChartView* m_chart = nullptr;
    QLabel* m_page = nullptr;
    QComboBox* m_font = nullptr;
    QSpinBox* m_size = nullptr;
    QTimer* m_timer = nullptr;
};

} // namespace gui
