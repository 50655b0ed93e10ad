/*
 * Brings the local database and the server into agreement in one run: operations queued offline
 * are replayed one by one, then queued article changes are pushed in one request, then the
 * server's changes since the last pull are merged table by table. The order matters, because the
 * replay and the push clear the "waiting for the server" flags that make the merge leave a local
 * row alone. The queue, the flags and the stored pull time live in the database, so a run that
 * stops halfway is picked up by the next one. Network calls are awaited outside transactions,
 * while the merging and the clean-up run inside them. Trouble in the replay is gathered into one
 * error text at the end; a run with a clean replay passes on a push or pull error as it is.
 */
#include "core/offline/sync_service.h"

#include "core/network/api_client.h"
#include "core/offline/operaciones_pendientes.h"
#include "core/segundo_plano.h"
#include "core/state/async_value.h"
#include "models/lectura_json.h"
#include "services/secure_storage_service.h"
#include "services/sync_api_service.h"

#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>

namespace {

// Key of the SyncMetaData row that holds the "server_time" of the last complete pull. It is
// written by _guardarUltimoPull and sent back as the starting point of the next pull.
const QString kUltimoPull = QStringLiteral("last_pull_at");
// The replay selects only rows in this state, so moving a refused operation to kFallida takes it
// out of the later runs while its row and error text remain.
const QString kPendiente = QStringLiteral("pendiente");
const QString kFallida = QStringLiteral("fallida");
// A refusal is stored and shown as text: any error page the server sends is cut to this.
constexpr qsizetype kLargoDeRechazo = 500;

// Being [[noreturn]], it lets callers use it as the last statement of a branch without returning a
// value after it.
[[noreturn]] void fallar(const char* key, const char* que)
{
    throw FormatoError(QStringLiteral("Dato inválido al sincronizar: \"%1\" debe ser %2.")
                           .arg(QString::fromUtf8(key), QString::fromUtf8(que)));
}

// The member, or nullptr when absent or null.
const Json* valor(const Json& o, const char* key)
{
    // The pointer goes into `o` itself, so it is good only as long as that object lives unchanged.
    const auto it = o.find(key);
    return it == o.end() || it->is_null() ? nullptr : &*it;
}

// Only a missing value gives nullopt. A text that is there but is not a date throws, so bad data
// is not mistaken for "no date".
std::optional<QDateTime> fechaOpt(const Json& o, const char* key)
{
    auto t = json::optionalString(o, key);
    if (!t)
        return std::nullopt;
    return SyncService::_fechaDeServidor(*t, key);
}
// For dates the row cannot do without: here absence ends the merge too, with an error that names
// the field.
QDateTime fecha(const Json& o, const char* key)
{
    auto v = fechaOpt(o, key);
    if (!v)
        fallar(key, "una fecha");
    return std::move(*v);
}

// The wording that goes into the messages for the user. A type not listed here is shown by its raw
// name, so a new operation type still gives a readable message.
QString nombreDeOperacion(const QString& tipo)
{
    if (tipo == TipoOperacion::crearCliente)
        return QStringLiteral("alta de cliente");
    if (tipo == TipoOperacion::crearVenta)
        return QStringLiteral("venta");
    if (tipo == TipoOperacion::abrirCaja)
        return QStringLiteral("apertura de caja");
    if (tipo == TipoOperacion::registrarMovimiento)
        return QStringLiteral("movimiento de caja");
    if (tipo == TipoOperacion::cerrarCaja)
        return QStringLiteral("cierre de caja");
    return tipo;
}

// The queued request body. One that is not a JSON object is the local queue's fault, and is
// said so: it is not the server's answer.
Json cargaDe(const OperacionesPendiente& op)
{
    // Starts as JSON null and stays so when parsing throws. The is_object() test below therefore
    // covers both unreadable text and valid JSON of another kind, such as a list, with one
    // message.
    Json payload;
    try {
        payload = json::parse(op.payload.toUtf8());
    } catch (const FormatoError&) {
    }
    if (!payload.is_object())
        throw FormatoError(QStringLiteral("La cola local está dañada: la operación guardada %1 (%2) no se puede leer.")
                               .arg(op.id)
                               .arg(nombreDeOperacion(op.tipoOperacion)));
    return payload;
}

// Answers that say nothing about the operation itself: an expired session, a time-out, too
// many requests, a server fault. The operation waits for the next run instead of being dropped.
bool esPasajero(int status)
{
    // Decides between waiting and giving up: a 503 leaves the operation in the queue for the next
    // run, while a 422 falls outside the list and is recorded as a refusal.
    return status == 401 || status == 408 || status == 429 || (status >= 500 && status <= 599);
}

// One list merged. The ids of the local rows still waiting for the server are read first, before
// anything is written, and those rows are left alone.
template <class Convert, class Skip>
void fusionarEn(Tx& tx, const Json& lista, const char* tabla, bool respetarPendientes, Convert convert, Skip saltar)
{
    // Stays empty when the caller asks for no protection or no row is waiting, and then the id
    // lookup in the loop below is skipped altogether.
    QSet<QString> pendientes;
    if (respetarPendientes) {
        // Replacing such a row would lose the local change and also its flag, because the
        // converters of the flagged tables set pendienteSync to false. The table name is pasted
        // into the SQL, so it must be one of the constants passed in this code.
        const auto filas = tx.query(
            QStringLiteral("SELECT \"id\" FROM \"%1\" WHERE \"pendiente_sync\" = 1").arg(QString::fromUtf8(tabla)));
        for (const auto& f : filas)
            pendientes.insert(f.values().front().toString());
    }
    for (const Json& el : lista) {
        if (!el.is_object())
            throw FormatoError(QStringLiteral("Dato inválido al sincronizar: un elemento de \"%1\" no es un objeto.")
                                   .arg(QString::fromUtf8(tabla)));
        // An element without a text id is not skipped here; it goes on to `convert`, which
        // requires the id.
        if (!pendientes.isEmpty()) {
            const auto it = el.find("id");
            if (it != el.end() && it->is_string() && pendientes.contains(json::str(*it)))
                continue;
        }
        // Tested before the conversion, so an element that is skipped is never checked for its
        // other fields.
        if (saltar(el))
            continue;
        tx.insertOrReplace(convert(el));
    }
}

// The same in a transaction of its own.
template <class Convert, class Skip>
QCoro::Task<void> fusionar(std::shared_ptr<AppDatabase> db, std::shared_ptr<const Json> lista, const char* tabla,
                           bool respetarPendientes, Convert convert, Skip saltar)
{
    // With nothing to merge no transaction is opened. A null pointer stands for a list the answer
    // did not bring.
    if (!lista || lista->empty())
        co_return;
    // The lambda runs on the database worker, so it shares ownership of the list instead of
    // borrowing it. `tabla` is captured as a bare pointer and must therefore be a string literal.
    auto fusion = [lista, tabla, respetarPendientes, convert, saltar](Tx& tx) {
        fusionarEn(tx, *lista, tabla, respetarPendientes, convert, saltar);
    };
    auto tarea = db->transaction(std::move(fusion));
    co_await std::move(tarea);
}

// The `saltar` argument for tables where no element has to be left out.
constexpr auto nunca = [](const Json&) { return false; };

// Clears the "waiting for the server" flag of the rows `where` selects.
template <class Companion>
void marcarSincronizado(Tx& tx, const QString& where, const SqlParams& params)
{
    // Only the flag is given a value in the companion; the other fields are left unset.
    Companion c;
    c.pendienteSync = false;
    tx.update(c, where, params);
}

// The list under `key` of "changes": none when absent or null; anything but a list ends the run.
std::shared_ptr<const Json> listaDe(const std::shared_ptr<const Json>& respuesta, const Json* changes, const char* key)
{
    // `changes` must point into `*respuesta`, because the result shares ownership of that answer.
    if (!changes)
        return nullptr;
    const Json* v = valor(*changes, key);
    if (!v)
        return nullptr;
    if (!v->is_array())
        throw FormatoError(QStringLiteral("Dato inválido al sincronizar: \"%1\" no es una lista.").arg(QString::fromUtf8(key)));
    // The aliasing constructor: the pointer leads to the list inside the answer, while the count
    // it shares belongs to the whole answer. Nothing is copied, and the answer stays in memory
    // until the last such list is released.
    return std::shared_ptr<const Json>(respuesta, v);
}

} // namespace

SyncService::SyncService(std::shared_ptr<AppDatabase> db, std::shared_ptr<SyncApiService> api,
                         std::shared_ptr<SecureStorageService> storage, std::shared_ptr<ApiClient> client)
    : _db(std::move(db)), _api(std::move(api)), _storage(std::move(storage)), _client(std::move(client))
{
}

// Runs replay, push and pull in that order and reports at the end. A push that throws also skips
// the pull, which would otherwise run while the pushed articles are still flagged.
QCoro::Task<void> SyncService::sincronizar(Reproduccion* reproduccion)
{
    auto replay = _reproducirOperacionesPendientes();
    const Reproduccion r = co_await std::move(replay);
    // Handed over before push and pull start, so the caller has the replay's outcome even when
    // this coroutine ends by throwing.
    if (reproduccion)
        *reproduccion = r;
    std::exception_ptr fallo;
    // Set when the replay stopped for a reason on this side, such as a closed database, an
    // unreadable payload or a failed write. After a lost connection or a passing server fault it
    // is false, and push and pull are still tried.
    if (!r.terminaLaCorrida) {
        try {
            co_await _pushPendientes();
            co_await _pull();
        } catch (...) {
            // Kept instead of thrown at once, so that the refusals and the unsent operations of
            // the replay can be reported together with it.
            fallo = std::current_exception();
        }
    }
    // `sinEnviar` is 0 only when the replay got through the whole queue, since each stop counts at
    // least one operation. With no refusals either, the original exception goes out with its own
    // type.
    if (r.rechazos.isEmpty() && r.sinEnviar == 0) {
        if (fallo)
            std::rethrow_exception(fallo);
        co_return;
    }

    QStringList partes;
    if (r.rechazos.size() == 1)
        partes.append(QStringLiteral("El servidor rechazó una operación guardada sin conexión (%1).").arg(r.rechazos.front()));
    else if (!r.rechazos.isEmpty())
        partes.append(QStringLiteral("El servidor rechazó %1 operaciones guardadas sin conexión (%2).")
                          .arg(r.rechazos.size())
                          .arg(r.rechazos.join(QStringLiteral("; "))));
    // Stays empty when nothing was left unsent, so any push or pull error with a text of its own
    // then differs from it and is added.
    QString motivo;
    if (r.sinEnviar > 0) {
        motivo = errorText(r.motivo);
        partes.append((r.sinEnviar == 1 ? QStringLiteral("Queda 1 operación sin enviar. ")
                                        : QStringLiteral("Quedan %1 operaciones sin enviar. ").arg(r.sinEnviar)) +
                      motivo);
    }
    // The pull usually fails for the same reason the replay stopped; say it once.
    if (fallo && errorText(fallo) != motivo)
        partes.append(errorText(fallo));
    throw SincronizacionIncompletaError(partes.join(QStringLiteral(" Además: ")));
}

// Sends the queued operations in id order and records each answer. It does not throw for a failed
// operation: refusals go to `rechazos`, and the first obstacle that is not a refusal stops the
// loop and is described in `sinEnviar`, `motivo` and `terminaLaCorrida`. Only a failure to read
// the queue comes out as an exception.
QCoro::Task<Reproduccion> SyncService::_reproducirOperacionesPendientes()
{
    Reproduccion r;
    const SqlParams pendientes{kPendiente};
    // Ascending id keeps the order in which the rows are replayed fixed; a later operation may
    // depend on an earlier one, as closing a register does on opening it.
    auto lectura = _db->select<OperacionesPendiente>(QStringLiteral("estado = ?"), pendientes, QStringLiteral("id ASC"));
    const auto filas = co_await std::move(lectura);
    // `desde` is the index of the first operation that still counts as unsent. With 5 rows and a
    // time-out at index 2, `sinEnviar` becomes 5 - 2 = 3.
    const auto detener = [&](size_t desde, std::exception_ptr motivo, bool terminaLaCorrida) {
        r.sinEnviar = qsizetype(filas.size() - desde);
        r.motivo = std::move(motivo);
        r.terminaLaCorrida = terminaLaCorrida;
    };
    // The previous operation's write runs on the database worker while the next one is sent:
    // the server still sees the operations one after the other, in order, and the queue loses
    // only whole operations from its head.
    std::optional<QCoro::Task<void>> escritura;
    for (size_t i = 0; i < filas.size(); ++i) {
        const OperacionesPendiente& op = filas[i];
        // The outcome is carried out of the try block in these two variables because co_await is
        // not allowed inside a catch handler, and the previous write has to be awaited before the
        // outcome is acted on.
        std::optional<RequestError> error;
        std::exception_ptr fallo;
        try {
            // Sign-out or a change of business closes this owner's data: from then on the client
            // may carry someone else's token, so nothing more of this queue goes out.
            if (_db->isClosed())
                throw AppDatabase::errorDeCerrada();
            // cargaDe runs before the request is made, so a damaged payload throws with nothing
            // sent and lands in `fallo`.
            auto envio = _reproducirUna(op.tipoOperacion, cargaDe(op));
            co_await std::move(envio);
        } catch (const RequestError& e) {
            error = e;
        } catch (...) {
            fallo = std::current_exception();
        }
        // Awaited before any of the breaks below, so the loop is never left with a write still
        // pending. A failed write also takes precedence over this operation's own result.
        if (escritura) {
            try {
                co_await std::move(*escritura);
            } catch (...) {
                // Counts from the previous operation, because its answer could not be recorded and
                // its row is still in the queue.
                detener(i - 1, std::current_exception(), true);
            }
            escritura.reset();
            if (r.motivo)
                break;
        }
        // Not an answer from the server, so the operation is neither removed nor marked as
        // refused. It keeps its place, and the whole run ends here.
        if (fallo) {
            detener(i, fallo, true);
            break;
        }
        // hasResponse() has to be tested first: the status code is dereferenced only when there
        // was a response.
        if (error && (!error->hasResponse() || esPasajero(*error->statusCode()))) {
            detener(i, std::make_exception_ptr(*error), false); // this one and the later ones wait, in order
            break;
        }
        // Reached by accepted and refused operations alike: the set says which types got a final
        // answer, not which succeeded.
        r.respondidas.insert(op.tipoOperacion);
        QString rechazo;
        if (error) {
            // Without a body the exception's own message is used; otherwise the body is flattened
            // to text, which can still come out empty.
            rechazo = error->body().is_null() ? QString::fromUtf8(error->what()) : _textoDeError(error->body());
            if (rechazo.isEmpty())
                rechazo = QStringLiteral("Error desconocido");
            // The ellipsis counts towards the limit: 600 characters become 499 plus "…", 500 in
            // all. If the cut falls inside a surrogate pair, the orphaned first half goes too,
            // leaving 499.
            if (rechazo.size() > kLargoDeRechazo) {
                rechazo.truncate(kLargoDeRechazo - 1);
                if (rechazo.back().isHighSurrogate())
                    rechazo.chop(1);
                rechazo += QChar(0x2026);
            }
            r.rechazos.append(nombreDeOperacion(op.tipoOperacion) + QStringLiteral(": ") + rechazo);
        }
        // Everything is captured by value, since the write runs on the worker while the loop moves
        // on and its local variables end.
        auto anotar = [op, rechazo, hecha = !error](Tx& tx) {
            if (hecha) {
                // Together: a crash between them must not leave the entity flagged without its queue row.
                tx.deleteWhere<OperacionesPendiente>(QStringLiteral("id = ?"), {op.id});
                _marcarEntidadSincronizada(tx, op.tipoOperacion, op.entidadLocalId);
                return;
            }
            // The refused row is kept with its reason and one more attempt. The entity's own flag
            // is not touched, so a pull goes on skipping that local row while it is set.
            OperacionesPendientesCompanion marca;
            marca.intentos = op.intentos + 1;
            marca.ultimoError = std::optional<QString>(rechazo);
            marca.estado = kFallida;
            tx.update(marca, QStringLiteral("id = ?"), {op.id});
        };
        // Not awaited here: the next turn of the loop does so after its own request, or the code
        // after the loop does for the last operation.
        escritura = _db->transaction(std::move(anotar));
    }
    // Still set only when the loop ran to its end, because each break comes after the reset. If
    // this last write fails, one operation is counted as unsent.
    if (escritura) {
        try {
            co_await std::move(*escritura);
        } catch (...) {
            detener(filas.size() - 1, std::current_exception(), true);
        }
    }
    co_return r;
}

// Succeeds by returning and fails by throwing. An unknown type throws before any request; the
// replay treats that as a local failure, not as a refusal.
QCoro::Task<void> SyncService::_reproducirUna(QString tipoOperacion, Json payload)
{
    const QString ruta = rutaDeOperacion(tipoOperacion);
    if (ruta.isEmpty())
        throw std::invalid_argument(
            (QStringLiteral("Tipo de operación offline desconocido: ") + tipoOperacion).toStdString());
    // Any 2xx means done; its body is never read, so an unreadable one cannot make us send it again.
    auto envio = _client->post(ruta, std::move(payload), true);
    co_await std::move(envio);
}

// Must run in the same transaction that removes the queue row. Opening and closing a register both
// lead to the row in the registers table, and a type without a branch changes nothing.
void SyncService::_marcarEntidadSincronizada(Tx& tx, const QString& tipoOperacion, const QString& entidadLocalId)
{
    const SqlParams id{entidadLocalId};
    if (tipoOperacion == TipoOperacion::crearCliente)
        marcarSincronizado<LocalClientesCompanion>(tx, QStringLiteral("id = ?"), id);
    else if (tipoOperacion == TipoOperacion::abrirCaja || tipoOperacion == TipoOperacion::cerrarCaja)
        marcarSincronizado<LocalCajasCompanion>(tx, QStringLiteral("id = ?"), id);
    else if (tipoOperacion == TipoOperacion::registrarMovimiento)
        marcarSincronizado<LocalCajaMovimientosCompanion>(tx, QStringLiteral("id = ?"), id);
    else if (tipoOperacion == TipoOperacion::crearVenta)
        marcarSincronizado<LocalVentasCompanion>(tx, QStringLiteral("id = ?"), id);
}

// Sends all queued article changes in a single request, oldest first, and removes them only after
// the server has answered. If a payload cannot be parsed or the push throws, the queue is left as
// it was.
QCoro::Task<void> SyncService::_pushPendientes()
{
    const SqlParams tabla{QStringLiteral("articulos")};
    auto lectura = _db->select<SyncQueueItem>(QStringLiteral("tabla = ?"), tabla, QStringLiteral("id ASC"));
    const auto filas = co_await std::move(lectura);
    if (filas.empty())
        co_return;

    auto dispositivo = _storage->getOrCreateDeviceId();
    const QString deviceId = co_await std::move(dispositivo);
    Json articulos = Json::array();
    SqlParams ids;
    QStringList entidades;
    for (const auto& f : filas) {
        articulos.push_back(json::parse(f.payload.toUtf8()));
        ids.push_back(f.id);
        // An article edited several times has several queue rows. All of them are sent, but its
        // flag has to be looked at only once.
        if (!entidades.contains(f.entidadId))
            entidades.append(f.entidadId);
    }
    Json changes = Json::object();
    changes["articulos"] = std::move(articulos);
    auto envio = _api->push(std::move(changes), deviceId);
    co_await std::move(envio);

    // Deletes exactly the rows that were sent, not all rows of the table, because new ones may
    // have been queued during the request. Say rows 4 and 5 of one article were sent and row 6
    // arrived meanwhile: 4 and 5 go, 6 stays, and the article remains flagged so that the coming
    // pull does not overwrite the newer edit.
    auto limpieza = [ids, entidades](Tx& tx) {
        tx.deleteWhere<SyncQueueItem>(QStringLiteral("id IN (%1)").arg(sqlPlaceholders(qsizetype(ids.size()))), ids);
        SqlParams enviadas(entidades.begin(), entidades.end());
        QSet<QString> quedan;
        // Has to come after the deletion; before it, the rows just sent would count as still
        // waiting and no flag would be cleared.
        for (const auto& r : tx.query(QStringLiteral("SELECT \"entidad_id\" FROM \"sync_queue_items\" WHERE \"entidad_id\" IN (%1)")
                                          .arg(sqlPlaceholders(entidades.size())),
                                      enviadas))
            quedan.insert(r.values().front().toString());
        SqlParams listas;
        for (const auto& e : entidades)
            if (!quedan.contains(e))
                listas.push_back(e);
        if (listas.empty())
            return;
        marcarSincronizado<LocalArticulosCompanion>(tx, QStringLiteral("id IN (%1)").arg(sqlPlaceholders(qsizetype(listas.size()))),
                                                    listas);
    };
    auto tarea = _db->transaction(std::move(limpieza));
    co_await std::move(tarea);
}

// Gives nullopt when no pull has been completed yet, and the pull then asks without a starting
// point.
QCoro::Task<std::optional<QString>> SyncService::_leerUltimoPull()
{
    const SqlParams clave{kUltimoPull};
    auto lectura = _db->selectOne<SyncMetaData>(QStringLiteral("clave = ?"), clave);
    const auto fila = co_await std::move(lectura);
    co_return fila ? std::optional<QString>(fila->valor) : std::nullopt;
}

// Fetches the changes and merges them list by list, each step in a transaction of its own. The
// basic shape of the answer is checked before the first write, but each list is checked only when
// its turn comes, so an error in a later one leaves the earlier ones merged.
QCoro::Task<void> SyncService::_pull()
{
    auto lectura = _leerUltimoPull();
    const auto since = co_await std::move(lectura);
    auto pedido = _api->pull(since);
    std::shared_ptr<const Json> respuesta;
    {
        // The inner scope ends the life of `answer`, with its raw bytes, before the merging
        // begins; only the parsed data is moved on.
        ApiResponse answer = co_await std::move(pedido);
        // A large answer (a first pull brings the whole catalogue) is freed off the GUI thread
        // once the last list is merged or the run fails, and the heap it took handed back.
        respuesta = answer.bytes.size() >= ApiClient::kRespuestaGrande ? liberadoEnSegundoPlano(std::move(answer.data))
                                                                       : std::make_shared<const Json>(std::move(answer.data));
    }

    if (!respuesta->is_object())
        throw FormatoError(QStringLiteral("La respuesta de sincronización no es un objeto."));
    const Json* changes = valor(*respuesta, "changes");
    if (changes && !changes->is_object())
        throw FormatoError(QStringLiteral("Dato inválido al sincronizar: \"changes\" no es un objeto."));
    // Required before anything is merged, as without it there would be no point from which to
    // continue next time.
    const auto serverTime = json::optionalString(*respuesta, "server_time");
    if (!serverTime)
        throw FormatoError(QStringLiteral("La respuesta de sincronización no trae \"server_time\"."));

    {
        // Registers are merged before their movements and sales before their items, so the row an
        // id refers to comes before the rows that name it.
        auto paso = _pullArticulos(listaDe(respuesta, changes, "articulos"));
        co_await std::move(paso);
    }
    {
        auto paso = _pullClientes(listaDe(respuesta, changes, "clientes"));
        co_await std::move(paso);
    }
    {
        auto paso = _pullCajas(listaDe(respuesta, changes, "cajas"));
        co_await std::move(paso);
    }
    {
        auto paso = _pullCajaMovimientos(listaDe(respuesta, changes, "caja_movimientos"));
        co_await std::move(paso);
    }
    {
        auto paso = _pullVentas(listaDe(respuesta, changes, "ventas"));
        co_await std::move(paso);
    }
    {
        auto paso = _pullVentaItems(listaDe(respuesta, changes, "venta_items"));
        co_await std::move(paso);
    }
    // Saved last on purpose. If any step throws, the old time stays and the next run asks for the
    // same changes again; rows already merged are simply replaced. Using the server's time keeps
    // the device's clock out of it.
    auto guardado = _guardarUltimoPull(*serverTime);
    co_await std::move(guardado);
}

QCoro::Task<void> SyncService::_pullArticulos(std::shared_ptr<const Json> lista)
{
    auto tarea = fusionar(_db, std::move(lista), "local_articulos", true, &_companionArticuloFromServerJson, nunca);
    co_await std::move(tarea);
}

QCoro::Task<void> SyncService::_pullClientes(std::shared_ptr<const Json> lista)
{
    auto tarea = fusionar(_db, std::move(lista), "local_clientes", true, &_companionClienteFromServerJson, nunca);
    co_await std::move(tarea);
}

// Unlike the other steps it opens a transaction even when no list came, because the rule of a
// single open register is applied on each pull. The device id is fetched first, since the
// transaction body is a plain function and cannot await.
QCoro::Task<void> SyncService::_pullCajas(std::shared_ptr<const Json> lista)
{
    auto dispositivo = _storage->getOrCreateDeviceId();
    const QString deviceId = co_await std::move(dispositivo);
    auto fusion = [lista, deviceId](Tx& tx) {
        if (lista)
            fusionarEn(tx, *lista, "local_cajas", true, &_companionCajaFromServerJson, nunca);
        // This device keeps one open register, as after an online reading: while cash operations
        // wait in the queue the one made here (the local copy is ahead of the server), otherwise
        // the server's, so an opening the server refused closes once the server's register is
        // here. The newest of them; a copy already holding two open rows is mended too.
        const qint64 enCola = cajaEnCola(tx) ? 1 : 0;
        // The comparison yields 1 or 0, so it sets a preference and does not filter. Take a local
        // register flagged as pending, opened at 10:00, and one from the server at 11:00: with
        // `enCola` 1 the first is kept, with 0 the second. If only the less preferred kind is
        // open, it is still kept.
        const auto queda = tx.query(QStringLiteral("SELECT \"id\" FROM \"local_cajas\" WHERE \"estado\" = 'abierta' AND \"device_id\" = ? "
                                                   "ORDER BY \"pendiente_sync\" = ? DESC, \"ocurrida_en\" DESC LIMIT 1"),
                                    SqlParams{deviceId, enCola});
        // No open row for this device means there is nothing to close.
        if (!queda.empty())
            cerrarCajasAbiertasSalvo(tx, deviceId, queda.front().values().front().toString());
    };
    auto tarea = _db->transaction(std::move(fusion));
    co_await std::move(tarea);
}

QCoro::Task<void> SyncService::_pullCajaMovimientos(std::shared_ptr<const Json> lista)
{
    // Sale movements belong to their sale on the server; the local register never holds them.
    const auto esVenta = [](const Json& el) {
        // The type test must come before get_ref, which needs a string. An element with a missing
        // or odd "tipo" is not skipped but goes to the converter, which requires that field.
        const auto it = el.find("tipo");
        return it != el.end() && it->is_string() && it->get_ref<const std::string&>() == "venta";
    };
    auto tarea = fusionar(_db, std::move(lista), "local_caja_movimientos", true, &_companionCajaMovimientoFromServerJson, esVenta);
    co_await std::move(tarea);
}

QCoro::Task<void> SyncService::_pullVentas(std::shared_ptr<const Json> lista)
{
    auto tarea = fusionar(_db, std::move(lista), "local_ventas", true, &_companionVentaFromServerJson, nunca);
    co_await std::move(tarea);
}

// The only list merged without protection for local rows: the lookup of pending ids is left out,
// and every item received is written.
QCoro::Task<void> SyncService::_pullVentaItems(std::shared_ptr<const Json> lista)
{
    auto tarea = fusionar(_db, std::move(lista), "local_venta_items", false, &_companionVentaItemFromServerJson, nunca);
    co_await std::move(tarea);
}

// Stores the text just as the server sent it, without parsing, so it goes back unchanged in the
// next request. The upsert replaces the value under the same key.
QCoro::Task<void> SyncService::_guardarUltimoPull(QString serverTime)
{
    auto guardar = [serverTime](Tx& tx) { tx.insertOnConflictUpdate(SyncMetaCompanion::insert(kUltimoPull, serverTime)); };
    auto tarea = _db->run(std::move(guardar));
    co_await std::move(tarea);
}

// Like the other converters, it throws when a required field is missing and so ends the merge of
// its list. Optional fields become empty or take a default.
LocalArticulosCompanion SyncService::_companionArticuloFromServerJson(const Json& j)
{
    LocalArticulosCompanion c;
    c.id = json::requireString(j, "id");
    c.codigoBarras = json::optionalString(j, "codigo_barras");
    c.codigoInterno = json::optionalString(j, "codigo_interno");
    c.descripcion = json::requireString(j, "descripcion");
    c.marca = json::optionalString(j, "marca");
    c.rubro = json::optionalString(j, "rubro");
    c.imagenUrl = json::optionalString(j, "imagen_url");
    c.precioCosto = lectura::requireMonto(j, "precio_costo");
    c.precioVenta = lectura::requireMonto(j, "precio_venta");
    c.precioPromocional = lectura::optionalMontoTruncado(j, "precio_promocional");
    c.promocionDesde = fechaOpt(j, "promocion_desde");
    c.promocionHasta = fechaOpt(j, "promocion_hasta");
    // An article that does not say otherwise counts as active, and one without a version starts at
    // 1.
    c.activo = json::optionalBool(j, "activo").value_or(true);
    c.stockActual = lectura::optionalTruncado(j, "stock_actual");
    c.version = json::optionalInt(j, "version").value_or(1);
    // The row now holds what the server sent, so nothing in it is waiting to be sent.
    c.pendienteSync = false;
    return c;
}

LocalClientesCompanion SyncService::_companionClienteFromServerJson(const Json& j)
{
    LocalClientesCompanion c;
    c.id = json::requireString(j, "id");
    c.nombre = json::requireString(j, "nombre");
    c.dniCuit = json::optionalString(j, "dni_cuit");
    c.condicionIva = json::optionalString(j, "condicion_iva").value_or(QStringLiteral("consumidor_final"));
    c.direccion = json::optionalString(j, "direccion");
    c.telefono = json::optionalString(j, "telefono");
    c.email = json::optionalString(j, "email");
    c.zona = json::optionalString(j, "zona");
    c.porcentajeDescuento = json::optionalInt(j, "porcentaje_descuento").value_or(0);
    c.activo = json::optionalBool(j, "activo").value_or(true);
    c.limiteCuentaCorriente = lectura::optionalTruncado(j, "limite_cuenta_corriente");
    c.version = json::optionalInt(j, "version").value_or(1);
    c.pendienteSync = false;
    return c;
}

LocalCajasCompanion SyncService::_companionCajaFromServerJson(const Json& j)
{
    LocalCajasCompanion c;
    c.id = json::requireString(j, "id");
    c.montoInicial = json::requireInt(j, "monto_inicial");
    c.montoFinalDeclarado = json::optionalInt(j, "monto_final_declarado");
    c.montoFinalCalculado = json::optionalInt(j, "monto_final_calculado");
    c.diferencia = json::optionalInt(j, "diferencia");
    c.estado = json::requireString(j, "estado");
    c.deviceId = json::optionalString(j, "device_id").value_or(QString(""));
    c.nombreDispositivo = json::optionalString(j, "nombre_dispositivo");
    // The server's creation time serves as the moment the register was opened, which _pullCajas
    // uses to choose the newest one.
    c.ocurridaEn = fecha(j, "created_at");
    c.cerradaEn = fechaOpt(j, "cerrada_at");
    c.pendienteSync = false;
    return c;
}

LocalCajaMovimientosCompanion SyncService::_companionCajaMovimientoFromServerJson(const Json& j)
{
    LocalCajaMovimientosCompanion c;
    c.id = json::requireString(j, "id");
    c.cajaId = json::requireString(j, "caja_id");
    c.tipo = json::requireString(j, "tipo");
    c.monto = json::requireInt(j, "monto");
    c.nota = json::optionalString(j, "nota").value_or(QString(""));
    c.ocurridaEn = fecha(j, "created_at");
    c.pendienteSync = false;
    return c;
}

// The three amounts are stored as received; the total is not recalculated from subtotal and
// discount. Number, customer and device may be missing.
LocalVentasCompanion SyncService::_companionVentaFromServerJson(const Json& j)
{
    LocalVentasCompanion c;
    c.id = json::requireString(j, "id");
    c.numero = json::optionalInt(j, "numero");
    c.clienteId = json::optionalString(j, "cliente_id");
    c.formaPago = json::requireString(j, "forma_pago");
    c.tipoComprobante = json::requireString(j, "tipo_comprobante");
    c.subtotal = json::requireInt(j, "subtotal");
    c.descuento = json::requireInt(j, "descuento");
    c.total = json::requireInt(j, "total");
    c.deviceId = json::optionalString(j, "device_id");
    c.ocurridaEn = fecha(j, "created_at");
    c.pendienteSync = false;
    return c;
}

// Sets no pendienteSync, in line with _pullVentaItems, which merges without looking at that flag.
LocalVentaItemsCompanion SyncService::_companionVentaItemFromServerJson(const Json& j)
{
    LocalVentaItemsCompanion c;
    c.id = json::requireString(j, "id");
    c.ventaId = json::requireString(j, "venta_id");
    c.articuloId = json::requireString(j, "articulo_id");
    c.cantidad = json::requireInt(j, "cantidad");
    c.precioUnitario = json::requireInt(j, "precio_unitario");
    c.subtotal = json::requireInt(j, "subtotal");
    return c;
}

// Reads a date and time with optional seconds, fraction and zone, and throws an error naming `key`
// for anything else. The result keeps the offset it was given instead of being converted to UTC.
QDateTime SyncService::_fechaDeServidor(const QString& texto, const char* key)
{
    // Built once and reused, as it runs for every date of every row. The time is obligatory:
    // "2024-05-03 10:15" matches, "2024-05-03" does not.
    static const QRegularExpression forma(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})[T ](\\d{2}):(\\d{2})(?::(\\d{2})(?:[.,](\\d+))?)?(Z|[+-]\\d{2}(?::?\\d{2})?)?$"));
    const auto m = forma.match(texto);
    if (!m.hasMatch())
        fallar(key, "una fecha ISO-8601");
    const QDate dia(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QString fraccion = m.captured(7);
    // Pads or cuts the fraction to three digits without rounding: ".5" gives 500 ms and ".1239"
    // gives 123 ms.
    const int ms = fraccion.isEmpty() ? 0 : fraccion.left(3).leftJustified(3, QLatin1Char('0')).toInt();
    const QTime hora(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).isEmpty() ? 0 : m.captured(6).toInt(), ms);
    // The pattern only counts digits, so a month 13 or an hour 25 gets this far and is stopped
    // here.
    if (!dia.isValid() || !hora.isValid())
        fallar(key, "una fecha ISO-8601");
    const QString zona = m.captured(8);
    QDateTime resultado;
    // A text without a zone is taken as local time of the device.
    if (zona.isEmpty()) {
        resultado = QDateTime(dia, hora);
    } else if (zona == QLatin1String("Z")) {
        resultado = QDateTime(dia, hora, Qt::UTC);
    } else {
        // For "-03:30" the colon is dropped, leaving "0330": 3 hours and 30 minutes, so -(10800 +
        // 1800) = -12600 seconds. A bare "+05" has no minutes and gives 18000.
        const int signo = zona.startsWith(QLatin1Char('-')) ? -1 : 1;
        const QString digitos = QString(zona.mid(1)).remove(QLatin1Char(':'));
        const int horas = digitos.left(2).toInt();
        const int minutos = digitos.size() > 2 ? digitos.mid(2, 2).toInt() : 0;
        if (horas > 23 || minutos > 59)
            fallar(key, "una fecha ISO-8601");
        resultado = QDateTime(dia, hora, QTimeZone(signo * (horas * 3600 + minutos * 60)));
    }
    // A valid day and hour can still fail to make an instant, for example with an offset beyond
    // what QTimeZone accepts.
    if (!resultado.isValid())
        fallar(key, "una fecha ISO-8601");
    return resultado;
}

// Flattens an error body of any shape into one line by calling itself on each member. Text appears
// without quotes, so {"errors":["a","b"]} becomes {errors: [a, b]}; numbers, booleans and null
// keep their JSON form. The caller limits the length.
QString SyncService::_textoDeError(const Json& body)
{
    if (body.is_string())
        return json::str(body);
    if (body.is_object()) {
        QStringList partes;
        for (auto it = body.begin(); it != body.end(); ++it)
            partes.append(QString::fromStdString(it.key()) + QStringLiteral(": ") + _textoDeError(it.value()));
        return QLatin1Char('{') + partes.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    if (body.is_array()) {
        QStringList partes;
        for (const auto& v : body)
            partes.append(_textoDeError(v));
        return QLatin1Char('[') + partes.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    return QString::fromUtf8(json::dump(body));
}
