/*
 * Reduces Qt's reachability to a yes or no, given both on request and as a signal on change.
 */
#include "core/offline/connectivity_service.h"

#include <QNetworkInformation>

namespace {
bool conectado(QNetworkInformation::Reachability r)
{
    // Unknown, Local and Site reachability count as connected too.
    return r != QNetworkInformation::Reachability::Disconnected;
}
} // namespace

ConnectivityService::ConnectivityService(QObject* parent) : QObject(parent)
{
    // The instance is shared by the whole process, so a backend already loaded is reused; if none
    // loads, cambios is not emitted from here.
    if (!QNetworkInformation::instance())
        QNetworkInformation::loadDefaultBackend();
    if (auto* info = QNetworkInformation::instance())
        connect(info, &QNetworkInformation::reachabilityChanged, this,
                [this](QNetworkInformation::Reachability r) { emit cambios(conectado(r)); });
}

QCoro::Task<bool> ConnectivityService::tieneConexion()
{
    const auto* info = QNetworkInformation::instance();
    if (!info || !info->supports(QNetworkInformation::Feature::Reachability))
        co_return true;
    co_return conectado(info->reachability());
}
