// Searching the catalogue without a connection, on the offscreen platform, over 20,000 and
// 100,000 local articles: the article search field of the counter, and the search box of the
// catalogue list screen. A text that matches every article is typed one key at a time, each key
// waited on until its matches are on screen, and the longest time the event loop was held up is
// noted per key. Prints the median over the keys of every round, the worst key's median, and the
// same for the key that empties the box.

#include "aplicacion_offscreen.h"
#include "bench_support.h"
#include "sonda_de_bloqueo.h"

#include "providers/articulos_providers.h"
#include "providers/core_providers.h"
#include "providers/offline_providers.h"
#include "screens/articulos/articulos_list_screen.h"
#include "screens/ventas/widgets/articulo_search_field.h"
#include "support/memory_protected_store.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QTcpServer>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <vector>

namespace {

constexpr int kVueltas = 7;
// Every article's description holds it, and so does every shorter start of it.
const QString kTexto = QStringLiteral("producto");

void llenar(AppDatabase& db, int articulos)
{
    QCoro::waitFor(db.transaction([articulos](Tx& tx) {
        for (int i = 0; i < articulos; ++i)
            tx.insertOrReplace(LocalArticulosCompanion::insert(
                QStringLiteral("art-%1").arg(i), QStringLiteral("Producto de almacén número %1").arg(i), 1000 + i % 500,
                1500 + i % 700,
                {.codigoBarras = QStringLiteral("779%1").arg(i, 10, 10, QLatin1Char('0')), .codigoInterno = std::nullopt,
                 .marca = QStringLiteral("Marca %1").arg(i % 50), .rubro = QStringLiteral("Rubro %1").arg(i % 12),
                 .imagenUrl = std::nullopt, .precioPromocional = i % 9 == 0 ? std::optional<qint64>(900) : std::nullopt,
                 .promocionDesde = std::nullopt, .promocionHasta = std::nullopt, .activo = true, .stockActual = i % 40,
                 .version = 1, .pendienteSync = false}));
    }));
}

// Runs the event loop until `listo` holds, then a little longer so that the paint it causes is
// counted too.
bool esperar(const std::function<bool()>& listo)
{
    QElapsedTimer reloj;
    reloj.start();
    while (!listo()) {
        if (reloj.elapsed() > 60000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QElapsedTimer resto;
    resto.start();
    while (resto.elapsed() < 30)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return true;
}

// Types kTexto into `caja` key by key, kVueltas times, and prints the stalls. `mostradas` tells how
// many matches the screen shows; `ocupada` whether a search is still on its way.
bool medir(const char* que, int articulos, QLineEdit* caja, QListView* lista, const std::function<int()>& mostradas,
           const std::function<bool()>& ocupada)
{
    // Every search's matches reach the list through a reset of its model.
    int puestas = 0;
    const auto conexion = QObject::connect(lista->model(), &QAbstractItemModel::modelReset, [&puestas] { ++puestas; });
    SondaDeBloqueo sonda;
    Median porTecla, peorPorVuelta, vaciado;
    std::vector<Median> porPosicion(size_t(kTexto.size()));
    for (int v = 0; v < kVueltas; ++v) {
        double peor = 0;
        for (qsizetype i = 0; i < kTexto.size(); ++i) {
            const int antes = puestas;
            sonda.empezar();
            QTest::keyClick(caja, kTexto.at(i).toLatin1());
            const bool listo = esperar([&] { return puestas > antes && !ocupada() && mostradas() == articulos; });
            const double t = sonda.detener();
            if (!listo) {
                std::printf("%s: the search for \"%s\" never showed its %d matches\n", que, qPrintable(caja->text()), articulos);
                return false;
            }
            porTecla.values.push_back(t);
            porPosicion[size_t(i)].values.push_back(t);
            peor = std::max(peor, t);
        }
        peorPorVuelta.values.push_back(peor);
        // Select all and delete.
        QTest::keyClick(caja, Qt::Key_A, Qt::ControlModifier);
        const int antes = puestas;
        sonda.empezar();
        QTest::keyClick(caja, Qt::Key_Backspace);
        esperar([&] { return puestas > antes && !ocupada(); });
        vaciado.values.push_back(sonda.detener());
    }
    QObject::disconnect(conexion);
    double peorTecla = 0;
    for (const auto& p : porPosicion)
        peorTecla = std::max(peorTecla, p.value());
    std::printf("%s, %d local articles, \"%s\" typed key by key, every key matching all of them (%d rounds):\n", que,
                articulos, qPrintable(kTexto), kVueltas);
    std::printf("  longest stall per key, median          %7.1f ms\n", porTecla.value() * 1000);
    std::printf("  longest stall of the worst key, median %7.1f ms\n", peorTecla * 1000);
    std::printf("  worst key of each round, median        %7.1f ms\n", peorPorVuelta.value() * 1000);
    std::printf("  the key that empties the box, median   %7.1f ms\n", vaciado.value() * 1000);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    AplicacionOffscreen app(argc, argv);
    // The offscreen platform's notes on what it cannot do for a window; nothing to do with what is measured.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
        if (!m.startsWith(QLatin1String("This plugin does not support")))
            std::fprintf(stderr, "%s\n", qPrintable(m));
    });

    // Nothing listens on this port: every search is refused and answered from the local copy.
    QTcpServer cerrado;
    cerrado.listen(QHostAddress::LocalHost, 0);
    ApiClientSettings ajustes;
    ajustes.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:%1/api").arg(cerrado.serverPort()));
    cerrado.close();

    for (const int articulos : {20000, 100000}) {
        QTemporaryDir dir;
        auto db = std::make_shared<AppDatabase>(dir.path());
        llenar(*db, articulos);
        ProviderContainer container;
        container.overrideWithValue(apiClientProvider, std::make_shared<ApiClient>(ajustes));
        container.overrideWithValue(appDatabaseProvider, db);
        container.overrideWithValue(protectedStoreProvider, std::shared_ptr<ProtectedStore>(std::make_shared<MemoryProtectedStore>()));

        {
            QWidget ventana;
            auto* columna = new QVBoxLayout(&ventana);
            auto* campo = new ArticuloSearchField(container, {[](const ArticuloModel&) {}});
            columna->addWidget(campo);
            columna->addStretch();
            ventana.resize(1280, 800);
            ventana.show();
            // A short pause: the work per key is the same as after the real one, the bench just waits less.
            campo->setDebounce(std::chrono::milliseconds(5));
            if (!medir("search field", articulos, campo->input(),
                       campo->findChild<QListView*>(QStringLiteral("articuloSearchResults")),
                       [campo] { return int(campo->resultados().size()); }, [campo] { return campo->ocupado(); }))
                return 1;
        }
        {
            ArticulosListScreen pantalla(container);
            pantalla.resize(1280, 800);
            pantalla.show();
            auto* lista = pantalla.findChild<QListView*>(QStringLiteral("articulosLista"));
            const auto cargando = [&container] { return container.read(articulosListProvider)->state().isLoading; };
            if (!esperar([&] { return !cargando(); }))
                return 1;
            if (!medir("catalogue list", articulos, pantalla.findChild<QLineEdit*>(QStringLiteral("articulosBuscar")), lista,
                       [lista] { return lista->model()->rowCount(); }, cargando))
                return 1;
        }
    }
    std::printf("aim: no stall over 50 ms per key\n");
    return 0;
}
