/*
 * Refreshes what depends on the day's money and tells whether a synchronisation touched it.
 * elDiaCambio waits for the register first, then has the sales figures and the notices read again.
 */
#include "providers/cifras_del_dia.h"

#include "core/offline/operaciones_pendientes.h"
#include "providers/caja_providers.h"
#include "providers/notificaciones_providers.h"
#include "providers/ventas_providers.h"

#include <QPointer>

void cifrasDelDiaCambiaron(ProviderContainer& container)
{
    ventasCambiaron(container);
    container.invalidate(notificacionesProvider);
}

QCoro::Task<void> elDiaCambio(ProviderContainer& container)
{
    // The reference cannot show whether the container survived the await; the QPointer can.
    QPointer<ProviderContainer> c(&container);
    auto caja = container.read(cajaControllerProvider);
    auto lectura = caja->refresh();
    co_await std::move(lectura);
    if (c)
        cifrasDelDiaCambiaron(*c);
}

// One matching type is enough, and an empty set gives false.
bool muevenElDia(const QSet<QString>& tiposDeOperacion)
{
    for (const QString& tipo : {TipoOperacion::crearVenta, TipoOperacion::abrirCaja, TipoOperacion::registrarMovimiento,
                                TipoOperacion::cerrarCaja})
        if (tiposDeOperacion.contains(tipo))
            return true;
    return false;
}
