#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

// Horizontal bars of amounts in cents, one per group, the largest full width: the name at the
// start, the bar, the amount after it. A bar may carry a part of itself (the profit of what was
// sold), drawn darker from its start. Painted, not built from widgets.
class GraficoDeBarras : public QWidget {
    Q_OBJECT
public:
    struct Barra {
        QString etiqueta;
        qint64 valor = 0;
        std::optional<qint64> parte;
        bool operator==(const Barra&) const = default;
    };

    // `leyendaParte` empty: no part and no legend.
    GraficoDeBarras(QRgb color, QString leyendaValor, QString leyendaParte, QWidget* parent = nullptr);

    // The `maximo` largest by value, largest first; past that, one more bar "Otros" adds up the rest.
    static QList<Barra> principales(QList<Barra> barras, int maximo);
    // The share of the widest bar that `valor` fills: 0 to 1, negatives as 0.
    static double fraccion(qint64 valor, qint64 mayor);

    // All the groups; the chart shows principales(barras, maximo).
    void setBarras(QList<Barra> barras);
    void setMaximo(int maximo);
    const QList<Barra>& barras() const { return _barras; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QRgb _color;
    QString _leyendaValor;
    QString _leyendaParte;
    int _maximo = 8;
    QList<Barra> _todas;
    QList<Barra> _barras;
};
