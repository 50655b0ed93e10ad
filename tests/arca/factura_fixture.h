/*
 * Builds the JSON bodies that tests feed to the models: sale lines, a completed sale, an
 * authorised voucher and the issuer's details. Lines come first, since the sale adds up its total
 * from their subtotals, and the sale and voucher builders lay the caller's changes over their
 * defaults last. Amounts are whole hundredths of a peso, so 250000 is 2.500. Nothing checks that a
 * changed member still agrees with the others.
 */
#pragma once

// Sales, vouchers and issuer data as the API answers them, for the invoice document and section.

#include "core/network/json.h"
#include "models/arca_estado_model.h"
#include "models/comprobante_arca_model.h"
#include "models/venta_model.h"

#include <QString>

inline Json itemJson(const char* descripcion, qint64 cantidad, qint64 precio, const char* alicuota = "21")
{
    // One counter serves the whole test program, so ids differ between lines but depend on how
    // many were built before.
    static int siguiente = 0;
    return Json{{"id", "it-" + std::to_string(++siguiente)},
                {"articulo", {{"descripcion", descripcion}, {"alicuota_iva", alicuota}}},
                {"cantidad", cantidad},
                {"precio_unitario", precio},
                {"subtotal", cantidad * precio}};
}

// A completed sale with these lines; `cambios` replaces or adds members.
inline Json ventaJson(const Json& items, const Json& cambios = Json::object())
{
    qint64 total = 0;
    for (const Json& i : items)
        total += i["subtotal"].get<qint64>();
    Json v{{"id", "ven-1"},     {"numero", 41},          {"total", total}, {"subtotal", total}, {"forma_pago", "efectivo"},
           {"tipo_comprobante", "F"}, {"estado", "completada"}, {"items", items}};
    // The changes win because they come last, and a nested object or list is replaced whole. The
    // total is not worked out again: a discount needs its own `total` in `cambios`.
    v.update(cambios);
    return v;
}

// An authorised production voucher B of 0003-00000012 with a QR address; `cambios` replaces members.
inline Json comprobanteJson(const Json& cambios = Json::object())
{
    // Net and VAT add up to the total, 446281 + 93719 = 540000, which is the itemsDeAlmacen() sale
    // of 600000 less 10 %.
    Json c{{"id", "cmp-1"},
           {"estado", "autorizado"},
           {"letra", "B"},
           {"tipo", 6},
           {"nombre_tipo", "Factura B"},
           {"punto_venta", 3},
           {"importe_total", 540000},
           {"importe_neto", 446281},
           {"importe_iva", 93719},
           {"doc_tipo", 99},
           {"doc_nro", "0"},
           {"ambiente", "produccion"},
           {"condicion_iva_receptor", 5},
           {"numero", 12},
           {"numero_completo", "0003-00000012"},
           {"fecha", "2026-03-05"},
           {"cae", "74123456789012"},
           {"cae_vence", "2026-03-15"},
           {"qr_url", "https://www.arca.gob.ar/fe/qr/?p=eyJ2ZXIiOjEsImZlY2hhIjoiMjAyNi0wMy0wNSIsImN1aXQiOjMwNzEyMzQ1Njc5LCJwdG9WdGEiOjMsInR"
                      "pcG9DbXAiOjYsIm5yb0NtcCI6MTIsImltcG9ydGUiOjU0MDAsIm1vbmVkYSI6IlBFUyIsImN0eiI6MSwidGlwb0RvY1JlYyI6OTksIm5yb0Rv"
                      "Y1JlYyI6MCwidGlwb0NvZEF1dCI6IkUiLCJjb2RBdXQiOjc0MTIzNDU2Nzg5MDEyfQ=="},
           {"error", nullptr},
           {"iva_detalle", Json::array({Json{{"alicuota", 21}, {"base", 446281}, {"importe", 93719}}})}};
    c.update(cambios);
    return c;
}

inline Json emisorJson()
{
    return Json{{"activo", true},
                {"ambiente", "produccion"},
                {"condicion_iva", "responsable_inscripto"},
                {"razon_social", "Almacén La Esquina SRL"},
                {"cuit", "30-71234567-9"},
                {"domicilio", "Av. Corrientes 1234, CABA"},
                {"ingresos_brutos", "901-123456-7"},
                {"inicio_actividades", "2019-03-01T00:00:00.000000Z"}};
}

// The yerba and biscuits sale of a customer with a 10 % discount.
inline Json itemsDeAlmacen()
{
    return Json::array({itemJson("Yerba Suave 1kg", 2, 250000), itemJson("Galletitas de agua", 1, 100000)});
}

// Oil at 21 % and flour at 10.5 %: net 2.000 and 2 x 1.000.
inline Json itemsConDosAlicuotas()
{
    // Prices include VAT: 242000 / 1.21 = 200000, and 110500 / 1.105 = 100000 for each of the two
    // units.
    return Json::array({itemJson("Aceite de girasol", 1, 242000), itemJson("Harina 000", 2, 110500, "10.5")});
}
