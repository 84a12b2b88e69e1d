#pragma once
// The value-or-error that navigation loading hands back: a bake never aborts, it explains.
#include <optional>
#include <string>
#include <utility>

namespace kestrel {

template <class T> class NavResult {
public:
    NavResult(T value) : value_(std::move(value)) {}
    static NavResult Failure(std::string message) {
        NavResult r;
        r.error_ = std::move(message);
        return r;
    }

    bool Ok() const { return value_.has_value(); }
    explicit operator bool() const { return Ok(); }
    /// Only valid when Ok().
    T& Value() { return *value_; }
    const T& Value() const { return *value_; }
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    /// Empty when Ok(); otherwise one line naming the scene and what went wrong.
    const std::string& Error() const { return error_; }

private:
    NavResult() = default;
    std::optional<T> value_;
    std::string error_;
};

} // namespace kestrel
