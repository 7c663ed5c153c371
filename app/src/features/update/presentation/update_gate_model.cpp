/*
 * Passes the update controller's state on to the page and the user's choices back to the
 * controller. It keeps no copy of the policy: the properties read the provider when asked, and a
 * watch on it emits the one signal they share. The first check comes from firstFrame(), later ones
 * from the app's return to the foreground.
 */
#include "features/update/presentation/update_gate_model.h"

#include "features/update/application/app_update_controller.h"
#include "l10n/translations.h"

namespace ostrel::update {

namespace {

QString orDash(const QString &text) { return text.isEmpty() ? QStringLiteral("—") : text; }

}  // namespace

UpdateGateModel::UpdateGateModel(core::ProviderContainer &container, platform::AppLifecycle &lifecycle,
                                 platform::OpenUrl openUrl, QObject *parent)
    : QObject(parent), m_container(container), m_openUrl(std::move(openUrl))
{
    m_watch = m_container.listen(appUpdateControllerProvider, [this](const UpdateState &) { emit changed(); });
    connect(&lifecycle, &platform::AppLifecycle::stateChanged, this, [this](platform::AppLifecycleState state) {
        if (state == platform::AppLifecycleState::Resumed && !m_awaitingFrame)
            m_container.notifier(appUpdateControllerProvider)->onResumed();
    });
}

bool UpdateGateModel::forced() const { return m_container.read(appUpdateControllerProvider).policy == UpdatePolicy::forced; }

bool UpdateGateModel::suggestionVisible() const
{
    const UpdateState &state = m_container.read(appUpdateControllerProvider);
    // Dismissing clears the flag but leaves the policy as it was, so both are tested.
    return state.policy == UpdatePolicy::suggested && state.suggestionVisible;
}

QVariantMap UpdateGateModel::texts() const
{
    const UpdateState state = m_container.read(appUpdateControllerProvider);
    const auto texts = l10n::tr().update();
    QString minimum;
    QString latest;
    if (state.info) {
        // With forceUpdate set, a version below the latest is forced, so the latest is the one the
        // user must reach: installed 1.4, minimum 1.2 and latest 2.0 show 2.0.
        minimum = state.info->forceUpdate ? state.info->latest : state.info->minSupported;
        latest = state.info->latest;
    }
    return {{QStringLiteral("requiredTitle"), texts.required().title()},
            {QStringLiteral("requiredBody"), texts.required().body()},
            {QStringLiteral("requiredAction"), texts.required().action()},
            {QStringLiteral("versions"), texts.versions(orDash(state.installed.value_or(QString())), orDash(minimum))},
            {QStringLiteral("availableTitle"), texts.available().title(latest)},
            {QStringLiteral("availableBody"), texts.available().body()},
            {QStringLiteral("later"), texts.available().later()},
            {QStringLiteral("update"), texts.available().action()}};
}

void UpdateGateModel::firstFrame()
{
    // Cleared before the early return, so that a resume can check again even when the first check
    // was already made.
    m_awaitingFrame = false;
    if (m_checkedFirst)
        return;
    m_checkedFirst = true;
    m_container.notifier(appUpdateControllerProvider)->check();
}

void UpdateGateModel::openUpdate()
{
    // With an empty opener nothing happens. destination() gives the platform's page even before an
    // answer has come.
    if (m_openUrl)
        m_openUrl(m_container.notifier(appUpdateControllerProvider)->destination());
}

void UpdateGateModel::later() { m_container.notifier(appUpdateControllerProvider)->dismissSuggestion(); }

}  // namespace ostrel::update
