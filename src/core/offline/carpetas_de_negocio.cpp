/*
 * Picks the folder that holds a session's local data and merges other folders of the same business
 * into it. ubicarNegocio reads the records under "negocios", weighs them against the session with
 * pruebaDe, writes the session into the chosen record and returns the folders still to be carried
 * over. traerCarpeta then takes one of those, attaches its database as "origen" next to the open
 * one ("main"), copies rows through traerFilas and traerCola in one transaction, and deletes the
 * folder after the commit.
 */
#include "core/offline/carpetas_de_negocio.h"

#include "core/network/json.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QUuid>

#include <algorithm>

namespace {

const QString kNegocios = QStringLiteral("negocios");
const QString kFicha = QStringLiteral("negocio.json");

// Who a folder belongs to.
struct Ficha {
    std::optional<QString> nombreComercio;
    std::optional<QString> tenantId;
    // Empty when no token was recorded; pruebaDe then finds no match by token.
    QString huella;
    QStringList usuarios;

    bool operator==(const Ficha&) const = default;
};

struct Carpeta {
    QString ruta;
    Ficha ficha;
};

// A missing record and a malformed one both give nullopt, but only the malformed one is logged.
// carpetasDe skips such a folder, so it is neither chosen nor carried over.
std::optional<Ficha> leerFicha(const QString& carpeta)
{
    QFile archivo(QDir(carpeta).filePath(kFicha));
    if (!archivo.open(QIODevice::ReadOnly))
        return std::nullopt;
    try {
        const Json j = json::parse(archivo.readAll());
        Ficha ficha{json::optionalString(j, "nombre_comercio"), json::optionalString(j, "tenant_id"),
                    json::optionalString(j, "sesion").value_or(QString()), {}};
        if (const Json* usuarios = json::optionalArray(j, "usuarios"))
            for (const Json& u : *usuarios)
                ficha.usuarios.append(json::str(u));
        return ficha;
    } catch (const std::exception& e) {
        qWarning() << "No se pudo leer" << archivo.fileName() << e.what();
        return std::nullopt;
    }
}

void escribirFicha(const QString& carpeta, const Ficha& ficha)
{
    Json j = Json::object();
    // A missing name is written as null, whereas a missing id or fingerprint leaves its key out.
    j["nombre_comercio"] = ficha.nombreComercio ? json::of(*ficha.nombreComercio) : Json();
    if (ficha.tenantId)
        j["tenant_id"] = json::of(*ficha.tenantId);
    if (!ficha.huella.isEmpty())
        j["sesion"] = json::of(ficha.huella);
    Json usuarios = Json::array();
    for (const QString& u : ficha.usuarios)
        usuarios.push_back(json::of(u));
    j["usuarios"] = std::move(usuarios);
    QSaveFile archivo(QDir(carpeta).filePath(kFicha));
    // The folder of a new business does not exist yet, so mkpath has to come before open.
    // QSaveFile replaces the record only at commit, so a failed write leaves the previous one
    // whole.
    if (!QDir().mkpath(carpeta) || !archivo.open(QIODevice::WriteOnly) || archivo.write(json::dump(j)) < 0 || !archivo.commit())
        throw std::runtime_error(QStringLiteral("No se pudo guardar %1.").arg(archivo.fileName()).toStdString());
}

// What ties a folder to a session, strongest first. A folder that records a business id belongs
// to that business alone. A session that knows its business id takes a folder without one only
// under its own token (a token belongs to one business); the account and the name count only
// where neither side knows an id.
enum class Prueba { ninguna, nombre, usuario, sesion, negocio };

Prueba pruebaDe(const Ficha& f, const SesionLocal& s)
{
    // A recorded id settles the matter before the token is looked at: a folder with id "A" gives
    // ninguna to a session without an id, even under the same token.
    if (f.tenantId)
        return f.tenantId == s.tenantId ? Prueba::negocio : Prueba::ninguna;
    // Without the empty check, a session with no token would match a folder that recorded none.
    if (!s.huella.isEmpty() && f.huella == s.huella)
        return Prueba::sesion;
    if (s.tenantId)
        return Prueba::ninguna;
    if (!s.usuarioId.isEmpty() && f.usuarios.contains(s.usuarioId))
        return Prueba::usuario;
    // Two absent names are equal here, so a nameless session matches a nameless folder with the
    // strength of nombre.
    return f.nombreComercio == s.nombreComercio ? Prueba::nombre : Prueba::ninguna;
}

// The business folders, in a stable order; one without a readable record belongs to nobody known.
std::vector<Carpeta> carpetasDe(const QString& base)
{
    std::vector<Carpeta> out;
    const QDir dir(QDir(base).filePath(kNegocios));
    for (const QString& nombre : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if (auto ficha = leerFicha(dir.filePath(nombre)))
            out.push_back({dir.filePath(nombre), std::move(*ficha)});
    return out;
}

// A value that is not an integer, null included, counts as 0 and so sorts ahead of positive times.
qint64 segundos(const SqlValue& v)
{
    const auto* s = std::get_if<qint64>(&v.data);
    return s ? *s : 0;
}

// With conClave false the autoincrement key is left out, so that main numbers the copied rows
// itself instead of colliding with ids that origen also used.
QString columnas(const TableDescriptor& t, bool conClave = true)
{
    QStringList nombres;
    for (const auto& c : t.columns())
        if (conClave || !c.autoIncrement)
            nombres.append(sqlQuoted(c.name));
    return nombres.join(QStringLiteral(", "));
}

// The queues of both files as one, ordered by when each operation happened; each queue keeps its
// own order, so a register is still opened before its movements and its close.
void traerCola(Tx& tx)
{
    // Rows are read by position below: values 0 to 3 must stay type, entity, payload and time, so
    // the column order of the descriptor matters to this function.
    const QString cols = columnas(descriptorOf<OperacionesPendiente>(), false);
    const auto propias = tx.query(QStringLiteral("SELECT %1 FROM main.operaciones_pendientes ORDER BY id").arg(cols));
    auto traidas = tx.query(QStringLiteral("SELECT %1 FROM origen.operaciones_pendientes ORDER BY id").arg(cols));
    // Type, entity, payload and time: an operation carried over before (the folder outlived it).
    const auto misma = [](const SqlRow& a, const SqlRow& b) {
        return std::equal(a.values().begin(), a.values().begin() + 4, b.values().begin());
    };
    // Brought rows are compared with main's rows, not with one another, so two equal operations
    // within origen both survive.
    std::erase_if(traidas, [&](const SqlRow& t) {
        return std::any_of(propias.begin(), propias.end(), [&](const SqlRow& p) { return misma(p, t); });
    });
    if (traidas.empty())
        return;
    // Holds pointers into propias and traidas, which must not change until the inserts are done.
    std::vector<const SqlRow*> juntas;
    size_t i = 0, j = 0;
    // Merges by comparing the heads of both queues; on equal times main's goes first. Own times
    // 10, 30 and brought 20, 30 come out as own 10, brought 20, own 30, brought 30. Neither queue
    // is sorted by time, so one whose clock went back still keeps its order.
    while (i < propias.size() || j < traidas.size()) {
        const bool deTraidas =
            j < traidas.size() && (i == propias.size() || segundos(traidas[j].values()[3]) < segundos(propias[i].values()[3]));
        juntas.push_back(deTraidas ? &traidas[j++] : &propias[i++]);
    }
    // Written again in that order: the replay follows the row ids.
    tx.execute(QStringLiteral("DELETE FROM main.operaciones_pendientes"));
    // juntas has at least one row here, because an empty traidas returned earlier.
    const QString insert = QStringLiteral("INSERT INTO main.operaciones_pendientes (%1) VALUES (%2)")
                               .arg(cols, sqlPlaceholders(qsizetype(juntas.front()->values().size())));
    for (const SqlRow* fila : juntas)
        tx.execute(insert, fila->values());
}

void traerFilas(Tx& tx, const QSet<QString>& tablasDeOrigen)
{
    for (const TableDescriptor* t :
         {&descriptorOf<LocalArticulo>(), &descriptorOf<LocalCliente>(), &descriptorOf<LocalCaja>(),
          &descriptorOf<LocalCajaMovimiento>(), &descriptorOf<LocalVenta>(), &descriptorOf<LocalVentaItem>(),
          &descriptorOf<SyncMetaData>(), &descriptorOf<IntentoDeVentaGuardado>()}) {
        // Selecting from a table that origen lacks would fail and roll back the whole transfer.
        if (!tablasDeOrigen.contains(t->tableName()))
            continue;
        const QString tabla = sqlQuoted(t->tableName());
        const QString cols = columnas(*t);
        const bool conFlag = std::any_of(t->columns().begin(), t->columns().end(),
                                         [](const ColumnDef& c) { return c.name == QLatin1String("pendiente_sync"); });
        // What the server has not confirmed wins over a confirmed copy, never over another
        // unconfirmed one (whose queued operation is replayed all the same).
        if (conFlag)
            tx.execute(QStringLiteral("INSERT OR REPLACE INTO main.%1 (%2) SELECT %2 FROM origen.%1 WHERE pendiente_sync = 1 "
                                      "AND id NOT IN (SELECT id FROM main.%1 WHERE pendiente_sync = 1)")
                           .arg(tabla, cols));
        // Fills in the ids main lacks. For an id in both, an unconfirmed row of origen has by now
        // replaced a confirmed one of main, and in the other cases main's row stays.
        tx.execute(QStringLiteral("INSERT OR IGNORE INTO main.%1 (%2) SELECT %2 FROM origen.%1").arg(tabla, cols));
    }
    // These items are appended after main's in their own order, not interleaved by time as
    // traerCola does.
    if (tablasDeOrigen.contains(QStringLiteral("sync_queue_items"))) {
        const QString cols = columnas(descriptorOf<SyncQueueItem>(), false);
        tx.execute(QStringLiteral("INSERT INTO main.sync_queue_items (%1) SELECT %1 FROM origen.sync_queue_items o "
                                  "WHERE NOT EXISTS (SELECT 1 FROM main.sync_queue_items m WHERE m.tabla = o.tabla "
                                  "AND m.entidad_id = o.entidad_id AND m.payload = o.payload) ORDER BY o.id")
                       .arg(cols));
    }
    if (tablasDeOrigen.contains(QStringLiteral("operaciones_pendientes")))
        traerCola(tx);
}

} // namespace

QString huellaDeToken(const QByteArray& token)
{
    return QString::fromLatin1(QCryptographicHash::hash(token, QCryptographicHash::Sha256).toHex());
}

NegocioLocal ubicarNegocio(const QString& base, const SesionLocal& sesion)
{
    // pruebas runs parallel to this vector and elegida points into it, so it must stay unchanged
    // to the end.
    const std::vector<Carpeta> carpetas = carpetasDe(base);
    std::vector<Prueba> pruebas;
    for (const auto& c : carpetas)
        pruebas.push_back(pruebaDe(c.ficha, sesion));
    // Relies on Prueba being declared from weakest to strongest. Among equals max_element returns
    // the first, hence the first folder by name; the others, if stronger than nombre, end up in
    // aTraer. Two folders at nombre leave hay false, and a new folder is made.
    const auto mejor = std::max_element(pruebas.begin(), pruebas.end());
    // Two folders that share only the name may be two businesses: neither is taken.
    const bool hay = mejor != pruebas.end() && *mejor != Prueba::ninguna &&
                     (*mejor != Prueba::nombre || std::count(pruebas.begin(), pruebas.end(), Prueba::nombre) == 1);
    const Carpeta* elegida = hay ? &carpetas[size_t(mejor - pruebas.begin())] : nullptr;

    Ficha ficha = elegida ? elegida->ficha : Ficha{};
    const Ficha antes = ficha;
    const QString ruta = elegida ? elegida->ruta
                                 : QDir(base).filePath(kNegocios + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces));
    ficha.nombreComercio = sesion.nombreComercio;
    // This can only fill in an id, not change one, since pruebaDe accepts a recorded id only when
    // it equals the session's.
    if (sesion.tenantId)
        ficha.tenantId = sesion.tenantId;
    // The last session's fingerprint replaces the earlier one, so the older token stops being
    // evidence for this folder.
    ficha.huella = sesion.huella;
    if (!sesion.usuarioId.isEmpty() && !ficha.usuarios.contains(sesion.usuarioId))
        ficha.usuarios.append(sesion.usuarioId);
    // Skips the disk write when the same session comes back with nothing new.
    if (!elegida || ficha != antes)
        escribirFicha(ruta, ficha);

    // Other folders this session's business left behind; never one that only shares the name.
    NegocioLocal negocio{ruta, {}};
    for (size_t i = 0; i < carpetas.size(); ++i)
        if (&carpetas[i] != elegida && pruebas[i] > Prueba::nombre)
            negocio.aTraer.append(carpetas[i].ruta);
    // The older folders lie directly in base, where carpetasDe does not look, so the name is
    // computed again and tested.
    const QString porCuenta = carpetaPorCuenta(base, sesion.usuarioId, sesion.nombreComercio);
    if (QFileInfo(porCuenta).isDir())
        negocio.aTraer.append(porCuenta);
    return negocio;
}

// Works from the record on disk and does nothing without a readable one. A recorded id is kept;
// fingerprint and accounts are not touched.
void renombrarNegocio(const QString& carpeta, const SesionLocal& sesion)
{
    auto ficha = leerFicha(carpeta);
    if (!ficha)
        return;
    Ficha ahora = *ficha;
    ahora.nombreComercio = sesion.nombreComercio;
    if (!ahora.tenantId)
        ahora.tenantId = sesion.tenantId;
    if (ahora != *ficha)
        escribirFicha(carpeta, ahora);
}

QString carpetaPorCuenta(const QString& base, const QString& usuarioId, const std::optional<QString>& nombreComercio)
{
    // Each part carried its presence and length, so ("a", "bc") and ("ab", "c") never met.
    QByteArray datos;
    const auto parte = [&datos](const std::optional<QString>& texto) {
        if (!texto) {
            datos.append('-');
            return;
        }
        const QByteArray utf8 = texto->toUtf8();
        // The length counts UTF-8 bytes: ("a", "bc") gives "1:a2:bc", ("ab", "c") gives "2:ab1:c",
        // and "a" without a name gives "1:a-". Folders on disk are found only by this hash, so the
        // format must not change.
        datos.append(QByteArray::number(utf8.size())).append(':').append(utf8);
    };
    parte(usuarioId);
    parte(nombreComercio);
    return QDir(base).filePath(QString::fromLatin1(QCryptographicHash::hash(datos, QCryptographicHash::Sha256).toHex()));
}

void traerCarpeta(Tx& tx, const QString& carpeta)
{
    const QString archivo = QDir(carpeta).filePath(AppDatabase::fileName());
    // A folder without a database has nothing to copy and is simply removed; ATTACH on a missing
    // file could create an empty one.
    if (QFileInfo::exists(archivo)) {
        tx.execute(QStringLiteral("ATTACH DATABASE ? AS origen"), {archivo});
        SqlConnection& c = tx.connection();
        try {
            QSet<QString> tablas;
            for (const auto& fila : tx.query(QStringLiteral("SELECT name FROM origen.sqlite_master WHERE type = 'table'")))
                tablas.insert(fila.values().front().toString());
            c.exec("BEGIN");
            try {
                traerFilas(tx, tablas);
                c.exec("COMMIT");
            } catch (...) {
                // The transaction must end before the DETACH below, as SQLite does not detach a
                // database that a transaction is using.
                c.exec("ROLLBACK");
                throw;
            }
        } catch (...) {
            // A failed DETACH is only logged, so that the caller receives the original error.
            try {
                tx.execute(QStringLiteral("DETACH DATABASE origen"));
            } catch (const std::exception& e) {
                qWarning() << "No se pudo soltar" << archivo << e.what();
            }
            throw;
        }
        tx.execute(QStringLiteral("DETACH DATABASE origen"));
    }
    // Reached only once the rows are committed and the file is released. If the deletion fails the
    // folder may be carried over again, and the duplicate checks then skip what main still holds.
    if (!QDir(carpeta).removeRecursively())
        qWarning() << "No se pudo borrar la carpeta" << carpeta << "ya traída";
}
