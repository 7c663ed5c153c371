#pragma once

#include "l10n/translations.h"

#include <QMap>
#include <QObject>
#include <QSet>

#include <qcoro/qcorotask.h>

#include <map>
#include <memory>
#include <stdexcept>

namespace ostrel::l10n {

// A locale whose tree cannot be built (its texts are not loaded).
class LocaleNotLoadedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Builds a locale's tree. Non-base locales load their texts first; none ship translated
// texts yet, so their trees answer the English texts under their own overrides.
QCoro::Task<std::shared_ptr<Translations>> build(AppLocale locale, std::shared_ptr<const OverrideStore> store = {});
// At once, without overrides; a non-base locale must have been loaded before.
std::shared_ptr<Translations> buildSync(AppLocale locale);

// Holds the built trees for the whole run and the current locale. All on the interface thread.
class LocaleSettings : public QObject {
    Q_OBJECT

public:
    LocaleSettings();
    static LocaleSettings &instance();

    AppLocale currentLocale() const { return current_.value_or(AppLocale::en); }
    // The held tree of the current locale, else the English tree.
    std::shared_ptr<const Translations> currentTranslations() const;

    // Loads the locale's tree once and makes it current. Throws when its texts cannot be
    // loaded; the current locale then stays as it was.
    QCoro::Task<AppLocale> setLocale(AppLocale locale);
    // Rebuilds the locale's tree with exactly these downloaded texts (an empty map removes
    // them). Throws OverrideMapError on a malformed map and keeps the tree it held.
    QCoro::Task<void> overrideFromMap(AppLocale locale, QMap<QString, QString> texts);

Q_SIGNALS:
    // The process-wide locale changed to a different one.
    void localeChanged(ostrel::l10n::AppLocale locale);
    // The tree of the current locale may be another object now: views re-read their texts.
    void translationsChanged();

private:
    QCoro::Task<void> loadLocale(AppLocale locale);

    std::map<AppLocale, std::shared_ptr<const Translations>> trees_;
    QSet<int> building_;
    std::optional<AppLocale> current_;
};

}  // namespace ostrel::l10n
