#pragma once

#include "core/providers/providers.h"
#include "features/mail/presentation/mail_platform.h"
#include "ui/ostrel/keyed_rows.h"

#include <models/mail_models.h>

#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace ostrel::mail {

// One row of the alias list: its texts, whether it is on and was the last copied, and whether
// it is the last row of the card.
struct MailAliasRow {
    enum Role { AliasIdRole = Qt::UserRole + 1, TitleRole, AddressRole, ActiveRole, StateWordRole, ForwardToRole, CopiedRole, LastRole };

    QString key;
    QString title;
    QString address;
    bool active = false;
    QString stateWord;
    QString forwardTo;
    bool copied = false;
    bool last = false;

    bool operator==(const MailAliasRow &) const = default;
    QVariant value(int role) const;
    static QHash<int, QByteArray> roleNames();
};

// "/mail": the overview card, the three shortcuts and the aliases, each switched by its state
// word, copied, opened in the alias sheet or deleted by a swipe (after the confirmation).
class MailScreenModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool overviewShown READ overviewShown NOTIFY changed)
    Q_PROPERTY(QString domainText READ domainText NOTIFY changed)
    Q_PROPERTY(QString aliasesFigure READ aliasesFigure NOTIFY changed)
    Q_PROPERTY(QString sentFigure READ sentFigure NOTIFY changed)
    Q_PROPERTY(QString storageFigure READ storageFigure NOTIFY changed)
    // "loading", "error" or "ready".
    Q_PROPERTY(QString aliasesStatus READ aliasesStatus NOTIFY changed)
    Q_PROPERTY(QString aliasesError READ aliasesError NOTIFY changed)
    // Maps of id, title, address, active, stateWord, forwardTo and copied, in the server's order.
    // The aliases on show, as rows of MailAliasRow's roles.
    Q_PROPERTY(QObject *rows READ rows CONSTANT)
    Q_PROPERTY(QString copiedLine READ copiedLine NOTIFY changed)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    MailScreenModel(core::ProviderContainer &container, MailPlatform platform, QObject *parent = nullptr);

    bool overviewShown() const { return m_overview.has_value(); }
    QString domainText() const;
    QString aliasesFigure() const;
    QString sentFigure() const;
    QString storageFigure() const;
    QString aliasesStatus() const { return m_status; }
    QString aliasesError() const { return m_error; }
    ui::KeyedRows<MailAliasRow> *rows() const { return m_rows; }
    QString copiedLine() const;
    bool refreshing() const { return m_refreshing; }
    QVariantMap texts() const;

    // The aliases on show: the list without those deleted here.
    QList<api::MailAlias> shownAliases() const;

    Q_INVOKABLE void back();
    Q_INVOKABLE void openNewAlias();
    Q_INVOKABLE void openMessages();
    Q_INVOKABLE void openCompose();
    // Pull to refresh: both again; refreshing until the alias list has loaded.
    Q_INVOKABLE void refresh();
    // The state word: the opposite of the state shown, and an error toast on failure.
    Q_INVOKABLE void toggleAlias(const QString &id);
    Q_INVOKABLE void copyAlias(const QString &id);
    // A swipe released past its threshold: the confirmation, then the delete; the row comes
    // back (rowRestored) when not confirmed or when the delete fails.
    Q_INVOKABLE void deleteBySwipe(const QString &id);
    Q_INVOKABLE void retranslate() { announce(); }

signals:
    void changed();
    void rowRestored(const QString &id);

private:
    void reload();
    // The rows again (only those that differ change), then changed.
    void announce();
    std::optional<api::MailAlias> aliasOf(const QString &id) const;
    QCoro::Task<> runRefresh();
    QCoro::Task<> runToggle(api::MailAlias alias);
    QCoro::Task<> runDelete(api::MailAlias alias);

    core::ProviderContainer &m_container;
    MailPlatform m_platform;
    core::Subscription m_overviewWatch;
    core::Subscription m_aliasesWatch;
    std::optional<api::MailOverview> m_overview;
    std::optional<QList<api::MailAlias>> m_aliases;
    QString m_status = QStringLiteral("loading");
    QString m_error;
    QSet<QString> m_removed;
    std::optional<QString> m_lastCopied;
    bool m_refreshing = false;
    ui::KeyedRows<MailAliasRow> *m_rows;
};

// The overview's storage in megabytes, one decimal, "MB" right after: 1,572,864 → "1.5MB".
QString mailStorageFigure(qint64 bytes);

}  // namespace ostrel::mail
