#pragma once

#include "http_message.h"

#include <QDateTime>

#include <map>
#include <optional>
#include <string>

namespace ostrel::backend {

class Router;
class Store;

// The phone line's call server, served on a listener of its own: one-time tickets of the main
// back end are traded for bearer tokens, and each user's phone line (numbers, wallet, calls,
// conversations, voicemail, contacts, forwarding, greeting) lives in memory, seeded with demo
// data on first use. Tests reach its controls under /__control/call/ on the main port.
class CallServer {
public:
    // The call URL named in tickets: this listener's origin with the path prefix.
    void setOrigin(const std::string &origin) { m_origin = origin; }
    std::string callUrl() const { return m_origin + kPrefix; }
    static constexpr const char *kPrefix = "/call";

    // A ticket of the signed-in user, valid for one exchange within 5 minutes.
    std::string issueTicket(const std::string &userId);

    struct Ticket {
        std::string userId;
        QDateTime expiresAt;
    };
    struct Line;  // one user's phone line

    std::map<std::string, Ticket> tickets;
    std::map<std::string, std::string> tokens;  // token to user id
    std::map<std::string, Line> lines;          // by user id
    int nextId = 1000;

    Line &lineOf(const std::string &userId);
    std::string newId(const char *prefix);

private:
    std::string m_origin;
};

struct CallServer::Line {
    bool deleted = false;
    Json numbers = Json::array();
    Json wallet = Json::object();
    Json entries = Json::array();
    Json calls = Json::array();
    Json threads = Json::array();   // each row also holds "messages", newest first
    Json voicemails = Json::array();
    Json contacts = Json::array();
    Json targets = Json::array();
    Json rules = Json::array();
    Json voicemailSettings = Json::object();
    Json onboarding = Json::object();
    Json devices = Json::array();
};

// The demo recording: 12 s of beeps as a WAV file, as long as the demo voicemail is listed.
std::string demoVoicemailAudio();

}  // namespace ostrel::backend
