#pragma once

// The sales repository over real parts: a database file in a temporary folder, the fake REST
// server over HTTP and an in-memory protected store.

#include "catalog/catalog_fixture.h"

#include "providers/ventas_providers.h"
#include "services/ventas_repository.h"

inline ArticuloModel articulo(const char* id, qint64 precio)
{
    ArticuloModel a;
    a.id = QString::fromLatin1(id);
    a.descripcion = QStringLiteral("Artículo ") + a.id;
    a.precioVenta = precio;
    a.precioVigente = precio;
    return a;
}

struct VentasFixture : CatalogFixture {
    VentasRepository ventas{std::make_shared<VentasApiService>(client),
                            std::make_shared<SecureStorageService>(store, [] { return QByteArray("maquina-1"); }), db};
    QString deviceId() { return await(SecureStorageService(store, [] { return QByteArray("maquina-1"); }).getOrCreateDeviceId()); }
};

inline Json ventaJson(const char* id, qint64 total = 1000)
{
    return Json{{"id", id}, {"numero", 7}, {"total", total}, {"forma_pago", "efectivo"}, {"tipo_comprobante", "X"}};
}
