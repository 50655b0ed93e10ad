#pragma once

#include "core/offline/connectivity_service.h"

// Reachability that always says connected and never reports a change: the server's answers
// alone decide, as the tests script them.
class SiempreConectado : public ConnectivityService {
public:
    SiempreConectado() : ConnectivityService(SinPlataforma{}, nullptr) {}
    QCoro::Task<bool> tieneConexion() override { co_return true; }
};
