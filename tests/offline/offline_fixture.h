#pragma once

// Small helpers shared by the offline tests: settle a task (value or failure), and read a
// database file directly with its own connection.

#include "core/offline/app_database.h"

#include <QCoroTask>
#include <QTemporaryDir>

#include <exception>
#include <optional>
#include <variant>

template <class T>
struct Settled {
    std::optional<std::conditional_t<std::is_void_v<T>, std::monostate, T>> value;
    std::exception_ptr error;

    QString message() const
    {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
    }
    // A copy of the failure when it is an E.
    template <class E>
    std::optional<E> failure() const
    {
        if (!error)
            return std::nullopt;
        try {
            std::rethrow_exception(error);
        } catch (const E& e) {
            return e;
        } catch (...) {
            return std::nullopt;
        }
    }
};

template <class T>
QCoro::Task<Settled<T>> catching(QCoro::Task<T> task)
{
    Settled<T> s;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            s.value.emplace();
        } else {
            s.value.emplace(co_await std::move(task));
        }
    } catch (...) {
        s.error = std::current_exception();
    }
    co_return s;
}

// Waits for `task` in a nested event loop and keeps its value or its failure.
template <class T>
Settled<T> settle(QCoro::Task<T>&& task)
{
    return QCoro::waitFor(catching(std::move(task)));
}

// Waits for `task`; its failure is rethrown (and fails the test).
template <class T>
T must(QCoro::Task<T>&& task)
{
    auto s = settle(std::move(task));
    if (s.error)
        std::rethrow_exception(s.error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*s.value);
}

// The first column of the first row of a query on the file, read with a separate connection.
inline SqlValue scalar(const QString& path, const QString& sql, const SqlParams& params = {})
{
    SqlConnection c(path);
    return c.query(sql, params).front().values().front();
}

inline QStringList tableNames(const QString& path)
{
    SqlConnection c(path);
    QStringList names;
    for (const auto& r : c.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name <> "
                                                "'sqlite_sequence' ORDER BY rowid")))
        names.append(r.values().front().toString());
    return names;
}
