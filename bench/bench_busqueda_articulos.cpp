// The article search without a connection over 100,000 local articles: the repository's listing
// (refused request, query on the worker, rows read into articles) against the bare LIKE query on
// the same file, stepping through every column of every match. Prints the median per typed text.

#include "bench_support.h"

#include "services/articulos_repository.h"

#include <QCoroTask>
#include <QTcpServer>

#include <vector>

namespace {

constexpr int kArticulos = 100000;
constexpr int kVueltas = 15;
const char* const kTextos[] = {"yerba", "leche artículo 1", "0000004242", "artículo 4242", "zzz"};

QString patron(const QString& texto)
{
    return QLatin1Char('%') + texto + QLatin1Char('%');
}

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    auto db = std::make_shared<AppDatabase>(dir.path());
    const QStringList productos{QStringLiteral("Yerba mate"), QStringLiteral("Azúcar"), QStringLiteral("Fideos"),
                                QStringLiteral("Aceite"), QStringLiteral("Galletitas"), QStringLiteral("Arroz"),
                                QStringLiteral("Leche"), QStringLiteral("Café")};
    QCoro::waitFor(db->transaction([&productos](Tx& tx) {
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

    // Nothing listens on this port: every request is refused and the repository reads the local copy.
    QTcpServer sonda;
    sonda.listen(QHostAddress::LocalHost, 0);
    ApiClientSettings ajustes;
    ajustes.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:%1/api").arg(sonda.serverPort()));
    sonda.close();
    ArticulosRepository repo(std::make_shared<ArticulosApiService>(std::make_shared<ApiClient>(ajustes)), db);

    sqlite3* c = nullptr;
    sqlite3_open_v2(db->path().toUtf8().constData(), &c, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(c,
                       "SELECT * FROM local_articulos WHERE descripcion LIKE ?1 ESCAPE '\\' OR codigo_barras LIKE ?1 "
                       "ESCAPE '\\' OR codigo_interno LIKE ?1 ESCAPE '\\'",
                       -1, &stmt, nullptr);
    const int columnas = sqlite3_column_count(stmt);

    std::printf("%-16s %8s %12s %12s %7s\n", "text", "matches", "repository", "bare LIKE", "ratio");
    for (const char* t : kTextos) {
        const QString texto = QString::fromUtf8(t);
        std::vector<double> capa, pelado, filas;
        qsizetype encontrados = 0;
        for (int v = 0; v < kVueltas; ++v) {
            pelado.push_back(seconds([&] {
                const QByteArray p = patron(texto).toUtf8();
                sqlite3_bind_text(stmt, 1, p.constData(), int(p.size()), SQLITE_TRANSIENT);
                while (sqlite3_step(stmt) == SQLITE_ROW)
                    for (int col = 0; col < columnas; ++col)
                        benchmark::DoNotOptimize(sqlite3_column_text(stmt, col));
                sqlite3_reset(stmt);
            }));
            filas.push_back(seconds([&] {
                QCoro::waitFor(db->select<LocalArticulo>(
                    QStringLiteral("descripcion LIKE ?1 ESCAPE '\\' OR codigo_barras LIKE ?1 ESCAPE '\\' OR codigo_interno LIKE ?1 ESCAPE '\\'"),
                    {patron(texto)}));
            }));
            capa.push_back(seconds([&] { encontrados = QCoro::waitFor(repo.listar(texto)).data.size(); }));
        }
        const double a = mediana(capa), b = mediana(pelado);
        std::printf("%-16s %8lld %9.2f ms %9.2f ms %7.2f   rows only %.2f ms\n", t, qlonglong(encontrados), a * 1000, b * 1000, a / b, mediana(filas) * 1000);
    }
    std::printf("one frame is 16.7 ms\n");
    sqlite3_finalize(stmt);
    sqlite3_close(c);
    return 0;
}
