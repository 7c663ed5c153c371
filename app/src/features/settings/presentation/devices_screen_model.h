#pragma once

#include "core/providers/providers.h"
#include "features/settings/domain/device_labels.h"
#include "features/settings/presentation/settings_navigation.h"
#include "ui/ostrel/keyed_rows.h"
#include "ui/ostrel/widgets/async_retry.h"
#include "ui/ostrel/widgets/friendly_error.h"

#include <models/device_models.h>

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace ostrel::settings {

// The seat bar of `used` seats of `limit` (above 0): at most 10 segments, the filled ones
// first; above 10 seats each segment stands for a share, rounded up.
QList<bool> seatSegments(qint64 used, qint64 limit);

// The detail lines of a session: platform (with the app version), city, linked date and
// fingerprint, as maps of label and value.
QVariantList deviceDetailLines(const api::DeviceSession &session);

// One row of the devices list: a group's caption (with the gap above it that parts it from
// the group before), or a device of a group's card with whether it is the card's first or last.
struct DeviceListRow {
    enum Role {
        CaptionRole = Qt::UserRole + 1,
        GapRole,
        SidRole,
        LabelRole,
        StatusRole,
        IconRole,
        CurrentRole,
        ExpandedRole,
        FirstRole,
        LastRole,
        BusyRole,
        LinesRole
    };

    QString key;
    bool caption = false;
    bool gap = false;
    QString sid;
    QString label;
    QString status;
    int icon = 0;
    bool current = false;
    bool expanded = false;
    bool first = false;
    bool last = false;
    bool busy = false;
    QVariantList lines;

    bool operator==(const DeviceListRow &) const = default;
    QVariant value(int role) const;
    static QHash<int, QByteArray> roleNames();
};

// "/settings/devices": the plan's seats, this device first, the other devices newest first
// with their details, signing out one device or all the others, and the way to link a new one.
class DevicesScreenModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(ostrel::ui::OstrelAsyncRetryModel *retry READ retry CONSTANT)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
    Q_PROPERTY(bool hasLimit READ hasLimit NOTIFY changed)
    Q_PROPERTY(bool atLimit READ atLimit NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(QString limitText READ limitText NOTIFY changed)
    Q_PROPERTY(QString planText READ planText NOTIFY changed)
    Q_PROPERTY(QVariantList seats READ seats NOTIFY changed)
    Q_PROPERTY(bool limitBanner READ limitBanner NOTIFY changed)
    // The groups' captions and devices (DeviceListRow), changed row by row.
    Q_PROPERTY(ostrel::ui::KeyedRowsModel *rows READ rows CONSTANT)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(qint64 otherCount READ otherCount NOTIFY changed)
    Q_PROPERTY(bool sheetBusy READ sheetBusy NOTIFY sheetChanged)
    // "", "text" (sheetErrorText) or "friendly" (sheetError)
    Q_PROPERTY(QString sheetErrorView READ sheetErrorView NOTIFY sheetChanged)
    Q_PROPERTY(QString sheetErrorText READ sheetErrorText NOTIFY sheetChanged)
    Q_PROPERTY(ostrel::ui::OstrelFriendlyErrorModel *sheetError READ sheetError CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    DevicesScreenModel(core::ProviderContainer &container, SettingsNavigation navigation, NowSource now,
                       QObject *parent = nullptr);

    ui::OstrelAsyncRetryModel *retry() const { return m_retry; }
    bool refreshing() const { return m_refreshing; }
    bool hasLimit() const;
    bool atLimit() const;
    QString countText() const;
    QString limitText() const;
    QString planText() const;
    QVariantList seats() const;
    bool limitBanner() const;
    ui::KeyedRows<DeviceListRow> *rows() { return &m_rows; }
    // Maps of sid, label, status, icon (a DeviceIcon), current, expanded, last, busy, lines.
    QVariantList thisDevice() const;
    QVariantList others() const;
    QString linkedHeader() const;
    bool empty() const;
    qint64 otherCount() const;
    bool sheetBusy() const { return m_sheetBusy; }
    QString sheetErrorView() const { return m_sheetErrorView; }
    QString sheetErrorText() const { return m_sheetErrorText; }
    ui::OstrelFriendlyErrorModel *sheetError() const { return m_sheetError; }
    QVariantMap texts() const;

    Q_INVOKABLE void back() { m_navigation.back(QStringLiteral("/settings")); }
    Q_INVOKABLE void linkDevice();
    Q_INVOKABLE void refresh();
    // A tap on a row of another device opens or closes its details.
    Q_INVOKABLE void toggle(const QString &sid);
    // The detail's sign-out: asks over `panel`, then revokes; failures show a toast.
    Q_INVOKABLE void revoke(const QString &sid, QQuickItem *panel);
    // The sheet opens with no error; its confirm revokes every other device, and `close` runs
    // once that has succeeded.
    Q_INVOKABLE void openRevokeOthers();
    Q_INVOKABLE void confirmRevokeOthers(const QJSValue &close);
    Q_INVOKABLE void retranslate() { emit changed(); }

    QCoro::Task<> revokeAndWait(QString sid, QQuickItem *panel);
    QCoro::Task<bool> revokeOthersAndWait();

signals:
    void changed();
    void sheetChanged();

private:
    const api::DevicesSummary *summary() const;
    DeviceListRow deviceRow(const api::DeviceSession &session, bool mine, bool first, bool last) const;
    QVariantMap rowOf(const api::DeviceSession &session, bool mine, bool last) const;
    QVariantList group(bool mine) const;
    QList<api::DeviceSession> members(bool mine) const;
    void showRows();

    core::ProviderContainer &m_container;
    SettingsNavigation m_navigation;
    NowSource m_now;
    ui::OstrelAsyncRetryModel *m_retry;
    int m_failedLoads = 0;  // in a row
    static constexpr std::chrono::milliseconds kLongestRetryDelay{60000};
    ui::OstrelFriendlyErrorModel *m_sheetError;
    core::AsyncValue<api::DevicesSummary> m_summary;
    std::optional<QString> m_planLabel;
    QSet<QString> m_expanded;
    QSet<QString> m_busy;
    bool m_refreshing = false;
    bool m_sheetBusy = false;
    QString m_sheetErrorView;
    QString m_sheetErrorText;
    core::Subscription m_summaryWatch;
    core::Subscription m_vpnWatch;
    ui::KeyedRows<DeviceListRow> m_rows;
};

}  // namespace ostrel::settings
