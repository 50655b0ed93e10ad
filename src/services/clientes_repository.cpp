/*
 * Turns the server's customer answers into models and keeps listing and creating usable without a
 * connection. listar joins the server's page with rows of the local table, and crear falls back to
 * a local row plus a queued operation. In both, a RequestError with a response is rethrown and
 * only one without a response leads to local data. The other operations need the server and let
 * its errors through.
 */
#include "services/clientes_repository.h"

#include "core/offline/operaciones_pendientes.h"

#include <QUuid>

#include <algorithm>

namespace {
// The user's text matched literally: % and _ are not wildcards here.
QString patronLike(const QString& texto)
{
    QString escapado = texto;
    // The backslash must be escaped first; done last, it would double the ones added for % and _.
    // For example, 50%_a becomes %50\%\_a% with the outer wildcards.
    escapado.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escapado.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escapado.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + escapado + QLatin1Char('%');
}

ClienteModel deFilaLocal(const LocalCliente& f)
{
    ClienteModel c;
    c.id = f.id;
    c.nombre = f.nombre;
    c.dniCuit = f.dniCuit;
    c.condicionIva = f.condicionIva;
    c.direccion = f.direccion;
    c.telefono = f.telefono;
    c.email = f.email;
    c.zona = f.zona;
    c.porcentajeDescuento = f.porcentajeDescuento;
    c.activo = f.activo;
    c.limiteCuentaCorriente = f.limiteCuentaCorriente;
    c.pendienteSync = f.pendienteSync;
    return c;
}
} // namespace

QCoro::Task<PaginatedResponse<ClienteModel>> ClientesRepository::listar(std::optional<QString> search)
{
    std::optional<PaginatedResponse<ClienteModel>> pagina;
    try {
        auto pedido = _api->listar(search);
        const ApiResponse r = co_await std::move(pedido);
        pagina = PaginatedResponse<ClienteModel>::fromJson(r.data, &ClienteModel::fromJson);
    } catch (const RequestError& e) {
        if (e.hasResponse())
            throw;
    }
    // Remembered now, because `pagina` is also filled in the offline case below and could no
    // longer tell the two apart.
    const bool enLinea = pagina.has_value();
    // With a server page only the unsynchronised rows are needed; without one, every local match
    // is.
    auto consulta = _locales(search, enLinea);
    const std::vector<LocalCliente> filas = co_await std::move(consulta);
    if (!pagina) {
        pagina.emplace();
        // All local matches form a single page, so there is no further one to ask for.
        pagina->currentPage = 1;
        pagina->lastPage = 1;
    }
    // The server does not know the pending ones yet; once it does, its row wins.
    QList<ClienteModel> pendientes;
    for (const auto& f : filas) {
        // Ids can be compared because crear sends its own id to the server. With A and B on the
        // server's page and B and C pending, only C is put in front, giving C, A, B.
        const bool yaEsta = std::any_of(pagina->data.cbegin(), pagina->data.cend(), [&f](const ClienteModel& c) { return c.id == f.id; });
        if (enLinea && yaEsta)
            continue;
        pendientes.append(deFilaLocal(f));
    }
    pagina->data = pendientes + pagina->data;
    co_return *pagina;
}

QCoro::Task<std::vector<LocalCliente>> ClientesRepository::_locales(std::optional<QString> search, bool soloPendientes)
{
    // A search of spaces only becomes empty here and adds no text condition.
    const QString texto = search ? search->trimmed() : QString();
    QString donde = soloPendientes ? QStringLiteral("pendiente_sync = 1") : QString();
    SqlParams valores;
    if (!texto.isEmpty()) {
        // ?1 appears twice, so one bound value serves both columns. The parentheses matter once
        // this is joined to the pending condition: AND binds tighter than OR, and without them a
        // synchronised row matching by dni_cuit would slip in.
        const QString coincide = QStringLiteral("(nombre LIKE ?1 ESCAPE '\\' OR dni_cuit LIKE ?1 ESCAPE '\\')");
        donde = donde.isEmpty() ? coincide : donde + QStringLiteral(" AND ") + coincide;
        valores.push_back(patronLike(texto));
    }
    auto filas = _db->select<LocalCliente>(donde, valores, QStringLiteral("nombre"));
    co_return co_await std::move(filas);
}

QCoro::Task<ClienteModel> ClientesRepository::ver(QString id)
{
    auto pedido = _api->ver(std::move(id));
    const ApiResponse r = co_await std::move(pedido);
    co_return ClienteModel::fromJson(r.data);
}

QCoro::Task<ClienteModel> ClientesRepository::crear(Json body, std::optional<QString> idDado)
{
    // Refuses anything but an object before the id is written into it.
    json::requireObject(body, "cliente");
    // Made before the first attempt: a lost answer and the later replay name the same customer.
    const QString id = idDado.value_or(QUuid::createUuid().toString(QUuid::WithoutBraces));
    body["id"] = json::of(id);
    try {
        // Passed as a copy, because _crearOffline still needs the body if no answer comes.
        auto pedido = _api->crear(body);
        const ApiResponse r = co_await std::move(pedido);
        co_return ClienteModel::fromJson(r.data);
    } catch (const RequestError& e) {
        if (e.hasResponse())
            throw;
    }
    auto local = _crearOffline(id, std::move(body));
    co_return co_await std::move(local);
}

QCoro::Task<ClienteModel> ClientesRepository::_crearOffline(QString id, Json body)
{
    ClienteModel c;
    c.id = id;
    c.nombre = json::requireString(body, "nombre");
    c.dniCuit = json::optionalString(body, "dni_cuit");
    // Defaults such as this one and the discount of 0 reach only the model and the local row. The
    // queued payload is built from the body as it came, together with the id and the time.
    c.condicionIva = json::optionalString(body, "condicion_iva").value_or(QStringLiteral("consumidor_final"));
    c.direccion = json::optionalString(body, "direccion");
    c.telefono = json::optionalString(body, "telefono");
    c.email = json::optionalString(body, "email");
    c.zona = json::optionalString(body, "zona");
    c.porcentajeDescuento = json::optionalInt(body, "porcentaje_descuento").value_or(0);
    c.activo = true;
    // No default here, unlike the discount: a missing limit stays none and is not turned into 0.
    c.limiteCuentaCorriente = json::optionalInt(body, "limite_cuenta_corriente");
    c.pendienteSync = true;

    const QDateTime ocurridaEn = QDateTime::currentDateTime();
    LocalClientesCompanion fila;
    fila.dniCuit = c.dniCuit;
    fila.condicionIva = c.condicionIva;
    fila.direccion = c.direccion;
    fila.telefono = c.telefono;
    fila.email = c.email;
    fila.zona = c.zona;
    fila.porcentajeDescuento = c.porcentajeDescuento;
    fila.limiteCuentaCorriente = c.limiteCuentaCorriente;
    fila.pendienteSync = true;
    fila = LocalClientesCompanion::insert(c.id, c.nombre, fila);
    // The body can be moved now that all its fields have been read.
    const Json payload = payloadConIdentidad(std::move(body), c.id, ocurridaEn);
    // The row and its queued operation are stored together or not at all.
    auto guardado = _db->transaction([fila, payload, id, ocurridaEn](Tx& tx) {
        tx.insert(fila);
        encolarOperacionEn(tx, TipoOperacion::crearCliente, id, ocurridaEn, payload);
    });
    co_await std::move(guardado);
    co_return c;
}

QCoro::Task<ClienteModel> ClientesRepository::actualizar(QString id, Json body)
{
    // Changes are not queued: without an answer the RequestError reaches the caller and no local
    // row is touched.
    auto pedido = _api->actualizar(std::move(id), std::move(body));
    const ApiResponse r = co_await std::move(pedido);
    co_return ClienteModel::fromJson(r.data);
}

QCoro::Task<ClienteCuentaCorrienteModel> ClientesRepository::cuentaCorriente(QString id)
{
    auto pedido = _api->cuentaCorriente(std::move(id));
    const ApiResponse r = co_await std::move(pedido);
    co_return ClienteCuentaCorrienteModel::fromJson(r.data);
}

QCoro::Task<ClienteEstadisticasModel> ClientesRepository::estadisticas(QString id)
{
    auto pedido = _api->estadisticas(std::move(id));
    const ApiResponse r = co_await std::move(pedido);
    co_return ClienteEstadisticasModel::fromJson(r.data);
}

QCoro::Task<PaginatedResponse<VentaModel>> ClientesRepository::ventas(QString id)
{
    // Only the server's sales are returned; no local rows are merged in as listar does.
    auto pedido = _api->ventas(std::move(id));
    const ApiResponse r = co_await std::move(pedido);
    co_return PaginatedResponse<VentaModel>::fromJson(r.data, &VentaModel::fromJson);
}

QCoro::Task<std::optional<qint64>> ClientesRepository::registrarPago(QString id, QString formaPago, qint64 monto,
                                                                     std::optional<QString> nota)
{
    auto dispositivo = _storage->getOrCreateDeviceId();
    const QString deviceId = co_await std::move(dispositivo);
    // A payment has no offline path either, so a failed request is thrown and nothing is queued.
    auto pedido = _api->registrarPago(std::move(id), deviceId, std::move(formaPago), monto, std::move(nota));
    const ApiResponse r = co_await std::move(pedido);
    co_return json::saldoInformado(r.data);
}
