#pragma once

#include <QString>
#include <exception>
#include <optional>

// Text of any failure, for snack bars and logs.
QString errorText(const std::exception_ptr& error);

// Loading / data / error. Loading and error keep the previous value when there was one.
template <class T>
struct AsyncValue {
    std::optional<T> value;
    std::exception_ptr error;
    bool isLoading = true;

    static AsyncValue loading(std::optional<T> previous = std::nullopt)
    {
        return AsyncValue{std::move(previous), nullptr, true};
    }
    static AsyncValue data(T v) { return AsyncValue{std::move(v), nullptr, false}; }
    static AsyncValue failure(std::exception_ptr e, std::optional<T> previous = std::nullopt)
    {
        return AsyncValue{std::move(previous), std::move(e), false};
    }

    bool hasValue() const { return value.has_value(); }
    bool hasError() const { return error != nullptr; }
    QString errorMessage() const { return errorText(error); }
    // A copy that is loading again but still shows what it had.
    AsyncValue reloading() const { return loading(value); }
};
