/*
 * Turns the pairing answers into values and decides which pairing session a dialog gets.
 * sesionPosVigente reads the stored pair, lets the server judge its token through parear, and
 * otherwise goes to nueva, which stores a created session before handing it out. Storage and
 * repository come in by reference, so both must outlive the running coroutine.
 */
#include "services/sesiones_pos_repository.h"

QCoro::Task<SesionPosModel> SesionesPosRepository::crear()
{
    auto pedido = _api->crear();
    const ApiResponse r = co_await std::move(pedido);
    co_return SesionPosModel::fromJson(r.data);
}

QCoro::Task<QString> SesionesPosRepository::parear(QString pairingToken)
{
    auto pedido = _api->parear(std::move(pairingToken));
    const ApiResponse r = co_await std::move(pedido);
    json::requireObject(r.data, "emparejamiento");
    co_return json::requireString(r.data, "id");
}

namespace {
QCoro::Task<SesionPosVigente> nueva(SecureStorageService& storage, SesionesPosRepository& repo)
{
    auto creacion = repo.crear();
    const SesionPosModel sesion = co_await std::move(creacion);
    auto guardado = storage.savePairingSession(sesion.id, sesion.pairingToken);
    co_await std::move(guardado);
    co_return SesionPosVigente{sesion.id, sesion.pairingToken, false};
}
} // namespace

QCoro::Task<SesionPosVigente> sesionPosVigente(SecureStorageService& storage, SesionesPosRepository& repo)
{
    auto lecturaId = storage.getPairingSessionId();
    const std::optional<QString> id = co_await std::move(lecturaId);
    auto lecturaToken = storage.getPairingSessionToken();
    const std::optional<QString> token = co_await std::move(lecturaToken);
    if (!id || !token) {
        auto creacion = nueva(storage, repo);
        co_return co_await std::move(creacion);
    }
    // The outcome leaves the handler as a flag because co_await is not allowed inside a catch
    // block, and the cleanup has to await.
    bool aceptada = true;
    try {
        auto pareo = repo.parear(*token);
        co_await std::move(pareo); // the answer's id is not used: the stored one names the channel
    } catch (...) {
        aceptada = false;
    }
    if (aceptada)
        co_return SesionPosVigente{*id, *token, true};
    // The refused pair is removed first, so it is not left behind if creating the new session
    // fails.
    auto borrado = storage.deletePairingSession();
    co_await std::move(borrado);
    auto creacion = nueva(storage, repo);
    co_return co_await std::move(creacion);
}
