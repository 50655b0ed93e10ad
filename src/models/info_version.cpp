/*
 * Validates the server's version description and compares it with the running build. A malformed
 * required member, minimum build or download address discards the whole description, giving none
 * instead of throwing. The comparison treats none as up to date, so a bad answer asks for no
 * update.
 */
#include "models/info_version.h"

#include <QUrl>
#include <limits>

namespace {
// A whole number that fits the build numbers we compare with.
std::optional<int> entero(const Json& v)
{
    if (!json::isInteger(v))
        return std::nullopt;
    const auto i = v.get<std::int64_t>();
    // Checked before narrowing, since a value outside the range of int would turn into a different
    // build number.
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(i);
}
} // namespace

std::optional<InfoVersion> InfoVersion::desdeJson(const Json& body)
{
    if (!body.is_object())
        return std::nullopt;
    const Json* version = json::member(body, "version");
    const Json* ultima = json::member(body, "ultima_build");
    const Json* url = json::member(body, "url_descarga");
    const Json* minima = json::member(body, "minima_build");
    if (!version || !version->is_string() || !ultima || !url || !url->is_string())
        return std::nullopt;
    const auto ultimaBuild = entero(*ultima);
    if (!ultimaBuild)
        return std::nullopt;
    std::optional<int> minimaBuild;
    // Absent or null means no minimum. A value that is present but is not a fitting whole number
    // rejects the description, so a broken minimum is not taken for none.
    if (minima && !minima->is_null()) {
        minimaBuild = entero(*minima);
        if (!minimaBuild)
            return std::nullopt;
    }
    const QString direccion = json::str(*url);
    const QUrl parsed(direccion, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme() != QStringLiteral("https") || parsed.host().isEmpty())
        return std::nullopt;

    InfoVersion info;
    info.version = json::str(*version);
    info.ultimaBuild = *ultimaBuild;
    info.minimaBuild = minimaBuild;
    info.urlDescarga = direccion;
    // Notes are the lenient member: another type or a blank text just leaves them unset.
    if (const Json* notas = json::member(body, "notas"); notas && notas->is_string()) {
        const QString texto = json::str(*notas).trimmed();
        if (!texto.isEmpty())
            info.notas = texto;
    }
    return info;
}

EstadoActualizacion estadoActualizacion(const std::optional<InfoVersion>& info, int build)
{
    if (!info)
        return EstadoActualizacion::alDia;
    // Tested before the newest build, because a build below the minimum is normally below the
    // newest too. With minimum 12 and newest 15, build 10 is obligatoria, 12 is disponible and 15
    // is alDia.
    if (info->minimaBuild && *info->minimaBuild > build)
        return EstadoActualizacion::obligatoria;
    if (info->ultimaBuild > build)
        return EstadoActualizacion::disponible;
    return EstadoActualizacion::alDia;
}
