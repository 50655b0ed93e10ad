// The article search without a connection over 100,000 local articles: the repository's listing
// (refused request, query on the worker, rows read into articles and handed to the caller)
// against a bare LIKE on the same file fetching every column of every match as text. Both
// sides run in random interleaving, repetition after repetition; the figures are the medians of
// every run of each side, for a text matching one article in eight and one matching all.

#include "bench_support.h"

#include "services/articulos_repository.h"

#include <QCoroTask>
#include <QTcpServer>

#include <array>
#include <memory>
#include <string>

namespace {

constexpr int kArticulos = 100000;
struct Caso {
    const char* texto;
    const char* coincidencias;
};
// Every description is "<product> artículo <n>", with eight products in turn.
constexpr std::array<Caso, 2> kCasos{{{"yerba", "12,500"}, {"artículo", "100,000"}}};

std::shared_ptr<AppDatabase> base;
std::unique_ptr<ArticulosRepository> repositorio;
sqlite3* pelada = nullptr;
sqlite3_stmt* consulta = nullptr;
std::array<Median, kCasos.size()> listado, like;
std::array<qsizetype, kCasos.size()> encontrados{};

QString patron(const char* texto)
{
    return QLatin1Char('%') + QString::fromUtf8(texto) + QLatin1Char('%');
}

void llenar()
{
    const QStringList productos{QStringLiteral("Yerba mate"), QStringLiteral("Azúcar"), QStringLiteral("Fideos"),
                                QStringLiteral("Aceite"), QStringLiteral("Galletitas"), QStringLiteral("Arroz"),
                                QStringLiteral("Leche"), QStringLiteral("Café")};
    QCoro::waitFor(base->transaction([&productos](Tx& tx) {
        for (int i = 0; i < kArticulos; ++i)
            tx.insertOrReplace(LocalArticulosCompanion::insert(
                QStringLiteral("art-%1").arg(i),
                QStringLiteral("%1 artículo %2").arg(productos[i % productos.size()]).arg(i), 1000 + i % 500,
                1500 + i % 700,
                {.codigoBarras = QStringLiteral("779%1").arg(i, 10, 10, QLatin1Char('0')), .codigoInterno = std::nullopt,
                 .marca = QStringLiteral("Marca %1").arg(i % 50), .rubro = QStringLiteral("Rubro %1").arg(i % 12),
                 .imagenUrl = std::nullopt, .precioPromocional = std::nullopt, .promocionDesde = std::nullopt,
                 .promocionHasta = std::nullopt, .activo = true, .stockActual = i % 40, .version = 1,
                 .pendienteSync = false}));
    }));
}

// Every column of every match as text, the way a plain C program printing the rows reads them.
qsizetype likePelado(const char* texto)
{
    const QByteArray p = patron(texto).toUtf8();
    sqlite3_bind_text(consulta, 1, p.constData(), int(p.size()), SQLITE_TRANSIENT);
    const int columnas = sqlite3_column_count(consulta);
    qsizetype filas = 0;
    while (sqlite3_step(consulta) == SQLITE_ROW) {
        ++filas;
        for (int c = 0; c < columnas; ++c)
            benchmark::DoNotOptimize(sqlite3_column_text(consulta, c));
    }
    sqlite3_reset(consulta);
    return filas;
}

void BM_Listado(benchmark::State& state)
{
    const auto caso = size_t(state.range(0));
    const QString texto = QString::fromUtf8(kCasos[caso].texto);
    for (auto _ : state) {
        // Timed until the caller holds the page; letting it go is the stall bench's part.
        std::optional<PaginatedResponse<ArticuloModel>> pagina;
        listado[caso].record(state, seconds([&] { pagina = QCoro::waitFor(repositorio->listar(texto)); }));
        encontrados[caso] = pagina->data.size();
    }
}

void BM_LikePelado(benchmark::State& state)
{
    const auto caso = size_t(state.range(0));
    for (auto _ : state)
        like[caso].record(state, seconds([&] { benchmark::DoNotOptimize(likePelado(kCasos[caso].texto)); }));
}

BENCHMARK(BM_Listado)->DenseRange(0, 1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_LikePelado)->DenseRange(0, 1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(7)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    base = std::make_shared<AppDatabase>(dir.path());
    llenar();

    // Nothing listens on this port: every request is refused and the repository reads the local copy.
    QTcpServer sonda;
    sonda.listen(QHostAddress::LocalHost, 0);
    ApiClientSettings ajustes;
    ajustes.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:%1/api").arg(sonda.serverPort()));
    sonda.close();
    repositorio = std::make_unique<ArticulosRepository>(std::make_shared<ArticulosApiService>(std::make_shared<ApiClient>(ajustes)), base);

    sqlite3_open_v2(base->path().toUtf8().constData(), &pelada, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_prepare_v2(pelada,
                       "SELECT * FROM local_articulos WHERE descripcion LIKE ?1 ESCAPE '\\' OR codigo_barras LIKE ?1 "
                       "ESCAPE '\\' OR codigo_interno LIKE ?1 ESCAPE '\\'",
                       -1, &consulta, nullptr);
    // Both sides start warm: the file in the page cache, the worker's statement prepared.
    for (const auto& c : kCasos) {
        likePelado(c.texto);
        QCoro::waitFor(repositorio->listar(QString::fromUtf8(c.texto)));
    }

    // The two sides take turns in random order unless the command line says otherwise.
    std::vector<char*> argumentos(argv, argv + argc);
    std::string interleaving = "--benchmark_enable_random_interleaving=true";
    argumentos.insert(argumentos.begin() + 1, interleaving.data());
    int n = int(argumentos.size());
    benchmark::Initialize(&n, argumentos.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    for (size_t i = 0; i < kCasos.size(); ++i) {
        if (!listado[i].measured() || !like[i].measured())
            continue;
        const double a = listado[i].value() * 1000, b = like[i].value() * 1000;
        std::printf("%-9s %7s matches (%lld listed): listing %7.1f ms, bare LIKE %7.1f ms, ratio %.2f  (medians of %zu runs)\n",
                    kCasos[i].texto, kCasos[i].coincidencias, qlonglong(encontrados[i]), a, b, a / b,
                    listado[i].values.size());
    }
    std::printf("aim: the listing within 1.5x the bare LIKE\n");
    sqlite3_finalize(consulta);
    sqlite3_close(pelada);
    repositorio.reset();
    base.reset();
    return 0;
}
