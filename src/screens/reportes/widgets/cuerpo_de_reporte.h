#pragma once

#include <QStackedWidget>

class GraficoDeBarras;
class ListaDeFilas;
class QBoxLayout;
class QLabel;

// What the reports and the commissions show under their controls: one centred sentence (nothing
// sold, nobody to list, no permission), or the rows beside their chart on wide windows and under
// it on narrow ones.
class CuerpoDeReporte : public QStackedWidget {
    Q_OBJECT
public:
    // `lista` must have its model already.
    CuerpoDeReporte(ListaDeFilas* lista, GraficoDeBarras* grafico, QWidget* parent = nullptr);

    void mostrarAviso(const QString& texto);
    void mostrarDatos(const QString& tituloDelGrafico);
    // The sentence on screen; empty while the rows show.
    QString aviso() const;
    bool enColumnas() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    GraficoDeBarras* _grafico;
    QLabel* _aviso;
    QLabel* _tituloGrafico;
    QBoxLayout* _disposicion;
};
