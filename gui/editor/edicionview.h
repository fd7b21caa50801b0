#pragma once
// The view of TFormaEdicion: the format editor (text, field list, syntax colours, live preview
// beside it) or the preview viewer (page, zoom, notes, image, print), as the controller's mode
// says. Everything it shows comes from the controller; it only draws and forwards.
#include "shell/view.h"

#include "formats/campos.h"
#include "formats/edicion.h"

#include <QImage>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTimer;
class QToolBar;
class QWidget;

namespace gui {

class FormatHighlighter;

class EdicionView : public DialogView
{
    Q_OBJECT
public:
    EdicionView(formats::TFormaEdicion& window, QtUi& ui);
    void refresh() override;

    // The milliseconds the live preview waits after the last key before it runs the format.
    static constexpr int kLiveDelay = 400;

protected:
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildEditor();
    QWidget* buildViewer();
    void save();
    void textEdited();
    void runLivePreview();
    void showEditorText();
    void drawLive();
    void drawSheet();
    void saveImage();
    QImage pageImage(const std::vector<formats::PreviewRecord>& records, int page, double dotsPerInch) const;

    formats::TFormaEdicion& m_window;
    bool m_refreshing = false;

    // editor
    QWidget* m_editor;
    QToolBar* m_editorTools;
    QPlainTextEdit* m_code;
    FormatHighlighter* m_highlighter;
    QLabel* m_lineCounter;
    QListWidget* m_fields;
    QWidget* m_live;
    QComboBox* m_liveTable;
    QLineEdit* m_liveDocument;
    QSpinBox* m_livePage;
    QLabel* m_liveSheet;
    QLabel* m_liveMessage;
    QTimer* m_liveTimer;

    // viewer
    QWidget* m_viewer;
    QSpinBox* m_page;
    QLabel* m_pages;
    QLineEdit* m_comment;
    QScrollArea* m_scroll;
    QLabel* m_sheet;
    QImage m_sheetImage;
};

// TFormaCampos: the table, its field list, Aceptar and Cancelar.
class CamposView : public DialogView
{
    Q_OBJECT
public:
    CamposView(formats::TFormaCampos& window, QtUi& ui);
    void refresh() override;

protected:
    void reject() override;

private:
    formats::TFormaCampos& m_window;
    QComboBox* m_table;
    QListWidget* m_list;
};

void registerEditorViews(QtUi& ui);

} // namespace gui
