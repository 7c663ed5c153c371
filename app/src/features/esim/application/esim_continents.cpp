/*
 * Maps ISO country codes to continents, converts continents to and from their text names, and
 * tells whether a region label mentions a given country. The code table is built on the first
 * lookup and stays fixed after that. The label test works on whole words and keeps a cache of
 * patterns, which grows by one for each country it has to search by name. These parts share no
 * state, so they can be called in any order.
 */
#include "features/esim/application/esim_continents.h"

#include "l10n/country_region.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <array>
#include <utility>

namespace ostrel::esim {

namespace {

// Flattens the space-separated lists into one hash on the first call, so later lookups need no
// scan. The codes must be upper case here, because esimContinentOf upper-cases its argument before
// the lookup.
const QHash<QString, EsimContinent> &continentTable()
{
    static const QHash<QString, EsimContinent> table = [] {
        const std::array<std::pair<EsimContinent, const char *>, 7> lists{{
            {EsimContinent::asia, "AE AF AM AZ BD BH BN BT CN GE HK ID IL IN IQ IR JO JP KG KH KP KR KW KZ LA LB LK MM "
                                  "MN MO MV MY NP OM PH PK PS QA SA SG SY TH TJ TL TM TW UZ VN YE"},
            {EsimContinent::europe, "AD AL AT AX BA BE BG BY CH CY CZ DE DK EE ES FI FO FR GB GG GI GR HR HU IE IM IS IT "
                                    "JE LI LT LU LV MC MD ME MK MT NL NO PL PT RO RS RU SE SI SJ SK SM TR UA VA XK"},
            {EsimContinent::africa, "AO BF BI BJ BW CD CF CG CI CM CV DJ DZ EG EH ER ET GA GH GM GN GQ GW IO KE KM LR LS "
                                    "LY MA MG ML MR MU MW MZ NA NE NG RE RW SC SD SH SL SN SO SS ST SZ TD TG TN TZ UG "
                                    "YT ZA ZM ZW"},
            {EsimContinent::northAmerica, "AG AI AW BB BL BM BQ BS BZ CA CR CU CW DM DO GD GL GP GT HN HT JM KN KY LC MF "
                                          "MQ MS MX NI PA PM PR SV SX TC TT US VC VG VI"},
            {EsimContinent::southAmerica, "AR BO BR CL CO EC FK GF GY PE PY SR UY VE"},
            {EsimContinent::oceania, "AS AU CC CK CX FJ FM GU KI MH MP NC NF NR NU NZ PF PG PN PW SB TK TO TV UM VU WF WS"},
            {EsimContinent::antarctica, "AQ BV GS HM TF"},
        }};
        QHash<QString, EsimContinent> built;
        for (const auto &[continent, codes] : lists) {
            for (const QString &code : QString::fromLatin1(codes).split(QLatin1Char(' '), Qt::SkipEmptyParts))
                built.insert(code, continent);
        }
        return built;
    }();
    return table;
}

// Indexed by the enum's value in both directions, so the order must follow EsimContinent's
// declaration; a new member needs its name at the same position.
constexpr std::array<const char *, 8> kNames{"asia",         "europe",  "africa",     "northAmerica",
                                             "southAmerica", "oceania", "antarctica", "global"};

}  // namespace

std::optional<EsimContinent> esimContinentOf(const QString &iso)
{
    const auto it = continentTable().constFind(iso.toUpper());
    if (it == continentTable().constEnd())
        return std::nullopt;
    return *it;
}

QString esimContinentName(EsimContinent continent) { return QString::fromLatin1(kNames[std::size_t(continent)]); }

std::optional<EsimContinent> esimContinentFromName(const QString &name)
{
    // The match is exact and case-sensitive: "europe" gives a continent, "Europe" gives none.
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (name == QLatin1String(kNames[i]))
            return EsimContinent(i);
    }
    return std::nullopt;
}

bool esimLabelNames(const QString &label, const QString &upperIso)
{
    static const QRegularExpression separators(QStringLiteral("[^A-Za-z0-9]+"));
    static const QHash<QString, QString> aliases{
        {QStringLiteral("USA"), QStringLiteral("US")},
        {QStringLiteral("UK"), QStringLiteral("GB")},
        {QStringLiteral("UAE"), QStringLiteral("AE")},
    };
    for (const QString &piece : label.split(separators, Qt::SkipEmptyParts)) {
        // The code itself must stand in capitals: "US & Canada" names US, but the "in" of "Best in
        // Asia" does not name IN. Aliases match in any case.
        if (piece == upperIso || aliases.value(piece.toUpper()) == upperIso)
            return true;
    }
    // One pattern per country, compiled on first use (the UI thread's only).
    static QHash<QString, QRegularExpression> words;
    auto word = words.constFind(upperIso);
    if (word == words.constEnd()) {
        const QString name = l10n::esimCountryNameEnglish(upperIso).toLower();
        // The word boundaries keep "niger" from being found in "nigeria", and the escape lets dots
        // or brackets in a name stand for themselves.
        word = words.insert(upperIso, QRegularExpression(QStringLiteral("\\b") + QRegularExpression::escape(name) +
                                                         QStringLiteral("\\b")));
    }
    return word->match(label.toLower()).hasMatch();
}

}  // namespace ostrel::esim
