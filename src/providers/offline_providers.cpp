#include "providers/offline_providers.h"

#include "providers/auth_providers.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>

QString PropietarioLocal::carpeta() const
{
    // Each part carries its presence and length, so ("a", "bc") and ("ab", "c") never meet.
    QByteArray datos;
    const auto parte = [&datos](const std::optional<QString>& texto) {
        if (!texto) {
            datos.append('-');
            return;
        }
        const QByteArray utf8 = texto->toUtf8();
        datos.append(QByteArray::number(utf8.size())).append(':').append(utf8);
    };
    parte(usuarioId);
    parte(nombreComercio);
    return QString::fromLatin1(QCryptographicHash::hash(datos, QCryptographicHash::Sha256).toHex());
}

std::optional<PropietarioLocal> propietarioDe(const UserModel* user)
{
    if (!user)
        return std::nullopt;
    return PropietarioLocal{user->id, user->nombreComercio};
}

const Provider<QString> appDocumentsDirectoryProvider(
    "appDocumentsDirectoryProvider", [](Ref&) { return std::make_shared<QString>(AppDatabase::defaultDirectory()); },
    {.lifetime = Lifetime::app});

const Provider<std::optional<PropietarioLocal>> propietarioLocalProvider(
    "propietarioLocalProvider",
    [](Ref& ref) {
        // Read, not watched: the session changes at every request (loading, error), the owner
        // seldom. The session sets its new user after dropping the shop's data, so the owner
        // follows the state itself rather than that drop.
        auto sesion = ref.read(authControllerProvider);
        auto propietario = std::make_shared<std::optional<PropietarioLocal>>(propietarioDe(usuarioDe(sesion->state())));
        ProviderContainer* container = &ref.container();
        const AuthController* fuente = sesion.get();
        const auto connection = QObject::connect(fuente, &Notifier::changed, container, [container, fuente, propietario] {
            if (propietarioDe(usuarioDe(fuente->state())) == *propietario)
                return;
            // Inside the session's signal: nothing a dependant throws may reach it.
            try {
                container->invalidate(propietarioLocalProvider);
            } catch (const std::exception& e) {
                qWarning() << "No se pudieron cambiar los datos locales de la sesión:" << e.what();
            }
        });
        ref.onDispose([connection] { QObject::disconnect(connection); });
        return propietario;
    },
    {.lifetime = Lifetime::app});

const Provider<AppDatabase> appDatabaseProvider(
    "appDatabaseProvider",
    [](Ref& ref) {
        const auto propietario = ref.watch(propietarioLocalProvider);
        if (!*propietario)
            throw std::runtime_error("No hay ninguna sesión iniciada: los datos locales son de cada cuenta y negocio.");
        const QString base = *ref.read(appDocumentsDirectoryProvider);
        // Without a base folder the database reports it at its first statement.
        const QString carpeta = base.isEmpty() ? QString() : QDir(base).filePath((*propietario)->carpeta());
        auto db = std::make_shared<AppDatabase>(carpeta);
        std::weak_ptr<AppDatabase> weak = db;
        ref.onDispose([weak] {
            if (auto alive = weak.lock())
                alive->close();
        });
        return db;
    },
    {.lifetime = Lifetime::app});

const FutureProvider<qint64> operacionesPendientesCountProvider(
    "operacionesPendientesCountProvider",
    [](Ref& ref) -> QCoro::Task<qint64> {
        // Watched apart from the database, which fails without an owner: a sign-in counts again.
        if (!*ref.watch(propietarioLocalProvider))
            co_return 0;
        auto db = ref.watch(appDatabaseProvider);
        // Counted again after every committed write to the queue table.
        ProviderContainer* container = &ref.container();
        const auto connection = QObject::connect(db.get(), &AppDatabase::tablesChanged, container,
                                                 [container](const QStringList& tables) {
                                                     if (tables.contains(QStringLiteral("operaciones_pendientes")))
                                                         container->invalidate(operacionesPendientesCountProvider);
                                                 });
        ref.onDispose([connection] { QObject::disconnect(connection); });
        auto counted = db->run([](Tx& tx) {
            return tx.count<OperacionesPendiente>(QStringLiteral("estado = ?"), {QStringLiteral("pendiente")});
        });
        co_return co_await std::move(counted);
    },
    {.lifetime = Lifetime::app});
