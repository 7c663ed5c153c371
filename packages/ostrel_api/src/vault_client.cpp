#include "vault_client.h"

#include "util/format_read.h"
#include "util/reading_modes.h"

namespace ostrel::api {

namespace {
QString itemPath(qint64 id) { return QStringLiteral("/me/vault/items/") + QString::number(id); }

Json itemBody(const QString &kind, const QString &ciphertext, const QString &iv)
{
    Json body = Json::object();
    body["kind"] = kind.toStdString();
    body["ciphertext"] = ciphertext.toStdString();
    body["iv"] = iv.toStdString();
    return body;
}
}  // namespace

const RequestRules &VaultClient::rules()
{
    static const RequestRules rules{
        .headers = {},
        .methods = {"GET", "POST", "PUT", "DELETE"},
        .answer = AnswerRule::OkEnvelope,
        .error = ErrorRule::Envelope,
        // The whole vault comes as one list.
        .caps = {.success = 16 * kMebibyte},
    };
    return rules;
}

VaultClient::VaultClient(QUrl base, std::shared_ptr<HttpClient> client, std::chrono::milliseconds timeout)
    : core_(std::move(base), std::move(client), timeout, rules())
{
}

QCoro::Task<VaultProfileState> VaultClient::profile(QString accessToken) const
{
    const QUrl url = core_.endpoint(QStringLiteral("/me/vault/profile"));
    const Json answer = co_await core_.send("GET", url, accessToken);
    // Only a null "profile" says that there is no vault: any other shape read as none would
    // offer to create a vault over the user's own.
    const Json &data = format::requiredData(answer);
    const auto profile = data.find("profile");
    if (profile == data.end() || !(profile->is_null() || profile->is_object()))
        throw FormatError("\"profile\" must be an object or null");
    co_return VaultProfileState::fromJson(data);
}

QCoro::Task<> VaultClient::createProfile(QString accessToken, Json profile) const
{
    const QUrl url = core_.endpoint(QStringLiteral("/me/vault/profile"));
    co_await core_.send("POST", url, accessToken, std::move(profile));
}

QCoro::Task<> VaultClient::rewrapProfile(QString accessToken, Json profile) const
{
    const QUrl url = core_.endpoint(QStringLiteral("/me/vault/profile"));
    co_await core_.send("PUT", url, accessToken, std::move(profile));
}

QCoro::Task<QList<VaultItem>> VaultClient::list(QString accessToken) const
{
    const QUrl url = core_.endpoint(QStringLiteral("/me/vault/items"));
    auto read = [](const Json &answer) { return requiredObjectItems<VaultItem>(answer, "data"); };
    co_return co_await core_.sendAndRead("GET", url, accessToken, read);
}

QCoro::Task<VaultItem> VaultClient::create(QString accessToken, QString ciphertext, QString iv) const
{
    const QUrl url = core_.endpoint(QStringLiteral("/me/vault/items"));
    Json body = itemBody(QStringLiteral("login"), ciphertext, iv);
    const Json answer = co_await core_.send("POST", url, accessToken, std::move(body));
    co_return VaultItem::fromJson(format::requiredData(answer));
}

QCoro::Task<VaultItem> VaultClient::update(QString accessToken, qint64 itemId, QString kind, QString ciphertext,
                                           QString iv) const
{
    const QUrl url = core_.endpoint(itemPath(itemId));
    Json body = itemBody(kind, ciphertext, iv);
    const Json answer = co_await core_.send("PUT", url, accessToken, std::move(body));
    co_return VaultItem::fromJson(format::requiredData(answer));
}

QCoro::Task<> VaultClient::remove(QString accessToken, qint64 itemId) const
{
    const QUrl url = core_.endpoint(itemPath(itemId));
    co_await core_.send("DELETE", url, accessToken);
}

}  // namespace ostrel::api
