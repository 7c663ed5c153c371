#include "l10n/locale_settings.h"

namespace ostrel::l10n {

namespace {

// Locales whose texts are loaded. Only English ships with the build; the others have no
// translated texts yet, so loading one only marks it.
QSet<int> &loadedLocales()
{
    static QSet<int> loaded{int(AppLocale::en)};
    return loaded;
}

QCoro::Task<void> loadTexts(AppLocale locale)
{
    loadedLocales().insert(int(locale));
    co_return;
}

}  // namespace

TranslationsHandle tr()
{
    return TranslationsHandle(LocaleSettings::instance().currentTranslations());
}

QCoro::Task<std::shared_ptr<Translations>> build(AppLocale locale, std::shared_ptr<const OverrideStore> store)
{
    if (locale != AppLocale::en)
        co_await loadTexts(locale);
    co_return Translations::create(locale, std::move(store));
}

std::shared_ptr<Translations> buildSync(AppLocale locale)
{
    if (!loadedLocales().contains(int(locale)))
        throw LocaleNotLoadedError("texts of " + toString(locale).toStdString() + " are not loaded");
    return Translations::create(locale);
}

LocaleSettings::LocaleSettings()
{
    trees_[AppLocale::en] = buildSync(AppLocale::en);
}

LocaleSettings &LocaleSettings::instance()
{
    static LocaleSettings *settings = new LocaleSettings;  // lives for the whole run
    return *settings;
}

std::shared_ptr<const Translations> LocaleSettings::currentTranslations() const
{
    const auto it = trees_.find(currentLocale());
    return it != trees_.end() ? it->second : trees_.at(AppLocale::en);
}

QCoro::Task<void> LocaleSettings::loadLocale(AppLocale locale)
{
    if (trees_.count(locale) || building_.contains(int(locale)))
        co_return;
    building_.insert(int(locale));
    try {
        auto tree = co_await build(locale);
        trees_[locale] = std::move(tree);
    } catch (...) {
        building_.remove(int(locale));
        throw;
    }
    building_.remove(int(locale));
}

QCoro::Task<AppLocale> LocaleSettings::setLocale(AppLocale locale)
{
    co_await loadLocale(locale);
    const bool changed = current_ != locale;
    current_ = locale;
    if (changed)
        Q_EMIT localeChanged(locale);
    Q_EMIT translationsChanged();
    co_return locale;
}

QCoro::Task<void> LocaleSettings::overrideFromMap(AppLocale locale, QMap<QString, QString> texts)
{
    // Parsed first, so that a malformed map leaves everything as it was.
    auto store = std::make_shared<const OverrideStore>(OverrideStore::fromFlatMap(texts, &baseTextCatalogue()));
    co_await loadLocale(locale);
    auto tree = co_await build(locale, std::move(store));
    trees_[locale] = std::move(tree);
    if (locale == currentLocale())
        Q_EMIT translationsChanged();
}

}  // namespace ostrel::l10n
