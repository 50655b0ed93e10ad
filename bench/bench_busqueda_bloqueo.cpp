// The article search field of the counter without a connection, on the offscreen platform, over
// 20,000 and 100,000 local articles: a text that matches every article is typed one key at a
// time, each key waited on until its matches are on screen, and the longest time the event loop
// was held up is noted per key. Prints the median over the keys of every repetition, the worst
// key's median, and the same for the key that empties the box.

#include "bench_support.h"
#include "sonda_de_bloqueo.h"

#include "core/theme/app_theme.h"
#include "providers/articulos_providers.h"
#include "providers/core_providers.h"
#include "providers/offline_providers.h"
#include "screens/ventas/widgets/articulo_search_field.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QTcpServer>
#include <QTest>
#include <QVBoxLayout>

#include <vector>

namespace {

constexpr int kVueltas = 7;
// Every article's description holds it, and so does every shorter start of it.
const QString kTexto = QStringLiteral("producto");

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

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
template <class F>
bool esperar(F&& listo)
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

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(assets);
    AppTheme::light().apply(app);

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

        QWidget ventana;
        auto* columna = new QVBoxLayout(&ventana);
        auto* campo = new ArticuloSearchField(container, {[](const ArticuloModel&) {}});
        columna->addWidget(campo);
        columna->addStretch();
        ventana.resize(1280, 800);
        ventana.show();
        // A short pause: the work per key is the same as after the real one, the bench just waits less.
        campo->setDebounce(std::chrono::milliseconds(5));
        auto* lista = campo->findChild<QListView*>(QStringLiteral("articuloSearchResults"));
        // Every search's matches end up in the list through a reset of its model.
        int puestas = 0;
        QObject::connect(lista->model(), &QAbstractItemModel::modelReset, [&puestas] { ++puestas; });

        SondaDeBloqueo sonda;
        std::vector<double> porTecla, peorPorVuelta, vaciado;
        std::vector<std::vector<double>> porPosicion(size_t(kTexto.size()));
        for (int v = 0; v < kVueltas; ++v) {
            double peor = 0;
            for (qsizetype i = 0; i < kTexto.size(); ++i) {
                const int antes = puestas;
                sonda.empezar();
                QTest::keyClick(campo->input(), kTexto.at(i).toLatin1());
                const bool listo = esperar([&] {
                    return puestas > antes && !campo->ocupado() && campo->resultados().size() == articulos;
                });
                const double t = sonda.detener();
                if (!listo) {
                    std::printf("the search for \"%s\" never showed its %d matches\n", qPrintable(campo->input()->text()), articulos);
                    return 1;
                }
                porTecla.push_back(t);
                porPosicion[size_t(i)].push_back(t);
                peor = std::max(peor, t);
            }
            peorPorVuelta.push_back(peor);
            // Select all and delete: the box is blank, the matches go away at once.
            QTest::keyClick(campo->input(), Qt::Key_A, Qt::ControlModifier);
            sonda.empezar();
            QTest::keyClick(campo->input(), Qt::Key_Backspace);
            esperar([&] { return campo->resultados().isEmpty(); });
            vaciado.push_back(sonda.detener());
        }
        double peorTecla = 0;
        for (const auto& p : porPosicion)
            peorTecla = std::max(peorTecla, mediana(p));
        std::printf("%6d local articles, \"%s\" typed key by key, every key matching all of them (%d rounds):\n", articulos,
                    qPrintable(kTexto), kVueltas);
        std::printf("  longest stall per key, median          %7.1f ms\n", mediana(porTecla) * 1000);
        std::printf("  longest stall of the worst key, median %7.1f ms\n", peorTecla * 1000);
        std::printf("  worst key of each round, median        %7.1f ms\n", mediana(peorPorVuelta) * 1000);
        std::printf("  the key that empties the box, median   %7.1f ms\n", mediana(vaciado) * 1000);
    }
    std::printf("aim: no stall over 50 ms per key\n");
    return 0;
}
