#pragma once

#include "core/network/json.h"

#include <QString>
#include <optional>

// The server's description of the current build of the application.
struct InfoVersion {
    QString version;                 // shown to the user, as sent
    int ultimaBuild = 0;             // the newest build
    std::optional<int> minimaBuild;  // the lowest build still allowed
    QString urlDescarga;             // https address of the download
    std::optional<QString> notas;    // release notes, trimmed; none when empty

    // The filled object, or none when the body is not a valid description.
    static std::optional<InfoVersion> desdeJson(const Json& body);
};

enum class EstadoActualizacion { alDia, disponible, obligatoria };

// What the running build must do given the last description received.
EstadoActualizacion estadoActualizacion(const std::optional<InfoVersion>& info, int build);
