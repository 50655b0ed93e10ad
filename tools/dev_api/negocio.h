#pragma once

// What one business of the stand-in API holds: catalogue, customers, sales and cash registers.
// Every record carries the instant of its last change, so the pull can answer only what changed.

#include "http.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class DemoShop;

struct MovimientoStock {
    QString id;
    qint64 cantidad;
    QString motivo;
    std::optional<QString> nota;
    QDateTime creado;
    Json usuario = Json{{"name", "Demo"}}; // who made it
};

struct MovimientoCuenta {
    QString id;
    QString tipo;
    qint64 monto;
    std::optional<QString> nota;
    QDateTime creado;
    Json usuario = Json{{"name", "Demo"}}; // who made it
};

// A record as the API answers it (without computed members) and when it last changed.
struct Registro {
    Json datos;
    QDateTime cambiado;

    QString id() const { return http::str(datos["id"].get<std::string>()); }
};

struct Articulo : Registro {
    QList<MovimientoStock> movimientos;
};

struct Cliente : Registro {
    QList<MovimientoCuenta> cuenta;
};

struct Proveedor : Registro {
    QList<MovimientoCuenta> cuenta; // purchases on account add, payments take off
};

struct Negocio {
    QList<Articulo> articulos;
    QList<Cliente> clientes;
    QList<Registro> ventas;          // with their "items"
    QList<Registro> cajas;           // one per opening, by the device that opened it
    QList<Registro> cajaMovimientos; // ingresos and retiros, signed
    QList<Registro> notasCredito;    // each with its "venta" (id and number) and returned "items"
    QList<Registro> presupuestos;    // priced quotes, newest last
    QList<Registro> remitos;         // delivery notes, with their "items" and "cliente_id"
    QList<Proveedor> proveedores;
    QList<Registro> compras;         // purchases, with their "items" and "proveedor_id"
    QHash<QString, QDateTime> dispositivosDesactivados; // device id → when it was deactivated
    std::optional<Json> arca;        // the electronic-invoicing setup (null: none), made on first use
    QHash<QString, qint64> ultimoComprobante; // by voucher letter
    int siguiente = 1;
    qint64 ultimoNumeroVenta = 0;
    qint64 ultimoNumeroNotaCredito = 0;
    qint64 ultimoNumeroPresupuesto = 0;
    qint64 ultimoNumeroRemito = 0;
    // The signed-in person whose request is being answered ("Demo" for the demo data): what is
    // made now is theirs. Requests are answered one at a time.
    Json persona = Json{{"name", "Demo"}};

    QString nuevoId(const char* prefijo) { return QString::fromLatin1(prefijo) + QString::number(siguiente++); }

    Articulo* articulo(const QString& id) { return buscar(articulos, id); }
    Cliente* cliente(const QString& id) { return buscar(clientes, id); }
    Registro* venta(const QString& id) { return buscar(ventas, id); }
    Registro* caja(const QString& id) { return buscar(cajas, id); }
    Registro* cajaMovimiento(const QString& id) { return buscar(cajaMovimientos, id); }
    Registro* presupuesto(const QString& id) { return buscar(presupuestos, id); }
    Registro* remito(const QString& id) { return buscar(remitos, id); }
    Proveedor* proveedor(const QString& id) { return buscar(proveedores, id); }
    Registro* compra(const QString& id) { return buscar(compras, id); }
    // The register this device has open, if any.
    Registro* cajaAbierta(const QString& deviceId);

    // Articles are added and changed through these two, which keep the barcode index right.
    Articulo& agregarArticulo(Articulo a);
    // Copies the members of a form that the article keeps, and marks it changed.
    void cambiarArticulo(Articulo& a, const Json& form);
    // The first article carrying this barcode, other than `salvo`; none when no other does.
    Articulo* articuloConCodigo(const QString& codigo, const Articulo* salvo = nullptr);

    static Negocio demo();
    // Adds generated articles and sales of them spread over the last year: the size of a big shop.
    void agregarComercioGrande(int cantidadArticulos, int cantidadVentas);

private:
    // Barcode → positions in `articulos` (which only grows) of the articles carrying it, in order:
    // a catalogue loaded one article at a time checks each code without reading every article.
    QHash<QString, QList<qsizetype>> _porCodigo;

    template <class T>
    static T* buscar(QList<T>& lista, const QString& id)
    {
        for (auto& r : lista)
            if (r.id() == id)
                return &r;
        return nullptr;
    }
};

// The businesses' data, each made with the demo catalogue on its first request.
class Negocios {
public:
    explicit Negocios(DemoShop& shop) : _shop(shop) {}
    // Every business made from now on also gets this many generated articles and sales.
    void conComercioGrande(int cantidadArticulos, int cantidadVentas)
    {
        _articulosExtra = cantidadArticulos;
        _ventasExtra = cantidadVentas;
    }
    // The business of the request's session, or none without one.
    Negocio* de(const QHttpServerRequest& request);

    // Route handlers that need the request's business: 401 without a session.
    template <class F>
    auto conNegocio(F handler)
    {
        return [this, handler](const QHttpServerRequest& request) -> QHttpServerResponse {
            Negocio* n = de(request);
            return n ? handler(*n, request) : http::unauthenticated();
        };
    }
    template <class F>
    auto conNegocioId(F handler)
    {
        return [this, handler](const QString& id, const QHttpServerRequest& request) -> QHttpServerResponse {
            Negocio* n = de(request);
            return n ? handler(*n, id, request) : http::unauthenticated();
        };
    }
    // ...that also need a JSON object as the body: then 400 without one.
    template <class F>
    auto conCuerpo(F handler)
    {
        return conNegocio([handler](Negocio& n, const QHttpServerRequest& request) -> QHttpServerResponse {
            const auto body = http::body(request);
            return body ? handler(n, *body) : http::noJson();
        });
    }

private:
    // The signed-in account of the request, id and name: the business's persona while answering it.
    Json vendedor(const QHttpServerRequest& request) const;

    DemoShop& _shop;
    QHash<QString, Negocio> _negocios;
    int _articulosExtra = 0;
    int _ventasExtra = 0;
};

QString iso(const QDateTime& d);
QDateTime parsearFecha(const Json& v);
// The article as answered at `instante`: its stored members plus the price in force then.
Json articuloJson(const Articulo& a, const QDateTime& instante = QDateTime::currentDateTimeUtc());
Json movimientoStockJson(const MovimientoStock& m);

// Copies the members of a form that the record keeps, and marks it changed (an article already in
// a business changes through Negocio::cambiarArticulo).
void aplicarArticulo(Articulo& a, const Json& form);
void aplicarCliente(Cliente& c, const Json& form);
// Adds `cantidad` (negative to take out) to the stock, with its movement.
void moverStock(Negocio& n, Articulo& a, qint64 cantidad, const QString& motivo, const std::optional<QString>& nota);
