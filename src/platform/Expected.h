#pragma once
// The outcome of an operation that can fail: its value, or the error that says why it failed.
// Free of Qt and in the lowest layer, so that the platform layer uses it too (its errors are
// std::string); the rest of the program mostly uses Result (foundation/Result.h), whose error is a readable text. The
// type is [[nodiscard]]: an outcome that nobody looks at does not compile without a warning.
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace marvex {

// The error side of an outcome; converts to an Expected of any value type.
template <typename E>
struct Failure {
    E error;
};

template <typename E>
Failure<std::decay_t<E>> fail(E&& error)
{
    return {std::forward<E>(error)};
}

template <typename T, typename E>
class [[nodiscard]] Expected {
public:
    Expected(T value)
        : state_(std::in_place_index<0>, std::move(value))
    {
    }
    template <typename F, typename = std::enable_if_t<std::is_constructible_v<E, F>>>
    Expected(Failure<F> failure)
        : state_(std::in_place_index<1>, E(std::move(failure.error)))
    {
    }

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // The value; only when ok().
    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    // The value, or fallback when there is none (callers that go on with defaults).
    template <typename U>
    T value_or(U&& fallback) const&
    {
        return ok() ? value() : T(std::forward<U>(fallback));
    }
    // The error; only when !ok().
    const E& error() const { return std::get<1>(state_); }

private:
    std::variant<T, E> state_;
};

template <typename E>
class [[nodiscard]] Expected<void, E> {
public:
    Expected() = default;
    template <typename F, typename = std::enable_if_t<std::is_constructible_v<E, F>>>
    Expected(Failure<F> failure)
        : error_(E(std::move(failure.error)))
    {
    }

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    const E& error() const { return *error_; }

private:
    std::optional<E> error_;
};

} // namespace marvex
