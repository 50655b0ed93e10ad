#pragma once

#include "core/network/api_client.h"
#include "models/faltantes_model.h"
#include "models/notificacion_model.h"

#include <QList>
#include <memory>

// The shop's notices: the count the server reports for the badge, and the notices in its order.
struct NotificacionesModel {
    qint64 total = 0;
    QList<NotificacionModel> data;

    // Throws FormatoError when "data" is missing or a member has the wrong type.
    static NotificacionesModel fromJson(const Json& j);

    bool operator==(const NotificacionesModel&) const = default;
};

// The notices and the missing-stock report; both need the server (there is no offline copy).
class NotificacionesRepository {
public:
    explicit NotificacionesRepository(std::shared_ptr<ApiClient> client) : _client(std::move(client)) {}

    QCoro::Task<NotificacionesModel> listar();
    QCoro::Task<FaltantesModel> faltantes();

private:
    std::shared_ptr<ApiClient> _client;
};
