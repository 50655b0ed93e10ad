#pragma once

// Waiting for a task in a test. QCoro::waitFor never returns when the awaited task throws, so
// the task runs to its end inside a wrapper that keeps its value or its failure.

#include <QCoroTask>
#include <QString>

#include <exception>
#include <optional>
#include <type_traits>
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

// Waits for `task`; its failure is rethrown here (and fails the test).
template <class T>
T await(QCoro::Task<T> task)
{
    auto s = settle(std::move(task));
    if (s.error)
        std::rethrow_exception(s.error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*s.value);
}
