/*
 * Builds the Qt dialogs for four maintenance controllers: selective reindexing, full maintenance
 * and reindexing, backup/restore/create, and record verification. Each constructor lays out the
 * widgets and writes user edits and checkbox clicks straight into the controller's public fields.
 * Button clicks go through forward() to the controller's click handlers. Each refresh() calls
 * DialogView::refresh() and then copies the controller's fields back into the widgets. The helpers
 * in the anonymous namespace keep those refreshes from disturbing the user: lists are rebuilt only
 * when their text changed, and an edit that has focus is never overwritten.
 */
#include "maintenanceviews.h"

#include "shell/keys.h"

#include "maintenance/reindexa.h"
#include "maintenance/reindexatodo.h"
#include "maintenance/respaldo.h"
#include "maintenance/verifica.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace gui {

namespace {

// Every bar gets the fixed range 0 to 100, so the controller's progress fields are shown on that
// scale; a value of 50 fills half the bar.
QProgressBar* progressBar(const char* name, QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(name);
    bar->setRange(0, 100);
    return bar;
}

QLineEdit* lineEdit(const char* name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

QListWidget* list(const char* name, QWidget* parent)
{
    auto* l = new QListWidget(parent);
    l->setObjectName(name);
    return l;
}

// Compares the whole new text with what the widget already shows, and clears and reloads only when
// they differ, since clear() drops the selection and scroll position. For example, a list holding
// A and B stays untouched while the controller still has A and B. If the controller gains C, the
// list is emptied and refilled with three items.
void showLines(QListWidget* widget, const std::vector<std::string>& lines)
{
    QStringList items;
    for (const std::string& l : lines)
        items << qs(l);
    QStringList current;
    for (int i = 0; i < widget->count(); ++i)
        current << widget->item(i)->text();
    if (current != items) {
        widget->clear();
        widget->addItems(items);
    }
}

// Index lines are reduced to their text() and then follow the same compare-before-reload rule.
void showLines(QListWidget* widget, const std::vector<maintenance::IndexLine>& lines)
{
    std::vector<std::string> text;
    for (const auto& l : lines)
        text.push_back(l.text());
    showLines(widget, text);
}

// An edit with keyboard focus is left alone, so a refresh during typing cannot replace the user's
// text or move the cursor. An unchanged text is not set again either.
void setText(QLineEdit* edit, const std::string& text)
{
    if (!edit->hasFocus() && edit->text() != qs(text))
        edit->setText(qs(text));
}

} // namespace

// ---- Reindexa ---------------------------------------------------------------------------------

ReindexaView::ReindexaView(maintenance::TFormaReindexa& controller, QtUi& ui)
    : DialogView(controller, ui), m_form(controller), m_fecha(lineEdit("FechaProceso", this)),
      m_avance(progressBar("Avance", this)), m_estado(new QLabel(this))
{
    auto* layout = new QVBoxLayout(this);
    auto* boxes = new QGroupBox(QString::fromUtf8("Tablas"), this);
    auto* grid = new QGridLayout(boxes);
    // The group table decides how many checkboxes exist. Each checkbox's index g is also its slot
    // in the controller's marcados, which must have at least as many entries as there are groups.
    const auto& groups = maintenance::TFormaReindexa::groups();
    for (std::size_t g = 0; g < groups.size(); ++g) {
        auto* box = new QCheckBox(QString::fromUtf8(groups[g].caption), boxes);
        box->setObjectName(groups[g].box);
        // Fills columns of six from the top: g = 7 goes to row 1, column 1, and g = 13 goes to row
        // 1, column 2.
        grid->addWidget(box, static_cast<int>(g % 6), static_cast<int>(g / 6));
        // clicked fires only for user clicks, not for setChecked in refresh(), so refreshing never
        // writes back into marcados. The write happens directly, without forward().
        connect(box, &QCheckBox::clicked, this, [this, g](bool on) { m_form.marcados[g] = on; });
        m_groups.push_back(box);
    }
    layout->addWidget(boxes);
    auto* date = new QFormLayout;
    date->addRow("Fecha de Proceso:", m_fecha);
    // textEdited, unlike textChanged, ignores the setText calls made by refresh(), so only typing
    // updates fechaProceso.
    connect(m_fecha, &QLineEdit::textEdited, this, [this](const QString& t) { m_form.fechaProceso = ss(t); });
    layout->addLayout(date);
    layout->addWidget(m_avance);
    m_estado->setObjectName("Estado");
    layout->addWidget(m_estado);
    auto* buttons = new QHBoxLayout;
    auto* reindexa = makeButton("&Reindexa", "BotonReindexa", this);
    auto* compacta = makeButton("&Compactar", "BotonCompacta", this);
    auto* cierra = makeButton("   C&ierra      ", "BitBtn3", this);
    // Button handlers run through forward(), while the field edits above write the controller's
    // state directly.
    connect(reindexa, &QPushButton::clicked, this, [this] { forward([this] { m_form.BotonReindexaClick(); }); });
    connect(compacta, &QPushButton::clicked, this, [this] { forward([this] { m_form.BotonCompactaClick(); }); });
    connect(cierra, &QPushButton::clicked, this, [this] { forward([this] { m_form.BitBtn3Click(); }); });
    buttons->addWidget(reindexa);
    buttons->addWidget(compacta);
    buttons->addStretch();
    buttons->addWidget(cierra);
    layout->addLayout(buttons);
}

void ReindexaView::refresh()
{
    DialogView::refresh();
    // m_groups was filled in group order, so index g reads the same marcados slot that its
    // checkbox writes.
    for (std::size_t g = 0; g < m_groups.size(); ++g)
        m_groups[g]->setChecked(m_form.marcados[g]);
    setText(m_fecha, m_form.fechaProceso);
    m_avance->setValue(m_form.avance);
    m_estado->setText(qs(m_form.estado));
}

// ---- Mantenimiento y Reindexado -----------------------------------------------------------------

ReindexaTodoView::ReindexaTodoView(maintenance::TFormaReindexaTodo& controller, QtUi& ui)
    : DialogView(controller, ui), m_form(controller), m_ruta(lineEdit("EditRuta", this)),
      m_tablas(list("FileListBox1", this)), m_reconstruidas(list("ListBox1", this)),
      m_definiciones(list("Memo1", this)), m_faltantes(list("Memo2", this)), m_working(new QWidget(this)),
      m_avance(progressBar("Avance", this)), m_estado(new QLabel(this))
{
    auto* layout = new QVBoxLayout(this);
    auto* path = new QFormLayout;
    path->addRow("Directorio:", m_ruta);
    // editingFinished fires on Enter or when the edit loses focus. The path is stored first, so
    // EditRutaExit already sees the new value.
    connect(m_ruta, &QLineEdit::editingFinished, this, [this] {
        m_form.editRuta = ss(m_ruta->text());
        forward([this] { m_form.EditRutaExit(); });
    });
    layout->addLayout(path);

    auto* lists = new QHBoxLayout;
    auto* tables = new QGroupBox("Tablas", this);
    (new QVBoxLayout(tables))->addWidget(m_tablas);
    auto* done = new QGroupBox("Reindexadas", this);
    (new QVBoxLayout(done))->addWidget(m_reconstruidas);
    lists->addWidget(tables);
    lists->addWidget(done);
    layout->addLayout(lists);

    // The working lists, shown with F12 and hidden with F11.
    auto* working = new QHBoxLayout(m_working);
    working->setContentsMargins(0, 0, 0, 0);
    auto* definitions = new QGroupBox(QString::fromUtf8("Definiciones"), m_working);
    (new QVBoxLayout(definitions))->addWidget(m_definiciones);
    auto* missing = new QGroupBox("Faltantes", m_working);
    (new QVBoxLayout(missing))->addWidget(m_faltantes);
    working->addWidget(definitions);
    working->addWidget(missing);
    auto* hidden = new QVBoxLayout;
    auto* lee = makeButton("Lee indices", "BitBtn1", m_working);
    auto* guarda = makeButton("Guarda Archivo", "BitBtn4", m_working);
    connect(lee, &QPushButton::clicked, this, [this] { forward([this] { m_form.BitBtn1Click(); }); });
    connect(guarda, &QPushButton::clicked, this, [this] { forward([this] { m_form.BitBtn4Click(); }); });
    hidden->addWidget(lee);
    hidden->addWidget(guarda);
    hidden->addStretch();
    working->addLayout(hidden);
    layout->addWidget(m_working);

    auto* options = new QHBoxLayout;
    // The captions, the object names CheckBox1 to CheckBox3 and the fields array in the lambda
    // share one order. refresh() reads the fields back into m_options in that same order.
    const char* captions[] = {"Reindexar al Inicio", "Repaldar al Inicio", "Repaldar al Final"};
    for (int i = 0; i < 3; ++i) {
        auto* box = new QCheckBox(captions[i], this);
        box->setObjectName(QString("CheckBox%1").arg(i + 1));
        connect(box, &QCheckBox::clicked, this, [this, i](bool on) {
            // Rebuilt on each click from the captured index i: 0 selects reindexarAlInicio, 1
            // respaldarAlInicio and 2 respaldarAlFinal.
            bool* fields[] = {&m_form.reindexarAlInicio, &m_form.respaldarAlInicio, &m_form.respaldarAlFinal};
            *fields[i] = on;
        });
        options->addWidget(box);
        m_options.push_back(box);
    }
    layout->addLayout(options);
    layout->addWidget(m_avance);
    m_estado->setObjectName("Estado");
    layout->addWidget(m_estado);

    auto* buttons = new QHBoxLayout;
    struct Button
    {
        const char* caption;
        const char* name;
        void (maintenance::TFormaReindexaTodo::*handler)();
    };
    // Each row pairs a caption and object name with the controller member to call, so adding a
    // button means adding a row here.
    const Button list[] = {
        {"Reindexa", "BitBtn2", &maintenance::TFormaReindexaTodo::BitBtn2Click},
        {"Checa", "BitBtn6", &maintenance::TFormaReindexaTodo::BitBtn6Click},
        {"Reindexa Incompletos", "BitBtn7", &maintenance::TFormaReindexaTodo::BitBtn7Click},
        {"Borra Temporales", "BitBtn5", &maintenance::TFormaReindexaTodo::BitBtn5Click},
        {"&Registros", "BitBtn10", &maintenance::TFormaReindexaTodo::BitBtn10Click},
        {"Cierra", "BitBtn3", &maintenance::TFormaReindexaTodo::BitBtn3Click},
    };
    for (const Button& b : list) {
        auto* button = makeButton(b.caption, b.name, this);
        // The member pointer is copied into the lambda by value, because list and b are locals of
        // the constructor and are gone before any click arrives.
        auto handler = b.handler;
        connect(button, &QPushButton::clicked, this,
                [this, handler] { forward([this, handler] { (m_form.*handler)(); }); });
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    setMinimumWidth(640);
}

void ReindexaTodoView::refresh()
{
    DialogView::refresh();
    setText(m_ruta, m_form.editRuta);
    showLines(m_tablas, m_form.tablas);
    showLines(m_reconstruidas, m_form.reconstruidas);
    showLines(m_definiciones, m_form.definiciones);
    showLines(m_faltantes, m_form.faltantes);
    // The working lists and their two buttons are shown or hidden only from listasVisibles. F11
    // and F12 reach the controller through keyPressEvent, so the lists' visibility changes only
    // when refresh() runs.
    m_working->setVisible(m_form.listasVisibles);
    m_options[0]->setChecked(m_form.reindexarAlInicio);
    m_options[1]->setChecked(m_form.respaldarAlInicio);
    m_options[2]->setChecked(m_form.respaldarAlFinal);
    m_avance->setValue(m_form.avance);
    m_estado->setText(qs(m_form.estado));
}

void ReindexaTodoView::keyPressEvent(QKeyEvent* event)
{
    // Only F11 and F12, after the Qt key is mapped to the vk codes, are handed to the controller's
    // FormKeyDown and accepted. Every other key keeps DialogView's handling.
    int key = virtualKey(event->key());
    if (key == vk::kF11 || key == vk::kF12) {
        forward([this, key] { m_form.FormKeyDown(key); });
        event->accept();
        return;
    }
    DialogView::keyPressEvent(event);
}

// ---- Respaldo -------------------------------------------------------------------------------------

RespaldoView::RespaldoView(maintenance::TFormaRespaldo& controller, QtUi& ui)
    : DialogView(controller, ui), m_form(controller), m_pages(new QTabWidget(this))
{
    m_pages->setObjectName("Paginas");
    auto* layout = new QVBoxLayout(this);
    auto* warning = new QLabel(QString::fromUtf8(maintenance::TFormaRespaldo::kWarning1) + "\n" +
                                   QString::fromUtf8(maintenance::TFormaRespaldo::kWarning2),
                               this);
    warning->setObjectName("Advertencia");
    warning->setStyleSheet("color: #a00000; font-weight: bold;");
    layout->addWidget(warning);
    layout->addWidget(m_pages);

    // Binds an edit to one std::string member of the controller through a member pointer. Only
    // user typing, not refresh(), triggers the write.
    auto bind = [this](QLineEdit* edit, std::string maintenance::TFormaRespaldo::*field) {
        connect(edit, &QLineEdit::textEdited, this, [this, field](const QString& t) { m_form.*field = ss(t); });
    };
    auto page = [this](const char* title) {
        auto* w = new QWidget(m_pages);
        m_pages->addTab(w, QString::fromUtf8(title));
        return w;
    };
    // Adds a right-aligned pair of buttons to a page, with the page widget as parent. The go
    // button calls run and the stop button calls cancel, both through forward().
    auto buttonsRow = [this](QWidget* parent, QVBoxLayout* into, const char* caption, const char* name,
                             void (maintenance::TFormaRespaldo::*run)(), const char* cancelName,
                             void (maintenance::TFormaRespaldo::*cancel)()) {
        auto* row = new QHBoxLayout;
        auto* go = makeButton(QString::fromUtf8(caption), name, parent);
        auto* stop = makeButton("&Cancelar", cancelName, parent);
        connect(go, &QPushButton::clicked, this, [this, run] { forward([this, run] { (m_form.*run)(); }); });
        connect(stop, &QPushButton::clicked, this, [this, cancel] { forward([this, cancel] { (m_form.*cancel)(); }); });
        row->addStretch();
        row->addWidget(go);
        row->addWidget(stop);
        into->addLayout(row);
    };

    {
        QWidget* w = page("Respaldar");
        auto* v = new QVBoxLayout(w);
        auto* form = new QFormLayout;
        m_fuente = lineEdit("DirectorioFuente", w);
        m_destino = lineEdit("DirectorioDestino", w);
        bind(m_fuente, &maintenance::TFormaRespaldo::directorioFuente);
        bind(m_destino, &maintenance::TFormaRespaldo::directorioDestino);
        form->addRow("Directorio Fuente:", m_fuente);
        form->addRow("Directorio Destino:", m_destino);
        v->addLayout(form);
        m_normal = new QRadioButton("Normal", w);
        m_normal->setObjectName("Normal");
        m_comprimido = new QRadioButton("Comprimido (un archivo .zip con sumas de verificación)", w);
        m_comprimido->setObjectName("Comprimido");
        // Each radio button sets both flags, so after a click the controller never holds normal
        // and comprimido as true together.
        connect(m_normal, &QRadioButton::clicked, this, [this] {
            m_form.normal = true;
            m_form.comprimido = false;
        });
        connect(m_comprimido, &QRadioButton::clicked, this, [this] {
            m_form.normal = false;
            m_form.comprimido = true;
        });
        v->addWidget(m_normal);
        v->addWidget(m_comprimido);
        // Each of the three pages has its own bar: Avance2 here for backing up, Avance on
        // Restaurar and Avance4 on Crear Bases de Datos. refresh() binds each one to its own
        // controller field.
        m_avance2 = progressBar("Avance2", w);
        v->addWidget(m_avance2);
        v->addStretch();
        buttonsRow(w, v, "&Aceptar", "Ejecutar", &maintenance::TFormaRespaldo::EjecutarClick, "BitBtn1",
                   &maintenance::TFormaRespaldo::BitBtn1Click);
    }
    {
        QWidget* w = page("Restaurar");
        auto* v = new QVBoxLayout(w);
        auto* form = new QFormLayout;
        m_fue = lineEdit("DirectorioFue", w);
        m_des = lineEdit("DirectorioDes", w);
        bind(m_fue, &maintenance::TFormaRespaldo::directorioFue);
        bind(m_des, &maintenance::TFormaRespaldo::directorioDes);
        form->addRow("Directorio Fuente (o archivo .zip):", m_fue);
        form->addRow("Directorio Destino:", m_des);
        v->addLayout(form);
        m_avance = progressBar("Avance", w);
        v->addWidget(m_avance);
        v->addStretch();
        buttonsRow(w, v, "&Aceptar", "Aceptar", &maintenance::TFormaRespaldo::AceptarClick, "BitBtn2",
                   &maintenance::TFormaRespaldo::BitBtn2Click);
    }
    {
        QWidget* w = page("Crear Bases de Datos");
        auto* v = new QVBoxLayout(w);
        auto* form = new QFormLayout;
        m_directorio2 = lineEdit("Directorio2", w);
        bind(m_directorio2, &maintenance::TFormaRespaldo::directorio2);
        form->addRow("Directorio Nuevo:", m_directorio2);
        v->addLayout(form);
        m_avance4 = progressBar("Avance4", w);
        v->addWidget(m_avance4);
        v->addStretch();
        buttonsRow(w, v, "&Iniciar", "BitBtn5", &maintenance::TFormaRespaldo::BitBtn5Click, "BitBtn6",
                   &maintenance::TFormaRespaldo::BitBtn6Click);
    }
    setMinimumWidth(560);
}

// Updates all three pages on every call, whatever tab is showing, so a hidden tab is already
// current when the user switches to it.
void RespaldoView::refresh()
{
    DialogView::refresh();
    setText(m_fuente, m_form.directorioFuente);
    setText(m_destino, m_form.directorioDestino);
    m_normal->setChecked(m_form.normal);
    m_comprimido->setChecked(m_form.comprimido);
    m_avance2->setValue(m_form.avance2);
    setText(m_fue, m_form.directorioFue);
    setText(m_des, m_form.directorioDes);
    m_avance->setValue(m_form.avance);
    setText(m_directorio2, m_form.directorio2);
    m_avance4->setValue(m_form.avance4);
}

// ---- Verifica Registros ---------------------------------------------------------------------------

VerificaView::VerificaView(maintenance::TFormaVerificaRegistros& controller, QtUi& ui)
    : DialogView(controller, ui), m_form(controller), m_edit1(lineEdit("Edit1", this)),
      m_archivos(list("FileListBox1", this)), m_fallidas(list("FileListBox2", this)), m_label1(new QLabel(this)),
      m_label2(new QLabel(this)), m_progreso(progressBar("Progreso", this))
{
    auto* layout = new QVBoxLayout(this);
    // The edit is read-only and no edit signal is connected, so edit1 only flows from the
    // controller to the widget.
    m_edit1->setReadOnly(true);
    layout->addWidget(m_edit1);
    auto* lists = new QHBoxLayout;
    lists->addWidget(m_archivos);
    lists->addWidget(m_fallidas);
    layout->addLayout(lists);
    m_label1->setObjectName("Label1");
    m_label2->setObjectName("Label2");
    layout->addWidget(m_label1);
    layout->addWidget(m_label2);
    layout->addWidget(m_progreso);
    auto* row = new QHBoxLayout;
    auto* go = makeButton("&Verifica Registros", "BitBtn4", this);
    auto* cancel = makeButton("Cancelar", "BitBtn5", this);
    connect(go, &QPushButton::clicked, this, [this] { forward([this] { m_form.BitBtn4Click(); }); });
    connect(cancel, &QPushButton::clicked, this, [this] { forward([this] { m_form.BitBtn5Click(); }); });
    row->addStretch();
    row->addWidget(go);
    row->addWidget(cancel);
    layout->addLayout(row);
    setMinimumWidth(480);
}

// Follows the same order as the other views: the base refresh first, then the edit, both lists,
// the labels and the progress bar.
void VerificaView::refresh()
{
    DialogView::refresh();
    setText(m_edit1, m_form.edit1);
    showLines(m_archivos, m_form.archivos);
    showLines(m_fallidas, m_form.fallidas);
    m_label1->setText(qs(m_form.label1));
    m_label2->setText(qs(m_form.label2));
    m_progreso->setValue(m_form.progreso);
}

} // namespace gui
