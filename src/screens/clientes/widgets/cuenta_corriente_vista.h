#pragma once

#include "models/cliente_cuenta_corriente_model.h"

#include <QList>
#include <QRgb>
#include <QStackedWidget>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

// The current-account block of a customer's or a supplier's detail: a progress ring while it
// loads, "Error al cargar cuenta corriente: " and the reason, or the balance in its colour over
// one row per movement ("Todavía no tiene movimientos." without any). Its labels are named after
// `prefijo` ("clienteSaldo", "proveedorSinMovimientos", ...).
class CuentaCorrienteVista : public QStackedWidget {
    Q_OBJECT
public:
    CuentaCorrienteVista(const QString& prefijo, double tamanoSaldo, QWidget* parent = nullptr);

    void mostrarCargando();
    void mostrarError(const QString& motivo);
    void mostrar(qint64 saldo, QRgb color, const QList<CuentaCorrienteMovimientoModel>& movimientos);
    // A widget beside the balance (a customer's limit).
    void agregarJuntoAlSaldo(QWidget* widget);

private:
    QLabel* _error;
    QLabel* _saldo;
    QLabel* _sinMovimientos;
    QHBoxLayout* _filaSaldo;
    QVBoxLayout* _movimientos;
};
