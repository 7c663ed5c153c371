#pragma once

#include "core/providers/providers.h"
#include "features/call/domain/call_records.h"
#include "features/call/presentation/call_contact_rows.h"
#include "features/call/presentation/call_list_rows.h"
#include "features/call/presentation/call_platform.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace ostrel::call {

enum class CallSegment { calls, sms, voicemail, contacts };
QString callSegmentName(CallSegment segment);  // "sms"
QString enumText(CallSegment segment);         // "CallSegment.sms"
// The segment named exactly by the query value; calls otherwise.
CallSegment callSegmentFromQuery(const std::optional<QString> &tab);
QList<CallSegment> visibleCallSegments();

// The threads whose lower-cased name, number or lower-cased preview contains the trimmed,
// lower-cased query; all of them for an empty query.
QList<SmsThread> filterSmsThreads(const QList<SmsThread> &threads, const QString &query);

// "/call": the number in use, the segment bar with its badges and the selected tab's list,
// kept fresh while shown and pulled to refresh.
class CallHomeModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString segment READ segment CONSTANT)
    Q_PROPERTY(QVariantList segments READ segments NOTIFY changed)
    Q_PROPERTY(QStringList liveKeys READ liveKeys CONSTANT)
    Q_PROPERTY(QObject *banner READ banner CONSTANT)
    Q_PROPERTY(QVariantMap card READ card NOTIFY changed)
    // The load-error panel of a failed first load of the status or of the tab's list; "shown"
    // false otherwise.
    Q_PROPERTY(QVariantMap loadError READ loadError NOTIFY changed)
    Q_PROPERTY(bool keypadShown READ keypadShown CONSTANT)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
    Q_PROPERTY(QVariantMap calls READ calls NOTIFY changed)
    Q_PROPERTY(QVariantMap sms READ sms NOTIFY changed)
    Q_PROPERTY(QVariantMap voicemail READ voicemail NOTIFY changed)
    Q_PROPERTY(QVariantMap contacts READ contacts NOTIFY changed)
    // The contacts tab's section list (CallContactRows), built on demand by its view.
    Q_PROPERTY(QObject *contactRows READ contactRows CONSTANT)
    // The rows of the calls, SMS or voicemail tab (CallListRows), whichever this home shows.
    Q_PROPERTY(QObject *rows READ rows CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    CallHomeModel(core::ProviderContainer &container, CallPlatform platform, CallSegment segment,
                  QObject *parent = nullptr);
    ~CallHomeModel() override;

    QString segment() const { return callSegmentName(m_segment); }
    QVariantList segments() const;
    QStringList liveKeys() const;
    QObject *banner() const { return m_banner; }
    QVariantMap card() const;
    QVariantMap loadError() const;
    bool keypadShown() const { return m_segment != CallSegment::voicemail; }
    bool refreshing() const { return m_refreshing; }
    QVariantMap calls() const;
    QVariantMap sms() const;
    QVariantMap voicemail() const;
    QVariantMap contacts() const;
    QObject *contactRows() const;
    CallListRows *rows() const { return m_rows; }
    QVariantMap texts() const;

    int smsBadge() const;
    int voicemailBadge() const;

    Q_INVOKABLE void selectSegment(const QString &name);
    Q_INVOKABLE void openNumbers();
    Q_INVOKABLE void openKeypad();
    Q_INVOKABLE void openCall(const QString &id);
    Q_INVOKABLE void openThread(const QString &id);
    Q_INVOKABLE void openVoicemail(const QString &id);
    Q_INVOKABLE void openContact(const QString &id);
    Q_INVOKABLE void setSmsQuery(const QString &query);
    Q_INVOKABLE void setContactsQuery(const QString &query);
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void retranslate();

signals:
    void changed();

private:
    void reload();
    void statusChanged();
    void relistContacts();
    // Brings the tab's rows to its list, the search and the day; made again only when one of
    // them (or the language) changed.
    void syncRows();

    core::ProviderContainer &m_container;
    CallPlatform m_platform;
    CallSegment m_segment;
    QObject *m_banner = nullptr;
    std::vector<core::Subscription> m_watches;
    core::AsyncValue<CallStatus> m_status;
    std::optional<CallWallet> m_wallet;
    std::optional<QList<RecentCall>> m_calls;
    std::optional<QList<SmsThread>> m_threads;
    std::optional<QList<Voicemail>> m_voicemails;
    std::optional<QList<CallContact>> m_contacts;
    // The failure of the tab's list while it has never loaded.
    std::exception_ptr m_listError;
    QString m_smsQuery;
    QString m_contactsQuery;
    CallContactRows *m_contactRows = nullptr;
    CallListRows *m_rows = nullptr;
    // What the rows were made from.
    struct RowsSource {
        std::optional<QList<RecentCall>> calls;
        std::optional<QList<SmsThread>> threads;
        std::optional<QList<Voicemail>> voicemails;
        QString query;
        QDate today;
        bool operator==(const RowsSource &) const = default;
    };
    std::optional<RowsSource> m_rowsSource;
    int m_textsGeneration = 0;
    bool m_refreshing = false;
};

}  // namespace ostrel::call
