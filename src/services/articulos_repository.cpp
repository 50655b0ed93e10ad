/*
 * Turns the raw answers of the article service into models, and decides which failures become
 * ordinary results. The listing asks the server first and reads the local database only when no
 * response came back; those rows pass through articuloModelFromLocal, so both routes give the same
 * page type. The lookup by code turns a 404 into none. The other operations let their errors reach
 * the caller and never touch the local copy.
 */
#include "services/articulos_repository.h"

namespace {
// The user's text matched literally: % and _ are not wildcards here.
QString patronLike(const QString& texto)
{
    QString escapado = texto;
    // The backslash must go first: doubled later, it would also double the ones added for % and _.
    // The text 50%_a ends up as %50\%\_a%.
    escapado.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escapado.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escapado.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + escapado + QLatin1Char('%');
}
} // namespace

QCoro::Task<PaginatedResponse<ArticuloModel>> ArticulosRepository::listar(std::optional<QString> search)
{
    try {
        // Passed as a copy, because the local listing below still needs the text if this request
        // fails.
        auto pedido = _api->listar(search);
        const ApiResponse r = co_await std::move(pedido);
        co_return PaginatedResponse<ArticuloModel>::fromJson(r.data, &ArticuloModel::fromJson);
    } catch (const RequestError& e) {
        // Any response, even an error, means the server was reached, so its error stands and is
        // not hidden behind local data. The local read waits until after the handler because
        // co_await is not allowed inside a catch block.
        if (e.hasResponse())
            throw;
    }
    // No answer at all: the local copy.
    auto local = _listarOffline(std::move(search));
    co_return co_await std::move(local);
}

QCoro::Task<PaginatedResponse<ArticuloModel>> ArticulosRepository::_listarOffline(std::optional<QString> search)
{
    // Unlike the request to the server, the local search is trimmed, so a text of blanks lists the
    // whole catalogue.
    const QString texto = search ? search->trimmed() : QString();
    // One bound value, ?1, serves the three columns. An empty condition goes with an empty
    // parameter list; the two must change together.
    const QString where = texto.isEmpty() ? QString()
                                          : QStringLiteral("descripcion LIKE ?1 ESCAPE '\\' OR codigo_barras LIKE ?1 "
                                                           "ESCAPE '\\' OR codigo_interno LIKE ?1 ESCAPE '\\'");
    const SqlParams params = texto.isEmpty() ? SqlParams() : SqlParams{patronLike(texto)};
    // Read and converted on the worker: a whole catalogue can match, and the UI thread only
    // receives the finished page.
    auto lectura = _db->run([where, params](Tx& tx) {
        // Read once, so all rows of the page have their promotion judged at the same instant.
        const QDateTime ahora = QDateTime::currentDateTime();
        PaginatedResponse<ArticuloModel> page;
        // Room for every article up front: a match of the whole catalogue then fills one block
        // instead of growing it, which moves every article into fresh memory each time. A small
        // result gives the room back.
        page.data.reserve(qsizetype(tx.count<LocalArticulo>()));
        tx.forEach<LocalArticulo>(
            [&](LocalArticulo&& row) { page.data.append(articuloModelFromLocal(std::move(row), ahora)); }, where, params);
        // With room for 10,000 articles, 4,000 matches release the spare memory, while 6,000 keep
        // it and avoid another reallocation.
        if (page.data.size() < page.data.capacity() / 2)
            page.data.squeeze();
        // Everything that matched is in this single page, even when it is empty, so there is no
        // next page to ask for.
        page.currentPage = 1;
        page.lastPage = 1;
        return page;
    });
    co_return co_await std::move(lectura);
}

ArticuloModel ArticulosRepository::articuloModelFromLocal(LocalArticulo row, const QDateTime& ahora)
{
    // Worked out before the dates are moved out of the row below. A missing date leaves that side
    // open, and without a promotional price no date matters. With a price of 1000 and a promotion
    // of 800 from the 10th with no end, the 9th gives 1000 and the 12th gives 800.
    const bool vigente = row.precioPromocional && (!row.promocionDesde || ahora >= *row.promocionDesde) &&
                         (!row.promocionHasta || ahora <= *row.promocionHasta);
    ArticuloModel a;
    a.id = std::move(row.id);
    a.descripcion = std::move(row.descripcion);
    a.codigoBarras = std::move(row.codigoBarras);
    a.codigoInterno = std::move(row.codigoInterno);
    a.marca = std::move(row.marca);
    a.rubro = std::move(row.rubro);
    a.imagenUrl = std::move(row.imagenUrl);
    a.precioCosto = row.precioCosto;
    a.precioVenta = row.precioVenta;
    a.precioPromocional = row.precioPromocional;
    a.promocionDesde = std::move(row.promocionDesde);
    a.promocionHasta = std::move(row.promocionHasta);
    a.stockActual = row.stockActual;
    // A fixed rate for every local article; it is not taken from the row.
    a.alicuotaIva = 21.0;
    a.promocionVigente = vigente;
    a.precioVigente = vigente ? *row.precioPromocional : row.precioVenta;
    return a;
}

QCoro::Task<ArticuloModel> ArticulosRepository::ver(QString id)
{
    auto pedido = _api->ver(std::move(id));
    const ApiResponse r = co_await std::move(pedido);
    co_return ArticuloModel::fromJson(r.data);
}

QCoro::Task<ArticuloModel> ArticulosRepository::crear(Json body)
{
    auto pedido = _api->crear(std::move(body));
    const ApiResponse r = co_await std::move(pedido);
    co_return ArticuloModel::fromJson(r.data);
}

QCoro::Task<ArticuloModel> ArticulosRepository::actualizar(QString id, Json body)
{
    auto pedido = _api->actualizar(std::move(id), std::move(body));
    const ApiResponse r = co_await std::move(pedido);
    co_return ArticuloModel::fromJson(r.data);
}

QCoro::Task<std::optional<ProductoLookupResult>> ArticulosRepository::buscarPorCodigo(QString codigo)
{
    std::optional<ApiResponse> respuesta;
    try {
        auto pedido = _api->buscarPorCodigo(std::move(codigo));
        respuesta = co_await std::move(pedido);
    } catch (const RequestError& e) {
        // A 404 leaves respuesta empty, which becomes none below. Other errors are rethrown, and
        // there is no local fallback here.
        if (e.statusCode() != 404)
            throw;
    }
    if (!respuesta)
        co_return std::nullopt;
    co_return ProductoLookupResult::fromJson(respuesta->data);
}

QCoro::Task<QList<MovimientoStockModel>> ArticulosRepository::movimientos(QString id)
{
    auto pedido = _api->movimientos(std::move(id));
    const ApiResponse r = co_await std::move(pedido);
    QList<MovimientoStockModel> lista;
    for (const Json& m : json::requireArray(r.data, "data"))
        lista.append(MovimientoStockModel::fromJson(m));
    co_return lista;
}

QCoro::Task<void> ArticulosRepository::ajustarStock(QString id, qint64 cantidad, QString nota)
{
    auto pedido = _api->ajustarStock(std::move(id), cantidad, std::move(nota));
    // The answer is dropped, so a caller that needs the resulting stock has to read the article
    // again.
    co_await std::move(pedido);
}

QCoro::Task<ImportacionArticulos> ArticulosRepository::importar(QByteArray bytes, QString fileName)
{
    auto pedido = _api->importar(std::move(bytes), std::move(fileName));
    const ApiResponse r = co_await std::move(pedido);
    ImportacionArticulos resultado;
    resultado.actualizados = json::requireInt(r.data, "actualizados");
    for (const Json& c : json::requireArray(r.data, "no_encontrados")) {
        // This check runs after the server has answered, so a FormatoError here does not mean that
        // the import changed nothing.
        if (!c.is_string())
            throw FormatoError(QStringLiteral("Respuesta inválida del servidor: \"no_encontrados\" debería tener textos."));
        resultado.noEncontrados.append(json::str(c));
    }
    co_return resultado;
}

QCoro::Task<qint64> ArticulosRepository::actualizarPreciosMasivo(QString campo, std::optional<QString> marca,
                                                                 std::optional<QString> rubro, QString tipo, qint64 valor)
{
    Json body = Json::object();
    // An absent brand or category is sent as an explicit null, so both keys are in the body every
    // time.
    body["marca"] = marca ? json::of(*marca) : Json();
    body["rubro"] = rubro ? json::of(*rubro) : Json();
    body["campo"] = json::of(campo);
    body["tipo"] = json::of(tipo);
    body["valor"] = valor;
    auto pedido = _api->actualizarPreciosMasivo(std::move(body));
    const ApiResponse r = co_await std::move(pedido);
    co_return json::requireInt(r.data, "actualizados");
}

QCoro::Task<QByteArray> ArticulosRepository::exportar()
{
    auto pedido = _api->exportar();
    const ApiResponse r = co_await std::move(pedido);
    co_return r.bytes;
}
