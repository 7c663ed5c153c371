#pragma once

// A Qt header first: moc cannot parse <concepts> or <coroutine> when they come before one,
// and Q_OBJECT headers include this one.
#include <QtGlobal>

#include <concepts>
#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace ostrel::core {

// The state of a value that comes from asynchronous work: loading, data or error. While a
// reload runs, and after a failed one, the previous value stays readable so that a screen can
// keep showing it:
//     if (v.hasValue()) show(v.value());
//     if (v.isLoading()) showSpinner();
//     if (v.hasError()) showError(v.error());
template <typename T>
class AsyncValue {
public:
    using ValueType = T;

    // Loading, with no value yet.
    AsyncValue() = default;

    static AsyncValue loading(std::optional<T> previous = std::nullopt)
    {
        AsyncValue v;
        v.m_value = std::move(previous);
        return v;
    }
    static AsyncValue data(T value)
    {
        AsyncValue v;
        v.m_kind = Kind::Data;
        v.m_value.emplace(std::move(value));
        return v;
    }
    static AsyncValue error(std::exception_ptr error, std::optional<T> previous = std::nullopt)
    {
        AsyncValue v;
        v.m_kind = Kind::Error;
        v.m_error = std::move(error);
        v.m_value = std::move(previous);
        return v;
    }

    bool isLoading() const { return m_kind == Kind::Loading; }
    // Loading again while the previous value is shown.
    bool isReloading() const { return isLoading() && hasValue(); }
    bool hasError() const { return m_kind == Kind::Error; }
    // True with data, and with the value kept while reloading or after a failure.
    bool hasValue() const { return m_value.has_value(); }

    // The value; without one, rethrows the error, or throws std::logic_error while loading.
    const T &value() const
    {
        if (m_value)
            return *m_value;
        if (m_error)
            std::rethrow_exception(m_error);
        throw std::logic_error("the asynchronous value is still loading");
    }
    const T *valueOrNull() const { return m_value ? &*m_value : nullptr; }
    std::exception_ptr error() const { return m_error; }

    friend bool operator==(const AsyncValue &a, const AsyncValue &b)
        requires std::equality_comparable<T>
    {
        return a.m_kind == b.m_kind && a.m_value == b.m_value && a.m_error == b.m_error;
    }

private:
    enum class Kind { Loading, Data, Error };
    Kind m_kind = Kind::Loading;
    std::optional<T> m_value;
    std::exception_ptr m_error;
};

template <typename T>
struct IsAsyncValue : std::false_type {};
template <typename T>
struct IsAsyncValue<AsyncValue<T>> : std::true_type {};

}  // namespace ostrel::core
