/*
 * Offers the app's languages under their own names and applies the one picked. The font half loads
 * extra glyph files on a background thread, then loadEndonymFonts() waits for them, fills the
 * table from script to family and adds the fallbacks of the sans face. The model half depends on
 * that table: its constructor loads the fonts before rows() can ask endonymFamily() for a title's
 * family. A pick goes through applyAndClose(), which waits for the locale controller and leaves
 * the page only on success.
 */
#include "features/settings/presentation/language_screen_model.h"

#include "features/settings/application/locale_controller.h"
#include "l10n/locale_settings.h"
#include "l10n/translations.h"

#include "ui/ostrel/primitives/ostrel_text.h"

#include <QDebug>
#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QPointer>

#include <future>

namespace ostrel::settings {

namespace {

// Script of the locale names to the family of its cut-out glyphs, once loaded.
QHash<QChar::Script, QString> &scriptFamilies()
{
    // Has no lock of its own. The background thread does not touch this table, it only returns
    // family names, and loadEndonymFonts() fills the table after that thread is done.
    static QHash<QChar::Script, QString> families;
    return families;
}

struct EndonymFont {
    const char *file;
    QList<QChar::Script> scripts;
};

// The position in this list ties a file to its result: loadEndonymFonts() pairs entry i here with
// family i of endonymFilesAdded().
const QList<EndonymFont> &endonymFonts()
{
    static const QList<EndonymFont> fonts = {
        {"OstrelEndonyms-Latin.ttf", {QChar::Script_Latin, QChar::Script_Cyrillic}},
        {"OstrelEndonyms-Arabic.ttf", {QChar::Script_Arabic}},
        {"OstrelEndonyms-Devanagari.ttf", {QChar::Script_Devanagari}},
        {"OstrelEndonyms-Tamil.ttf", {QChar::Script_Tamil}},
        {"OstrelEndonyms-Thai.ttf", {QChar::Script_Thai}},
        {"OstrelEndonyms-CJK.otf", {QChar::Script_Han, QChar::Script_Hangul}},
    };
    return fonts;
}

// Adds the files to the font database in a thread of its own from the first call (the database
// locks itself): the family of each file in the order of endonymFonts(), empty where a file
// could not be loaded.
std::shared_future<QStringList> &endonymFilesAdded()
{
    // The static makes the first call start the thread and later calls share its result.
    // std::launch::async rules out a deferred start, which would leave the work undone until
    // someone waits for it.
    static std::shared_future<QStringList> added = std::async(std::launch::async, [] {
        QStringList families;
        for (const EndonymFont &font : endonymFonts()) {
            const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/ostrel/settings/fonts/") + QLatin1String(font.file));
            const QStringList loaded = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
            if (loaded.isEmpty())
                qWarning("[settings] font %s could not be loaded", font.file);
            // A failed file still adds an entry, because value(0) of an empty list is an empty
            // string. If the third file fails, index 2 is empty and the Tamil file keeps index 3.
            families.append(loaded.value(0));
        }
        return families;
    }).share();
    return added;
}

}  // namespace

void startLoadingEndonymFonts() { endonymFilesAdded(); }

bool endonymFontsAdded(std::chrono::microseconds wait)
{
    // A wait of zero merely polls. True means that the thread has finished, not that each file
    // could be loaded; if nothing was started before, this call starts it.
    return endonymFilesAdded().wait_for(wait) == std::future_status::ready;
}

void loadEndonymFonts()
{
    // Initialising a static runs the lambda once, however often the function is called. get()
    // blocks until the background thread is done.
    static const bool loaded = [] {
        const QStringList added = endonymFilesAdded().get();
        QStringList families;
        for (qsizetype i = 0; i < added.size(); ++i) {
            if (added[i].isEmpty())
                continue;
            families.append(added[i]);
            // Latin and Cyrillic names keep the sans face, which falls back to the cut-out glyphs.
            for (const QChar::Script script : endonymFonts()[i].scripts) {
                if (script != QChar::Script_Latin && script != QChar::Script_Cyrillic)
                    scriptFamilies().insert(script, added[i]);
            }
        }
        ui::OstrelFonts::registerOstrelFonts();
        QFont::insertSubstitutions(ui::OstrelFonts::sansFamily(), families);
        return true;
    }();
    Q_UNUSED(loaded);
}

QString endonymFamily(const QString &name)
{
    // The first character whose script is in the table decides. "日本語" starts with a Han character
    // and gets the CJK family, while "Deutsch" finds nothing and stays with the sans face. Before
    // loadEndonymFonts() the table is empty, so each name gives an empty family.
    for (const QChar c : name) {
        const auto family = scriptFamilies().constFind(c.script());
        if (family != scriptFamilies().constEnd())
            return *family;
    }
    return {};
}

LanguageScreenModel::LanguageScreenModel(core::ProviderContainer &container, SettingsNavigation navigation, QObject *parent)
    : QObject(parent), m_container(container), m_navigation(std::move(navigation))
{
    loadEndonymFonts();
    m_watch = m_container.listen(ostrelLocaleProvider, [this](const auto &) { emit changed(); });
}

QString LanguageScreenModel::systemSubtitle() const
{
    const l10n::AppLocale shown = l10n::LocaleSettings::instance().currentLocale();
    return localeEndonym(shown);
}

bool LanguageScreenModel::systemMarked() const
{
    // Until the stored choice has loaded, neither this entry nor a row of rows() is marked.
    const auto choice = m_container.read(ostrelLocaleProvider);
    return choice.hasValue() && choice.value().followsSystem;
}

QVariantList LanguageScreenModel::rows() const
{
    const auto choice = m_container.read(ostrelLocaleProvider);
    QVariantList rows;
    for (const l10n::AppLocale locale : l10n::AppLocaleUtils::instance().supportedLocales()) {
        const QString name = localeEndonym(locale);
        const QString english = localeEnglishName(locale);
        // While the app follows the system no row is marked, even the one whose locale is in use,
        // so the system entry and a row are never marked together.
        const bool marked = choice.hasValue() && !choice.value().followsSystem && choice.value().locale == locale;
        // The English name is left out where it would only repeat the title.
        rows.append(QVariantMap{{QStringLiteral("locale"), int(locale)},
                                {QStringLiteral("title"), name},
                                {QStringLiteral("family"), endonymFamily(name)},
                                {QStringLiteral("subtitle"), english == name ? QString() : english},
                                {QStringLiteral("value"), l10n::languageTag(locale)},
                                {QStringLiteral("marked"), marked}});
    }
    return rows;
}

QVariantMap LanguageScreenModel::texts() const
{
    const auto texts = l10n::tr().settings();
    return {{QStringLiteral("title"), texts.language()},
            {QStringLiteral("system"), texts.system()},
            {QStringLiteral("selection"), texts.languageSelection().toUpper()}};
}

// The locale 0 is a filler that applyAndClose() does not read when `system` is true. The returned
// task may be dropped, as a QCoro task starts at once and runs on without its handle.
void LanguageScreenModel::chooseSystem() { applyAndClose(true, 0); }

void LanguageScreenModel::choose(int locale)
{
    // The number comes in as a plain int, so it is checked before the cast to AppLocale;
    // kAppLocaleCount itself is already out of range.
    if (locale < 0 || locale >= l10n::kAppLocaleCount)
        return;
    applyAndClose(false, locale);
}

QCoro::Task<> LanguageScreenModel::applyAndClose(bool system, int locale)
{
    // The page may be destroyed while the coroutine is suspended. What is needed after the
    // co_await is therefore copied into locals first, and members are not touched afterwards.
    QPointer<LanguageScreenModel> self(this);
    const SettingsNavigation navigation = m_navigation;
    auto controller = m_container.notifier(ostrelLocaleProvider);
    try {
        if (system)
            co_await controller->useSystemLocale();
        else
            co_await controller->setLocale(l10n::AppLocale(locale));
    } catch (const std::exception &error) {
        // The previous language stays and the page stays open.
        qWarning().noquote() << QStringLiteral("[settings] language not changed: %1").arg(QString::fromUtf8(error.what()));
        co_return;
    }
    // If the model is gone the page has already been left, and going back once more would move the
    // user off another page.
    if (self)
        navigation.back(QStringLiteral("/settings"));
}

}  // namespace ostrel::settings
