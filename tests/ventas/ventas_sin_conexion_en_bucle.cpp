// Child process of the crash-safety test: makes offline sales, one after another, against a port
// where nothing listens, and prints the id of each sale once it is stored. Runs until killed.
//   ventas_sin_conexion_en_bucle <database folder> <id prefix>

#include "services/ventas_repository.h"
#include "support/await.h"
#include "support/memory_protected_store.h"
#include "support/sin_servidor.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 2;

    ApiClientSettings ajustes;
    ajustes.baseUrl = urlSinServidor();

    auto db = std::make_shared<AppDatabase>(args[1]);
    VentasRepository ventas(std::make_shared<VentasApiService>(std::make_shared<ApiClient>(ajustes)),
                            std::make_shared<SecureStorageService>(std::make_shared<MemoryProtectedStore>(),
                                                                   [] { return QByteArray("maquina-1"); }),
                            db);
    QTextStream out(stdout);
    for (int i = 0;; ++i) {
        // The id tells how many lines the sale has, so the test can check them.
        const int lineas = 1 + i % 7;
        NuevaVenta v;
        v.formaPago = QStringLiteral("efectivo");
        v.ventaId = QStringLiteral("%1-%2-%3").arg(args[2]).arg(i).arg(lineas);
        for (int l = 0; l < lineas; ++l) {
            ArticuloModel a;
            a.id = QStringLiteral("a%1").arg(l);
            a.precioVigente = 100 + l;
            v.items.append({a, l + 1});
        }
        const VentaModel hecha = await(ventas.crear(v));
        if (!hecha.offline)
            return 3;
        out << hecha.id << Qt::endl;
    }
}
