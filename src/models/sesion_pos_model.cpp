/*
 * Reads a pairing session from JSON; both texts are required.
 */
#include "models/sesion_pos_model.h"

SesionPosModel SesionPosModel::fromJson(const Json& j)
{
    json::requireObject(j, "sesión");
    return {json::requireString(j, "id"), json::requireString(j, "pairing_token")};
}
