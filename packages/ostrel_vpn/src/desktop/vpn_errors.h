#pragma once

#include <QString>

#include <exception>
#include <stdexcept>
#include <string>

namespace ostrel::vpn {

// Error codes of the service pipe protocol.
namespace VpnErrorCode {
inline constexpr const char *internal = "vpn.internal";
inline constexpr const char *configInvalid = "vpn.config.invalid";
inline constexpr const char *protocolMismatch = "vpn.protocol.mismatch";
inline constexpr const char *wintunMissing = "vpn.wintun.missing";
inline constexpr const char *mihomoSpawnFailed = "vpn.mihomo.spawn_failed";
inline constexpr const char *unauthorized = "vpn.unauthorized";
inline constexpr const char *payloadTooLarge = "vpn.payload.too_large";
inline constexpr const char *ipcTimeout = "vpn.ipc.timeout";
// The command named a session whose tunnel the service does not run.
inline constexpr const char *sessionMismatch = "vpn.session.mismatch";
}  // namespace VpnErrorCode

// A failure of the service or of the pipe that reaches it. fromService tells an error the
// service answered from one raised on our side, where the request may or may not have been
// carried out; noService one where no service could be reached at all (the pipe could not be
// opened), so the request went nowhere.
class VpnServiceException : public std::exception {
public:
    VpnServiceException(QString code, QString message, bool fromService = false);
    static VpnServiceException noServiceReached(QString code, QString message);

    const QString &code() const { return code_; }
    const QString &message() const { return message_; }
    bool fromService() const { return fromService_; }
    bool noService() const { return noService_; }
    // "VpnServiceException(vpn.internal): pipe transport closed"
    QString toString() const;
    const char *what() const noexcept override { return what_.c_str(); }

private:
    QString code_;
    QString message_;
    bool fromService_;
    bool noService_ = false;
    std::string what_;
};

// An operation used in a state that does not allow it; the message is for the user.
class StateError : public std::runtime_error {
public:
    explicit StateError(const QString &message);
    QString message() const { return QString::fromStdString(what()); }
};

// Malformed input of the readers in this package.
class FormatError : public std::runtime_error {
public:
    explicit FormatError(const QString &message);
    QString message() const { return QString::fromStdString(what()); }
};

// The short name of an exception's type ("VpnServiceException", "bad_alloc"), for logs
// that must not carry the exception's text.
QString exceptionTypeName(const std::exception_ptr &error);

// The text form of any exception: its toString() for ours, what() otherwise.
QString exceptionText(const std::exception_ptr &error);

}  // namespace ostrel::vpn
