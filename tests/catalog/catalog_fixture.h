#pragma once

// Small helpers shared by the catalogue and customer tests.

#include "core/network/json.h"

// The JSON object `base` with the members of `extra` added or replaced.
inline Json con(const char* base, const char* extra)
{
    Json j = Json::parse(base);
    j.update(Json::parse(extra));
    return j;
}
