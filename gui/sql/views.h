#pragma once
// Views of the SQL report window, the data-type window and the saved-query windows.
#include "shell/view.h"

#include "sql/consulta.h"
#include "sql/reportesql.h"
#include "sql/tipos.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace gui {

// A page of a result grid: titles (marked columns coloured, "No Visible" ones hidden) and rows.
void showResultPage(QTableWidget* grid, sql::ResultGrid& result);
// The save dialog of the exports and saved queries; "" when cancelled.
std::string askSavePath(QWidget* parent, const QString& caption, const std::string& folder, const QString& filters);

class SqlView : public DialogView
{
    Q_OBJECT
public:
    SqlView(sql::TFormaSQL& window, QtUi& ui);
    void refresh() override;
    QTableWidget* campos() const { return m_campos; }
    QTableWidget* resultado() const { return m_resultado; }
    QPlainTextEdit* codigo() const { return m_codigo; }

private:
    // The text typed in "Código SQL" reaches the controller before each command.
    void commitCode();

    sql::TFormaSQL& m_window;
    QComboBox* m_tabla = nullptr;
    QComboBox* m_archivo = nullptr;
    QTableWidget* m_campos = nullptr;
    QPlainTextEdit* m_codigo = nullptr;
    QPlainTextEdit* m_traduccion = nullptr;
    QTableWidget* m_resultado = nullptr;
    QPushButton* m_siguiente = nullptr;
    QPushButton* m_anterior = nullptr;
    bool m_filling = false;
};

class TiposView : public DialogView
{
    Q_OBJECT
public:
    TiposView(sql::TFormaTipos& window, QtUi& ui);
    void refresh() override;

private:
    sql::TFormaTipos& m_window;
    QCheckBox* m_numerico;
    QCheckBox* m_moneda;
    QCheckBox* m_cadena;
    QCheckBox* m_noVisible;
    QCheckBox* m_acumulable;
};

class DisenoVistaView : public DialogView
{
    Q_OBJECT
public:
    DisenoVistaView(sql::TFormaDisenoVista& window, QtUi& ui);
    void refresh() override;

private:
    sql::TFormaDisenoVista& m_window;
    QComboBox* m_lista;
    QListWidget* m_campos;
    QListWidget* m_area;
    QPlainTextEdit* m_claves;
    QPlainTextEdit* m_describe;
    QLabel* m_ruta;
    bool m_filling = false;
};

class ConsultaView : public DialogView
{
    Q_OBJECT
public:
    ConsultaView(sql::TFormaConsulta& window, QtUi& ui);
    void refresh() override;
    QTableWidget* condiciones() const { return m_condiciones; }

private:
    sql::TFormaConsulta& m_window;
    QComboBox* m_archivo;
    QLabel* m_descripcion;
    QTableWidget* m_condiciones;
    QListWidget* m_opciones;
    bool m_filling = false;
};

class GraficasView : public DialogView
{
    Q_OBJECT
public:
    GraficasView(sql::TFormaGraficas& window, QtUi& ui);
    void refresh() override;
    QTableWidget* detalle() const { return m_detalle; }

private:
    sql::TFormaGraficas& m_window;
    QTableWidget* m_detalle;
    QLabel* m_pagina;
    QPushButton* m_siguiente;
    QPushButton* m_anterior;
};

void registerSqlViews(QtUi& ui);

} // namespace gui
