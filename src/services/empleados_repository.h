#pragma once

#include "models/comision_empleado_model.h"
#include "models/empleado_model.h"
#include "services/empleados_api_service.h"

#include <QList>
#include <memory>
#include <optional>

// The shop's accounts. Needs the server: every failure goes to the caller. Each change sends
// exactly one attribute and answers the account as the server now keeps it.
class EmpleadosRepository {
public:
    explicit EmpleadosRepository(std::shared_ptr<EmpleadosApiService> api) : _api(std::move(api)) {}

    // In the server's order.
    QCoro::Task<QList<EmpleadoModel>> listar();
    // A new account with a temporary password; none as commission sends null.
    QCoro::Task<EmpleadoModel> crear(QString name, QString email, QString password, QString role,
                                     std::optional<qint64> comisionPorcentaje);
    // None removes the commission.
    QCoro::Task<EmpleadoModel> cambiarComision(QString id, std::optional<qint64> porcentaje);
    // "active" or "suspended".
    QCoro::Task<EmpleadoModel> cambiarEstado(QString id, QString status);
    // "admin_comercio" or "cajero".
    QCoro::Task<EmpleadoModel> cambiarRole(QString id, QString role);
    // The commissions as the server computed them for a range of days.
    QCoro::Task<ComisionesReporteModel> comisiones(QDate desde, QDate hasta);

private:
    QCoro::Task<EmpleadoModel> _actualizar(QString id, Json body);

    std::shared_ptr<EmpleadosApiService> _api;
};
