#pragma once

#include "util/in_background.h"

#include <QtGlobal>

namespace ostrel::api {

// Bodies above this are read in the thread pool; below it the hand-over costs more than it saves.
inline constexpr qsizetype kReadInBackgroundBytes = 256 * 1024;

// Reads a body of `bytes` bytes by `read`: here when it is small, else in the thread pool, so
// that building a large document never holds up the window. `read` owns what it touches.
template <typename F>
auto readBySize(qsizetype bytes, F read) -> QCoro::Task<std::invoke_result_t<F &>>
{
    if (bytes <= kReadInBackgroundBytes)
        co_return read();
    co_return co_await inBackground(std::move(read));
}

}  // namespace ostrel::api
