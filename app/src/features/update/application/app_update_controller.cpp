/*
 * Runs the version check and keeps its outcome as the notifier's state. check() admits one run at
 * a time; run() reads the installed version, applies a fitting cached answer at once, asks the
 * back end with the cached etag, then stores and applies what came back. Two preference keys
 * support this: one holds the last answer with its time, which onResumed() uses to space out the
 * checks, the other the version the user dismissed, which apply() consults when it sets the state.
 */
#include "features/update/application/app_update_controller.h"

#include "api/api_client_providers.h"
#include "core/platform/app_info.h"
#include "core/platform/crash_reporter.h"
#include "core/platform/platform_providers.h"

#include <exceptions.h>

#include <QDebug>

namespace ostrel::update {

namespace {

// The text carries no offset, so decode() reads it back as local time; the milliseconds are kept.
QString isoLocal(const QDateTime &time)
{
    const QDateTime local = time.toLocalTime();
    QString text = local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    return text;
}

}  // namespace

// A missing or mistyped installed, checked_at or info drops the whole entry, as does a date that
// does not parse; run() then asks without an etag. The etag alone is optional, and the null that
// encode() writes for none is skipped here.
std::optional<UpdateCheckCache> UpdateCheckCache::decode(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    try {
        const api::Json json = api::Json::parse(text->toStdString());
        if (!json.is_object())
            return std::nullopt;
        const auto installed = json.find("installed");
        const auto checked = json.find("checked_at");
        const auto info = json.find("info");
        if (installed == json.end() || !installed->is_string() || checked == json.end() || !checked->is_string() ||
            info == json.end() || !info->is_object())
            return std::nullopt;
        UpdateCheckCache cache;
        cache.installed = QString::fromStdString(installed->get<std::string>());
        cache.checkedAt = QDateTime::fromString(QString::fromStdString(checked->get<std::string>()), Qt::ISODateWithMs);
        if (!cache.checkedAt.isValid())
            return std::nullopt;
        if (const auto etag = json.find("etag"); etag != json.end() && etag->is_string())
            cache.etag = QString::fromStdString(etag->get<std::string>());
        cache.info = api::AppVersionInfo::fromJson(*info);
        return cache;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QString UpdateCheckCache::encode() const
{
    nlohmann::ordered_json json;
    json["installed"] = installed.toStdString();
    json["etag"] = etag ? nlohmann::ordered_json(etag->toStdString()) : nlohmann::ordered_json(nullptr);
    json["info"] = info.toJson();
    json["checked_at"] = isoLocal(checkedAt).toStdString();
    return QString::fromStdString(json.dump());
}

UpdateState AppUpdateController::build(core::Ref &) { return {}; }

std::optional<UpdateCheckCache> AppUpdateController::readCache() const
{
    auto prefs = ref().read(platform::sharedPreferencesProvider);
    return UpdateCheckCache::decode(prefs->getString(kUpdateCacheKey));
}

void AppUpdateController::writeCache(const UpdateCheckCache &cache) const
{
    auto prefs = ref().read(platform::sharedPreferencesProvider);
    if (const auto written = prefs->setString(kUpdateCacheKey, cache.encode()); !written)
        qWarning().noquote() << QStringLiteral("[update] cache not stored: %1").arg(written.error);
}

UpdatePolicy AppUpdateController::apply(const QString &installed, const api::AppVersionInfo &info)
{
    const UpdatePolicy policy = UpdatePolicyResolver::resolve(installed, info);
    const auto prefs = ref().read(platform::sharedPreferencesProvider);
    const std::optional<QString> dismissed = prefs->getString(kUpdateDismissedKey);
    // With nothing dismissed the comparison is unequal, so the suggestion shows. After "2.1.0" was
    // dismissed, 2.1.0 stays hidden and 2.2.0 shows again.
    const bool visible = policy == UpdatePolicy::suggested && dismissed != info.latest;
    setState(UpdateState{policy, info, installed, visible});
    return policy;
}

QCoro::Task<UpdatePolicy> AppUpdateController::check()
{
    const std::optional<api::AppPlatform> platform = ref().read(updatePlatformProvider);
    if (!platform)
        co_return UpdatePolicy::none;
    // A second caller gets the policy known so far at once and does not wait for the running
    // check.
    if (m_inFlight)
        co_return state().policy;
    m_inFlight = true;
    // Holds the notifier through the wait, so that m_inFlight can still be reset afterwards.
    auto self = std::static_pointer_cast<AppUpdateController>(shared_from_this());
    UpdatePolicy policy = state().policy;
    try {
        policy = co_await run(*platform);
    } catch (const std::exception &) {
        qDebug().noquote() << QStringLiteral("[update] check aborted: ") + api::failureReason(std::current_exception());
        policy = self->state().policy;
    }
    self->m_inFlight = false;
    co_return policy;
}

QCoro::Task<UpdatePolicy> AppUpdateController::run(api::AppPlatform platform)
{
    auto self = std::static_pointer_cast<AppUpdateController>(shared_from_this());
    const core::Ref held = ref();
    auto versionLoading = held.settled(installedVersionProvider);
    const QString installed = co_await std::move(versionLoading);
    // The notifier may have been unmounted during the wait, so this is tested before the state is
    // touched; the same holds after the request below.
    if (!self->mounted())
        co_return UpdatePolicy::none;
    const std::optional<UpdateCheckCache> cache = readCache();
    // The cached info is applied early only for the same installed version. After an upgrade its
    // etag is still sent, and a not-modified answer has the cached info judged against the new
    // version.
    const bool cacheFits = cache && cache->installed == installed;
    if (cacheFits)
        apply(installed, cache->info);
    const auto client = held.read(app::configClientProvider);
    const auto now = held.read(appUpdateClockProvider);
    api::AppVersionResult result;
    try {
        auto asking = client->appVersion(cache ? cache->etag : std::nullopt, platform);
        result = co_await std::move(asking);
    } catch (const std::exception &) {
        qDebug().noquote() << QStringLiteral("[update] check failed: ") + api::failureReason(std::current_exception());
        if (!self->mounted())
            co_return UpdatePolicy::none;
        // Offline, a forced update taken from the cache stays in force; without a fitting cache
        // the state goes back to empty. Nothing is written on failure, so the cached time goes on
        // ageing.
        if (cacheFits)
            co_return self->state().policy;
        self->setState(UpdateState{});
        co_return UpdatePolicy::none;
    }
    if (!self->mounted())
        co_return UpdatePolicy::none;
    if (const auto *modified = std::get_if<api::AppVersionModified>(&result)) {
        self->writeCache({installed, modified->etag, modified->info, now()});
        co_return self->apply(installed, modified->info);
    }
    if (!cache)
        co_return self->state().policy;
    // Not modified: the cached answer is stored again with the present time, which starts the
    // resume interval anew, and with the version now installed.
    self->writeCache({installed, cache->etag, cache->info, now()});
    co_return self->apply(installed, cache->info);
}

QCoro::Task<> AppUpdateController::onResumed()
{
    if (const auto cache = readCache()) {
        // A check 5 hours old gives 18000, below 21600, and is not repeated; at exactly 21600 a
        // new one runs.
        const qint64 age = cache->checkedAt.secsTo(ref().read(appUpdateClockProvider)());
        if (age < kResumeIntervalSeconds)
            co_return;
    }
    co_await check();
}

void AppUpdateController::dismissSuggestion()
{
    if (state().info && !state().info->latest.isEmpty()) {
        auto prefs = ref().read(platform::sharedPreferencesProvider);
        if (const auto written = prefs->setString(kUpdateDismissedKey, state().info->latest); !written)
            qWarning().noquote() << QStringLiteral("[update] dismissed version not stored: %1").arg(written.error);
    }
    // The card is hidden even when the version could not be stored; the next apply() of the same
    // answer would then show it again.
    setState(state().copyWith(false));
}

// The dismissed version stays stored, so the next check that applies the same answer hides it
// again.
void AppUpdateController::revealSuggestion()
{
    if (state().policy == UpdatePolicy::suggested)
        setState(state().copyWith(true));
}

QUrl AppUpdateController::destination() const
{
    return UpdateDestination::resolve(ref().read(updatePlatformProvider).value_or(api::AppPlatform::ios), state().info);
}

const core::NotifierProvider<AppUpdateController> appUpdateControllerProvider{
    "appUpdateControllerProvider", core::ProviderOptions{.autoDispose = false}};

const core::AsyncProvider<QString> installedVersionProvider{
    "installedVersionProvider", [](core::Ref &) -> QCoro::Task<QString> { co_return platform::appVersion(); }};

const core::Provider<std::optional<api::AppPlatform>> updatePlatformProvider{
    "updatePlatformProvider", [](core::Ref &) -> std::optional<api::AppPlatform> { return api::AppPlatform::linux; }};

// The provider gives a function rather than a time, so run() gets the moment of the answer when it
// calls now() after the request.
const core::Provider<std::function<QDateTime()>> appUpdateClockProvider{
    "appUpdateClockProvider", [](core::Ref &) -> std::function<QDateTime()> { return [] { return QDateTime::currentDateTime(); }; }};

}  // namespace ostrel::update
