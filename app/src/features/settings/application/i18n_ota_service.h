#pragma once

#include "core/providers/providers.h"
#include "features/settings/application/i18n_bundle_validator.h"
#include "l10n/app_locale.h"

#include <i18n_bundle_client.h>

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace ostrel::settings {

// "en", "ar_AE", "pt_BR": the language code, and "_" and the country code when there is one.
QString appLocaleCode(l10n::AppLocale locale);

// Texts downloaded per locale: a refresh fetches the bundle of the current locale (one at a
// time per locale, at most once per 300 s after a success and per 30 s after a failure),
// keeps the entries the validator accepts in one cache file per locale ("i18n/<code>.json",
// through a ".tmp" file and a rename), and an apply installs a locale's cached entries as its
// override texts. A download never changes the screen: new texts show at the next apply.
// Nothing here throws into its caller.
class I18nOtaService : public std::enable_shared_from_this<I18nOtaService> {
public:
    static constexpr qint64 kMaxBytes = 1048576;
    static constexpr std::chrono::seconds kFetchLimit{10};
    static constexpr qint64 kSuccessPauseSeconds = 300;
    static constexpr qint64 kFailurePauseSeconds = 30;

    struct Sources {
        std::function<QString()> bundleDirectory;           // empty: disabled
        std::function<QCoro::Task<QByteArray>()> english;   // the English base texts as JSON
        std::function<QDateTime()> clock;
        // Makes `texts` the locale's whole override set.
        std::function<QCoro::Task<void>(l10n::AppLocale, QMap<QString, QString>)> install;
    };

    explicit I18nOtaService(Sources sources);
    // The app's: "i18n" under the application-support directory, the asset
    // ":/assets/i18n/en.json", the system clock and the app's locale settings.
    static std::shared_ptr<I18nOtaService> forApp();
    // No directory, English source or client: refresh does nothing and apply gives 0.
    static std::shared_ptr<I18nOtaService> disabled();

    void attachClient(std::shared_ptr<api::I18nBundleClient> client) { m_client = std::move(client); }

    QCoro::Task<void> refresh(l10n::AppLocale locale);
    // Refreshes asked for meanwhile wait until the release, which starts each held locale's
    // once: start-up holds them until its first frame is drawn.
    void holdRefreshes() { m_holding = true; }
    void releaseRefreshes();
    QCoro::Task<int> applyCached(l10n::AppLocale locale);
    // Applies the locale's cached texts, then starts its refresh without waiting.
    QCoro::Task<void> onLocaleChanged(l10n::AppLocale locale);

    // The cache file of a locale code.
    QString cachePath(const QString &code) const;

private:
    QCoro::Task<std::shared_ptr<const I18nBundleValidator>> validator();
    std::optional<api::I18nBundle> readCache(const QString &code) const;
    QCoro::Task<bool> refreshOnce(QString code);

    Sources m_sources;
    std::shared_ptr<api::I18nBundleClient> m_client;
    std::shared_ptr<const I18nBundleValidator> m_validator;
    QSet<QString> m_inFlight;
    QHash<QString, QDateTime> m_nextAttempt;
    bool m_holding = false;
    QList<l10n::AppLocale> m_held;
};

// The one service of the run; a disabled one until start-up overrides it.
extern const core::Provider<std::shared_ptr<I18nOtaService>> i18nOtaServiceProvider;

}  // namespace ostrel::settings
