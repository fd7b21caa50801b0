/*
 * Provides the Qt widgets for three report windows, each bound to a controller object that holds
 * all the state. Widget signals write into the controller's fields or pass its handlers through
 * forward or call. Each view's refresh copies the controller's state back into the widgets, and
 * FormatosView's m_filling flag keeps those writes from coming back as user input. ProgresoView
 * runs the controller's query on a worker thread and polls it with a timer. BarrasView switches
 * between a text page and a chart that is rebuilt on every refresh. registerReportViews ties each
 * controller type to its view under a window name.
 */
#include "views.h"

#include "reports/render/reportrender.h"
#include "shell/keys.h"
#include "shell/qtui.h"
#include "shell/session.h"
#include "shell/windownames.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>

#include "render/render.h"

namespace gui {

void registerReportViews(QtUi& ui)
{
    ui.registerView(shell::win::kFormatos, viewOf<reports::TFormaFormatos, FormatosView>());
    ui.registerView(shell::win::kProgreso, viewOf<reports::TFormaProgreso, ProgresoView>());
    ui.registerView(shell::win::kBarras, viewOf<reports::TFormaBarras, BarrasView>());
}

// ---- conditions dialog and format list ------------------------------------------------------------

FormatosView::FormatosView(reports::TFormaFormatos& window, QtUi& ui) : DialogView(window, ui), m_window(window)
{
    auto* layout = new QVBoxLayout(this);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack, 1);

    // The conditions page.
    auto* conditions = new QWidget(m_stack);
    auto* page = new QVBoxLayout(conditions);
    auto edit = [this](const char* name, QWidget* parent) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(QString::fromUtf8(name));
        return e;
    };
    auto* range = new QGroupBox(QStringLiteral("Rango"), conditions);
    m_rangeBox = range;
    auto* rangeLayout = new QHBoxLayout(range);
    m_de = edit("De", range);
    m_hasta = edit("Hasta", range);
    rangeLayout->addWidget(new QLabel(QStringLiteral("De"), range));
    rangeLayout->addWidget(m_de, 1);
    rangeLayout->addWidget(new QLabel(QStringLiteral("Hasta"), range));
    rangeLayout->addWidget(m_hasta, 1);
    page->addWidget(range);
    auto* period = new QGroupBox(QStringLiteral("Periodo"), conditions);
    m_periodBox = period;
    auto* periodLayout = new QHBoxLayout(period);
    m_inicial = edit("Inicial", period);
    m_final = edit("Final", period);
    periodLayout->addWidget(new QLabel(QStringLiteral("Inicio"), period));
    periodLayout->addWidget(m_inicial, 1);
    periodLayout->addWidget(new QLabel(QStringLiteral("Final"), period));
    periodLayout->addWidget(m_final, 1);
    page->addWidget(period);
    // textEdited fires only for typing, not for setText, so the texts that refresh puts into these
    // edits are not copied back.
    connect(m_de, &QLineEdit::textEdited, this, [this](const QString& t) { m_window.de = ss(t); });
    connect(m_hasta, &QLineEdit::textEdited, this, [this](const QString& t) { m_window.hasta = ss(t); });
    connect(m_inicial, &QLineEdit::textEdited, this, [this](const QString& t) { m_window.inicial = ss(t); });
    connect(m_final, &QLineEdit::textEdited, this, [this](const QString& t) { m_window.final = ss(t); });

    auto* box = new QGroupBox(QStringLiteral("Condiciones"), conditions);
    m_conditionsBox = box;
    auto* grid = new QGridLayout(box);
    // Builds three condition rows: a field combo, an operator combo and a value edit, then labels
    // for the chosen field's name and type.
    for (int r = 0; r < 3; ++r) {
        m_field[r] = new QComboBox(box);
        m_field[r]->setObjectName(QStringLiteral("Condicion%1").arg(r + 1));
        m_operator[r] = new QComboBox(box);
        m_operator[r]->setObjectName(QStringLiteral("Operador%1").arg(r + 1));
        for (const char* op : reports::kOperators)
            m_operator[r]->addItem(QString::fromUtf8(op));
        m_value[r] = edit("", box);
        m_value[r]->setObjectName(QStringLiteral("Valor%1").arg(r + 1));
        m_name[r] = new QLabel(box);
        m_type[r] = new QLabel(box);
        grid->addWidget(m_field[r], r, 0);
        grid->addWidget(m_operator[r], r, 1);
        grid->addWidget(m_value[r], r, 2);
        grid->addWidget(m_name[r], r, 3);
        grid->addWidget(m_type[r], r, 4);
        // Item 0 is the blank entry that refresh adds, so index - 1 gives the controller's field
        // index, with -1 meaning no field. Choosing item 2 sends 1.
        connect(m_field[r], &QComboBox::currentIndexChanged, this, [this, r](int index) {
            if (!m_filling)
                forward([this, r, index] { m_window.CondicionChange(r, index - 1); });
        });
        connect(m_operator[r], &QComboBox::currentTextChanged, this, [this, r](const QString& op) {
            if (!m_filling)
                call([this, r, op] { m_window.OperadorChange(r, ss(op)); });
        });
        connect(m_value[r], &QLineEdit::editingFinished, this, [this, r] {
            if (m_filling)
                return;
            // ok stays true unless ValorExit runs and returns false. In that case focus goes back
            // to the edit so the value can be corrected.
            bool ok = true;
            std::string value = ss(m_value[r]->text());
            forward([&] { ok = m_window.ValorExit(r, value); });
            if (!ok)
                m_value[r]->setFocus();
        });
    }
    // The field and value columns take the extra width, twice the share of the others.
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(2, 2);
    page->addWidget(box);
    m_stack->addWidget(conditions);

    // The format-list page.
    auto* formats = new QWidget(m_stack);
    auto* formatsLayout = new QVBoxLayout(formats);
    m_formats = new QListWidget(formats);
    m_formats->setObjectName(QStringLiteral("Formatos"));
    formatsLayout->addWidget(m_formats, 1);
    QPushButton* design = makeButton(QString::fromUtf8("&Diseñar"), QStringLiteral("BotonDiseno"), formats);
    formatsLayout->addWidget(design, 0, Qt::AlignLeft);
    connect(design, &QPushButton::clicked, this, [this] { forward([this] { m_window.BotonDisenoClick(); }); });
    // Only the user's row changes are stored; the setCurrentRow inside refresh runs while
    // m_filling is set.
    connect(m_formats, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_filling)
            m_window.chosenFormat = row;
    });
    // itemActivated fires on a double-click or Enter on an item.
    connect(m_formats, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        int row = m_formats->row(item);
        forward([this, row] { m_window.FormatoDblClick(row); });
    });
    m_stack->addWidget(formats);

    auto* buttons = new QHBoxLayout;
    QPushButton* ok = makeButton(QStringLiteral("&Aceptar"), QStringLiteral("BotonAceptar"), this);
    QPushButton* cancel = makeButton(QStringLiteral("&Cancelar"), QStringLiteral("BotonCancelar"), this);
    connect(ok, &QPushButton::clicked, this, [this] {
        // The values typed last reach the dialog before it checks them all.
        for (int r = 0; r < 3; ++r)
            m_window.rows[r].value = ss(m_value[r]->text());
        forward([this] { m_window.BotonAceptarClick(); });
    });
    connect(cancel, &QPushButton::clicked, this, [this] { forward([this] { m_window.BotonCancelarClick(); }); });
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    resize(720, 380);
}

void FormatosView::refresh()
{
    DialogView::refresh();
    // m_filling stays set for the whole refresh, so every signal that the widget updates below
    // emit is ignored by the handlers in the constructor.
    m_filling = true;
    bool list = m_window.purpose == reports::TFormaFormatos::Purpose::FormatList;
    // Page 0 is the conditions page and page 1 the format list, in the order they were added to
    // the stack.
    m_stack->setCurrentIndex(list ? 1 : 0);
    if (list) {
        QStringList names;
        for (const auto& f : m_window.formats)
            names << qs(f);
        // The items are rebuilt only when their count differs from the controller's list.
        if (m_formats->count() != names.size()) {
            m_formats->clear();
            m_formats->addItems(names);
        }
        m_formats->setCurrentRow(m_window.chosenFormat);
    } else {
        m_rangeBox->setEnabled(m_window.rangeEnabled);
        m_periodBox->setEnabled(m_window.periodEnabled);
        m_conditionsBox->setEnabled(m_window.conditionsEnabled);
        // The text is replaced only when it differs, so an edit that already shows the
        // controller's value keeps its cursor.
        auto put = [](QLineEdit* e, const std::string& t) {
            if (e->text() != qs(t))
                e->setText(qs(t));
        };
        put(m_de, m_window.de);
        put(m_hasta, m_window.hasta);
        put(m_inicial, m_window.inicial);
        put(m_final, m_window.final);
        for (int r = 0; r < 3; ++r) {
            // The count is compared with the number of fields plus one because of the leading
            // blank item.
            if (m_field[r]->count() != static_cast<int>(m_window.fields.size()) + 1) {
                m_field[r]->clear();
                m_field[r]->addItem(QString());
                for (const auto& f : m_window.fields)
                    m_field[r]->addItem(qs(f.description));
            }
            const auto& row = m_window.rows[r];
            // Adding 1 maps field -1, meaning none, onto the blank item 0.
            m_field[r]->setCurrentIndex(row.field + 1);
            m_operator[r]->setCurrentText(qs(row.op));
            put(m_value[r], row.value);
            m_name[r]->setText(qs(row.nameLabel));
            m_type[r]->setText(qs(row.typeLabel));
        }
    }
    m_filling = false;
}

void FormatosView::reject()
{
    // The base reject is not called, so Escape or closing the dialog only reaches the controller's
    // cancel handler.
    forward([this] { m_window.BotonCancelarClick(); });
}

// ---- progress -------------------------------------------------------------------------------------

ProgresoView::ProgresoView(reports::TFormaProgreso& window, QtUi& ui) : DialogView(window, ui), m_window(window)
{
    auto* layout = new QVBoxLayout(this);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("Gauge"));
    m_bar->setRange(0, 100);
    layout->addWidget(m_bar);
    QPushButton* cancel = makeButton(QStringLiteral("&Cancelar"), QStringLiteral("BotonCancelar"), this);
    connect(cancel, &QPushButton::clicked, this, [this] { m_window.BotonCancelarClick(); });
    layout->addWidget(cancel, 0, Qt::AlignRight);
    // Every 50 ms the timer redraws the gauge and checks whether the query has finished.
    m_timer = new QTimer(this);
    m_timer->setInterval(50);
    connect(m_timer, &QTimer::timeout, this, [this] { poll(); });
    resize(420, 110);
}

ProgresoView::~ProgresoView()
{
    // A std::thread still joinable when destroyed ends the program, so a running query is asked to
    // cancel and is joined first.
    if (m_worker.joinable()) {
        m_window.BotonCancelarClick();
        m_worker.join();
    }
}

void ProgresoView::showEvent(QShowEvent* event)
{
    DialogView::showEvent(event);
    // The guard stops a second show from starting another thread, and stops a finished query from
    // running again.
    if (!m_worker.joinable() && !m_window.finished()) {
        // The query reads and sorts on a thread of its own; the screen keeps drawing the gauge and
        // answers "Cancelar" meanwhile. Nothing else touches the tables while this window is modal.
        m_worker = std::thread([this] { m_window.execute(); });
        m_timer->start();
    }
}

void ProgresoView::poll()
{
    refresh();
    if (!m_window.finished())
        return;
    // Once the query has finished, polling stops, the thread is joined, and the controller closes
    // the window.
    m_timer->stop();
    if (m_worker.joinable())
        m_worker.join();
    m_window.close();
}

void ProgresoView::refresh()
{
    DialogView::refresh();
    setWindowTitle(qs(m_window.step()));
    m_bar->setValue(m_window.position());
}

void ProgresoView::reject()
{
    // Escape asks the query to stop; the window closes once it has.
    m_window.BotonCancelarClick();
}

// ---- the report window --------------------------------------------------------------------------

BarrasView::BarrasView(reports::TFormaBarras& window, QtUi& ui) : DialogView(window, ui), m_window(window)
{
    using B = reports::TFormaBarras;
    auto* layout = new QVBoxLayout(this);
    auto* menus = new QMenuBar(this);
    layout->setMenuBar(menus);
    // Every menu entry made through this helper runs its handler through forward.
    auto action = [this](QMenu* menu, const char* name, const char* caption, std::function<void()> handler) {
        QAction* a = menu->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromUtf8(name));
        connect(a, &QAction::triggered, this, [this, handler] { forward(handler); });
        return a;
    };
    // The handlers below capture this pointer to the controller rather than the view.
    B* w = &m_window;
    QMenu* archivo = menus->addMenu(QStringLiteral("&Archivo"));
    action(archivo, "Imprimir1", "Imprimir", [w] { w->BotonImprimeClick(); });
    action(archivo, "Exportar1", "Exportar", [w] { w->BotonExportaClick(); });
    // The Excel and PNG entries open file dialogs in this view before anything reaches the
    // controller.
    QAction* excel = archivo->addAction(QStringLiteral("Guardar como Excel"));
    excel->setObjectName(QStringLiteral("GuardarExcel1"));
    connect(excel, &QAction::triggered, this, [this] { saveWorkbook(); });
    QAction* png = archivo->addAction(QString::fromUtf8("Guardar Gráfica como PNG"));
    png->setObjectName(QStringLiteral("GuardarGrafica1"));
    connect(png, &QAction::triggered, this, [this] { saveChart(); });
    action(archivo, "Salir1", "Salir", [w] { w->BotonSalirClick(); });
    QMenu* ver = menus->addMenu(QStringLiteral("&Ver"));
    action(ver, "CambiaColor1", "Cambia Color", [w] { w->BotonColorClick(); });
    action(ver, "TipodeLetra1", "Tipo de Letra Courier New", [w] { w->TipodeLetra1Click("Courier New"); });
    action(ver, "TipodeLetraArial1", "Tipo de Letra Arial", [w] { w->TipodeLetra1Click("Arial"); });
    QMenu* grafica = menus->addMenu(QString::fromUtf8("&Gráfica"));
    action(grafica, "Primeracolumna1", "Primera Columna", [w] { w->Primeracolumna1Click(); });
    action(grafica, "SegundaColumna1", "Segunda Columna", [w] { w->SegundaColumna1Click(); });
    action(grafica, "TerceraColumna1", "Tercera Columna", [w] { w->TerceraColumna1Click(); });
    assignAccessKeys(menus);

    auto* buttons = new QHBoxLayout;
    struct Button
    {
        const char* name;
        const char* caption;
        std::function<void()> handler;
    } list[] = {
        {"BotonGrafica", "Barras", [w] { w->BotonGraficaClick(); }},
        {"BotonPie", "Pie", [w] { w->BotonPieClick(); }},
        {"BotonLineas", "Lineas", [w] { w->BotonLineasClick(); }},
        {"BotonReporte", "Ver Reporte", [w] { w->BotonReporteClick(); }},
        {"BotonExporta", "Exportar", [w] { w->BotonExportaClick(); }},
        {"BotonAnterior", "Pagina Anterior", [w] { w->BotonAnteriorClick(); }},
        {"BotonSiguiente", "Pagina Siguiente", [w] { w->BotonSiguienteClick(); }},
        {"BotonColor", "Color", [w] { w->BotonColorClick(); }},
        {"BotonSonido", "Sonido", [w] { w->BotonSonidoClick(); }},
        {"BotonAutomatico", "Avance Automático", [w] { w->BotonAutomaticoClick(); }},
        {"BotonImprime", "Imprimir", [w] { w->BotonImprimeClick(); }},
    };
    for (const auto& b : list) {
        QPushButton* button = makeButton(QString::fromUtf8(b.caption), QString::fromUtf8(b.name), this);
        // The handler is copied into the connection because `list` is a local array that ends with
        // the constructor.
        auto handler = b.handler;
        connect(button, &QPushButton::clicked, this, [this, handler] { forward(handler); });
        buttons->addWidget(button);
    }
    buttons->addStretch();
    layout->addLayout(buttons);

    auto* fontRow = new QHBoxLayout;
    m_page = new QLabel(this);
    m_page->setObjectName(QStringLiteral("Pagina"));
    fontRow->addWidget(m_page);
    fontRow->addStretch();
    m_font = new QComboBox(this);
    m_font->setObjectName(QStringLiteral("TipodeLetra"));
    m_font->addItems({QStringLiteral("Courier New"), QStringLiteral("MS Sans Serif"), QStringLiteral("Arial")});
    // textActivated fires only when the user picks an entry, not when refresh calls
    // setCurrentText.
    connect(m_font, &QComboBox::textActivated, this,
            [this](const QString& f) { forward([this, f] { m_window.TipodeLetra1Click(ss(f)); }); });
    m_size = new QSpinBox(this);
    m_size->setObjectName(QStringLiteral("TamanoFuente"));
    m_size->setRange(4, 72);
    // A size is forwarded only when it differs from the controller's, so the setValue inside
    // refresh, which uses the controller's size, is not sent back.
    connect(m_size, &QSpinBox::valueChanged, this, [this](int size) {
        if (size != m_window.fontSize)
            forward([this, size] { m_window.TamanoFuenteChange(size); });
    });
    fontRow->addWidget(m_font);
    fontRow->addWidget(m_size);
    layout->addLayout(fontRow);

    m_stack = new QStackedWidget(this);
    m_text = new QPlainTextEdit(m_stack);
    m_text->setObjectName(QStringLiteral("Reporte"));
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_chart = new QChartView(m_stack);
    m_chart->setObjectName(QStringLiteral("Grafica"));
    m_chart->setRenderHint(QPainter::Antialiasing);
    m_stack->addWidget(m_text);
    m_stack->addWidget(m_chart);
    layout->addWidget(m_stack, 1);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(2000);
    // While the controller's automatic flag is on, refresh keeps this 2-second timer running, and
    // each tick calls Timer1Timer.
    connect(m_timer, &QTimer::timeout, this, [this] { forward([this] { m_window.Timer1Timer(); }); });
    resize(1200, 700);
}

void BarrasView::refresh()
{
    DialogView::refresh();
    // The controller's page is zero-based, so page 0 of 3 reads "Página 1 de 3".
    m_page->setText(QString::fromUtf8("Página %1 de %2").arg(m_window.page + 1).arg(m_window.pages()));
    if (m_font->currentText() != qs(m_window.fontName))
        m_font->setCurrentText(qs(m_window.fontName));
    if (m_size->value() != m_window.fontSize)
        m_size->setValue(m_window.fontSize);
    if (m_window.automatic != m_timer->isActive()) {
        if (m_window.automatic)
            m_timer->start();
        else
            m_timer->stop();
    }
    // ChartKind::None means the text of the report's page is shown instead of a chart.
    if (m_window.showing == reports::ChartKind::None) {
        QStringList lines;
        for (const auto& line : m_window.pageLines())
            lines << qs(line.text());
        // fontFamily draws Arial and Courier New with Liberation Sans and Liberation Mono.
        QFont font(render::fontFamily(m_window.fontName), m_window.fontSize);
        m_text->setFont(font);
        QPalette palette = m_text->palette();
        palette.setColor(QPalette::Base, m_window.dark ? Qt::black : Qt::white);
        palette.setColor(QPalette::Text, m_window.dark ? Qt::white : Qt::black);
        m_text->setPalette(palette);
        QString text = lines.join(QLatin1Char('\n'));
        // The text is replaced only when it changed, so the scroll position survives a refresh
        // that leaves the page as it was.
        if (m_text->toPlainText() != text)
            m_text->setPlainText(text);
        m_stack->setCurrentWidget(m_text);
    } else {
        // QChartView::setChart releases the previous chart without deleting it, so the old chart
        // is deleted once the new one is in place.
        QChart* old = m_chart->chart();
        m_chart->setChart(render::makeReportChart(m_window.chartData()));
        delete old;
        m_stack->setCurrentWidget(m_chart);
    }
}

void BarrasView::saveChart()
{
    QFileDialog dialog(this, QString::fromUtf8("Guardar Gráfica"));
    dialog.setObjectName(QStringLiteral("GuardarGrafica"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("PNG (*.png)"));
    dialog.setDefaultSuffix(QStringLiteral("png"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString path = dialog.selectedFiles().front();
    // saveReportChartPng returns false when the file cannot be written, and the message is shown
    // through the controller's session.
    if (!render::saveReportChartPng(m_window.chartData(), path))
        forward([this, path] { m_window.session().message("No se Pudo Guardar el Archivo " + ss(path)); });
}

void BarrasView::saveWorkbook()
{
    QFileDialog dialog(this, QStringLiteral("Guardar como Excel"));
    dialog.setObjectName(QStringLiteral("GuardarExcel"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("Libro de Excel (*.xlsx)"));
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    std::string path = ss(dialog.selectedFiles().front());
    // Only the chosen path reaches the controller, which writes the workbook.
    forward([this, path] { m_window.GuardarExcel1Click(path); });
}

void BarrasView::reject()
{
    // Escape or closing the window goes to the same handler as "Salir".
    forward([this] { m_window.BotonSalirClick(); });
}

} // namespace gui
