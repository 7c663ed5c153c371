/*
 * Lets the user pick the app icon from a row of tiles. A provider holds the icon in use, and its
 * changes make the page read the tiles again. A selection runs as a coroutine that asks the
 * service for the change, invalidates that provider and reports the outcome in a toast; a loading
 * flag keeps a second selection out meanwhile.
 */
#include "features/settings/presentation/appearance_screen_model.h"

#include "l10n/translations.h"
#include "ui/ostrel/widgets/friendly_error.h"

#include <QDebug>
#include <QPointer>

namespace ostrel::settings {

namespace {

// The order here is the order of the tiles.
constexpr ui::OstrelAppIcon kIcons[] = {ui::OstrelAppIcon::Classic,    ui::OstrelAppIcon::Dark,
                                        ui::OstrelAppIcon::Neon,       ui::OstrelAppIcon::Monochrome,
                                        ui::OstrelAppIcon::Terminal,   ui::OstrelAppIcon::Pride};

}  // namespace

const core::Provider<std::shared_ptr<ui::AppIconService>> appIconServiceProvider{
    "appIconServiceProvider", [](core::Ref &) { return std::make_shared<ui::AppIconService>(); }};

const core::AsyncProvider<ui::OstrelAppIcon> currentAppIconProvider{
    "currentAppIconProvider", [](core::Ref &ref) -> QCoro::Task<ui::OstrelAppIcon> {
        const auto service = ref.watch(appIconServiceProvider);
        co_return co_await service->getCurrent();
    }};

QString appIconLabel(ui::OstrelAppIcon icon)
{
    const QString name = ui::appIconName(icon);
    return name.left(1).toUpper() + name.mid(1);
}

AppearanceScreenModel::AppearanceScreenModel(core::ProviderContainer &container, SettingsNavigation navigation,
                                             SettingsToasts toasts, QObject *parent)
    : QObject(parent), m_container(container), m_navigation(std::move(navigation)), m_toasts(std::move(toasts))
{
    m_watch = m_container.listen(currentAppIconProvider, [this](const auto &) { emit changed(); });
}

QVariantList AppearanceScreenModel::tiles() const
{
    const auto current = m_container.read(currentAppIconProvider);
    QVariantList tiles;
    for (const ui::OstrelAppIcon icon : kIcons) {
        // No tile is marked until the icon in use has loaded, nor after that load has failed.
        const bool inUse = current.hasValue() && !current.hasError() && current.value() == icon;
        tiles.append(QVariantMap{{QStringLiteral("icon"), int(icon)},
                                 {QStringLiteral("label"), appIconLabel(icon)},
                                 {QStringLiteral("source"), QStringLiteral("qrc:/assets/app_icons/%1.png").arg(ui::appIconName(icon))},
                                 {QStringLiteral("current"), inUse}});
    }
    return tiles;
}

QVariantMap AppearanceScreenModel::texts() const { return {{QStringLiteral("title"), l10n::tr().settings().appearance()}}; }

void AppearanceScreenModel::select(int icon, QQuickItem *page)
{
    // The number comes from the page as a plain int, so it is checked before the cast. The test
    // relies on Classic and Pride being the lowest and highest values of the enum.
    if (m_loading || icon < int(ui::OstrelAppIcon::Classic) || icon > int(ui::OstrelAppIcon::Pride))
        return;
    m_loading = true;
    emit changed();
    // The toast is made from the page here, before any wait, so the coroutine carries no page
    // pointer. Without a toast factory an empty one is passed, and run() then ends silently.
    run(ui::OstrelAppIcon(icon), m_toasts ? m_toasts(page) : SettingsToast{});
}

QCoro::Task<> AppearanceScreenModel::run(ui::OstrelAppIcon icon, SettingsToast toast)
{
    QPointer<AppearanceScreenModel> self(this);
    core::ProviderContainer &container = m_container;
    // The local shared pointer keeps the service alive across the waits, even if the model goes
    // away.
    const auto service = container.read(appIconServiceProvider);
    std::optional<ui::OstrelAppIcon> changedTo;
    std::exception_ptr failure;
    try {
        const ui::OstrelAppIcon inUse = co_await service->getCurrent();
        // Choosing the icon already in use skips the change but still counts as success.
        if (inUse == icon) {
            changedTo = icon;
        } else {
            const ui::AppIconChangeResult result = co_await service->set(icon);
            // The toast names the icon the service reports, which need not be the one asked for.
            changedTo = result.icon;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Invalidated before changed() is emitted below, so the tiles are not read again from the old
    // value. A failed change leaves the provider alone.
    if (changedTo && self)
        container.invalidate(currentAppIconProvider);
    if (!self)
        co_return;
    m_loading = false;
    emit changed();
    if (!toast)
        co_return;
    // The try block either sets changedTo or throws, so without it `failure` holds the exception.
    if (changedTo)
        toast(l10n::tr().settings().appearanceChangedTo(appIconLabel(*changedTo)), ui::OstrelToastKind::Success, ui::kToastDuration);
    else
        toast(ui::friendlyErrorText(failure), ui::OstrelToastKind::Error, ui::kToastDuration);
}

}  // namespace ostrel::settings
