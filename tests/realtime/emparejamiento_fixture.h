#pragma once

// The pairing dialogs signed in over the fake API, their realtime channel on dev_api's realtime
// server (a real process that accepts the fake API's signatures), and a phone that scans
// through dev_api.

#include "articulos/articulo_pantalla_fixture.h"
#include "realtime/realtime_fixture.h"

#include "core/widgets/panel_de_emparejamiento.h"
#include "providers/cart_providers.h"
#include "providers/sesiones_pos_providers.h"

#include <QSet>
#include <QUrlQuery>

struct Emparejamiento : PantallaArticulo {
    DevApiProceso dev;
    std::shared_ptr<ApiClient> celular; // the phone, through dev_api
    int creadas = 0;
    QSet<QString> aceptados; // pairing tokens that "/sesiones-pos/parear" accepts
    FakeAnswer respuestaDeCreacion; // when set (status != 0), the answer of every creation
    bool autorizar = true;

    Emparejamiento() { respuestaDeCreacion.status = 0; }

    // Empty when ready, else why not.
    QString iniciar()
    {
        const QString fallo = dev.iniciar({QStringLiteral("--realtime-secret"), QString::fromLatin1(kSecretoDePrueba)});
        if (!fallo.isEmpty())
            return fallo;
        celular = dev.cliente();
        container.overrideWithValue(reverbAjustesProvider, std::make_shared<ReverbAjustes>(ajustesDePrueba(dev, server.baseUrl())));
        container.overrideWithValue(cartProvider, std::make_shared<CartNotifier>([] {}));
        server.on("POST", "/sesiones-pos", [this](const RecordedRequest&) {
            if (respuestaDeCreacion.status != 0)
                return respuestaDeCreacion;
            const std::string n = std::to_string(++creadas);
            return FakeAnswer::json(201, Json{{"id", "s" + n}, {"pairing_token", "token-" + n}});
        });
        server.on("POST", "/sesiones-pos/parear", [this](const RecordedRequest& r) {
            const QString token = json::str(r.json().at("pairing_token"));
            if (!aceptados.contains(token))
                return FakeAnswer::json(404, Json{{"message", "La sesión venció."}});
            return FakeAnswer::json(Json{{"id", "otra-id-que-no-se-usa"}});
        });
        server.on("POST", "/broadcasting/auth", [this](const RecordedRequest& r) {
            if (!autorizar || r.header("authorization") != "Bearer tok-ui")
                return FakeAnswer::json(403, Json{{"message", "Sin acceso."}});
            const QUrlQuery form(QString::fromUtf8(r.body));
            const QString socketId = form.queryItemValue(QStringLiteral("socket_id"), QUrl::FullyDecoded);
            const QString canal = form.queryItemValue(QStringLiteral("channel_name"), QUrl::FullyDecoded);
            return FakeAnswer::json(Json{{"auth", firmaDeCanal(socketId, canal).toStdString()}});
        });
        return {};
    }

    // Stores a pairing session; an empty value leaves its key out.
    void guardarSesion(const QString& id, const QString& token)
    {
        if (!id.isEmpty())
            store->values.insert(QStringLiteral("sesion_pos_id"), id);
        if (!token.isEmpty())
            store->values.insert(QStringLiteral("sesion_pos_pairing_token"), token);
    }
    QString guardado(const char* clave) const { return store->values.value(QString::fromLatin1(clave)); }

    // The channels the dialogs asked to join, in order.
    QStringList canalesAutorizados() const
    {
        QStringList canales;
        for (const RecordedRequest& r : server.requestsTo("POST", QStringLiteral("/broadcasting/auth")))
            canales.append(QUrlQuery(QString::fromUtf8(r.body)).queryItemValue(QStringLiteral("channel_name"), QUrl::FullyDecoded));
        return canales;
    }

    // The barcode lookup answers this for `codigo`.
    void alBuscar(const QString& codigo, FakeAnswer respuesta)
    {
        server.on("GET", QStringLiteral("/articulos/buscar-codigo/") + codigo, std::move(respuesta));
    }

    int escanearDesdeElCelular(const QString& sesion, const QString& codigo) { return escanear(*celular, sesion, codigo); }
};

inline Json articuloPropio(const char* id, const char* descripcion)
{
    return Json{{"origen", "comercio"}, {"articulo", articuloJson(id, descripcion)}};
}
