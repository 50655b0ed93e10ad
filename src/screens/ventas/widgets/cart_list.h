#pragma once

#include "models/cart_item.h"

#include <QList>
#include <QWidget>

#include <functional>

class ListaDeFilas;
class QLabel;
class QStackedLayout;
class ModeloDelCarrito;

// The lines of the cart, with minus, plus and delete on each row. It holds no state of its own:
// the owner hands it the lines again after every change. Keyboard: "+" and "-" change the
// current line's quantity, Delete removes it.
class CartList : public QWidget {
    Q_OBJECT
public:
    using AlCambiarCantidad = std::function<void(const QString& articuloId, qint64 cantidad)>;
    using AlQuitar = std::function<void(const QString& articuloId)>;

    // Compact: two lines per row and no scrolling of its own (the screen scrolls it).
    CartList(QList<CartItem> lineas, AlCambiarCantidad onCantidad, AlQuitar onQuitar, bool compacto,
             QWidget* parent = nullptr);

    void setLineas(QList<CartItem> lineas);
    ListaDeFilas* lista() const { return _lista; }

    // "$12.50": the row amounts (the screen's totals use pesos()).
    static QString monto(double pesos);

    // Where a row's buttons are, for painting and for clicks.
    enum class Boton { restar, sumar, quitar };
    static QRect rectDe(Boton boton, const QRect& fila, bool compacto);

private:
    void pulsar(Boton boton, int fila);

    ModeloDelCarrito* _modelo;
    ListaDeFilas* _lista;
    QLabel* _vacio;
    QStackedLayout* _caras;
    AlCambiarCantidad _onCantidad;
    AlQuitar _onQuitar;
    bool _compacto;
};
