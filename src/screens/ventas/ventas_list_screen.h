#pragma once

#include "core/state/provider.h"
#include "models/ventas_estadisticas_model.h"

#include <QDate>
#include <QFrame>
#include <QWidget>
#include <optional>

class QVBoxLayout;

// The "Ventas" section: the figures of today, this week, this month and this year, the
// best-selling products of a chosen period, the latest sales with a state filter and the way to
// the Point charges, and the last months as bars. Four panels side by side on windows wider than
// 900, one scrolling column otherwise. The chosen filter and period live in their providers.
class VentasListScreen : public QWidget {
    Q_OBJECT
public:
    explicit VentasListScreen(ProviderContainer& container, QWidget* parent = nullptr);

    bool enCuadrantes() const { return _ancha.value_or(false); }
    // Reads the four panels again ("Actualizar", F5).
    void refrescar();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _armar();

    ProviderContainer& _container;
    QWidget* _cuerpo;
    QVBoxLayout* _capa;
    QWidget* _disposicion = nullptr;
    std::optional<bool> _ancha;
};

// One period of the figures: its label, total and count, and the amounts by payment method.
class EstadisticaCard : public QFrame {
    Q_OBJECT
public:
    EstadisticaCard(const QString& etiqueta, const VentaResumenPeriodo& periodo, QWidget* parent = nullptr);

    // "1 venta", "0 ventas", "7 ventas".
    static QString cantidadDeVentas(qint64 cantidad);
    // The payment methods shown, in order: cash, card and current account always; the others only
    // above 0.
    static QList<QPair<QString, qint64>> desglose(const VentaResumenPeriodo& periodo);
};

// The bars of the monthly trend.
class TendenciaMensualGrafico : public QWidget {
    Q_OBJECT
public:
    struct Columna {
        QString monto;   // "$1235", empty for a month without sales
        double fraccion; // of the bar area, 0.02 to 1
        QString mes;     // "Ene" … "Dic"
        bool actual;
    };
    static constexpr int kAltoBarras = 110;

    TendenciaMensualGrafico(QList<EstadisticaMensualModel> meses, QDate hoy, QWidget* parent = nullptr);

    static QList<Columna> columnas(const QList<EstadisticaMensualModel>& meses, const QDate& hoy);
    // The height of a bar in the bar area: never under 3.
    static int altoDeBarra(double fraccion);
    const QList<Columna>& columnas() const { return _columnas; }

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QList<Columna> _columnas;
};
