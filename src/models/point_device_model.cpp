/*
 * Reads one terminal from JSON; the braces fill the fields in declaration order.
 */
#include "models/point_device_model.h"

PointDeviceModel PointDeviceModel::fromJson(const Json& j)
{
    json::requireObject(j, "terminal");
    return {json::requireString(j, "id"), json::optionalString(j, "operating_mode")};
}
