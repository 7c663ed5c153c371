#pragma once

#include "core/providers/providers.h"
#include "features/network/presentation/monitor_row_items.h"

#include <speed_limits.h>

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>

#include <qcoro/qcorotask.h>

#include <vector>

namespace ostrel::network {

// One app's sheet: its speed limits with the current rates and every destination, live ones
// first, then those seen earlier in the month. "Ostrel", "Others" and blocked apps get no
// limits and no ban tags; nothing here blocks a whole app. A card that the monitor made
// from the core's "Others" (by site tag or address owner) shows its rates but offers no cap:
// the core cannot tell its traffic apart.
class MonitorAppSheetModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString app READ app CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QString glyph READ glyph NOTIFY changed)
    Q_PROPERTY(bool appBlocked READ appBlocked NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(bool showsRates READ showsRates CONSTANT)
    Q_PROPERTY(bool canLimit READ canLimit NOTIFY changed)
    Q_PROPERTY(bool limitBusy READ limitBusy NOTIFY changed)
    Q_PROPERTY(qint64 upRate READ upRate NOTIFY changed)
    Q_PROPERTY(qint64 downRate READ downRate NOTIFY changed)
    Q_PROPERTY(qint64 upCap READ upCap NOTIFY changed)
    Q_PROPERTY(qint64 downCap READ downCap NOTIFY changed)
    Q_PROPERTY(QString speedLimitsLabel READ speedLimitsLabel CONSTANT)
    Q_PROPERTY(QString uploadLabel READ uploadLabel CONSTANT)
    Q_PROPERTY(QString downloadLabel READ downloadLabel CONSTANT)
    Q_PROPERTY(QString destinationsLabel READ destinationsLabel CONSTANT)
    Q_PROPERTY(QString earlierText READ earlierText CONSTANT)
    Q_PROPERTY(QString noFlowText READ noFlowText CONSTANT)
    Q_PROPERTY(QString footnote READ footnote CONSTANT)
    // {key, host, line2, tagTone, labelLine, lastSeen, dimmed, last, earlierBefore, banTarget,
    //  banCard, banned}
    Q_PROPERTY(ostrel::ui::KeyedRowsModel *rows READ rowsModel CONSTANT)

public:
    MonitorAppSheetModel(core::ProviderContainer &container, QString app, QObject *parent = nullptr);

    QString app() const { return m_app; }
    QString label() const;
    QString glyph() const { return m_glyph; }
    bool appBlocked() const { return m_appBlocked; }
    QString countText() const { return m_countText; }
    bool showsRates() const;
    bool canLimit() const { return m_canLimit; }
    bool limitBusy() const { return m_limitBusy; }
    qint64 upRate() const { return m_rate.up; }
    qint64 downRate() const { return m_rate.down; }
    qint64 upCap() const { return m_limit.up; }
    qint64 downCap() const { return m_limit.down; }
    QString speedLimitsLabel() const;
    QString uploadLabel() const;
    QString downloadLabel() const;
    QString destinationsLabel() const;
    QString earlierText() const;
    QString noFlowText() const;
    QString footnote() const;
    MonitorSheetRows *rows() { return &m_rows; }
    MonitorRowsModel *rowsModel() { return &m_rows; }

    // A pick of one row keeps the other direction's current cap.
    Q_INVOKABLE void pickUp(qint64 value);
    Q_INVOKABLE void pickDown(qint64 value);
    // One change at a time; a pick while one is in flight is ignored.
    QCoro::Task<> setLimit(vpn::AppSpeedLimit limit);
    // The sheet whose window shows the failure toast.
    Q_INVOKABLE void setToastContext(QQuickItem *item) { m_toastContext = item; }
    void rebuild();

signals:
    void changed();
    // Each failure toast, while the sheet lives.
    void toast(const QString &message);

private:
    struct Rate {
        qint64 down = 0;
        qint64 up = 0;
    };
    void scheduleRebuild();
    // A live card of the monitor that the core has no card of.
    bool madeFromOthers() const;

    core::ProviderContainer &m_container;
    QString m_app;
    std::vector<core::Subscription> m_watches;
    MonitorSheetRows m_rows;
    QPointer<QQuickItem> m_toastContext;
    QString m_glyph = QStringLiteral("globe");
    QString m_countText;
    bool m_appBlocked = false;
    bool m_limitBusy = false;
    bool m_pending = false;
    bool m_canLimit = false;
    vpn::AppSpeedLimit m_limit;
    Rate m_rate;
};

// Opens the app's sheet over the caller (black barrier at 55 %, the caller's tokens) and
// returns at once.
void showMonitorAppSheet(QQuickItem *context, core::ProviderContainer &container, const QString &app);
QUrl monitorAppSheetUrl();

}  // namespace ostrel::network
