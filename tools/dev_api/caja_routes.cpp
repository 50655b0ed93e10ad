/*
 * Works out what a cash register holds from the sales of its device and its own movements, and
 * closes it against the amount counted. Nothing is kept as a running total: resumen and
 * montoCalculado walk the business's sales and movements on each call. Both reading routes answer
 * through cajaConResumen, and so does cerrarCaja, which first writes the closing fields into the
 * record. Amounts are whole numbers, with withdrawals stored as negative movements.
 */
#include "caja_routes.h"

#include <QHttpServer>
#include <QUrlQuery>

namespace {

using Method = QHttpServerRequest::Method;

// The register's totals: its opening, the sales its device made while it was open (not the
// cancelled ones) by payment method, and its movements.
Json resumen(const Negocio& n, const Registro& caja)
{
    const Json& datos = caja.datos;
    const QDateTime desde = parsearFecha(datos["created_at"]);
    // A register without a valid closing date has no upper limit, so sales up to now count. Both
    // ends are inclusive: a sale at the exact moment of opening or closing belongs to the
    // register.
    const QDateTime hasta = parsearFecha(datos.value("cerrada_at", Json()));
    qint64 ventas = 0, efectivo = 0, tarjeta = 0, transferencia = 0, mercadoPago = 0, cuentaCorriente = 0;
    for (const Registro& v : n.ventas) {
        const QDateTime cuando = parsearFecha(v.datos["created_at"]);
        if (v.datos.value("device_id", Json()) != datos["device_id"] || cuando < desde ||
            (hasta.isValid() && cuando > hasta) || v.datos.value("estado", Json()) == "anulada")
            continue;
        const qint64 total = v.datos["total"].get<qint64>();
        const std::string forma = v.datos["forma_pago"].get<std::string>();
        // Added before the payment method is looked at, so a sale with a method not listed below
        // still counts in ventas, which can then exceed the sum of the five totals.
        ventas += total;
        if (forma == "efectivo")
            efectivo += total;
        else if (forma == "tarjeta")
            tarjeta += total;
        else if (forma == "transferencia")
            transferencia += total;
        else if (forma == "mercado_pago")
            mercadoPago += total;
        else if (forma == "cuenta_corriente")
            cuentaCorriente += total;
    }
    qint64 ingresos = 0, retiros = 0;
    for (const Registro& m : n.cajaMovimientos) {
        if (m.datos["caja_id"] != datos["id"])
            continue;
        // The sign decides the side: movements of 5000 and -2000 give ingresos 5000 and retiros
        // 2000, both positive.
        const qint64 monto = m.datos["monto"].get<qint64>();
        (monto < 0 ? retiros : ingresos) += monto < 0 ? -monto : monto;
    }
    // Only cash starts from the opening amount: 10000 at opening, 4000 in cash sales, 5000 in and
    // 2000 out give a total_efectivo of 17000.
    const qint64 inicial = datos["monto_inicial"].get<qint64>();
    return Json{{"monto_inicial", inicial},
                {"ventas", ventas},
                {"ingresos", ingresos},
                {"retiros", retiros},
                {"total_efectivo", inicial + efectivo + ingresos - retiros},
                {"total_tarjeta", tarjeta},
                {"total_transferencia", transferencia},
                {"total_mercado_pago", mercadoPago},
                {"total_cuenta_corriente", cuentaCorriente}};
}

// What the register should hold: the opening, the cash sales of its device since then (not the
// cancelled ones, as in the running totals), and its movements.
qint64 montoCalculado(const Negocio& n, const Registro& caja)
{
    // Has no upper time limit, unlike resumen. Movements are added with their sign, so withdrawals
    // lower the total without a separate case.
    qint64 total = caja.datos["monto_inicial"].get<qint64>();
    const QDateTime desde = parsearFecha(caja.datos["created_at"]);
    for (const Registro& v : n.ventas)
        if (v.datos["forma_pago"] == "efectivo" && v.datos["device_id"] == caja.datos["device_id"] &&
            parsearFecha(v.datos["created_at"]) >= desde && v.datos.value("estado", Json()) != "anulada")
            total += v.datos["total"].get<qint64>();
    for (const Registro& m : n.cajaMovimientos)
        if (m.datos["caja_id"] == caja.datos["id"])
            total += m.datos["monto"].get<qint64>();
    return total;
}

} // namespace

// The difference is counted minus expected: 9500 counted against 10000 gives -500, a shortage.
// cerrada_at takes the given moment, while cambiado takes the current time. The closing date is
// written before cajaConResumen runs, so the totals in the answer already stop at it.
Json cerrarCaja(Negocio& n, Registro& caja, qint64 declarado, const QDateTime& cuando)
{
    const qint64 calculado = montoCalculado(n, caja);
    caja.datos["estado"] = "cerrada";
    caja.datos["monto_final_declarado"] = declarado;
    caja.datos["monto_final_calculado"] = calculado;
    caja.datos["diferencia"] = declarado - calculado;
    caja.datos["cerrada_at"] = iso(cuando).toStdString();
    caja.cambiado = QDateTime::currentDateTimeUtc();
    return cajaConResumen(n, caja);
}

Json cajaConResumen(const Negocio& n, const Registro& caja)
{
    // Works on a copy, so the default user and the totals go into the answer and never into the
    // stored record.
    Json j = caja.datos;
    if (!j.contains("usuario"))
        j["usuario"] = Json{{"name", "Demo"}};
    j["resumen"] = resumen(n, caja);
    return j;
}

void registerCajaRoutes(QHttpServer& server, Negocios& negocios)
{
    server.route("/api/caja/actual", Method::Get, negocios.conNegocio([](Negocio& n, const QHttpServerRequest& request) {
        // Fully decoded, so that an id with percent-escaped characters is compared in its plain
        // form.
        const QString device = request.query().queryItemValue(QStringLiteral("device_id"), QUrl::FullyDecoded);
        const Registro* caja = n.cajaAbierta(device);
        if (!caja)
            return http::json(Json{{"message", "No hay una caja abierta en este dispositivo."}}, 404);
        return http::json(cajaConResumen(n, *caja));
    }));
    // Item i is read from the end: with 3 registers, item 0 is cajas[2]. This counts on new
    // registers being added at the end of the list. The totals of a register are computed only
    // when pagina asks for that item.
    server.route("/api/caja/historial", Method::Get, negocios.conNegocio([](Negocio& n, const QHttpServerRequest& request) {
        // Newest first.
        return http::json(http::pagina(request, n.cajas.size(),
                                       [&](qsizetype i) { return cajaConResumen(n, n.cajas[n.cajas.size() - 1 - i]); }));
    }));
}
