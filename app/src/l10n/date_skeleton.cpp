#include "l10n/date_skeleton.h"

#include "l10n/app_locale.h"
#include "l10n/locale_settings.h"

#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <map>
#include <memory>
#include <utility>

namespace ostrel::l10n {

namespace {

icu::UnicodeString toIcu(const QString &text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

QString fromIcu(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

// Null when ICU cannot make one.
std::unique_ptr<icu::SimpleDateFormat> makeFormat(const QString &skeleton, const QString &localeTag)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(localeTag.toStdString(), status);
    if (U_FAILURE(status))
        return nullptr;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status) || !generator)
        return nullptr;
    const icu::UnicodeString pattern = generator->getBestPattern(toIcu(skeleton), status);
    if (U_FAILURE(status))
        return nullptr;
    auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
    if (U_FAILURE(status))
        return nullptr;
    return format;
}

}  // namespace

QString formatDateSkeleton(const QDateTime &when, const QString &skeleton, const QString &localeTag)
{
    if (!when.isValid())
        return {};
    static std::map<std::pair<QString, QString>, std::unique_ptr<icu::SimpleDateFormat>> formats;
    auto found = formats.find({localeTag, skeleton});
    if (found == formats.end())
        found = formats.emplace(std::make_pair(localeTag, skeleton), makeFormat(skeleton, localeTag)).first;
    icu::SimpleDateFormat *format = found->second.get();
    if (!format)
        return {};
    // ICU's default zone is the device's, as QDateTime's local time is.
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    format->setTimeZone(*zone);
    icu::UnicodeString out;
    format->format(static_cast<UDate>(when.toMSecsSinceEpoch()), out);
    return fromIcu(out);
}

QString formatDateSkeleton(const QDateTime &when, const QString &skeleton)
{
    return formatDateSkeleton(when, skeleton, languageTag(LocaleSettings::instance().currentLocale()));
}

}  // namespace ostrel::l10n
