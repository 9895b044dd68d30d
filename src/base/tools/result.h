#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace neska {

// The failure half of a Result: the text to show. Made with failure(text).
class ResultError {
public:
    // An empty text still fails, so that no error ever reads as success.
    explicit ResultError(std::string text) : text(text.empty() ? "unknown error" : std::move(text)) {}
    std::string text;
};

inline ResultError failure(std::string text) { return ResultError(std::move(text)); }

// The answer of a read: a value, or the text of why there is none. A read that could not run is
// a failure, never an empty value, so that "not found" and "could not look" stay apart.
// There is deliberately no conversion to bool: for Result<std::optional<T>> it would hide which
// of the two questions was asked.
template <class T>
class [[nodiscard]] Result {
public:
    // Implicit, so that a read returns its value (or `return std::nullopt;`, `return {};`).
    Result(T value) : value_(std::move(value)) {}  // NOLINT
    template <class U, std::enable_if_t<std::is_constructible_v<T, U&&> &&
                                            !std::is_same_v<std::decay_t<U>, T> &&
                                            !std::is_same_v<std::decay_t<U>, Result> &&
                                            !std::is_same_v<std::decay_t<U>, ResultError>,
                                        int> = 0>
    Result(U&& value) : value_(std::in_place, std::forward<U>(value)) {}  // NOLINT
    Result(ResultError e) : error_(std::move(e.text)) {}  // NOLINT

    bool ok() const { return value_.has_value(); }

    // Only on success.
    T& value() & { return *value_; }
    const T& value() const& { return *value_; }
    T&& value() && { return std::move(*value_); }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }

    // "" on success.
    const std::string& error() const { return error_; }

    T valueOr(T fallback) const& { return ok() ? *value_ : std::move(fallback); }

private:
    std::optional<T> value_;
    std::string error_;
};

}  // namespace neska
