#pragma once

#include "core/navigation/app_section.h"
#include "core/state/provider.h"

#include <QDateTime>
#include <QWidget>

#include <functional>

class QBoxLayout;
class QLabel;
class QAbstractButton;
class QToolButton;
struct UserModel;

// The shortcuts of the home grid: the entries as given, less "Nueva Venta" (the day summary has
// its own button for it).
QList<AppSectionEntry> seccionesDeAcceso(const QList<AppSectionEntry>& entradas);

// The upper block of the home screen: the greeting and date, today's sales (with
// "consultar_ventas"), the "Nueva Venta" button (with "ingresar_ventas"), this device's cash
// register and the notices. Each card opens the screen where its matter is handled.
class ResumenDelDia : public QWidget {
    Q_OBJECT
public:
    using Reloj = std::function<QDateTime()>;

    ResumenDelDia(ProviderContainer& container, QWidget* parent = nullptr, Reloj reloj = {});

    // Rebuilds for another user (permissions, first name) or another frame width.
    void mostrar(const UserModel* user, bool ancho);

    // The lines of the cards, for the tests and the screen readers.
    QString saludo() const;
    QString totalVendido() const;
    QString cantidadVendida() const;
    QStringList desglose() const;
    QString tituloCaja() const;
    QString detalleCaja() const;
    QString tituloStock() const;
    QString tituloOtros() const;
    QColor colorStock() const;
    QColor colorOtros() const;
    QColor acentoAvisos() const;

    // The refresh action at the end of the header (the desktop's pull-to-refresh); the home screen
    // runs it and marks it busy meanwhile.
    QToolButton* botonActualizar() const { return _actualizar; }
    void setActualizando(bool actualizando);

    QWidget* panelVentas() const { return _panelVentas; }
    QAbstractButton* botonNuevaVenta() const { return _nuevaVenta; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _ubicar();
    void _ubicarEncabezado();
    void _mostrarVentas();
    void _mostrarCaja();
    void _mostrarAvisos();
    void _ir(QWidget* pantalla);

    ProviderContainer& _container;
    Reloj _reloj;
    ProviderSubscription _ventas;
    ProviderSubscription _caja;
    ProviderSubscription _avisos;
    bool _ancho = true;
    bool _conVentas = false;
    bool _conBoton = false;

    QLabel* _saludo;
    QLabel* _fecha;
    QToolButton* _actualizar;
    QBoxLayout* _encabezado;
    QBoxLayout* _filaVentas;
    QBoxLayout* _filaTarjetas;
    QWidget* _panelVentas;
    QLabel* _total;
    QLabel* _cantidad;
    QWidget* _desglose;
    QAbstractButton* _nuevaVenta;
    QAbstractButton* _tarjetaCaja;
    QLabel* _iconoCaja;
    QLabel* _tituloCaja;
    QLabel* _detalleCaja;
    QWidget* _tarjetaAvisos;
    class Mitad;
    Mitad* _stock;
    Mitad* _otros;
};
