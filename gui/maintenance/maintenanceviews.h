/*
 * Declares the four maintenance dialog views. Each is a DialogView bound by reference to one
 * maintenance controller for its whole life, and each holds raw pointers to its Qt widgets. Each
 * overrides refresh().
 */
#pragma once
// Humble views of the maintenance windows: widgets that show the controllers' fields and hand
// every click to their handlers.
#include "shell/view.h"

#include <vector>

// Forward declarations are enough here because the views hold only pointers to these widgets, so
// includers need no Qt widget headers.
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace maintenance {
// The controllers are only referenced by the views, so their declarations can wait for the source
// files.
class TFormaReindexa;
class TFormaReindexaTodo;
class TFormaRespaldo;
class TFormaVerificaRegistros;
} // namespace maintenance

namespace gui {

class ReindexaView : public DialogView
{
    Q_OBJECT
public:
    ReindexaView(maintenance::TFormaReindexa& controller, QtUi& ui);
    void refresh() override;

private:
    maintenance::TFormaReindexa& m_form;
    std::vector<QCheckBox*> m_groups;
    QLineEdit* m_fecha;
    QProgressBar* m_avance;
    QLabel* m_estado;
};

class ReindexaTodoView : public DialogView
{
    Q_OBJECT
public:
    ReindexaTodoView(maintenance::TFormaReindexaTodo& controller, QtUi& ui);
    void refresh() override;

protected:
    // Only this view overrides key handling; the other three keep DialogView's.
    void keyPressEvent(QKeyEvent* event) override;

private:
    maintenance::TFormaReindexaTodo& m_form;
    QLineEdit* m_ruta;
    QListWidget* m_tablas;
    QListWidget* m_reconstruidas;
    QListWidget* m_definiciones;
    QListWidget* m_faltantes;
    QWidget* m_working;
    std::vector<QCheckBox*> m_options;
    QProgressBar* m_avance;
    QLabel* m_estado;
};

class RespaldoView : public DialogView
{
    Q_OBJECT
public:
    RespaldoView(maintenance::TFormaRespaldo& controller, QtUi& ui);
    void refresh() override;

private:
    maintenance::TFormaRespaldo& m_form;
    QTabWidget* m_pages;
    QLineEdit* m_fuente;
    QLineEdit* m_destino;
    QRadioButton* m_normal;
    QRadioButton* m_comprimido;
    QProgressBar* m_avance2;
    QLineEdit* m_fue;
    QLineEdit* m_des;
    QProgressBar* m_avance;
    QLineEdit* m_directorio2;
    QProgressBar* m_avance4;
};

class VerificaView : public DialogView
{
    Q_OBJECT
public:
    VerificaView(maintenance::TFormaVerificaRegistros& controller, QtUi& ui);
    void refresh() override;

private:
    maintenance::TFormaVerificaRegistros& m_form;
    QLineEdit* m_edit1;
    QListWidget* m_archivos;
    QListWidget* m_fallidas;
    QLabel* m_label1;
    QLabel* m_label2;
    QProgressBar* m_progreso;
};

} // namespace gui
