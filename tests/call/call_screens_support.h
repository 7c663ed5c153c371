/*
 * Builds a CallPlatform whose callbacks write into a shared log instead of showing or opening
 * anything, so that a test can check what a page asked for. The log also holds the scripted
 * replies. The callbacks read them at the moment they run, so a test may change an answer after
 * the platform is made. Platforms built from one log share its page results and keep the log alive
 * through their callbacks.
 */
#pragma once

#include "call_test_support.h"
#include "recorded_moves.h"

#include "features/call/presentation/call_platform.h"
#include "../ui_ostrel/fake_timers.h"

#include <QDateTime>

#include <functional>

#include <memory>
#include <optional>
#include <vector>

namespace ostrel::call::test {

using ostrel::testing::waitUntil;

// What the phone-line pages asked of the app: every move, toast, confirmation and URL, in order.
struct PlatformLog : ostrel::testing::RecordedMoves {
    std::vector<QString> toasts;  // "success: Voicemail deleted.", "error: Top up first. [TOP UP]"
    // The action of each toast that has one, in order.
    std::vector<std::function<void()>> toastActions;
    // Titled questions are stored as "title: body"; plain ones and code prompts as the body alone.
    std::vector<QString> confirmations;
    std::vector<QUrl> opened;
    bool confirmAnswer = true;
    std::optional<QString> codeAnswer;
    // Empty means the real clock, read afresh on every call.
    std::optional<QDateTime> now;
    FakeTimers timers;
    std::shared_ptr<CallPageResults> results = std::make_shared<CallPageResults>();

    QString lastMove() const { return moves.empty() ? QString() : moves.back(); }
};

inline CallPlatform recordingPlatform(const std::shared_ptr<PlatformLog> &log, bool fakeTimers = true)
{
    const ostrel::testing::MoveRecorders moves = ostrel::testing::recordMoves(log);
    CallPlatform platform;
    platform.push = moves.push;
    platform.pop = moves.pop;
    platform.canPop = moves.canPop;
    platform.go = moves.go;
    platform.messenger = [log](QObject *) -> CallToast {
        return [log](const QString &message, const QString &kind) { log->toasts.push_back(kind + QStringLiteral(": ") + message); };
    };
    platform.actionMessenger = [log](QObject *) -> CallActionToast {
        return [log](const QString &message, const QString &kind, const QString &label, std::function<void()> action) {
            log->toasts.push_back(kind + QStringLiteral(": ") + message + QStringLiteral(" [") + label + QStringLiteral("]"));
            log->toastActions.push_back(std::move(action));
        };
    };
    // A lambda's captures live in the lambda, not in the coroutine's frame. These three coroutines
    // touch the log before any suspension; a co_await added ahead of that would need the platform
    // to outlive the task.
    platform.confirmTitled = [log](QObject *, QString title, QString body, QString, QString) -> QCoro::Task<bool> {
        log->confirmations.push_back(title + QStringLiteral(": ") + body);
        co_return log->confirmAnswer;
    };
    platform.confirm = [log](QObject *, QString body, QString, QString, bool) -> QCoro::Task<bool> {
        log->confirmations.push_back(body);
        co_return log->confirmAnswer;
    };
    platform.askCode = [log](QObject *, QString, QString body, QString, QString) -> QCoro::Task<std::optional<QString>> {
        log->confirmations.push_back(body);
        co_return log->codeAnswer;
    };
    platform.openUrl = [log](const QUrl &url) { log->opened.push_back(url); };
    platform.now = [log] { return log->now.value_or(QDateTime::currentDateTime()); };
    // A raw pointer into the log, valid as long as a callback or the test still owns it.
    if (fakeTimers)
        platform.timers = &log->timers;
    platform.results = log->results;
    return platform;
}

}  // namespace ostrel::call::test
