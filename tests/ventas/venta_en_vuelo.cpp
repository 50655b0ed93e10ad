// Child process of the crash test: sends one sale of two units of art-1 and waits for ever, to be
// killed while its request is out.
//   venta_en_vuelo <database folder> <API base URL> <token> <sale id>

#include "services/ventas_repository.h"
#include "support/memory_protected_store.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5)
        return 2;

    ApiClientSettings ajustes;
    ajustes.baseUrl = QUrl(args[2]);
    ajustes.receiveTimeout = std::chrono::minutes(10);
    auto cliente = std::make_shared<ApiClient>(ajustes);
    cliente->setToken(args[3]);
    VentasRepository ventas(std::make_shared<VentasApiService>(cliente),
                            std::make_shared<SecureStorageService>(std::make_shared<MemoryProtectedStore>(),
                                                                   [] { return QByteArray("maquina-1"); }),
                            std::make_shared<AppDatabase>(args[1]));
    NuevaVenta v;
    v.formaPago = QStringLiteral("efectivo");
    v.ventaId = args[4];
    ArticuloModel a;
    a.id = QStringLiteral("art-1");
    a.descripcion = QStringLiteral("Artículo 1");
    a.precioVigente = 100;
    v.items = {{a, 2}};
    auto venta = ventas.crear(v);
    return app.exec();
}
