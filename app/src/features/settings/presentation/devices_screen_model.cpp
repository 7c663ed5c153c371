/*
 * Turns the devices summary and the VPN plan's label into the state of the devices screen, and
 * carries out its sign-outs. Listeners on the two providers store each new value and emit changed,
 * which makes QML read the getters again and makes showRows rebuild the list. The getters work
 * from the stored fields on each call, so code that alters one of those fields has to emit changed
 * afterwards. The sheet for signing out the other devices reports through sheetChanged instead.
 * The sign-outs are coroutines that may resume after the model is gone, so they check a QPointer
 * to it before touching members again.
 */
#include "features/settings/presentation/devices_screen_model.h"

#include "features/settings/application/devices_providers.h"
#include "features/settings/presentation/account_formatting.h"
#include "features/settings/presentation/account_screen_model.h"
#include "features/settings/presentation/profile_edit_model.h"
#include "features/vpn/application/vpn_account_providers.h"
#include "l10n/translations.h"
#include "ui/ostrel/widgets/ostrel_dialogs.h"
#include "ui/ostrel/widgets/ostrel_toast.h"

#include <exceptions.h>

#include <QJSValue>

#include <algorithm>
#include <cmath>

namespace ostrel::settings {

namespace {

// A missing text, an empty one and one of spaces only all give the fallback.
QString trimmedOr(const std::optional<QString> &text, const QString &fallback)
{
    const QString trimmed = text ? text->trimmed() : QString();
    return trimmed.isEmpty() ? fallback : trimmed;
}

}  // namespace

QList<bool> seatSegments(qint64 used, qint64 limit)
{
    if (limit <= 0)
        return {};
    const qint64 segments = std::min<qint64>(limit, 10);
    // Up to 10 seats each has its own segment. Above that, 3 used of 25 gives 3 * 10 / 25 = 1.2,
    // rounded up to 2 filled of 10, so even a single device shows. A count above the limit just
    // fills the bar, as the loop ends at the last segment.
    const qint64 filled = limit <= 10 ? used : qint64(std::ceil(double(used) * 10.0 / double(limit)));
    QList<bool> seats;
    for (qint64 i = 0; i < segments; ++i)
        seats.append(i < filled);
    return seats;
}

QVariantList deviceDetailLines(const api::DeviceSession &session)
{
    const auto texts = l10n::tr().devices().detail();
    const auto line = [](const QString &label, const QString &value) {
        return QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
    };
    // The session's kind stands in when no platform was reported; deviceRow picks the icon by the
    // same rule, so name and picture agree.
    QString platform = platformName(session.platform.value_or(session.kind));
    if (const QString version = session.appVersion.value_or(QString()).trimmed(); !version.isEmpty())
        platform += QStringLiteral(" · Ostrel ") + version;
    // Collecting only the parts that have text avoids a stray comma: city and country give
    // "Berlin, DE", one alone stands by itself, and none gives a dash.
    QStringList place;
    if (const QString city = session.city.value_or(QString()).trimmed(); !city.isEmpty())
        place.append(city);
    if (const QString country = session.country.value_or(QString()).trimmed().toUpper(); !country.isEmpty())
        place.append(country);
    const QDateTime linked = session.linkedAt.value_or(session.createdAt);
    return {line(texts.platform(), platform),
            line(texts.city(), place.isEmpty() ? QStringLiteral("—") : place.join(QStringLiteral(", "))),
            line(texts.linked(), formatDeviceDate(linked, deviceMonths())),
            line(texts.fingerprint(), trimmedOr(session.fingerprint, QStringLiteral("—")))};
}

// An empty `now` falls back to the system clock, so m_now can be called without a check. The two
// helper models are children of this object and are deleted with it.
DevicesScreenModel::DevicesScreenModel(core::ProviderContainer &container, SettingsNavigation navigation, NowSource now,
                                       QObject *parent)
    : QObject(parent), m_container(container), m_navigation(std::move(navigation)),
      m_now(now ? std::move(now) : NowSource([] { return QDateTime::currentDateTime(); })),
      m_retry(new ui::OstrelAsyncRetryModel(this)), m_sheetError(new ui::OstrelFriendlyErrorModel(this))
{
    setRetryLabels(*m_retry);
    // Only invalidates; the outcome of the new load comes back through the listener below.
    m_retry->setOnRetry([this] { m_container.invalidate(devicesSummaryProvider); });
    m_summaryWatch =
        m_container.listen(devicesSummaryProvider, [this](const core::AsyncValue<api::DevicesSummary> &value) {
            m_summary = value;
            // Each load posts this device's registration too: a list that keeps failing is
            // asked for after 3, 6, 12 s and so on, up to a minute.
            if (!value.isLoading()) {
                // Loading states are skipped, so the count covers finished loads only, and one
                // success resets it.
                m_failedLoads = value.hasError() ? m_failedLoads + 1 : 0;
                // The first failure keeps the base delay (factor 1), the second doubles it and the
                // sixth reaches factor 32, which the cap then cuts to a minute. The lower bound
                // matters after a success, when 0 - 1 would be a negative shift.
                const int doublings = std::clamp(m_failedLoads - 1, 0, 5);
                m_retry->setRetryDelay(
                    std::min(ui::OstrelAsyncRetryModel::kRetryDelay * (1 << doublings), kLongestRetryDelay));
            }
            // Handed over after the delay is set, so that the new delay is already in place when
            // m_retry sees a failure.
            m_retry->setValue(value);
            // A failed load ends the refresh as well as a successful one; the emit below reports
            // both changes at once.
            if (m_refreshing && !value.isLoading())
                m_refreshing = false;
            emit changed();
        });
    m_vpnWatch = m_container.listen(vpn::vpnSummaryProvider,
                                    [this](const core::AsyncValue<std::optional<api::VpnSummary>> &value) {
                                        // Two things can be absent here: the pointer is null
                                        // without a usable value, and the optional it points to is
                                        // empty without a VPN summary. Either way the label is
                                        // cleared and planText turns empty.
                                        const auto *held = value.isLoading() || value.hasError() ? nullptr : value.valueOrNull();
                                        m_planLabel = held && *held ? (*held)->planLabel : std::nullopt;
                                        emit changed();
                                    });
    // The current values are read in directly, so the model has its state from the start and need
    // not wait for a provider to change.
    m_summary = m_container.read(devicesSummaryProvider);
    m_retry->setValue(m_summary);
    const auto vpnValue = m_container.read(vpn::vpnSummaryProvider);
    if (const auto *held = vpnValue.hasError() || vpnValue.isLoading() ? nullptr : vpnValue.valueOrNull(); held && *held)
        m_planLabel = (*held)->planLabel;
    // Every change of the rows comes with `changed`; rows that stay the same signal nothing.
    connect(this, &DevicesScreenModel::changed, this, &DevicesScreenModel::showRows);
    // The reads above emit nothing, so the first rows are built by hand.
    showRows();
}

// A new role needs an entry here and in roleNames; without a case it yields an invalid QVariant.
// `key` has no role, as it only identifies the row.
QVariant DeviceListRow::value(int role) const
{
    switch (role) {
    case CaptionRole:
        return caption;
    case GapRole:
        return gap;
    case SidRole:
        return sid;
    case LabelRole:
        return label;
    case StatusRole:
        return status;
    case IconRole:
        return icon;
    case CurrentRole:
        return current;
    case ExpandedRole:
        return expanded;
    case FirstRole:
        return first;
    case LastRole:
        return last;
    case BusyRole:
        return busy;
    case LinesRole:
        return lines;
    default:
        return {};
    }
}

QHash<int, QByteArray> DeviceListRow::roleNames()
{
    return {{CaptionRole, "caption"}, {GapRole, "gap"},   {SidRole, "sid"},           {LabelRole, "label"},
            {StatusRole, "status"},   {IconRole, "icon"}, {CurrentRole, "current"},   {ExpandedRole, "expanded"},
            {FirstRole, "first"},     {LastRole, "last"}, {BusyRole, "busy"},         {LinesRole, "lines"}};
}

void DevicesScreenModel::showRows()
{
    QList<DeviceListRow> rows;
    const auto texts = l10n::tr().devices();
    // Set once a group has been added, so the gap appears only between two groups. If this device
    // has no session in the list, the others' caption comes first and gets none.
    bool before = false;
    for (const bool mine : {true, false}) {
        const QList<api::DeviceSession> group = members(mine);
        if (group.isEmpty())
            continue;
        DeviceListRow caption;
        // The "caption/" and "device/" prefixes keep the keys of captions and sessions apart, and
        // the keys stay the same from one rebuild to the next.
        caption.key = mine ? QStringLiteral("caption/mine") : QStringLiteral("caption/others");
        caption.caption = true;
        caption.gap = before;
        caption.label = mine ? texts.thisDevice().toUpper() : texts.linkedHeader(group.size());
        rows.append(std::move(caption));
        for (qsizetype i = 0; i < group.size(); ++i)
            rows.append(deviceRow(group[i], mine, i == 0, i + 1 == group.size()));
        before = true;
    }
    m_rows.update(std::move(rows));
}

// Null while there is no value, so each use checks it first. The pointer refers to the current
// m_summary; don't keep it across a co_await or anything else that may replace the summary.
const api::DevicesSummary *DevicesScreenModel::summary() const { return m_summary.valueOrNull(); }

// Guards every dereference of the limit below. A summary without one hides the seat bar, the limit
// text and the plan.
bool DevicesScreenModel::hasLimit() const { return summary() && summary()->limit.has_value(); }

// Being over the limit counts too: 6 devices on 5 seats is at the limit.
bool DevicesScreenModel::atLimit() const { return hasLimit() && summary()->activeCount >= *summary()->limit; }

QString DevicesScreenModel::countText() const
{
    // With a limit only the number is returned, since limitText adds the rest: "3" and " / 5".
    // Without one, the number comes in a phrase with its own singular form.
    if (!summary())
        return {};
    const qint64 count = summary()->activeCount;
    if (hasLimit())
        return QString::number(count);
    const auto texts = l10n::tr().devices();
    return count == 1 ? texts.deviceCountOne(count) : texts.deviceCountOther(count);
}

QString DevicesScreenModel::limitText() const
{
    return hasLimit() ? QStringLiteral(" / %1").arg(*summary()->limit) : QString();
}

QString DevicesScreenModel::planText() const
{
    const QString plan = m_planLabel.value_or(QString()).trimmed();
    if (!hasLimit() || plan.isEmpty())
        return {};
    return l10n::tr().devices().seatsPlan(plan.toUpper());
}

QVariantList DevicesScreenModel::seats() const
{
    QVariantList list;
    if (hasLimit()) {
        for (bool filled : seatSegments(summary()->activeCount, *summary()->limit))
            list.append(filled);
    }
    return list;
}

// Taken from the summary's own flag for this device, not worked out from the counts as atLimit is.
bool DevicesScreenModel::limitBanner() const { return summary() && summary()->thisDeviceAtLimit; }

DeviceListRow DevicesScreenModel::deviceRow(const api::DeviceSession &session, bool mine, bool first, bool last) const
{
    const auto texts = l10n::tr().devices();
    DeviceListRow row;
    row.key = QStringLiteral("device/") + session.sid;
    row.sid = session.sid;
    row.label = session.label;
    // The relative time is worked out when the row is built, so it moves on only with the next
    // rebuild.
    row.status = devices_screen::_capitalized(mine ? texts.activeNow() : devices_screen::_relTime(session.lastSeenAt, m_now()));
    row.icon = int(deviceIcon(session.platform.value_or(session.kind)));
    row.current = mine;
    row.expanded = !mine && m_expanded.contains(session.sid);
    row.first = first;
    row.last = last;
    row.busy = m_busy.contains(session.sid);
    // Details are built for open rows only. A closed row therefore compares equal when nothing but
    // its details has changed, and its delegate is left alone.
    row.lines = row.expanded ? deviceDetailLines(session) : QVariantList();
    return row;
}

QVariantMap DevicesScreenModel::rowOf(const api::DeviceSession &session, bool mine, bool last) const
{
    // `first` is passed as false because the map has no such entry.
    const DeviceListRow row = deviceRow(session, mine, false, last);
    return {{QStringLiteral("sid"), row.sid},         {QStringLiteral("label"), row.label},
            {QStringLiteral("status"), row.status},   {QStringLiteral("icon"), row.icon},
            {QStringLiteral("current"), row.current}, {QStringLiteral("expanded"), row.expanded},
            {QStringLiteral("last"), row.last},       {QStringLiteral("busy"), row.busy},
            {QStringLiteral("lines"), row.lines}};
}

// Splits the sessions in two: each belongs to the result for true or the one for false, and keeps
// the order sessionsThisDeviceFirst gave it.
QList<api::DeviceSession> DevicesScreenModel::members(bool mine) const
{
    QList<api::DeviceSession> out;
    if (!summary())
        return out;
    for (const api::DeviceSession &session : sessionsThisDeviceFirst(*summary())) {
        if (isThisDevice(session, *summary()) == mine)
            out.append(session);
    }
    return out;
}

QVariantList DevicesScreenModel::group(bool mine) const
{
    const QList<api::DeviceSession> sessions = members(mine);
    QVariantList rows;
    for (qsizetype i = 0; i < sessions.size(); ++i)
        rows.append(rowOf(sessions[i], mine, i + 1 == sessions.size()));
    return rows;
}

QVariantList DevicesScreenModel::thisDevice() const { return group(true); }

QVariantList DevicesScreenModel::others() const { return group(false); }

// Counts the sessions listed, whereas otherCount returns the summary's own figure.
QString DevicesScreenModel::linkedHeader() const { return l10n::tr().devices().linkedHeader(others().size()); }

bool DevicesScreenModel::empty() const { return summary() && summary()->sessions.isEmpty(); }

qint64 DevicesScreenModel::otherCount() const { return summary() ? summary()->otherCount : 0; }

// Built afresh on each read, so a changed signal is enough to bring in a new language through
// retranslate, or a new count in revokeOthersBody.
QVariantMap DevicesScreenModel::texts() const
{
    const auto t = l10n::tr().devices();
    return {{QStringLiteral("title"), t.title()},
            {QStringLiteral("description"), t.description()},
            {QStringLiteral("linkAction"), t.link().action()},
            {QStringLiteral("limitTitle"), t.limitTitle()},
            {QStringLiteral("limitBody"), t.limitBody()},
            {QStringLiteral("thisDevice"), t.thisDevice().toUpper()},
            {QStringLiteral("empty"), t.empty()},
            {QStringLiteral("tapHint"), t.tapHint()},
            {QStringLiteral("currentNote"), t.detail().currentNote()},
            {QStringLiteral("signOutDevice"), t.detail().signOut()},
            {QStringLiteral("revokeOthersAction"), t.revokeOthersAction()},
            {QStringLiteral("revokeOthersTitle"), t.revokeOthersTitle()},
            {QStringLiteral("revokeOthersBody"), t.revokeOthersBody(double(otherCount()), otherCount())},
            {QStringLiteral("revokeOthersConfirm"), t.revokeOthersConfirm()},
            {QStringLiteral("signingOut"), t.signingOut()},
            {QStringLiteral("cancel"), l10n::tr().common().cancel()}};
}

void DevicesScreenModel::linkDevice()
{
    if (m_navigation.push)
        m_navigation.push(QStringLiteral("/settings/devices/link"));
}

void DevicesScreenModel::refresh()
{
    // Set before the invalidation, because the listener clears the flag when the load finishes and
    // might do so at once. The read below covers a provider that already has its result, so the
    // flag can't stay set.
    m_refreshing = true;
    emit changed();
    m_container.invalidate(devicesSummaryProvider);
    if (!m_container.read(devicesSummaryProvider).isLoading()) {
        m_refreshing = false;
        emit changed();
    }
}

void DevicesScreenModel::toggle(const QString &sid)
{
    if (!summary())
        return;
    for (const api::DeviceSession &session : summary()->sessions) {
        if (session.sid != sid || isThisDevice(session, *summary()))
            continue;
        // remove returns false if the sid wasn't there, which makes this a toggle. The set is kept
        // across reloads, so open rows stay open after a refresh.
        if (!m_expanded.remove(sid))
            m_expanded.insert(sid);
        emit changed();
        return;
    }
}

// Dropping the returned task doesn't stop it: a QCoro task starts at once and runs on by itself.
void DevicesScreenModel::revoke(const QString &sid, QQuickItem *panel) { revokeAndWait(sid, panel); }

// Takes the sid by value, since a reference from the caller could dangle after the first co_await.
QCoro::Task<> DevicesScreenModel::revokeAndWait(QString sid, QQuickItem *panel)
{
    if (!summary() || m_busy.contains(sid))
        co_return;
    QString label;
    for (const api::DeviceSession &session : summary()->sessions) {
        if (session.sid == sid)
            label = session.label;
    }
    QPointer<DevicesScreenModel> self(this);
    QPointer<QQuickItem> shown(panel);
    const auto texts = l10n::tr().devices();
    QCoro::Task<bool> asking = ui::showOstrelConfirm(panel, l10n::tr().common().cancel(), l10n::tr().common().signOut(),
                                                     texts.revokeBody(label), texts.revokeTitle(), true);
    const bool confirmed = co_await std::move(asking);
    // Cancelling ends it here, and so does the model or the panel disappearing while the question
    // was open; nothing has been revoked or marked busy yet.
    if (!confirmed || !self || !shown)
        co_return;
    m_busy.insert(sid);
    emit changed();
    // Looked up before the request, because the panel may be gone by the time an error has to be
    // shown.
    const QPointer<ui::OstrelToastMessenger> messenger(ui::OstrelToastMessenger::of(shown));
    const auto controller = m_container.read(devicesControllerProvider);
    try {
        QCoro::Task<bool> revoking = controller->revoke(sid);
        co_await std::move(revoking);
    } catch (const api::OstrelApiException &) {
        if (messenger)
            messenger->showOstrelToast(ui::friendlyErrorText(std::current_exception()), ui::OstrelToastKind::Error);
    } catch (const api::OstrelTransportException &) {
        if (messenger)
            messenger->showOstrelToast(l10n::tr().common().errorNetwork(), ui::OstrelToastKind::Error);
    }
    // Reached after success and after both caught failures, so the row is released and can be
    // tried again.
    if (self) {
        m_busy.remove(sid);
        emit changed();
    }
}

void DevicesScreenModel::openRevokeOthers()
{
    m_sheetBusy = false;
    m_sheetErrorView.clear();
    m_sheetErrorText.clear();
    emit sheetChanged();
}

void DevicesScreenModel::confirmRevokeOthers(const QJSValue &close)
{
    QPointer<DevicesScreenModel> self(this);
    // The lambda captures nothing on purpose: the closure is destroyed at the end of this
    // statement, while parameters are copied into the coroutine's frame and survive its
    // suspension.
    [](QPointer<DevicesScreenModel> model, QJSValue done) -> QCoro::Task<> {
        QCoro::Task<bool> revoking = model->revokeOthersAndWait();
        const bool revoked = co_await std::move(revoking);
        // After a failure `done` isn't called, so the sheet can stay open and show the error.
        if (revoked && model && done.isCallable())
            done.call();
    }(self, close);
}

QCoro::Task<bool> DevicesScreenModel::revokeOthersAndWait()
{
    // A second confirm while the first is running returns false and sends nothing.
    if (m_sheetBusy)
        co_return false;
    QPointer<DevicesScreenModel> self(this);
    m_sheetBusy = true;
    m_sheetErrorView.clear();
    m_sheetErrorText.clear();
    emit sheetChanged();
    const auto controller = m_container.read(devicesControllerProvider);
    try {
        QCoro::Task<qint64> revoking = controller->revokeOthers();
        co_await std::move(revoking);
        if (self) {
            m_sheetBusy = false;
            emit sheetChanged();
        }
        // The devices are signed out even if the model is gone by now, so the result is true
        // either way.
        co_return true;
    } catch (const api::OstrelApiException &) {
        if (self) {
            // current_exception has to be taken inside the handler; after it the exception is no
            // longer current.
            m_sheetError->setError(std::current_exception());
            m_sheetErrorView = QStringLiteral("friendly");
        }
    } catch (const api::OstrelTransportException &) {
        if (self) {
            m_sheetErrorText = l10n::tr().common().errorNetwork();
            m_sheetErrorView = QStringLiteral("text");
        }
    }
    // The error fields are filled before this signal, so the sheet sees the end of the busy state
    // and the error together.
    if (self) {
        m_sheetBusy = false;
        emit sheetChanged();
    }
    co_return false;
}

}  // namespace ostrel::settings
