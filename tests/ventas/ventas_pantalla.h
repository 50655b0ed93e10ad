#pragma once

// The sales screens in a main window over the fake API: a signed-in employee (by default allowed
// to see sales and take returns), the invoicing switched off, and sales with lines of known ids.

#include "arca/factura_fixture.h"
#include "caja/caja_pantalla.h"

#include <QListView>
#include <QToolButton>

inline const QStringList kPuedeDevolver{u"consultar_ventas"_s, u"ingresar_devoluciones"_s};

inline Json lineaJson(const char* id, const char* descripcion, qint64 cantidad, qint64 precio)
{
    return Json{{"id", id},
                {"articulo", {{"descripcion", descripcion}, {"alicuota_iva", "21"}}},
                {"cantidad", cantidad},
                {"precio_unitario", precio},
                {"subtotal", cantidad * precio}};
}

// A credit note of sale 41 returning these (line id, units).
inline Json notaJson(qint64 numero, const QList<QPair<const char*, qint64>>& devueltas, Json cambios = Json::object())
{
    Json items = Json::array();
    qint64 total = 0;
    for (const auto& [linea, cantidad] : devueltas) {
        items.push_back(Json{{"venta_item_id", linea}, {"articulo", {{"descripcion", "Artículo"}}}, {"cantidad", cantidad},
                             {"precio_unitario", 1000}, {"subtotal", cantidad * 1000}});
        total += cantidad * 1000;
    }
    Json n{{"id", "nc-" + std::to_string(numero)}, {"numero", numero}, {"subtotal", total}, {"total", total},
           {"motivo", "Fallado"}, {"created_at", "2026-03-05T12:00:00Z"}, {"venta", {{"id", "ven-1"}, {"numero", 41}}},
           {"items", items}};
    n.update(cambios);
    return n;
}

struct VentasPantalla : CajaPantalla {
    explicit VentasPantalla(const QStringList& permisos = kPuedeDevolver, QSize tamano = {1280, 800})
        : CajaPantalla({u"empleado"_s}, permisos, tamano)
    {
        Json inactivo = emisorJson();
        inactivo["activo"] = false;
        s.server.on("GET", u"/arca/estado"_s, FakeAnswer::json(inactivo));
    }
    ~VentasPantalla()
    {
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Sale "ven-1" number 41 with three lines, as the detail reads it, and its notes.
    void conVenta(const Json& venta, const Json& notas = Json::array())
    {
        s.server.on("GET", u"/ventas/ven-1"_s, FakeAnswer::json(venta));
        s.server.on("GET", u"/ventas/ven-1/notas-credito"_s, FakeAnswer::json(notas));
    }
    static Json venta(const Json& cambios = Json::object())
    {
        return ventaJson(Json::array({lineaJson("l1", "Yerba 1 kg", 3, 1000), lineaJson("l2", "Azúcar", 2, 500),
                                      lineaJson("l3", "Galletitas", 1, 300)}),
                         cambios);
    }

    // The widget of this name that is on screen now (rebuilt rows leave hidden ones behind a while).
    template <class T = QWidget>
    T* visto(const QString& nombre) const
    {
        for (T* w : arriba()->findChildren<T*>(nombre))
            if (w->isVisibleTo(app.get()))
                return w;
        return nullptr;
    }
    QToolButton* boton(const char* nombre) const { return hijo<QToolButton>(nombre); }
    bool botonVisible(const char* nombre) const
    {
        auto* b = boton(nombre);
        return b && b->isVisibleTo(app.get());
    }
    void clickFila(QListView* lista, int fila)
    {
        const QRect r = lista->visualRect(lista->model()->index(fila, 0));
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, r.center());
    }
};
