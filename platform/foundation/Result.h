/*
 * Lets a function that can fail return its outcome as one object: the caller tests ok() and then
 * reads either the value or the error. Both forms are [[nodiscard]], so dropping a result unread
 * draws a compiler warning.
 */
#pragma once
// ns::Result<T>: a value or the ns::Error that prevented it. `Result<void>` is success or an error.
#include <cassert>
#include <utility>
#include <variant>

#include "platform/foundation/Error.h"

namespace ns {

template <class T>
class [[nodiscard]] Result {
public:
    // Both constructors are implicit, so a function may simply return a T or an Error.
    Result(T value) : storage_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : storage_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return storage_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { assert(ok()); return std::get<0>(storage_); }
    const T& value() const& { assert(ok()); return std::get<0>(storage_); }
    // Lets a move-only T be taken straight out of a call's returned Result.
    T&& value() && { assert(ok()); return std::get<0>(std::move(storage_)); }
    T valueOr(T fallback) const& { return ok() ? std::get<0>(storage_) : std::move(fallback); }
    const Error& error() const { assert(!ok()); return std::get<1>(storage_); }

    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

private:
    std::variant<T, Error> storage_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error)) {}
    static Result success() { return Result(); }

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    const Error& error() const { assert(!ok()); return *error_; }

private:
    // Empty means success, so a default-constructed result is a success.
    std::optional<Error> error_;
};

}  // namespace ns
