#pragma once

// Runs a task to its end on the calling thread's event loop, for the fuzzers of coroutine
// code. QCoro::waitFor hangs when a task built by clang 14 ends in an exception, so the task
// is awaited by a coroutine of our own instead. Errors of the types given are expected and
// dropped; any other error aborts the run, naming itself.
#include <QCoreApplication>

#include <qcoro/qcorotask.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <typeinfo>

namespace ostrel::fuzzing {

template <typename... Expected>
bool isExpected(const std::exception_ptr &error)
{
    bool expected = false;
    (
        [&] {
            try {
                std::rethrow_exception(error);
            } catch (const Expected &) {
                expected = true;
            } catch (...) {
            }
        }(),
        ...);
    return expected;
}

template <typename... Expected, typename T>
void settle(QCoro::Task<T> task)
{
    bool done = false;
    auto driver = [](QCoro::Task<T> work, bool &finished) -> QCoro::Task<void> {
        try {
            co_await std::move(work);
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            if (!isExpected<Expected...>(error)) {
                try {
                    std::rethrow_exception(error);
                } catch (const std::exception &e) {
                    std::fprintf(stderr, "unexpected %s: %s\n", typeid(e).name(), e.what());
                } catch (...) {
                    std::fprintf(stderr, "unexpected error that is not a std::exception\n");
                }
                std::abort();
            }
        }
        finished = true;
    };
    QCoro::Task<void> running = driver(std::move(task), done);
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace ostrel::fuzzing
