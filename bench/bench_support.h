#pragma once

// What the benchmarks share: timing, the median of each side's repetitions, running both sides'
// repetitions shuffled together, and a bare SQLite file with the articles table and one prepared
// insert, to measure our layers against.

#include "core/offline/app_database.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

template <class F>
double seconds(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Every iteration of one side; the figure reported is their median, a fair middle of noisy runs.
struct Median {
    std::vector<double> values;
    void record(benchmark::State& state, double t)
    {
        state.SetIterationTime(t);
        add(t);
    }
    void add(double t) { values.push_back(t); }
    bool measured() const { return !values.empty(); }
    double value() const
    {
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    }
};

// A fresh file with `local_articulos`; `insertar` runs `bind(stmt)` per row inside one transaction.
class BareArticulos {
public:
    BareArticulos()
    {
        sqlite3_open_v2(_dir.filePath(QStringLiteral("bare.sqlite")).toUtf8().constData(), &_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_exec(_db, descriptorOf<LocalArticulo>().createStatement().toUtf8().constData(), nullptr, nullptr, nullptr);
    }
    ~BareArticulos() { sqlite3_close(_db); }
    BareArticulos(const BareArticulos&) = delete;
    BareArticulos& operator=(const BareArticulos&) = delete;

    template <class Rows, class Bind>
    void insertar(const Rows& rows, Bind&& bind)
    {
        sqlite3_exec(_db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(_db,
                           "INSERT OR REPLACE INTO \"local_articulos\" (\"id\", \"codigo_barras\", \"codigo_interno\", "
                           "\"descripcion\", \"marca\", \"rubro\", \"imagen_url\", \"precio_costo\", \"precio_venta\", "
                           "\"precio_promocional\", \"promocion_desde\", \"promocion_hasta\", \"activo\", "
                           "\"stock_actual\", \"version\", \"pendiente_sync\") "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                           -1, &stmt, nullptr);
        for (const auto& row : rows) {
            bind(stmt, row);
            sqlite3_step(stmt);
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
        sqlite3_exec(_db, "COMMIT", nullptr, nullptr, nullptr);
    }

private:
    QTemporaryDir _dir;
    sqlite3* _db = nullptr;
};

inline void bindOptionalInt(sqlite3_stmt* stmt, int i, const std::optional<qint64>& v)
{
    if (v)
        sqlite3_bind_int64(stmt, i, *v);
    else
        sqlite3_bind_null(stmt, i);
}

// Runs the registered benchmarks with every repetition of every benchmark in random order, so
// that a side compared with another neither always runs first nor on a warmer cache or a quieter
// machine. Register each side with Iterations(1) and the same odd number of Repetitions. A flag
// given on the command line still wins.
inline void runBenchmarks(int argc, char** argv)
{
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> args(argv, argv + argc);
    args.insert(args.begin() + std::min(argc, 1), interleaving);
    int count = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}

// Runs the registered benchmarks, then prints both sides' medians and their ratio.
inline int runAndCompare(int argc, char** argv, const char* what, const char* ours, const Median& layer, const char* bare,
                         const Median& plain)
{
    QCoreApplication app(argc, argv);
    runBenchmarks(argc, argv);
    if (layer.measured() && plain.measured())
        std::printf("%s, median of %zu: %s %.1f ms, %s %.1f ms, ratio %.2f\n", what, layer.values.size(), ours,
                    layer.value() * 1000, bare, plain.value() * 1000, layer.value() / plain.value());
    return 0;
}
