#pragma once

#include "api/api_client_providers.h"
#include "core/providers/providers.h"

#include <mail_client.h>
#include <models/mail_models.h>

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <variant>

namespace ostrel::mail {

// The mail feature's shared state. Every call runs through withAutoRefresh with the session;
// nothing of it is stored on the device.

// The client, from start-up.
using app::mailClientProvider;

// A read that needs a signed-in user ran while signed out.
class MailStateError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Kept for the run; they fetch again on every change the session announces (sign-in,
// sign-out, token refresh) and after an invalidation. Signed out they give their empty value
// without a request: no overview, no aliases, an empty page.
extern const core::AsyncProvider<std::optional<api::MailOverview>> mailOverviewProvider;
extern const core::AsyncProvider<QList<api::MailAlias>> mailAliasesProvider;
// By direction: "all" asks for every direction, any other key is sent as "direction".
extern const core::AsyncFamily<api::MailMessagesPage, QString> mailMessagesProvider;

// One message of the signed-in user, by id, while watched. It follows only the session's stamp
// and reads the member of (id, user) below: a token refresh finds the same member and fetches
// nothing, another user gets a member of their own. Signed out it fails with MailStateError.
extern const core::AsyncFamily<api::MailMessageDetail, QString> mailMessageProvider;

struct MailMessageKey {
    QString messageId;
    QString userId;

    friend bool operator<(const MailMessageKey &a, const MailMessageKey &b)
    {
        return std::tie(a.messageId, a.userId) < std::tie(b.messageId, b.userId);
    }
};
extern const core::AsyncFamily<api::MailMessageDetail, MailMessageKey> mailMessageForUserProvider;

// The writes. Each reads the client at call time, runs through withAutoRefresh, and only after
// the server accepted it invalidates what it changed, before handing the result back; a
// failure invalidates nothing and propagates unchanged.
class MailActions {
public:
    explicit MailActions(core::Ref ref) : m_ref(std::move(ref)) {}

    // `fromAlias` is the local part of the sending alias. Then the overview and every page.
    QCoro::Task<api::MailSendResult> send(QString body, QString fromAlias, QString subject, QString to) const;
    // `type` is "temp" or "custom"; an empty `forwardTo` is not sent. Then the lists.
    QCoro::Task<api::MailAlias> createAlias(std::optional<QString> label, QString type,
                                            std::optional<QString> forwardTo = std::nullopt,
                                            std::optional<QString> localPart = std::nullopt) const;
    QCoro::Task<api::MailAlias> updateAlias(QString id, bool active, std::optional<QString> forwardTo = std::nullopt,
                                            std::optional<QString> label = std::nullopt) const;
    QCoro::Task<> deleteAlias(QString id) const;

private:
    core::Ref m_ref;
};

extern const core::Provider<std::shared_ptr<MailActions>> mailActionsProvider;

// What the user typed on compose and has not sent yet, kept for the run; mailSignOutProvider
// drops it with the user's other mail state.
struct MailComposeKept {
    QString to;
    QString subject;
    QString body;
};
extern const core::Provider<std::shared_ptr<MailComposeKept>> mailComposeKeptProvider;

// The same for a new alias begun and not created.
struct MailNewAliasKept {
    bool custom = false;
    QString name;
    QString label;
};
extern const core::Provider<std::shared_ptr<MailNewAliasKept>> mailNewAliasKeptProvider;

// Watched by the app's root for the whole run: when the signed-in user id changes from one
// user to none or to another, it drops the overview, the aliases, every member of the three
// families, the unsent compose and the new alias begun, in that order. A first sign-in drops nothing.
extern const core::Provider<std::monostate> mailSignOutProvider;

}  // namespace ostrel::mail
