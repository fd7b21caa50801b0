#include "catalogueview.h"

#include "shell/keys.h"
#include "shell/qtui.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace gui {

namespace {
// What a window manager adds around a window: borders and a title bar.
constexpr QSize kFrameAllowance(16, 48);
} // namespace

using catalogues::CatalogueWindow;
using catalogues::NavButton;
using catalogues::ToolButton;

namespace {

QColor focusColour()
{
    int c = catalogues::kFocusColour; // $00BBGGRR
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

} // namespace

CatalogueView::CatalogueView(CatalogueWindow& window, QtUi& ui)
    : QMainWindow(ui.mainWidget(), Qt::Window), View(window, ui), m_window(window)
{
    setObjectName(qs(window.className()));
    setWindowTitle(qs(window.caption));

    CatalogueWindow* w = &window;
    QMenu* archivo = menuBar()->addMenu(QStringLiteral("&Archivo"));
    QAction* nuevo =
        addCommand(archivo, "Nuevo1", "&Nuevo", QKeySequence(Qt::CTRL | Qt::Key_N), [w] { w->BotonNuevoClick(); });
    QAction* cambios = addCommand(archivo, "Modificar1", "&Modificar", QKeySequence(Qt::CTRL | Qt::Key_M),
                                  [w] { w->BotonCambiosClick(); });
    QAction* guardar = addCommand(archivo, "Guardar1", "&Guardar", QKeySequence(Qt::CTRL | Qt::Key_G),
                                  [w] { w->BotonGuardarClick(); });
    // Cancelling drops what was typed, so a refused value does not stand in its way.
    QAction* cancela = addCommand(archivo, "CancelaMovimiento1", "&Cancelar Movimiento", {}, {});
    connect(cancela, &QAction::triggered, this, [this] { forward([this] { m_window.CancelaMovimiento1Click(); }); });
    addCommand(archivo, "Eliminar1", "&Eliminar", {}, [w] { w->Eliminar1Click(); });
    archivo->addSeparator();
    QAction* salir = addCommand(archivo, "Salir1", "&Salir", {}, [w] { w->BotonSalirClick(); });

    QMenu* buscar = menuBar()->addMenu(QStringLiteral("&Buscar"));
    QAction* busca = addCommand(buscar, "Buscar1", "Busqueda &Rápida", QKeySequence(Qt::CTRL | Qt::Key_B),
                                [w] { w->BotonBuscarClick(); });
    addCommand(buscar, "BusquedaNoIndexada1", "Busqueda No &Indexada", {}, [w] { w->BusquedaNoIndexada1Click(); });

    QMenu* imprimir = menuBar()->addMenu(QStringLiteral("&Imprimir"));
    QAction* imprime = addCommand(imprimir, "Imprimir1", "&Imprimir", QKeySequence(Qt::CTRL | Qt::Key_I),
                                  [w] { w->BotonImprimirClick(); });
    QAction* preliminar =
        addCommand(imprimir, "Preliminar1", "&Vista Preliminar", {}, [w] { w->BotonPreliminarClick(); });
    addCommand(imprimir, "ElegirFormato1", "Elige Form&ato", {}, [w] { w->ElegirFormato1Click(); });
    addCommand(imprimir, "DisearFormato1", "Dise&ña Formato", {}, [w] { w->DisearFormato1Click(); });
    addCommand(imprimir, "ImprimeRango1", "Imprime &Rango", {}, [w] { w->ImprimeRango1Click(); });

    auto reports = window.reports();
    if (!reports.empty()) {
        QMenu* reportes = menuBar()->addMenu(QStringLiteral("&Reportes"));
        for (std::size_t i = 0; i < reports.size(); ++i)
            addCommand(reportes, QStringLiteral("Reporte%1").arg(i + 1), qs(reports[i]), {},
                       [w, i] { w->ReportClick(static_cast<int>(i)); });
    }
    QMenu* ayuda = menuBar()->addMenu(QStringLiteral("A&yuda"));
    addCommand(ayuda, "Temas1", "&Temas", QKeySequence(Qt::Key_F1 | Qt::SHIFT), [w] { w->Temas1Click(); });

    // The toolbar: the five buttons with their help topics, the navigator, the catalogue's own.
    m_toolbar = addToolBar(QStringLiteral("Herramientas"));
    m_toolbar->setObjectName(QStringLiteral("Herramientas"));
    m_toolbar->setMovable(false);
    // No menu of toolbars to hide: the toolbar is part of the window.
    setContextMenuPolicy(Qt::NoContextMenu);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    struct Button
    {
        QAction* action;
        const char* name;
        const char* caption;
        QStyle::StandardPixmap icon;
        ToolButton help;
    } buttons[] = {
        {cambios, "BotonCambios", "Cambios", QStyle::SP_FileDialogDetailedView, ToolButton::Cambios},
        {nuevo, "BotonNuevo", "Nuevo", QStyle::SP_FileIcon, ToolButton::Nuevo},
        {guardar, "BotonGuardar", "Guardar", QStyle::SP_DialogSaveButton, ToolButton::Guardar},
        {busca, "BotonBuscar", "Buscar", QStyle::SP_FileDialogContentsView, ToolButton::Buscar},
        {imprime, "BotonImprimir", "Imprimir", QStyle::SP_DesktopIcon, ToolButton::Imprimir},
    };
    for (const auto& b : buttons) {
        b.action->setIcon(style()->standardIcon(b.icon));
        b.action->setIconText(QString::fromUtf8(b.caption));
        m_toolbar->addAction(b.action);
        QWidget* button = m_toolbar->widgetForAction(b.action);
        button->setObjectName(QString::fromUtf8(b.name));
        ToolButton help = b.help;
        onRightButton(button, [this, help] { run([this, help] { m_window.toolbarHelp(help); }); });
    }
    preliminar->setIcon(style()->standardIcon(QStyle::SP_FileDialogInfoView));
    preliminar->setIconText(QStringLiteral("Preliminar"));
    m_toolbar->addAction(preliminar);
    m_toolbar->addSeparator();
    struct Nav
    {
        const char* name;
        const char* caption;
        QStyle::StandardPixmap icon;
        NavButton button;
    } navigator[] = {
        {"NavPrimero", "Primero", QStyle::SP_MediaSkipBackward, NavButton::First},
        {"NavAnterior", "Anterior", QStyle::SP_MediaSeekBackward, NavButton::Prior},
        {"NavSiguiente", "Siguiente", QStyle::SP_MediaSeekForward, NavButton::Next},
        {"NavUltimo", "Último", QStyle::SP_MediaSkipForward, NavButton::Last},
    };
    for (const auto& n : navigator) {
        QAction* a = m_toolbar->addAction(style()->standardIcon(n.icon), QString::fromUtf8(n.caption));
        a->setObjectName(QString::fromUtf8(n.name));
        a->setToolTip(QString::fromUtf8(n.caption));
        if (n.button == NavButton::First)
            a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Home));
        if (n.button == NavButton::Last)
            a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_End));
        a->setShortcutContext(Qt::WindowShortcut);
        // The navigator is a row of small buttons, as a record navigator is.
        if (auto* tool = qobject_cast<QToolButton*>(m_toolbar->widgetForAction(a)))
            tool->setToolButtonStyle(Qt::ToolButtonIconOnly);
        NavButton button = n.button;
        connect(a, &QAction::triggered, this,
                [this, button] { run([this, button] { m_window.NavegadorClick(button); }); });
    }
    for (auto& command : window.commands()) {
        m_toolbar->addSeparator();
        QAction* a = m_toolbar->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon), qs(command.caption));
        a->setObjectName(qs(command.button));
        // Also in the Archivo menu, so the keyboard reaches it (Alt+A).
        archivo->insertAction(salir, a);
        a->setText(qs(command.caption));
        a->setIconText(qs(command.caption));
        auto runCommand = command.run;
        connect(a, &QAction::triggered, this, [this, runCommand] { run(runCommand); });
    }
    assignAccessKeys(menuBar());
    m_toolbar->addSeparator();
    salir->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    salir->setIconText(QStringLiteral("Salir"));
    m_toolbar->addAction(salir);

    // The data panel: one labelled editor per field, in focus order.
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    std::vector<std::string> summary = window.summary();
    if (!summary.empty()) {
        auto* row = new QHBoxLayout;
        for (std::size_t i = 0; i < summary.size(); ++i) {
            auto* label = new QLabel(central);
            label->setObjectName(i == 0   ? QStringLiteral("Cargo")
                                 : i == 1 ? QStringLiteral("Abono")
                                          : QStringLiteral("Resumen%1").arg(i));
            QFont mono = label->font();
            mono.setFamily(QStringLiteral("Courier New"));
            mono.setBold(true);
            label->setFont(mono);
            row->addWidget(label);
            m_summary.push_back(label);
        }
        row->addStretch();
        layout->addLayout(row);
    }
    buildPanel(central);
    layout->addWidget(m_panel, 1);

    auto* help = new QFrame(central);
    help->setFrameShape(QFrame::StyledPanel);
    auto* helpLayout = new QVBoxLayout(help);
    m_uno = new QLabel(help);
    m_uno->setObjectName(QStringLiteral("uno"));
    m_dos = new QLabel(help);
    m_dos->setObjectName(QStringLiteral("dos"));
    helpLayout->addWidget(m_uno);
    helpLayout->addWidget(m_dos);
    layout->addWidget(help);
    setCentralWidget(central);
    // As large as the fields need, within the screen (its title bar and frame included).
    // The scroll area hints at a bounded size: the fields' own size counts instead.
    int frame = 2 * m_panel->frameWidth();
    QSize wanted = sizeHint() - m_panel->sizeHint() + m_panel->widget()->sizeHint() + QSize(frame, frame);
    wanted = wanted.expandedTo(QSize(m_toolbar->sizeHint().width() + 24, 0));
    QSize room = screen()->availableGeometry().size() - QSize(kFrameAllowance.width(), kFrameAllowance.height());
    resize(wanted.boundedTo(room));
    refresh();
}

QAction* CatalogueView::addCommand(QMenu* menu, const QString& name, const QString& caption,
                                   const QKeySequence& shortcut, std::function<void()> handler)
{
    std::function<void()> trigger;
    if (handler)
        trigger = [this, handler] { run(handler); };
    return addMenuCommand(menu, name, caption, shortcut, std::move(trigger));
}

QAction* CatalogueView::action(const QString& name) const
{
    return findChild<QAction*>(name);
}

QWidget* CatalogueView::fieldWidget(int index) const
{
    if (index < 1 || index > static_cast<int>(m_editors.size()))
        return nullptr;
    return m_editors[static_cast<std::size_t>(index - 1)];
}

QLineEdit* CatalogueView::editor(int index) const
{
    return qobject_cast<QLineEdit*>(fieldWidget(index));
}

int CatalogueView::editorIndex(QObject* object) const
{
    for (std::size_t i = 0; i < m_editors.size(); ++i)
        if (m_editors[i] == object)
            return static_cast<int>(i) + 1;
    return 0;
}

namespace {
// A catalogue with more fields than this shows them in two columns, so that its window fits a
// 1366×768 screen without scrolling.
constexpr int kOneColumnFields = 10;
// Editors are wide enough for this many capitals of their field (an RFC, a CURP); wider fields
// scroll inside their editor.
constexpr int kWidestEditor = 32;
} // namespace

QWidget* CatalogueView::addLineField(int i, QWidget* page)
{
    const auto& f = m_window.field(i);
    Field field{QString::fromUtf8(f.editor),
                QString::fromUtf8(f.caption),
                nullptr,
                false,
                [this, i] { return m_window.fieldText(i); },
                [this, i](const std::string& text) {
                    bool taken = text == m_window.fieldText(i);
                    if (!taken)
                        call([&] { taken = m_window.setFieldText(i, text); });
                    return taken;
                }};
    QLineEdit* edit = m_form->add(field);
    edit->setAutoFillBackground(true);
    int letters = std::clamp(m_window.fieldWidth(i), 4, kWidestEditor);
    QMargins margins = edit->textMargins();
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QString(letters, QLatin1Char('N'))) + margins.left() +
                          margins.right() + 12);
    if (f.eachKey) {
        // The text reaches the record with every keystroke, so what the window shows meanwhile
        // (the key's length) follows the typing.
        connect(edit, &QLineEdit::textEdited, this,
                [this, i](const QString& text) { run([this, i, text] { m_window.FieldChange(i, ss(text)); }); });
    }
    if (f.suffix[0]) {
        // "%" after the commission: the editor and its suffix share the field's cell.
        int row = -1;
        QFormLayout::ItemRole role;
        m_form->layout()->getWidgetPosition(edit, &row, &role);
        m_form->layout()->removeWidget(edit);
        auto* cell = new QWidget(page);
        auto* h = new QHBoxLayout(cell);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(edit);
        h->addWidget(new QLabel(QString::fromUtf8(f.suffix), cell));
        h->addStretch();
        m_form->layout()->setWidget(row, QFormLayout::FieldRole, cell);
    }
    return edit;
}

QWidget* CatalogueView::addCheckField(int i, QWidget* page)
{
    const auto& f = m_window.field(i);
    auto* box = new QCheckBox(QString::fromUtf8(f.caption), page);
    box->setObjectName(QString::fromUtf8(f.editor));
    m_form->layout()->addRow(QString(), box);
    connect(box, &QCheckBox::clicked, this, [this, i](bool on) { run([this, i, on] { m_window.setChecked(i, on); }); });
    return box;
}

QWidget* CatalogueView::addPictureField(int i, QWidget* page)
{
    const auto& f = m_window.field(i);
    auto* panel = new QLabel(page);
    panel->setObjectName(QString::fromUtf8(f.editor));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setAlignment(Qt::AlignCenter);
    panel->setMinimumSize(160, 120);
    panel->setWordWrap(true);
    m_form->layout()->addRow(QString::fromUtf8(f.caption), panel);
    return panel;
}

void CatalogueView::buildPanel(QWidget* parent)
{
    m_panel = new QScrollArea(parent);
    m_panel->setObjectName(QStringLiteral("Panel"));
    m_panel->setWidgetResizable(true);
    // Page Up and Page Down belong to the window (next and previous record), not to scrolling.
    m_panel->setFocusPolicy(Qt::NoFocus);
    auto* page = new QWidget(m_panel);
    auto* columns = new QHBoxLayout(page);
    auto newColumn = [&] {
        auto* column = new QWidget(page);
        columns->addWidget(column, 0, Qt::AlignTop);
        return column;
    };
    QWidget* column = newColumn();
    m_form = std::make_unique<FormBuilder>(column);
    m_form->layout()->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    int count = m_window.fieldCount();
    int perColumn = count > kOneColumnFields ? (count + 1) / 2 : count;
    for (int i = 1; i <= count; ++i) {
        if (i == perColumn + 1) {
            columns->addSpacing(fontMetrics().horizontalAdvance(QLatin1Char('M')) * 2);
            column = newColumn();
            m_form->continueOn(column);
            m_form->layout()->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
        }
        QWidget* w = nullptr;
        switch (m_window.field(i).kind) {
        case catalogues::FieldKind::Check:
            w = addCheckField(i, column);
            break;
        case catalogues::FieldKind::Picture:
            w = addPictureField(i, column);
            break;
        case catalogues::FieldKind::Edit:
        case catalogues::FieldKind::ReadOnly:
            w = addLineField(i, column);
            break;
        }
        w->installEventFilter(this);
        m_editors.push_back(w);
    }
    columns->addStretch();
    m_panel->setWidget(page);
}

void CatalogueView::run(const std::function<void()>& handler)
{
    // A value the controller refused stays in its editor and the command waits for it.
    if (!m_form->commit()) {
        refresh();
        return;
    }
    forward(handler);
}

void CatalogueView::refreshField(int i)
{
    QWidget* w = fieldWidget(i);
    bool typing = m_window.panelEnabled;
    w->setFocusPolicy(typing ? Qt::StrongFocus : Qt::NoFocus);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        // A locked panel still shows the record legibly; its editors only take no input.
        edit->setReadOnly(!typing || m_window.field(i).kind == catalogues::FieldKind::ReadOnly);
        // Setting the length again would drop the editor's selection and its typed state.
        int width = m_window.fieldWidth(i);
        if (int length = width > 0 ? width : 32767; edit->maxLength() != length)
            edit->setMaxLength(length);
        QPalette palette = edit->parentWidget()->palette();
        if (typing && i == m_window.focusIndex)
            palette.setColor(QPalette::Base, focusColour());
        edit->setPalette(palette);
    } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
        box->setEnabled(typing);
        box->setChecked(m_window.isChecked(i));
    } else if (auto* panel = qobject_cast<QLabel*>(w)) {
        QString caption = qs(m_window.pictureCaption(i));
        QPixmap picture;
        std::string path = m_window.picturePath(i);
        if (!path.empty())
            picture.load(qs(path));
        if (picture.isNull()) {
            panel->setPixmap(QPixmap());
            panel->setText(caption);
        } else {
            panel->setPixmap(picture.scaled(panel->minimumSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        }
        panel->setToolTip(caption);
    }
}

void CatalogueView::refresh()
{
    m_refreshing = true;
    setWindowTitle(qs(m_window.caption));
    const catalogues::Switches& s = m_window.switches;
    struct Switch
    {
        const char* action;
        bool on;
    } switches[] = {{"Modificar1", s.change},     {"Nuevo1", s.nuevo},
                    {"Guardar1", s.save},         {"CancelaMovimiento1", s.cancelEntry},
                    {"Imprimir1", s.print},       {"Preliminar1", s.print},
                    {"Buscar1", s.search},        {"NavPrimero", s.navigator},
                    {"NavAnterior", s.navigator}, {"NavSiguiente", s.navigator},
                    {"NavUltimo", s.navigator}};
    for (const auto& sw : switches)
        if (QAction* a = action(QString::fromUtf8(sw.action)))
            a->setEnabled(sw.on);
    // Editors are locked before their texts are refreshed: a locked editor shows the record, not
    // what was typed into it before the entry was abandoned.
    for (int i = 1; i <= static_cast<int>(m_editors.size()); ++i)
        refreshField(i);
    m_form->refresh();
    m_uno->setText(qs(m_window.uno));
    m_dos->setText(qs(m_window.dos));
    std::vector<std::string> summary = m_window.summary();
    for (std::size_t i = 0; i < m_summary.size() && i < summary.size(); ++i)
        m_summary[i]->setText(qs(summary[i]));
    // The typing goes where the highlight is. A message box that just closed leaves the window
    // inactive until the window manager activates it again, and the activation gives the focus
    // back to the window's focus widget: that is the one to set, active window or not.
    if (m_window.panelEnabled) {
        if (QWidget* w = fieldWidget(m_window.focusIndex); w && focusWidget() != w) {
            w->setFocus(Qt::OtherFocusReason);
            if (auto* edit = qobject_cast<QLineEdit*>(w))
                edit->selectAll();
        }
    } else if (editorIndex(focusWidget()) != 0) {
        // A locked editor keeps no focus: the window's keys go to the window.
        setFocus(Qt::OtherFocusReason);
    }
    m_refreshing = false;
}

bool CatalogueView::eventFilter(QObject* watched, QEvent* event)
{
    int index = editorIndex(watched);
    if (index == 0)
        return QMainWindow::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        int code = virtualKey(static_cast<QKeyEvent*>(event)->key());
        // The page keys are the window's (records), before the scroll area around the editors
        // takes them for scrolling.
        if (code == vk::kPageDown || code == vk::kPageUp) {
            run([this, code] { m_window.FormKeyDown(code); });
            return true;
        }
        if (code != vk::kEnter && code != vk::kDown && code != vk::kUp && code != vk::kF1 && code != vk::kF2)
            break;
        run([this, code] { m_window.FieldKeyDown(code); });
        return true;
    }
    case QEvent::FocusIn: {
        auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus the view gives itself, or that comes back with the window, is no move.
        if (m_refreshing || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
            reason == Qt::OtherFocusReason)
            break;
        if (index != m_window.focusIndex)
            run([this, index] { m_window.focusField(index); });
        // The focus went back (a refused value, the empty key): this editor never gets it.
        if (QApplication::focusWidget() != watched)
            return true;
        break;
    }
    case QEvent::MouseButtonPress:
        forward([this, index] { m_window.MouseDownField(index); });
        break;
    case QEvent::MouseButtonDblClick:
        if (m_window.field(index).kind == catalogues::FieldKind::Picture) {
            run([this, index] { m_window.PictureDblClick(index); });
            return true;
        }
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void CatalogueView::keyPressEvent(QKeyEvent* event)
{
    int code = virtualKey(event->key());
    if (code == vk::kPageDown || code == vk::kPageUp || code == vk::kEscape) {
        run([this, code] { m_window.FormKeyDown(code); });
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void CatalogueView::closeEvent(QCloseEvent* event)
{
    if (!m_window.visible) {
        event->accept();
        return;
    }
    // A refused value stays on screen: the person corrects it or cancels the entry first.
    bool mayClose = m_form->commit();
    if (mayClose)
        forward([&] { mayClose = m_window.FormCloseQuery(); });
    else
        refresh();
    if (!mayClose) {
        event->ignore();
        return;
    }
    m_window.visible = false;
    event->accept();
}

} // namespace gui
