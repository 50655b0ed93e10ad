/*
 * Builds on the article-screen fixture: it adds a sign-in whose default permissions let the user
 * edit customers and register payments, a reader for the last body sent to a route, and a
 * ready-made customer for the fake API to return.
 */
#pragma once

// The customer screens in a main window, signed in over the fake API.

#include "articulos/articulo_pantalla_fixture.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/primary_button.h"
#include "providers/clientes_providers.h"
#include "providers/offline_providers.h"
#include "support/captura.h"

#include <QTest>

struct PantallaCliente : PantallaArticulo {
    bool ingresarCliente(const QStringList& permisos = {QStringLiteral("modificar_clientes"), QStringLiteral("actualizar_caja")})
    {
        return ingresar(permisos);
    }
    // Dumps the latest matching request's body; with no request it gives an empty array, so a
    // comparison fails without last() being called on an empty list.
    QByteArray cuerpo(const QByteArray& metodo, const QString& ruta) const
    {
        const auto r = server.requestsTo(metodo, ruta);
        return r.isEmpty() ? QByteArray() : json::dump(r.last().json());
    }
};

// A customer as the API answers it.
inline Json clienteJson(const char* id, const char* nombre)
{
    return Json{{"id", id},
                {"nombre", nombre},
                {"dni_cuit", "20-31234567-8"},
                {"condicion_iva", "responsable_inscripto"},
                {"direccion", "Av. San Martín 1234"},
                {"telefono", "11 4555-1234"},
                {"email", "ana@correo.test"},
                {"zona", "Centro"},
                {"porcentaje_descuento", 10},
                {"activo", true},
                {"limite_cuenta_corriente", 2550}};
}
