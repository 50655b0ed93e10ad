#pragma once

#include <optional>
#include <type_traits>
#include <utility>

// One slot of a partial row: absent (not written) or present with a value. For a nullable
// column T is std::optional<X>, so a present null (`std::nullopt`) stays apart from absent.
template <class T>
class Value {
public:
    Value() = default;
    template <class U>
        requires(!std::is_same_v<std::remove_cvref_t<U>, Value> && std::is_constructible_v<T, U &&>)
    Value(U&& v) : _v(std::in_place, std::forward<U>(v))
    {
    }
    static Value absent() { return {}; }

    bool present() const { return _v.has_value(); }
    // Only for a present slot.
    const T& value() const { return *_v; }

    bool operator==(const Value&) const = default;

private:
    std::optional<T> _v;
};
