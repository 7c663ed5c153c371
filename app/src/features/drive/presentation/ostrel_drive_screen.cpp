/*
 * Backs the page that lists the cloud volumes and the form that creates one. The volume list is
 * watched in the provider container; each change emits changed(), which rebuilds the rows with
 * their usage lines. Creating and deleting run as coroutines that take the toast function and the
 * container before they suspend, so they can finish without the model. On success they invalidate
 * the list, and the reload reaches the rows through the same watch.
 */
#include "features/drive/presentation/ostrel_drive_screen.h"

#include "core/providers/when_settled.h"
#include "features/drive/application/drive_providers.h"
#include "l10n/translation_provider.h"
#include "l10n/translations.h"
#include "ui/ostrel/widgets/friendly_error.h"

#include <algorithm>
#include <cmath>

namespace ostrel::drive {

namespace {

constexpr double kMiB = 1024.0 * 1024.0;
// An integer, unlike kMiB, so that a quota computed from it is exact to the byte.
constexpr qint64 kGiB = qint64(1) << 30;

// Megabytes to one decimal, grouped as the app's language writes numbers; a whole number
// without its ".0".
QString megabytes(qint64 bytes)
{
    // Rounded before formatting, because the shortest form would otherwise print every digit.
    // 1310720 bytes are 1.25 units, so 12.5 tenths round to 13 and give 1.3; exactly 2.0 prints as
    // "2".
    const double tenths = std::round(double(bytes) / kMiB * 10.0) / 10.0;
    return l10n::TranslationProvider::instance().toolkitLocale().toString(tenths, 'f', QLocale::FloatingPointShortest);
}

}  // namespace

QString driveVolumeUsageLine(const api::Volume &volume)
{
    // A quota of zero or less counts as 0 percent, which avoids dividing by zero. A volume over
    // its quota stops at 100 percent, while the amounts beside it stay as reported. One third used
    // gives 33.
    const double share = volume.quotaBytes > 0
                             ? std::clamp(double(volume.usedBytes) / double(volume.quotaBytes), 0.0, 1.0)
                             : 0.0;
    return l10n::tr().drive().usageLine(qint64(std::lround(share * 100)), megabytes(volume.usedBytes),
                                        megabytes(volume.quotaBytes), volume.status);
}

std::optional<DriveNewVolume> readNewVolume(const QString &name, const QString &capacityGb)
{
    const QString trimmed = name.trimmed();
    bool whole = false;
    // The flag turns false for an empty text, "1.5" or "10 GB", so only whole numbers pass. "5"
    // becomes 5368709120 bytes, and the upper limit of 2048 gives 2 to the power of 41, far inside
    // qint64.
    const qint64 capacity = capacityGb.trimmed().toLongLong(&whole, 10);
    if (trimmed.isEmpty() || !whole || capacity < 1 || capacity > 2048)
        return std::nullopt;
    return DriveNewVolume{trimmed, capacity * kGiB};
}

QVariantMap DriveCreateVolumeForm::texts() const
{
    const auto texts = l10n::tr().drive();
    return {
        {QStringLiteral("title"), texts.createVolumeTitle()},
        {QStringLiteral("name"), texts.name()},
        {QStringLiteral("quota"), texts.quotaLabel()},
        {QStringLiteral("cancel"), texts.cancel()},
        {QStringLiteral("create"), texts.create()},
    };
}

void DriveCreateVolumeForm::setName(const QString &name)
{
    // Setting the same text again emits nothing, so a field bound both ways to this property
    // doesn't set off a loop.
    if (name == m_name)
        return;
    m_name = name;
    emit changed();
}

void DriveCreateVolumeForm::setCapacity(const QString &capacity)
{
    if (capacity == m_capacity)
        return;
    m_capacity = capacity;
    emit changed();
}

DriveVolumesModel::DriveVolumesModel(core::ProviderContainer &container, DriveNavigation navigation, QObject *parent)
    : QObject(parent), m_container(container), m_navigation(std::move(navigation))
{
    // Connected first, so the rows are rebuilt before later listeners hear changed(). The direct
    // syncRows() below fills them from whatever the provider already holds, since the constructor
    // itself emits nothing.
    connect(this, &DriveVolumesModel::changed, this, &DriveVolumesModel::syncRows);
    m_watch = m_container.listen(driveVolumesProvider, [this](const core::AsyncValue<QList<api::Volume>> &) { emit changed(); });
    syncRows();
}

QVariantMap DriveVolumesModel::texts() const
{
    const auto texts = l10n::tr().drive();
    // The load error text depends on the current failure, so it is worked out anew whenever
    // changed() makes the page read the texts again.
    const auto value = m_container.read(driveVolumesProvider);
    return {
        // The product's own word, the same in every language.
        {QStringLiteral("title"), QStringLiteral("Drive")},
        {QStringLiteral("newVolume"), texts.newVolume()},
        {QStringLiteral("loadError"), value.hasError() ? ui::pageLoadFailureText(value.error()) : QString()},
        {QStringLiteral("empty"), texts.emptyVolumes()},
        {QStringLiteral("deleteBody"), texts.deleteVolumeBody()},
        {QStringLiteral("cancel"), texts.cancel()},
        {QStringLiteral("delete"), texts.delete_()},
    };
}

QString DriveVolumesModel::view() const
{
    const auto value = m_container.read(driveVolumesProvider);
    // Tested before the value, so an error wins even when an older list is still held; syncRows()
    // then clears the rows.
    if (value.hasError())
        return QStringLiteral("error");
    if (!value.hasValue())
        return QStringLiteral("loading");
    return value.value().isEmpty() ? QStringLiteral("empty") : QStringLiteral("data");
}

QVariantList DriveVolumesModel::volumes() const
{
    QVariantList out;
    for (const DriveVolumeRow &row : m_rows.rows())
        out.append(QVariantMap{{QStringLiteral("id"), row.volumeId},
                               {QStringLiteral("name"), row.name},
                               {QStringLiteral("usage"), row.usage}});
    return out;
}

void DriveVolumesModel::syncRows()
{
    QList<DriveVolumeRow> rows;
    const auto value = m_container.read(driveVolumesProvider);
    if (value.hasValue() && view() == QStringLiteral("data")) {
        // The key is the id, not the name, so two volumes with the same name stay separate rows.
        for (const api::Volume &volume : value.value())
            rows.append(DriveVolumeRow{QString::number(volume.id), volume.id, volume.name, driveVolumeUsageLine(volume)});
        if (!rows.isEmpty())
            rows.last().last = true;
    }
    m_rows.update(std::move(rows));
}

void DriveVolumesModel::back() { m_navigation.back(QStringLiteral("/settings")); }

void DriveVolumesModel::refresh()
{
    // Invalidated before the wait begins, or the old settled list could end the refresh at once.
    m_container.invalidate(driveVolumesProvider);
    core::whenSettled(m_container, driveVolumesProvider, this, [this] { emit refreshFinished(); });
}

void DriveVolumesModel::open(qint64 id, const QString &name)
{
    // The callback is optional, and without it a tap does nothing. Volume 7 opens
    // "/drive/volume/7", with its name passed alongside.
    if (m_navigation.pushWith)
        m_navigation.pushWith(QStringLiteral("/drive/volume/%1").arg(id), name);
}

DriveToast DriveVolumesModel::toaster()
{
    return driveToaster(m_toastContext, this, [this](const QString &message, const QString &kind) { emit toast(message, kind); });
}

void DriveVolumesModel::create(DriveCreateVolumeForm *form)
{
    if (!form)
        return;
    // The form is read here once, and runCreate works on the checked copy, so the form may change
    // or close during the request.
    const std::optional<DriveNewVolume> volume = readNewVolume(form->name(), form->capacity());
    if (!volume) {
        toaster()(l10n::tr().drive().invalidInput(), QStringLiteral("error"));
        return;
    }
    runCreate(*volume);
}

QCoro::Task<> DriveVolumesModel::runCreate(DriveNewVolume volume)
{
    // Taken while the model surely exists; after the wait nothing of the model is used.
    const DriveToast showToast = toaster();
    core::ProviderContainer &container = m_container;
    const auto actions = container.read(driveActionsProvider);
    try {
        QCoro::Task<> creating = actions->createVolume(volume.name, volume.quotaBytes);
        co_await std::move(creating);
    } catch (...) {
        // Every failure gives the same text, and the early return keeps the list from being
        // reloaded.
        showToast(l10n::tr().drive().createFailed(), QStringLiteral("error"));
        co_return;
    }
    container.invalidate(driveVolumesProvider);
    showToast(l10n::tr().drive().created(volume.name), QStringLiteral("success"));
}

QString DriveVolumesModel::deleteTitle(const QString &name) const { return l10n::tr().drive().deleteVolumeTitle(name); }

void DriveVolumesModel::remove(qint64 id, const QString &name) { runRemove(id, name); }

QCoro::Task<> DriveVolumesModel::runRemove(qint64 id, QString name)
{
    const DriveToast showToast = toaster();
    core::ProviderContainer &container = m_container;
    const auto actions = container.read(driveActionsProvider);
    try {
        QCoro::Task<> deleting = actions->deleteVolume(id);
        co_await std::move(deleting);
    } catch (...) {
        showToast(l10n::tr().drive().deleteFailed(), QStringLiteral("error"));
        co_return;
    }
    // The row isn't removed by hand; it goes when the reloaded list arrives through m_watch.
    container.invalidate(driveVolumesProvider);
    showToast(l10n::tr().drive().volumeDeleted(name), QStringLiteral("success"));
}

}  // namespace ostrel::drive
