#include "models/faltantes_model.h"

FaltanteModel FaltanteModel::fromJson(const Json& j)
{
    json::requireObject(j, "artículo faltante");
    FaltanteModel f;
    f.id = json::requireString(j, "id");
    f.descripcion = json::requireString(j, "descripcion");
    f.marca = json::optionalString(j, "marca");
    f.rubro = json::optionalString(j, "rubro");
    f.codigoBarras = json::optionalString(j, "codigo_barras");
    f.stockActual = json::requireInt(j, "stock_actual");
    f.stockMinimo = json::requireInt(j, "stock_minimo");
    f.faltan = json::requireInt(j, "faltan");
    return f;
}

FaltantesModel FaltantesModel::fromJson(const Json& j)
{
    json::requireObject(j, "informe de stock faltante");
    FaltantesModel m;
    for (const Json& item : json::requireArray(j, "data"))
        m.data.append(FaltanteModel::fromJson(item));
    m.sinStock = json::optionalInt(j, "sin_stock").value_or(0);
    return m;
}
