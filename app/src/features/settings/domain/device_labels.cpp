/*
 * Turns platform words, machine model ids and times into the labels, dates and icons that the
 * screens show. Composed labels pass the readable model and the platform word through one join
 * helper that drops empty parts, and a fixed English text stands in when nothing is left. The
 * lookup tables are function-local constants, built on first use and then only read. The month
 * names are the one text that follows the locale: the caller hands them to the date formatter as a
 * list.
 */
#include "features/settings/domain/device_labels.h"

#include "l10n/translations.h"

#include <models/device_models.h>

#include <QHash>
#include <QRegularExpression>

namespace ostrel::settings {

namespace {

// Keys are matched exactly, case included. The reference is to one static table, so iterators
// taken from separate calls belong to the same hash and may be compared; returning a copy would
// break the lookup in _friendlyModel.
const QHash<QString, QString> &appleModels()
{
    static const QHash<QString, QString> models{
        {QStringLiteral("iPhone13,1"), QStringLiteral("iPhone 12 mini")},
        {QStringLiteral("iPhone13,2"), QStringLiteral("iPhone 12")},
        {QStringLiteral("iPhone13,3"), QStringLiteral("iPhone 12 Pro")},
        {QStringLiteral("iPhone13,4"), QStringLiteral("iPhone 12 Pro Max")},
        {QStringLiteral("iPhone14,4"), QStringLiteral("iPhone 13 mini")},
        {QStringLiteral("iPhone14,5"), QStringLiteral("iPhone 13")},
        {QStringLiteral("iPhone14,2"), QStringLiteral("iPhone 13 Pro")},
        {QStringLiteral("iPhone14,3"), QStringLiteral("iPhone 13 Pro Max")},
        {QStringLiteral("iPhone14,6"), QStringLiteral("iPhone SE (3rd gen)")},
        {QStringLiteral("iPhone14,7"), QStringLiteral("iPhone 14")},
        {QStringLiteral("iPhone14,8"), QStringLiteral("iPhone 14 Plus")},
        {QStringLiteral("iPhone15,2"), QStringLiteral("iPhone 14 Pro")},
        {QStringLiteral("iPhone15,3"), QStringLiteral("iPhone 14 Pro Max")},
        {QStringLiteral("iPhone15,4"), QStringLiteral("iPhone 15")},
        {QStringLiteral("iPhone15,5"), QStringLiteral("iPhone 15 Plus")},
        {QStringLiteral("iPhone16,1"), QStringLiteral("iPhone 15 Pro")},
        {QStringLiteral("iPhone16,2"), QStringLiteral("iPhone 15 Pro Max")},
        {QStringLiteral("iPhone17,3"), QStringLiteral("iPhone 16")},
        {QStringLiteral("iPhone17,4"), QStringLiteral("iPhone 16 Plus")},
        {QStringLiteral("iPhone17,1"), QStringLiteral("iPhone 16 Pro")},
        {QStringLiteral("iPhone17,2"), QStringLiteral("iPhone 16 Pro Max")},
        {QStringLiteral("iPhone17,5"), QStringLiteral("iPhone 16e")},
        {QStringLiteral("iPhone18,3"), QStringLiteral("iPhone 17")},
        {QStringLiteral("iPhone18,1"), QStringLiteral("iPhone 17 Pro")},
        {QStringLiteral("iPhone18,2"), QStringLiteral("iPhone 17 Pro Max")},
        {QStringLiteral("iPhone18,4"), QStringLiteral("iPhone Air")},
        {QStringLiteral("x86_64"), QStringLiteral("Simulator")},
        {QStringLiteral("arm64"), QStringLiteral("Simulator")},
    };
    return models;
}

// Empty parts are dropped before the join, so a separator stands only between two kept parts: ""
// and "iOS" give "iOS" with nothing in front. When no part is kept the result is empty, which the
// callers test to choose their fallback text.
QString joinNonEmpty(const QStringList &parts, const QString &separator)
{
    QStringList kept;
    for (const QString &part : parts) {
        if (!part.isEmpty())
            kept.append(part);
    }
    return kept.join(separator);
}

const QString kDot = QStringLiteral(" · ");

}  // namespace

// "ios" with "iPhone17,5" gives "iPhone 16e · iOS"; with an empty model it gives just "iOS".
QString _composeName(const QString &platform, const QString &model)
{
    const QString name = joinNonEmpty({_friendlyModel(platform, model), _platformLabel(platform)}, kDot);
    return name.isEmpty() ? QStringLiteral("Ostrel device") : name;
}

QString _platformLabel(const QString &platform) { return api::platformWord(platform); }

// Tries the exact table first, then the device family, and at last hands the id back as it came,
// so an unknown model still shows something.
QString _friendlyModel(const QString &platform, const QString &model)
{
    const QString lower = platform.toLower();
    // Case is folded for this test, but white space is not trimmed. On any other platform the
    // model is left alone, even if it looks like a key of the table.
    if (lower != QLatin1String("ios") && lower != QLatin1String("ipados") && lower != QLatin1String("macos"))
        return model;
    if (const auto it = appleModels().constFind(model); it != appleModels().constEnd())
        return *it;
    // Catches well-formed ids that the table lacks: "iPhone12,1" gives "iPhone" and "iPad14,1"
    // gives "iPad". Both anchors are needed so that a longer text merely containing such an id
    // stays whole. "Mac14,2" belongs to none of the three families and is returned unchanged.
    static const QRegularExpression family(QStringLiteral("^(iPhone|iPad|iPod)\\d+,\\d+$"));
    if (const QRegularExpressionMatch match = family.match(model); match.hasMatch())
        return match.captured(1);
    return model;
}

QString platformName(const QString &platform)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("ios"), QStringLiteral("iOS")},
        {QStringLiteral("android"), QStringLiteral("Android")},
        {QStringLiteral("tvos"), QStringLiteral("tvOS")},
        {QStringLiteral("android_tv"), QStringLiteral("Android TV")},
        {QStringLiteral("macos"), QStringLiteral("macOS")},
        {QStringLiteral("windows"), QStringLiteral("Windows")},
        {QStringLiteral("linux"), QStringLiteral("Linux")},
        {QStringLiteral("web"), QStringLiteral("Web")},
        {QStringLiteral("panel"), QStringLiteral("Web")},
        {QString(), QStringLiteral("—")},
    };
    // The lookup uses a trimmed, lower-cased copy, so " IOS " finds "iOS", and a text of white
    // space alone ends at the empty key and shows the dash.
    if (const auto it = names.constFind(platform.trimmed().toLower()); it != names.constEnd())
        return *it;
    // An unknown word is returned as given, with its own case and spacing, not in the form used
    // for the lookup.
    return platform;
}

DeviceIcon deviceIcon(const QString &platform)
{
    const QString word = platform.trimmed().toLower();
    if (word == QLatin1String("tvos") || word == QLatin1String("android_tv"))
        return DeviceIcon::Television;
    // This is a substring test, so "ipados" counts as a tablet too. The phone test below compares
    // whole words, so a longer word that starts with "android" is not taken for a phone.
    if (word.contains(QLatin1String("ipad")) || word.contains(QLatin1String("tablet")))
        return DeviceIcon::Tablet;
    if (word == QLatin1String("ios") || word == QLatin1String("android"))
        return DeviceIcon::Smartphone;
    // Everything else ends here: desktop systems, "web", unknown words and an empty text.
    return DeviceIcon::Laptop;
}

QString formatDeviceDate(const QDateTime &time, const QStringList &months)
{
    if (!time.isValid() || time.toMSecsSinceEpoch() == 0)
        return QStringLiteral("—");
    // The day is taken after the change to local time, so 23:30 UTC on March 4 reads as March 5
    // one hour east of UTC.
    const QDate date = time.toLocalTime().date();
    // QDate counts months from 1 and the list from 0, so March is entry 2. value() gives an empty
    // text when the list is too short, where indexing would be out of range. The year is padded to
    // four digits.
    return QStringLiteral("%1 %2, %3").arg(months.value(date.month() - 1)).arg(date.day()).arg(date.year(), 4, 10, QLatin1Char('0'));
}

QStringList deviceMonths() { return l10n::tr().devices().months(); }

// Joins in two steps because the separators differ: a space binds the version to the platform
// word, then the dot sets the model apart. "ios", "iPhone17,5" and "18.1" give "iPhone 16e · iOS
// 18.1".
QString currentDeviceLabel(const QString &platform, const QString &model, const QString &osVersion)
{
    const QString platformPart = joinNonEmpty({_platformLabel(platform), osVersion}, QStringLiteral(" "));
    const QString label = joinNonEmpty({_friendlyModel(platform, model), platformPart}, kDot);
    return label.isEmpty() ? QStringLiteral("This device") : label;
}

}  // namespace ostrel::settings
