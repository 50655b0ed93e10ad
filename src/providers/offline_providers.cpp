#include "providers/offline_providers.h"

const Provider<QString> appDocumentsDirectoryProvider(
    "appDocumentsDirectoryProvider", [](Ref&) { return std::make_shared<QString>(AppDatabase::defaultDirectory()); },
    {.lifetime = Lifetime::app});

const Provider<AppDatabase> appDatabaseProvider(
    "appDatabaseProvider",
    [](Ref& ref) {
        auto db = std::make_shared<AppDatabase>(*ref.read(appDocumentsDirectoryProvider));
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
