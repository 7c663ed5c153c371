#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <span>

namespace ostrel::l10n {

// Country codes and eSIM plan regions turned into what the interface shows. Codes are
// compared trimmed and upper-cased; a subdivision ("US-HI") is reduced to its country where
// a function says so. None of these fails, and none keeps state: each reads the current
// locale's country names and text tree when called.

QString esimCountryName(const QString &code);         // localised, else the built-in English name
QString esimCountryNameEnglish(const QString &code);  // built-in English name, else the code
QString esimCountryFlag(const QString &code);         // regional-indicator flag, else "🌐"

// The current tree's text at a key path when it is a non-empty text; nothing otherwise.
std::optional<QString> esimLocalized(const std::optional<QString> &keyPath);

struct EsimRegion {
    QString key;
    QString englishLabel;
    QString emoji;
    QStringList aliases;  // lower-case names plan data may use for the region

    // The text "esim.regionNames.<key>" of the current tree, else the English label.
    QString displayLabel() const;
};

// europe, asia, americas, oceania, africa, global: the order decides which region a name
// matches first.
std::span<const EsimRegion> esimRegions();
const EsimRegion *esimRegionByKey(const QString &key);
const EsimRegion *regionOfGroupName(const std::optional<QString> &groupName);
const EsimRegion *resolveRegionForPlan(const std::optional<QString> &groupName, const QStringList &regionNames);

QString sovereignOfTerritory(const QString &code);
bool isAlpha2Subdivision(const QString &upperCode);
// The one sovereign country whose flag a plan shows, or an empty text.
QString anchorSovereignIso(const QStringList &countryCodes, const std::optional<QString> &country = std::nullopt);
// "EU", "ME", "ASIA", "AF", "NA", "SA", "OC" or "GLOBAL".
QString resolveRegionBadge(const QStringList &countryCodes, const std::optional<QString> &regionKeyOrGroup = std::nullopt);

}  // namespace ostrel::l10n
