#pragma once

#include "core/providers/async_value.h"

#include <optional>

namespace ostrel::call {

// The last value a provider gave (kept while it reloads or after a failed reload), or none.
template <typename T>
std::optional<T> callLastValue(const core::AsyncValue<T> &value)
{
    const T *held = value.valueOrNull();
    return held ? std::optional<T>(*held) : std::nullopt;
}

}  // namespace ostrel::call
