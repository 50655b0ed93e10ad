/*
 * Builds the JSON records of suppliers, purchases and account movements that the tests feed to the
 * decoders and to the fake server. Each record starts complete and valid, and `cambios` then
 * replaces whole top-level keys, so a test names only what it alters. Lists travel inside the page
 * made by paginaDe, and a supplier's account wraps such a page next to its balance.
 */
#pragma once

// Suppliers and purchases as the API answers them, for the data and screen tests.

#include "core/network/json.h"

inline Json proveedorJson(const char* id, const char* nombre, const Json& cambios = Json::object())
{
    Json p{{"id", id},        {"nombre", nombre},        {"cuit", "30-70111222-4"}, {"contacto", "Marta Ríos"},
           {"direccion", nullptr}, {"telefono", "11 4777-1000"}, {"email", nullptr}, {"activo", true}};
    p.update(cambios);
    return p;
}

inline Json compraJson(const char* id, const Json& cambios = Json::object())
{
    // The amounts agree: 3 × 1250 = 3750 and 2 × 250 = 500, which add up to 4250.
    Json c{{"id", id},
           {"total", 4250},
           {"subtotal", 4250},
           {"forma_pago", "cuenta_corriente"},
           {"estado", "completada"},
           {"actualiza_costo", true},
           {"numero_factura", "A-0001-00000123"},
           {"created_at", "2026-03-05T12:30:00Z"},
           {"anulada_at", nullptr},
           {"proveedor", {{"id", "prov-1"}, {"nombre", "Distribuidora del Sur"}}},
           {"usuario", {{"name", "Ana"}}},
           {"motivo_anulacion", nullptr},
           {"items", Json::array({Json{{"articulo", {{"descripcion", "Yerba"}}}, {"cantidad", 3}, {"precio_unitario", 1250},
                                       {"subtotal", 3750}},
                                  Json{{"articulo", {{"descripcion", "Azúcar"}}}, {"cantidad", 2}, {"precio_unitario", 250},
                                       {"subtotal", 500}}})}};
    c.update(cambios);
    return c;
}

inline Json paginaDe(Json items)
{
    // Counted before the move below leaves `items` unspecified.
    const auto total = items.size();
    return Json{{"data", std::move(items)}, {"current_page", 1}, {"last_page", 1}, {"total", total}};
}

inline Json cuentaProveedorJson(qint64 saldo, Json movimientos = Json::array())
{
    return Json{{"saldo", saldo}, {"movimientos", paginaDe(std::move(movimientos))}};
}

inline Json movimientoJson(const char* id, const char* tipo, qint64 monto, const char* nota = nullptr)
{
    // A null pointer must not reach the string constructor, so it becomes a JSON null.
    return Json{{"id", id}, {"tipo", tipo}, {"monto", monto}, {"created_at", "2026-03-05T15:00:00Z"},
                {"usuario", {{"name", "Caro"}}}, {"nota", nota ? Json(nota) : Json()}};
}
