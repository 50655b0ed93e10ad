#include "providers/offline_providers.h"

#include "providers/auth_providers.h"
#include "providers/cart_providers.h"
#include "providers/core_providers.h"

#include <QDebug>
#include <QDir>

namespace {

// The session as the local data sees it; none without a signed-in user.
std::optional<SesionLocal> sesionDe(const AuthController& auth, const ApiClient& client)
{
    const UserModel* user = usuarioDe(auth.state());
    if (!user)
        return std::nullopt;
    QString huella;
    for (const auto& [nombre, valor] : client.defaultHeaders())
        if (nombre == "Authorization")
            huella = huellaDeToken(valor);
    return SesionLocal{user->id, user->nombreComercio, user->tenantId ? user->tenantId : auth.tenantElegido(), huella};
}

} // namespace

const Provider<QString> appDocumentsDirectoryProvider(
    "appDocumentsDirectoryProvider", [](Ref&) { return std::make_shared<QString>(AppDatabase::defaultDirectory()); },
    {.lifetime = Lifetime::app});

const Provider<std::optional<NegocioLocal>> negocioLocalProvider(
    "negocioLocalProvider",
    [](Ref& ref) {
        // Read, not watched: the session changes at every request (loading, error), its business
        // seldom. The session sets its new user after dropping the shop's data, so the business
        // follows the state itself rather than that drop.
        auto auth = ref.read(authControllerProvider);
        std::weak_ptr<ApiClient> client = ref.read(apiClientProvider);
        const QString base = *ref.read(appDocumentsDirectoryProvider);
        auto sesion = std::make_shared<std::optional<SesionLocal>>(sesionDe(*auth, *client.lock()));
        auto negocio = std::make_shared<std::optional<NegocioLocal>>();
        // Without a base folder the database reports it at its first statement.
        if (*sesion)
            *negocio = base.isEmpty() ? NegocioLocal{} : ubicarNegocio(base, **sesion);
        ProviderContainer* container = &ref.container();
        const AuthController* fuente = auth.get();
        const auto connection = QObject::connect(fuente, &Notifier::changed, container, [=] {
            const auto cliente = client.lock();
            if (!cliente)
                return;
            const auto ahora = sesionDe(*fuente, *cliente);
            if (ahora == *sesion)
                return;
            // Inside the session's signal: nothing thrown here may reach it.
            try {
                const bool mismaSesion = ahora && *sesion && !ahora->huella.isEmpty() && ahora->huella == (*sesion)->huella &&
                                         ahora->usuarioId == (*sesion)->usuarioId;
                if (mismaSesion && *negocio) {
                    if (!(*negocio)->carpeta.isEmpty())
                        renombrarNegocio((*negocio)->carpeta, *ahora);
                    *sesion = ahora;
                    return;
                }
                container->invalidate(negocioLocalProvider);
            } catch (const std::exception& e) {
                qWarning() << "No se pudieron cambiar los datos locales de la sesión:" << e.what();
            }
        });
        ref.onDispose([connection] { QObject::disconnect(connection); });
        return negocio;
    },
    {.lifetime = Lifetime::app});

const Provider<AppDatabase> appDatabaseProvider(
    "appDatabaseProvider",
    [](Ref& ref) {
        const auto negocio = ref.watch(negocioLocalProvider);
        if (!*negocio)
            throw std::runtime_error("No hay ninguna sesión iniciada: los datos locales son de cada negocio.");
        auto db = std::make_shared<AppDatabase>((*negocio)->carpeta);
        // The first jobs of the worker: nothing reads the business's data before it is all here.
        for (const QString& carpeta : (*negocio)->aTraer)
            db->run([carpeta](Tx& tx) {
                try {
                    traerCarpeta(tx, carpeta);
                } catch (const std::exception& e) {
                    qWarning() << "No se pudieron traer los datos locales de" << carpeta << e.what();
                }
            });
        // Then the sales an earlier session left stored, before any sync sees the queue.
        retomarVentas(&ref.container(), db);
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
        // Watched apart from the database, which fails without a session: a sign-in counts again.
        if (!*ref.watch(negocioLocalProvider))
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
