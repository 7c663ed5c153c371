#pragma once

#include "core/providers/providers.h"
#include "core/router/page_navigation.h"
#include "ui/ostrel/keyed_rows.h"
#include "ui/ostrel/widgets/async_retry.h"

#include <models/ticket_models.h>

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace ostrel::support {

// "#1202 · <update time, else creation time>" as the back end sent it.
QString ticketMetaLine(const api::SupportTicket &ticket);
// "1 ACTIVE TICKET", "0 ACTIVE TICKETS": every ticket of the list counts.
QString activeCountLine(int count);

// One row of the ticket list: its texts, whether it is open and has a reply unread, and
// whether it is the last row of the card.
struct SupportTicketRow {
    enum Role { TicketIdRole = Qt::UserRole + 1, TitleRole, MetaRole, OpenRole, NewReplyRole, StatusRole, LastRole };

    qint64 key = 0;
    QString title;
    QString meta;
    bool open = false;
    bool newReply = false;
    QString status;  // upper case
    bool last = false;

    bool operator==(const SupportTicketRow &) const = default;
    QVariant value(int role) const;
    static QHash<int, QByteArray> roleNames();
};

// "/settings/support": the user's tickets through the retry view, and new tickets.
class SupportScreenModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(ostrel::ui::OstrelAsyncRetryModel *retry READ retry CONSTANT)
    Q_PROPERTY(QString countLine READ countLine NOTIFY changed)
    // The tickets as rows of SupportTicketRow's roles.
    Q_PROPERTY(QObject *rows READ rows CONSTANT)

public:
    // The container must outlive the model.
    SupportScreenModel(core::ProviderContainer &container, core::PageNavigation navigation, QObject *parent = nullptr);

    QVariantMap texts() const;
    ui::OstrelAsyncRetryModel *retry() const { return m_retry; }
    QString countLine() const;
    ui::KeyedRows<SupportTicketRow> *rows() const { return m_rows; }

    Q_INVOKABLE void back();
    Q_INVOKABLE void openTicket(qint64 id);
    // Pull to refresh; refreshFinished once the list settled.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void retranslate();

signals:
    void textsChanged();
    void changed();
    void refreshFinished();

private:
    void update();

    core::ProviderContainer &m_container;
    core::PageNavigation m_navigation;
    ui::OstrelAsyncRetryModel *m_retry;
    ui::KeyedRows<SupportTicketRow> *m_rows;
    core::Subscription m_watch;
};

}  // namespace ostrel::support
