/*
 * Carries the reason for a refused connect, with an optional label, as an exception whose text is
 * built once in the constructor. The label can be read through its accessor but is not part of the
 * text.
 */
#pragma once

#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace ostrel::vpn {

enum class EngineRefusedReason { subscriptionDisabled, emptyUris };

// The engine refused a connect: the server's "vpn" switch is off, or there was no link.
class EngineRefusedException : public std::exception {
public:
    // toString reads reason_, so reason_ must be initialized before what_; the declaration order
    // of the members, not this list, decides that.
    EngineRefusedException(EngineRefusedReason reason, std::optional<QString> label = std::nullopt)
        : reason_(reason), label_(std::move(label)), what_(toString().toStdString())
    {
    }
    EngineRefusedReason reason() const { return reason_; }
    const std::optional<QString> &label() const { return label_; }
    // "EngineRefusedException(subscriptionDisabled)"
    QString toString() const
    {
        return QStringLiteral("EngineRefusedException(") +
               (reason_ == EngineRefusedReason::subscriptionDisabled ? QStringLiteral("subscriptionDisabled")
                                                                     : QStringLiteral("emptyUris")) +
               u')';
    }
    // The pointer refers to what_ and is valid only while this exception object lives. Returning
    // stored text keeps the call free of allocation, as noexcept requires.
    const char *what() const noexcept override { return what_.c_str(); }

private:
    EngineRefusedReason reason_;
    std::optional<QString> label_;
    std::string what_;
};

}  // namespace ostrel::vpn
