/*
 * Keeps one checked bundle of texts per locale on disk and installs it over the built-in ones. Two
 * paths meet in the cache file: refresh() fetches, checks and writes it, and applyCached() reads
 * it, checks it again and installs it. A new download therefore shows only after a later
 * applyCached() for its locale. The suspending methods keep the service alive through
 * shared_from_this(), so it must be owned by a shared_ptr.
 */
#include "features/settings/application/i18n_ota_service.h"

#include <utility>

#include "core/async/with_timeout.h"
#include "core/platform/atomic_file.h"
#include "core/platform/crash_reporter.h"
#include "core/platform/well_known_dirs.h"
#include "l10n/locale_settings.h"

#include <exceptions.h>
#include <util/in_background.h>

#include <QDebug>
#include <QFile>
#include <QFileInfo>

namespace ostrel::settings {

QString appLocaleCode(l10n::AppLocale locale) { return l10n::underscoreTag(locale); }

I18nOtaService::I18nOtaService(Sources sources) : m_sources(std::move(sources))
{
    // Only absent sources are filled in, so an injected clock or installer stays. The bundle
    // directory gets no default, because its absence is what switches the service off.
    if (!m_sources.clock)
        m_sources.clock = [] { return QDateTime::currentDateTime(); };
    if (!m_sources.install) {
        m_sources.install = [](l10n::AppLocale locale, QMap<QString, QString> texts) -> QCoro::Task<void> {
            auto installing = l10n::LocaleSettings::instance().overrideFromMap(locale, std::move(texts));
            co_await std::move(installing);
        };
    }
}

std::shared_ptr<I18nOtaService> I18nOtaService::forApp()
{
    Sources sources;
    sources.bundleDirectory = [] { return platform::WellKnownDirs::applicationSupport() + QStringLiteral("/i18n"); };
    sources.english = []() -> QCoro::Task<QByteArray> {
        QFile asset(QStringLiteral(":/assets/i18n/en.json"));
        if (!asset.open(QIODevice::ReadOnly))
            throw std::runtime_error("the English base texts are missing");
        co_return asset.readAll();
    };
    return std::make_shared<I18nOtaService>(std::move(sources));
}

// Without a bundle directory refresh() returns at once and applyCached() gives 0 without calling
// the installer.
std::shared_ptr<I18nOtaService> I18nOtaService::disabled() { return std::make_shared<I18nOtaService>(Sources{}); }

QString I18nOtaService::cachePath(const QString &code) const
{
    return m_sources.bundleDirectory ? m_sources.bundleDirectory() + QLatin1Char('/') + code + QStringLiteral(".json")
                                     : QString();
}

QCoro::Task<std::shared_ptr<const I18nBundleValidator>> I18nOtaService::validator()
{
    // Built at the first need and then shared. A failed read or parse leaves the member empty, so
    // the next call tries again. Two callers that overlap may each build one, and the later result
    // is kept.
    if (m_validator)
        co_return m_validator;
    if (!m_sources.english)
        throw std::runtime_error("no English base texts");
    auto self = shared_from_this();
    const QByteArray english = co_await m_sources.english();
    auto built = std::make_shared<const I18nBundleValidator>(I18nBundleValidator::fromEnglishJson(english));
    self->m_validator = built;
    co_return built;
}

namespace {

struct CheckedBundle {
    qsizetype keys = 0;
    QByteArray file;
};

// The cache file's text of the entries `check` accepts, or nothing when the bundle is refused.
std::optional<CheckedBundle> checkedBundle(const api::I18nBundle &fetched, const I18nBundleValidator &check)
{
    // The size is that of the serialised JSON in bytes, not characters, against the same bound
    // that readCache() puts on the file.
    if (qint64(fetched.toJson().dump().size()) > I18nOtaService::kMaxBytes)
        return std::nullopt;
    const QList<QPair<QString, QString>> accepted = check.filter(fetched.bundle);
    // An empty bundle is accepted and cached with 0 keys, which withdraws earlier downloaded
    // texts. A bundle that has entries but none that fit is refused, and the previous cache file
    // stays.
    if (!fetched.bundle.empty() && accepted.isEmpty())
        return std::nullopt;
    api::Json kept = api::Json::object();
    for (const auto &[key, text] : accepted)
        kept[key.toStdString()] = text.toStdString();
    // These are the fields readCache() checks and uses; the version is also what the next
    // refreshOnce() sends with its request.
    api::Json file = api::Json::object();
    file["locale"] = fetched.locale.toStdString();
    file["version"] = fetched.version;
    file["bundle"] = std::move(kept);
    return CheckedBundle{accepted.size(), QByteArray::fromStdString(file.dump())};
}

}  // namespace

std::optional<api::I18nBundle> I18nOtaService::readCache(const QString &code) const
{
    QFile file(cachePath(code));
    // A missing file is the normal state before the first download and gives nothing, whereas a
    // file that exists but cannot be opened throws.
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("the cache file cannot be read");
    // Asking for one byte beyond the limit tells a file of exactly kMaxBytes, which passes, from a
    // longer one, without reading the longer one whole.
    const QByteArray text = file.read(kMaxBytes + 1);
    if (text.size() > kMaxBytes)
        return std::nullopt;
    const api::Json json = api::Json::parse(text.constData(), text.constData() + text.size());
    if (!json.is_object())
        return std::nullopt;
    api::I18nBundle bundle = api::I18nBundle::fromJson(json);
    // The file must name the locale it is stored under, so texts saved under the wrong code are
    // not installed.
    if (bundle.locale != code || bundle.version < 0)
        return std::nullopt;
    return bundle;
}

QCoro::Task<void> I18nOtaService::refresh(l10n::AppLocale locale)
{
    if (!m_sources.bundleDirectory || !m_client)
        co_return;
    const QString code = appLocaleCode(locale);
    // While refreshes are held, requests are only collected, each locale once and in the order
    // first asked. The in-flight and pause checks below apply when releaseRefreshes() calls again.
    if (m_holding) {
        if (!m_held.contains(locale))
            m_held.append(locale);
        co_return;
    }
    if (m_inFlight.contains(code))
        co_return;
    // A code without an entry has not been attempted yet and goes ahead, as does a call at exactly
    // the stored time.
    if (const auto next = m_nextAttempt.constFind(code); next != m_nextAttempt.constEnd() && m_sources.clock() < *next)
        co_return;
    auto self = shared_from_this();
    // Nothing suspends between the check above and this insertion, so a second call for the same
    // code finds the mark and returns without waiting for the first.
    m_inFlight.insert(code);
    bool ok = false;
    try {
        auto running = refreshOnce(code);
        ok = co_await std::move(running);
    } catch (...) {
        // Failures of the attempt end here as a log line and a pause, which is why
        // releaseRefreshes() and onLocaleChanged() can drop the returned task.
        const std::exception_ptr failure = std::current_exception();
        // No texts published for the locale (the base locale as a rule): nothing to fetch.
        if (const auto *refused = api::failureAs<api::OstrelApiException>(failure); refused && refused->status() == 404) {
            qDebug().noquote() << QStringLiteral("[i18n-ota] no downloaded texts for ") + code;
            ok = true;
        } else {
            qDebug().noquote() << QStringLiteral("[i18n-ota] refresh skipped: ") + api::failureReason(failure);
        }
    }
    // Cleared after success and failure alike; a mark left behind would block this locale for the
    // life of the service.
    self->m_inFlight.remove(code);
    // The pause counts from the end of the attempt. A 404 earns the success pause, and a bundle
    // that refreshOnce() refuses earns the failure pause.
    self->m_nextAttempt.insert(code, self->m_sources.clock().addSecs(ok ? kSuccessPauseSeconds : kFailurePauseSeconds));
}

void I18nOtaService::releaseRefreshes()
{
    // The flag must fall before the loop, or refresh() would put every locale back on the list.
    // The exchange empties the member first, so the loop runs over a list of its own.
    m_holding = false;
    const QList<l10n::AppLocale> held = std::exchange(m_held, {});
    for (const l10n::AppLocale locale : held)
        refresh(locale);
}

QCoro::Task<bool> I18nOtaService::refreshOnce(QString code)
{
    auto self = shared_from_this();
    const std::optional<api::I18nBundle> cached = readCache(code);
    auto fetching = self->m_client->fetch(code, cached ? std::optional<qint64>(cached->version) : std::nullopt);
    std::optional<api::I18nBundle> fetched = co_await core::withTimeoutOrThrow(std::move(fetching), kFetchLimit);
    if (!fetched)
        co_return true;  // not modified
    // With version 7 cached, an answer of 7 or 8 goes on and 6 is refused; without a cache, 0 is
    // the lowest version accepted.
    if (fetched->locale != code || fetched->version < 0 || (cached && fetched->version < cached->version))
        co_return false;
    // Asked for only once there is something to check, so an unmodified answer does not load the
    // English texts.
    const auto check = co_await self->validator();
    // A bundle of a megabyte is checked in the thread pool, so the window keeps drawing.
    const qint64 version = fetched->version;
    // The version is copied out beforehand because the move takes the bundle away. The shared
    // pointer in the capture keeps the validator alive while the worker uses it.
    auto checking = api::inBackground([bundle = std::move(*fetched), check] { return checkedBundle(bundle, *check); });
    const std::optional<CheckedBundle> kept = co_await std::move(checking);
    if (!kept)
        co_return false;
    // Atomic replacement means that a concurrent applyCached() reads either the old file or the
    // complete new one.
    if (const auto failure = platform::writeFileAtomically(self->cachePath(code), kept->file))
        throw std::runtime_error(failure->toStdString());
    qDebug().noquote() << QStringLiteral("[i18n-ota] cached %1 v%2 (%3 keys)").arg(code).arg(version).arg(kept->keys);
    co_return true;
}

QCoro::Task<int> I18nOtaService::applyCached(l10n::AppLocale locale)
{
    if (!m_sources.bundleDirectory)
        co_return 0;
    auto self = shared_from_this();
    const QString code = appLocaleCode(locale);
    QMap<QString, QString> texts;
    std::exception_ptr failure;
    try {
        if (QFileInfo::exists(cachePath(code))) {
            const auto check = co_await validator();
            // A cached bundle of a megabyte is read and checked in the thread pool: the window's
            // thread stays free, and start-up's limit for this step can end the wait.
            auto read = [self, code, check] {
                // The entries are filtered again because the file may come from a run with other
                // English texts, whose keys or placeholders differed.
                QMap<QString, QString> accepted;
                if (const std::optional<api::I18nBundle> cached = self->readCache(code))
                    for (const auto &[key, text] : check->filter(cached->bundle))
                        accepted.insert(key, text);
                return accepted;
            };
            auto reading = api::inBackground(std::move(read));
            texts = co_await std::move(reading);
        }
        // Without a usable cache file the map is empty, and installing it removes overrides left
        // from before.
        auto installing = self->m_sources.install(locale, texts);
        co_await std::move(installing);
        co_return int(texts.size());
    } catch (...) {
        // C++ does not allow co_await inside a handler, so the failure is carried out of it and
        // the clearing installation is awaited afterwards.
        failure = std::current_exception();
    }
    qDebug().noquote() << QStringLiteral("[i18n-ota] apply skipped: ") + api::failureReason(failure);
    // An installation that failed may have left texts behind, so an empty map is installed. A
    // second failure is dropped, as the result is 0 either way.
    try {
        auto clearing = self->m_sources.install(locale, {});
        co_await std::move(clearing);
    } catch (...) {
    }
    co_return 0;
}

QCoro::Task<void> I18nOtaService::onLocaleChanged(l10n::AppLocale locale)
{
    auto self = shared_from_this();
    // The cached texts are installed first, so a language switch does not wait for the network.
    // The refresh then runs unawaited, and its result is used by a later applyCached().
    co_await applyCached(locale);
    self->refresh(locale);
}

// As defined here the provider gives the switched-off service, so reading it touches neither the
// cache nor the network.
const core::Provider<std::shared_ptr<I18nOtaService>> i18nOtaServiceProvider{
    "i18nOtaServiceProvider", [](core::Ref &) { return I18nOtaService::disabled(); }};

}  // namespace ostrel::settings
