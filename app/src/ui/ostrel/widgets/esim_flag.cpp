/*
 * Works out whether a badge shows one country's flag or a region pill, from country codes and a
 * region key. The factory functions fill a spec from plan or eSIM data, and its methods derive
 * image code, emoji and pill text from that. The QML model stores only the inputs and builds a
 * fresh spec on each read.
 */
#include "ui/ostrel/widgets/esim_flag.h"

#include "l10n/country_region.h"
#include "models/esim_owned.h"

#include <QFile>

#include <algorithm>

namespace ostrel::ui {

namespace {
// The QML properties are plain strings, so an empty one stands for "not given".
std::optional<QString> nonEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}
}  // namespace

EsimFlagSpec EsimFlagSpec::plan(const QStringList &countries, bool regional, const std::optional<QString> &regionKey,
                                const QString &fallbackEmoji)
{
    EsimFlagSpec spec;
    spec.anchor = regional ? QString() : l10n::anchorSovereignIso(countries);
    if (spec.anchor.isEmpty() || regional)
        spec.regionBadge = l10n::resolveRegionBadge(countries, regionKey);
    spec.fallbackEmoji = fallbackEmoji;
    return spec;
}

EsimFlagSpec EsimFlagSpec::esim(const QStringList &countries, const std::optional<QString> &country,
                                const std::optional<QString> &region)
{
    EsimFlagSpec spec;
    spec.anchor = l10n::anchorSovereignIso(countries, country);
    if (spec.anchor.isEmpty())
        spec.regionBadge = l10n::resolveRegionBadge(countries, region);
    return spec;
}

EsimFlagSpec EsimFlagSpec::esim(const api::OstrelEsim &esim)
{
    return EsimFlagSpec::esim(esim.countries, esim.country, esim.region);
}

QString EsimFlagSpec::flagCode() const
{
    if (anchor.isEmpty())
        return {};
    // "GB-SCT" has '-' at index 2 and is cut to "GB"; the size test keeps at(2) in range for "FR".
    QString code = anchor.size() > 2 && anchor.at(2) == QLatin1Char('-') ? anchor.left(2) : anchor;
    return code.toLower();
}

QString EsimFlagSpec::emoji() const
{
    if (!anchor.isEmpty())
        return l10n::esimCountryFlag(anchor);
    const QString fallback = fallbackEmoji.trimmed();
    // A fallback of blanks only counts as none.
    return fallback.isEmpty() ? QStringLiteral("\U0001F310") : fallback;
}

QString EsimFlagSpec::pillText() const { return regionBadge.value_or(QStringLiteral("GLOBAL")); }

// Height 20 gives 6.8, raised to 9; 30 gives 10.2; 40 gives 13.6, lowered to 12.
qreal flagPillFontSize(qreal height) { return std::clamp<qreal>(0.34 * height, 9, 12); }

QString flagImageSource(const QString &flagCode)
{
    if (flagCode.isEmpty())
        return {};
    const QString path = QStringLiteral(":/assets/flags/%1.png").arg(flagCode);
    // QFile takes the ":/" form, while QML needs a URL, hence the "qrc" prefix.
    return QFile::exists(path) ? QStringLiteral("qrc") + path : QString();
}

EsimFlagSpec EsimFlagModel::spec() const
{
    if (m_fromEsim)
        return EsimFlagSpec::esim(m_countries, nonEmpty(m_esimCountry), nonEmpty(m_esimRegion));
    return EsimFlagSpec::plan(m_countries, m_regional, nonEmpty(m_regionKey), m_fallbackEmoji);
}

QString EsimFlagModel::imageSource() const { return flagImageSource(spec().flagCode()); }

}  // namespace ostrel::ui
