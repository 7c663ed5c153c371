#pragma once

#include "core/providers/providers.h"
#include "ui/ostrel/keyed_rows.h"
#include "core/router/page_navigation.h"

#include <models/agent.h>

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace ostrel::agents {

// The scope words the create dialog offers, shown as they are.
inline const QStringList kOfferedScopes{QStringLiteral("vault"), QStringLiteral("card"), QStringLiteral("mail")};

// A card's line: "$2/$200 · vault · card · Active" (whole dollars, halves up).
QString agentCardLine(const api::Agent &agent);

// The create dialog while it is open: the name, the cap text ("200") and the chosen scopes in
// the order they were ticked ("vault" at first).
class AgentCreateModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString cap READ cap WRITE setCap NOTIFY changed)
    Q_PROPERTY(QStringList offered READ offered CONSTANT)
    Q_PROPERTY(QStringList scopes READ scopes NOTIFY changed)

public:
    explicit AgentCreateModel(QObject *parent = nullptr);

    QVariantMap texts() const;
    QString name() const { return m_name; }
    void setName(const QString &name);
    QString cap() const { return m_cap; }
    void setCap(const QString &cap);
    QStringList offered() const { return kOfferedScopes; }
    QStringList scopes() const { return m_scopes; }
    Q_INVOKABLE void toggleScope(const QString &scope);

signals:
    void changed();

private:
    QString m_name;
    QString m_cap = QStringLiteral("200");
    QStringList m_scopes{QStringLiteral("vault")};
};

// The token of a new agent, shown once: "Copy and close" is the one way it reaches the
// clipboard; closing the dialog drops it.
class AgentTokenModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
    Q_PROPERTY(QString token READ token CONSTANT)

public:
    AgentTokenModel(core::ProviderContainer &container, QString token, QObject *parent = nullptr);

    QVariantMap texts() const;
    QString token() const { return m_token; }
    // Puts the token on the clipboard; the page closes the dialog and shows "Token copied".
    Q_INVOKABLE QString copy();

private:
    core::ProviderContainer &m_container;
    QString m_token;
};

// One agent of the list.
struct AgentRow {
    enum Role { KeyRole = Qt::UserRole + 1, AgentIdRole, NameRole, LineRole, ActiveRole };

    QString key;
    qint64 agentId = 0;
    QString name;
    QString line;
    bool active = false;

    bool operator==(const AgentRow &) const = default;
    QVariant value(int role) const;
    static QHash<int, QByteArray> roleNames();
};

// "/agents": the account's delegated keys, their switch and revoke, and the create flow.
class AgentsScreenModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    // "loading", "error", "empty" or "data".
    Q_PROPERTY(QString view READ view NOTIFY changed)
    // What the last failed load was, in the user's words; empty after a load that worked.
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // The agents in the server's order (AgentRow), changed row by row.
    Q_PROPERTY(ostrel::ui::KeyedRowsModel *rows READ rows CONSTANT)

public:
    // The container must outlive the model.
    AgentsScreenModel(core::ProviderContainer &container, core::PageNavigation navigation, QObject *parent = nullptr);

    QVariantMap texts() const;
    QString view() const;
    QString errorText() const { return m_errorText; }
    ui::KeyedRowsModel *rows() { return &m_rows; }
    // The rows as maps of id, name, line and active.
    QVariantList agents() const;

    Q_INVOKABLE void back();
    // Pull to refresh; refreshFinished once the list settled.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE ostrel::agents::AgentCreateModel *createModel(QObject *owner);
    // After the create dialog was accepted: checks the name and cap, creates, and hands the
    // token (when the answer has one) to tokenReady. Nothing is sent for a bad name or cap.
    Q_INVOKABLE void create(ostrel::agents::AgentCreateModel *dialog);
    Q_INVOKABLE ostrel::agents::AgentTokenModel *tokenModel(QObject *owner);
    Q_INVOKABLE void setActive(qint64 id, bool active);
    // After the revoke confirmation.
    Q_INVOKABLE void revoke(qint64 id, const QString &name);
    Q_INVOKABLE QString revokeTitle(const QString &name) const;
    // The page whose window shows the toasts; an action takes its messenger when it starts, so
    // that its toast still shows after the page was left.
    Q_INVOKABLE void setToastContext(QQuickItem *page) { m_toastContext = page; }
    Q_INVOKABLE void retranslate();

    // The agents the actions sent, for tests: each create's request count.
    int createsSent() const { return m_createsSent; }

signals:
    void textsChanged();
    void changed();
    void refreshFinished();
    // Each toast an action shows (kind "success" or "error"), while the model exists; never
    // carries a token.
    void toast(const QString &message, const QString &kind);
    // The token dialog opens; its model holds the token until it closes.
    void tokenReady();

private:
    QString m_errorText;
    // Shows a toast on the messenger taken now, and tells `toast` while the model lives.
    std::function<void(const QString &, const QString &)> toaster();
    QCoro::Task<> runCreate(QString name, QStringList scopes, qint64 capCents);
    QCoro::Task<> runSetActive(qint64 id, bool active);
    QCoro::Task<> runRevoke(qint64 id, QString name);

    core::ProviderContainer &m_container;
    core::PageNavigation m_navigation;
    // A new session shows the loading view until its list came.
    bool m_sessionChanged = false;
    // The view of the last settled answer, kept while a pull or an invalidation fetches again.
    QString m_settledView;
    int m_createsSent = 0;
    QString m_pendingToken;
    QPointer<QQuickItem> m_toastContext;
    void syncRows();

    core::Subscription m_listWatch;
    core::Subscription m_sessionWatch;
    ui::KeyedRows<AgentRow> m_rows;
};

}  // namespace ostrel::agents
