#pragma once

#include "core/providers/providers.h"
#include "features/call/domain/call_records.h"
#include "features/call/presentation/call_platform.h"
#include "ui/ostrel/keyed_rows.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace ostrel::call {

// The first contact with a phone whose digits equal the number's; none for an empty key.
std::optional<CallContact> callContactFor(const QList<CallContact> &contacts, const std::optional<QString> &number);
// The E.164 form of a typed phone: "+" and its digits, when it starts with "+" and is a valid
// number of a real region; none otherwise.
std::optional<QString> callContactE164(const QString &typed);

// A call with the person, for the person view's list.
struct CallPersonCallRow {
    enum Role { KeyRole = Qt::UserRole + 1, DirectionRole, WordRole, DurationRole, WhenRole };

    QString key;  // the call's id
    QString direction;
    QString word;
    QString duration;
    QString when;

    QVariant value(int role) const;
    static QHash<int, QByteArray> roleNames();
    bool operator==(const CallPersonCallRow &) const = default;
};

// The person view of "/call/calls/:callId" (a recent call) and "/call/contacts/:contactId"
// (a contact): who it is, the text action, the numbers, the favourite mark and the calls
// with that person.
class CallPersonModel : public QObject {
    Q_OBJECT
    // "loading", "notFound" or "ready".
    Q_PROPERTY(QString state READ state NOTIFY changed)
    // title, subtitle, initials, blocked, favourite (shown, on, enabled, text), numbers
    // (key, value), email, addShown, addEnabled, textEnabled, notYet.
    Q_PROPERTY(QVariantMap person READ person NOTIFY changed)
    // The calls with the person (CallPersonCallRow's roles), built as the list scrolls.
    Q_PROPERTY(ostrel::ui::KeyedRowsModel *history READ history CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    enum class Kind { call, contact };
    CallPersonModel(core::ProviderContainer &container, CallPlatform platform, Kind kind, QString id,
                    QObject *parent = nullptr);
    ~CallPersonModel() override;

    QString state() const;
    QVariantMap person() const;
    ui::KeyedRows<CallPersonCallRow> *history() { return &m_history; }
    QVariantMap texts() const;

    Q_INVOKABLE void text();
    Q_INVOKABLE void addToContacts();
    Q_INVOKABLE void toggleFavourite();
    Q_INVOKABLE void back();
    Q_INVOKABLE void retranslate();

signals:
    void changed();

private:
    void reload();
    void syncHistory();
    std::optional<RecentCall> call() const;
    std::optional<CallContact> contact() const;
    std::optional<QString> primaryNumber() const;
    QCoro::Task<> runFavourite(CallContact contact);

    core::ProviderContainer &m_container;
    CallPlatform m_platform;
    Kind m_kind;
    QString m_id;
    std::vector<core::Subscription> m_watches;
    core::AsyncValue<QList<RecentCall>> m_calls;
    std::optional<QList<CallContact>> m_contacts;
    core::AsyncValue<std::optional<CallContact>> m_contact;
    bool m_hasActions = false;
    ui::KeyedRows<CallPersonCallRow> m_history;
};

// "/call/contacts/new": name, phone (in E.164), company and e-mail; saved once.
class CallContactNewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString phone READ phone NOTIFY changed)
    Q_PROPERTY(QString company READ company NOTIFY changed)
    Q_PROPERTY(QString email READ email NOTIFY changed)
    Q_PROPERTY(QString initials READ initials NOTIFY changed)
    Q_PROPERTY(QString phoneError READ phoneError NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    Q_PROPERTY(bool notYet READ notYet NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    CallContactNewModel(core::ProviderContainer &container, CallPlatform platform, std::optional<QString> number,
                        QObject *parent = nullptr);
    ~CallContactNewModel() override;

    QString name() const { return m_name; }
    QString phone() const { return m_phone; }
    QString company() const { return m_company; }
    QString email() const { return m_email; }
    QString initials() const;
    QString phoneError() const;
    QString error() const { return m_error; }
    bool canSave() const;
    bool notYet() const { return !m_hasActions; }
    QVariantMap texts() const;

    Q_INVOKABLE void setName(const QString &text);
    Q_INVOKABLE void setPhone(const QString &text);
    Q_INVOKABLE void setCompany(const QString &text);
    Q_INVOKABLE void setEmail(const QString &text);
    Q_INVOKABLE void save();
    Q_INVOKABLE void close();
    Q_INVOKABLE void retranslate() { emit changed(); }

signals:
    void changed();

private:
    QCoro::Task<> runSave(CallContact contact);

    core::ProviderContainer &m_container;
    CallPlatform m_platform;
    core::Subscription m_actionsWatch;
    QString m_name, m_phone, m_company, m_email, m_error;
    bool m_touched = false;
    bool m_saving = false;
    bool m_hasActions = false;
};

}  // namespace ostrel::call
