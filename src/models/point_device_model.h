#pragma once

#include "core/network/json.h"

#include <QString>
#include <optional>

// One Point terminal of the shop's Mercado Pago account. Its id is also what the cashier sees.
struct PointDeviceModel {
    QString id;
    std::optional<QString> operatingMode;

    static PointDeviceModel fromJson(const Json& j);
    bool operator==(const PointDeviceModel&) const = default;
};
