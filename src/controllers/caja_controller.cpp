/*
 * Keeps the current cash register as loading, data or failure, and runs the operations that change
 * it. Reads go through _leer(), which turns an exception into a value, and a result is published
 * only if _generacion still has the number taken when the read began. Opening, movements and
 * closing first take the single turn, call the repository, then publish or reread the state.
 * Failures of those calls reach the caller, while failed reads end up in the state.
 */
#include "controllers/caja_controller.h"

#include "providers/caja_providers.h"
#include "providers/cifras_del_dia.h"
#include "services/caja_repository.h"

#include <QTimer>
#include <QUuid>

CajaController::CajaController(ProviderContainer& container, Espera espera)
    : _container(&container), _espera(std::move(espera))
{
    if (!_espera)
        _espera = [](std::chrono::milliseconds delay) { return delay; };
    // Taken now rather than in the timer, so a refresh() called before the event loop turns
    // already outranks this first read.
    const int generacion = _generacion;
    QTimer::singleShot(0, this, [this, generacion] { _construir(generacion, 0); });
}

std::shared_ptr<CajaRepository> CajaController::_repo() const
{
    if (!_container)
        throw ProviderDisposed();
    return _container->read(cajaRepositoryProvider);
}

QCoro::Task<std::pair<CajaController::Caja, std::exception_ptr>> CajaController::_leer()
{
    try {
        auto repo = _repo();
        auto lectura = repo->actual();
        Caja caja = co_await std::move(lectura);
        co_return std::make_pair(std::move(caja), std::exception_ptr());
    } catch (...) {
        // The empty Caja beside the exception is only a filler; callers must test the exception
        // first, because an empty Caja alone means no open register.
        co_return std::make_pair(Caja(), std::current_exception());
    }
}

QCoro::Task<void> CajaController::_construir(int generacion, int intento)
{
    QPointer<CajaController> self(this);
    auto lectura = _leer();
    auto [caja, fallo] = co_await std::move(lectura);
    // self is tested first: after the await the controller may be gone, and reading _generacion
    // would then touch freed memory.
    if (!self || generacion != _generacion)
        co_return;
    if (!fallo) {
        setState(AsyncValue<Caja>::data(std::move(caja)));
        co_return;
    }
    const auto demora = defaultRetry(intento, fallo);
    if (!demora) {
        setState(AsyncValue<Caja>::failure(fallo, state().value));
        co_return;
    }
    // The state is left untouched during the wait. The generation is compared again when the timer
    // fires, so a refresh() in between ends the chain of retries.
    QTimer::singleShot(_espera(*demora), this, [this, generacion, intento] {
        if (generacion == _generacion)
            _construir(generacion, intento + 1);
    });
}

QCoro::Task<void> CajaController::refresh()
{
    QPointer<CajaController> self(this);
    const int generacion = ++_generacion;
    setState(state().reloading());
    auto lectura = _leer();
    auto [caja, fallo] = co_await std::move(lectura);
    // A later read or operation already set a newer state.
    if (!self || generacion != _generacion)
        co_return;
    // A failed reread keeps the last known register next to the error.
    setState(fallo ? AsyncValue<Caja>::failure(fallo, state().value) : AsyncValue<Caja>::data(std::move(caja)));
}

QCoro::Task<void> CajaController::trasSincronizar(QSet<QString> respondidas, bool completa)
{
    // Sales count too: they are the register's takings.
    const bool deCaja = muevenElDia(respondidas);
    const auto& caja = state().value;
    const bool local = caja && *caja && (*caja)->estaAbierta() && (!(*caja)->resumen || (*caja)->offline);
    // When the answered operations don't concern the register, a completed run still rereads one
    // shown without totals or marked offline; an incomplete run does not.
    if (!deCaja && !(completa && local))
        co_return;
    auto lectura = refresh();
    co_await std::move(lectura);
}

CajaController::Turno CajaController::_tomarTurno()
{
    if (_operando)
        throw CajaOcupadaError();
    _operando = true;
    // Turno is built directly in the caller's variable. A temporary copy would clear _operando in
    // its destructor and let a second operation in.
    return Turno{this};
}

QString CajaController::_idDelIntento(const QString& contenido)
{
    // If abrir(5000) fails, the content "abrir|5000" stays stored and a second try reuses its id;
    // abrir(6000) replaces both. Only the latest content is remembered.
    if (contenido != _contenidoFallido || _idFallido.isEmpty()) {
        _contenidoFallido = contenido;
        _idFallido = QUuid::createUuid().toString(QUuid::WithoutBraces);
    }
    return _idFallido;
}

QCoro::Task<void> CajaController::abrir(qint64 montoInicial)
{
    QPointer<CajaController> self(this);
    const Turno turno = _tomarTurno();
    auto repo = _repo();
    const QString id = _idDelIntento(QStringLiteral("abrir|%1").arg(montoInicial));
    auto apertura = repo->abrir(montoInicial, id);
    CajaModel abierta = co_await std::move(apertura);
    if (!self)
        co_return;
    // Done, so the next operation gets a new id even with identical content; otherwise two equal
    // movements would share one.
    _idFallido.clear();
    // Drops any read still in flight, whose older answer could hide the register just opened.
    ++_generacion;
    setState(AsyncValue<Caja>::data(std::move(abierta)));
    auto lectura = refresh();
    co_await std::move(lectura);
    if (self && _container)
        cifrasDelDiaCambiaron(*_container);
}

QCoro::Task<void> CajaController::registrarMovimiento(qint64 monto, QString nota, QString tipo)
{
    QPointer<CajaController> self(this);
    const Turno turno = _tomarTurno();
    auto repo = _repo();
    const QString id = _idDelIntento(QStringLiteral("%1|%2|%3").arg(tipo).arg(monto).arg(nota));
    auto movimiento = repo->registrarMovimiento(monto, std::move(nota), std::move(tipo), id);
    co_await std::move(movimiento);
    if (!self)
        co_return;
    _idFallido.clear();
    auto lectura = refresh();
    co_await std::move(lectura);
    if (self && _container)
        cifrasDelDiaCambiaron(*_container);
}

QCoro::Task<CajaModel> CajaController::cerrar(qint64 montoFinalDeclarado)
{
    QPointer<CajaController> self(this);
    const Turno turno = _tomarTurno();
    auto repo = _repo();
    auto cierre = repo->cerrar(montoFinalDeclarado);
    CajaModel cerrada = co_await std::move(cierre);
    if (self) {
        // A read begun before the closing could still report the register as open, so it is
        // outdated here.
        ++_generacion;
        setState(AsyncValue<Caja>::data(std::nullopt));
        if (_container)
            cifrasDelDiaCambiaron(*_container);
    }
    co_return cerrada;
}
