/*
 * Holds users and sessions in maps keyed by id and finds them by id, email or token. A request is
 * authenticated in two steps, from bearer token to session and from the session's userId to the
 * user. References and pointers handed out point into the maps; they stay valid while other
 * entries come and go, until their own entry is erased.
 */
#include "store.h"

#include <QByteArray>
#include <QDateTime>
#include <QRandomGenerator>

namespace ostrel::backend {

std::string randomToken()
{
    // 24 bytes are six 32-bit words, which fillRange counts instead of bytes. They encode to 32
    // characters that need no escaping in a URL.
    QByteArray bytes(24, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()),
                                          bytes.size() / int(sizeof(quint32)));
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString();
}

std::string nowIso()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString();
}

Json User::toJson() const
{
    return Json{{"id", id},
                {"email", email},
                {"email_verified", emailVerified},
                {"provider", provider},
                {"locale", locale},
                {"created_at", createdAt},
                {"full_name", fullName}};
}

Json TokenPair::toJson() const
{
    return Json{{"access_token", accessToken},
                {"token_type", "Bearer"},
                {"expires_in", expiresIn},
                {"refresh_token", refreshToken},
                {"refresh_expires_in", refreshExpiresIn}};
}

Store::Store()
{
    // A feature the server does not mention counts as on; the back end names them all.
    for (const char *feature : {"vpn", "esim", "call", "mail", "drive", "vault", "agents"})
        appFeatures[feature] = true;
}

User &Store::addUser(User user)
{
    if (user.id.empty())
        user.id = "usr_" + std::to_string(m_nextUser++);
    if (user.createdAt.empty())
        user.createdAt = nowIso();
    const std::string id = user.id;
    // A user whose id is already taken replaces the stored one.
    return m_users[id] = std::move(user);
}

User *Store::user(const std::string &id)
{
    const auto found = m_users.find(id);
    return found == m_users.end() ? nullptr : &found->second;
}

User *Store::userByEmail(const std::string &email)
{
    // The comparison is exact, including upper and lower case.
    for (auto &[id, user] : m_users) {
        if (user.email == email)
            return &user;
    }
    return nullptr;
}

Session &Store::openSession(const std::string &userId, Session seed)
{
    if (seed.id.empty())
        seed.id = "ses_" + std::to_string(m_nextSession++);
    if (seed.accessToken.empty())
        seed.accessToken = randomToken();
    if (seed.refreshToken.empty())
        seed.refreshToken = randomToken();
    // The argument wins over any userId in the seed. A seed with the id of a stored session
    // replaces that session.
    seed.userId = userId;
    const std::string id = seed.id;
    return m_sessions[id] = std::move(seed);
}

Session *Store::sessionByAccessToken(const std::string &token)
{
    // An empty token matches no session, so a request whose bearerToken() is empty authenticates
    // nobody.
    if (token.empty())
        return nullptr;
    for (auto &[id, session] : m_sessions) {
        if (session.accessToken == token)
            return &session;
    }
    return nullptr;
}

Session *Store::sessionByRefreshToken(const std::string &token)
{
    if (token.empty())
        return nullptr;
    for (auto &[id, session] : m_sessions) {
        if (session.refreshToken == token)
            return &session;
    }
    return nullptr;
}

TokenPair Store::rotateTokens(Session &session)
{
    session.accessToken = randomToken();
    session.refreshToken = randomToken();
    // The two lifetimes keep their TokenPair defaults, 3600 and 2,592,000 seconds.
    return TokenPair{session.accessToken, session.refreshToken};
}

void Store::endSession(const std::string &sessionId)
{
    m_sessions.erase(sessionId);
}

User *Store::authenticate(const Request &request)
{
    Session *session = sessionByAccessToken(request.bearerToken());
    // Also null when the session names a user the store does not hold.
    return session ? user(session->userId) : nullptr;
}

}  // namespace ostrel::backend
