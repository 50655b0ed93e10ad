/*
 * Reads the answer of a barcode lookup, where origen picks the branch. "comercio" requires an
 * article and leaves the suggestion fields empty; any other value requires a suggestion object,
 * whose three fields may each be missing.
 */
#include "models/producto_lookup_result.h"

#include "models/lectura_json.h"

ProductoLookupResult ProductoLookupResult::fromJson(const Json& j)
{
    json::requireObject(j, "resultado");
    ProductoLookupResult r;
    r.origen = json::requireString(j, "origen");
    if (r.origen == QLatin1String("comercio")) {
        r.articulo = ArticuloModel::fromJson(lectura::requireObjeto(j, "articulo"));
        return r;
    }
    const Json& sugerencia = lectura::requireObjeto(j, "sugerencia");
    r.descripcion = json::optionalString(sugerencia, "descripcion");
    r.marca = json::optionalString(sugerencia, "marca");
    r.imagenUrl = json::optionalString(sugerencia, "imagen_url");
    return r;
}
