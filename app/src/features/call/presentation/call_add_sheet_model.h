#pragma once

#include "core/providers/providers.h"
#include "features/call/domain/call_records.h"
#include "features/call/presentation/call_platform.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace ostrel::call {

// The first word of the trimmed name; "" for an empty name.
QString callFirstWord(const QString &name);

// The in-call page's add-to-call sheet: who goes on hold, a number field and the recent calls;
// calling from it is not offered yet.
class CallAddSheetModel : public QObject {
    Q_OBJECT
    // The party the call shows.
    Q_PROPERTY(QString partyName READ partyName WRITE setPartyName NOTIFY changed)
    Q_PROPERTY(QString holdLine READ holdLine NOTIFY changed)
    // Recent-call rows in list order; they do nothing when tapped.
    Q_PROPERTY(QVariantList recent READ recent NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    CallAddSheetModel(core::ProviderContainer &container, CallPlatform platform, QObject *parent = nullptr);
    ~CallAddSheetModel() override;

    QString partyName() const { return m_partyName; }
    void setPartyName(const QString &name);
    QString holdLine() const;
    QVariantList recent() const;
    QVariantMap texts() const;

    Q_INVOKABLE void retranslate() { emit changed(); }

signals:
    void changed();

private:
    void reload();

    core::ProviderContainer &m_container;
    CallPlatform m_platform;
    QString m_partyName;
    std::vector<core::Subscription> m_watches;
    std::optional<QList<RecentCall>> m_recent;
};

}  // namespace ostrel::call
