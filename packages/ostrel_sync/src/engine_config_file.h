#pragma once

#include <QString>

#include <optional>

namespace ostrel::sync {

// The account's relay, from its roster. The token is a secret.
struct RelaySettings {
    QString url;
    QString deviceId;
    QString token;

    // url + "/?id=" + device id + "&token=" + the encoded token.
    QString address() const;
    // "RelaySettings(url: ..., deviceId: ..., token: <redacted>)"
    QString toString() const;
};

// config.xml in the engine home. Each edit reads the whole file, changes only its own
// elements and replaces the file through config.xml.tmp and a rename. Errors (unreadable
// file, malformed XML, "Empty XML document", a failed write) are thrown as std::runtime_error.
class EngineConfigFile {
public:
    explicit EngineConfigFile(QString home);

    QString path() const;

    // REST API on 127.0.0.1:port behind the key, everything that reaches public services off,
    // listening on loopback only. The GUI also gets a user and the hash of a random password
    // nobody keeps: its login cookie would otherwise open the REST API without the key.
    void applySafeDefaults(const QString &apiKey, int port) const;
    // With a relay: TCP and QUIC on port 22000, the relay, local announcements; without: loopback only.
    void applyNetwork(const std::optional<RelaySettings> &relay) const;

private:
    QString home_;
};

// A bcrypt "$2b$" hash of a fresh random secret that is dropped at once.
QString unusableGuiPasswordHash();

}  // namespace ostrel::sync
