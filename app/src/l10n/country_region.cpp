#include "l10n/country_region.h"

#include "l10n/country_names.h"
#include "l10n/translations.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <array>
#include <string_view>

namespace ostrel::l10n {

namespace {

struct CodeName {
    std::u16string_view code;
    std::u16string_view name;
};

// Built-in English names, sorted by code: every ISO 3166-1 alpha-2 code, XK and US-HI.
constexpr CodeName kEnglishNames[] = {
    {u"AD", u"Andorra"}, {u"AE", u"United Arab Emirates"}, {u"AF", u"Afghanistan"},
    {u"AG", u"Antigua & Barbuda"}, {u"AI", u"Anguilla"}, {u"AL", u"Albania"},
    {u"AM", u"Armenia"}, {u"AO", u"Angola"}, {u"AQ", u"Antarctica"},
    {u"AR", u"Argentina"}, {u"AS", u"American Samoa"}, {u"AT", u"Austria"},
    {u"AU", u"Australia"}, {u"AW", u"Aruba"}, {u"AX", u"Åland Islands"},
    {u"AZ", u"Azerbaijan"}, {u"BA", u"Bosnia & Herzegovina"}, {u"BB", u"Barbados"},
    {u"BD", u"Bangladesh"}, {u"BE", u"Belgium"}, {u"BF", u"Burkina Faso"},
    {u"BG", u"Bulgaria"}, {u"BH", u"Bahrain"}, {u"BI", u"Burundi"},
    {u"BJ", u"Benin"}, {u"BL", u"Saint Barthélemy"}, {u"BM", u"Bermuda"},
    {u"BN", u"Brunei"}, {u"BO", u"Bolivia"}, {u"BQ", u"Caribbean Netherlands"},
    {u"BR", u"Brazil"}, {u"BS", u"Bahamas"}, {u"BT", u"Bhutan"},
    {u"BV", u"Bouvet Island"}, {u"BW", u"Botswana"}, {u"BY", u"Belarus"},
    {u"BZ", u"Belize"}, {u"CA", u"Canada"}, {u"CC", u"Cocos (Keeling) Islands"},
    {u"CD", u"DR Congo"}, {u"CF", u"Central African Republic"}, {u"CG", u"Republic of the Congo"},
    {u"CH", u"Switzerland"}, {u"CI", u"Côte d'Ivoire"}, {u"CK", u"Cook Islands"},
    {u"CL", u"Chile"}, {u"CM", u"Cameroon"}, {u"CN", u"China"},
    {u"CO", u"Colombia"}, {u"CR", u"Costa Rica"}, {u"CU", u"Cuba"},
    {u"CV", u"Cabo Verde"}, {u"CW", u"Curaçao"}, {u"CX", u"Christmas Island"},
    {u"CY", u"Cyprus"}, {u"CZ", u"Czechia"}, {u"DE", u"Germany"},
    {u"DJ", u"Djibouti"}, {u"DK", u"Denmark"}, {u"DM", u"Dominica"},
    {u"DO", u"Dominican Republic"}, {u"DZ", u"Algeria"}, {u"EC", u"Ecuador"},
    {u"EE", u"Estonia"}, {u"EG", u"Egypt"}, {u"EH", u"Western Sahara"},
    {u"ER", u"Eritrea"}, {u"ES", u"Spain"}, {u"ET", u"Ethiopia"},
    {u"FI", u"Finland"}, {u"FJ", u"Fiji"}, {u"FK", u"Falkland Islands"},
    {u"FM", u"Micronesia"}, {u"FO", u"Faroe Islands"}, {u"FR", u"France"},
    {u"GA", u"Gabon"}, {u"GB", u"United Kingdom"}, {u"GD", u"Grenada"},
    {u"GE", u"Georgia"}, {u"GF", u"French Guiana"}, {u"GG", u"Guernsey"},
    {u"GH", u"Ghana"}, {u"GI", u"Gibraltar"}, {u"GL", u"Greenland"},
    {u"GM", u"Gambia"}, {u"GN", u"Guinea"}, {u"GP", u"Guadeloupe"},
    {u"GQ", u"Equatorial Guinea"}, {u"GR", u"Greece"}, {u"GS", u"South Georgia & South Sandwich Islands"},
    {u"GT", u"Guatemala"}, {u"GU", u"Guam"}, {u"GW", u"Guinea-Bissau"},
    {u"GY", u"Guyana"}, {u"HK", u"Hong Kong"}, {u"HM", u"Heard & McDonald Islands"},
    {u"HN", u"Honduras"}, {u"HR", u"Croatia"}, {u"HT", u"Haiti"},
    {u"HU", u"Hungary"}, {u"ID", u"Indonesia"}, {u"IE", u"Ireland"},
    {u"IL", u"Israel"}, {u"IM", u"Isle of Man"}, {u"IN", u"India"},
    {u"IO", u"British Indian Ocean Territory"}, {u"IQ", u"Iraq"}, {u"IR", u"Iran"},
    {u"IS", u"Iceland"}, {u"IT", u"Italy"}, {u"JE", u"Jersey"},
    {u"JM", u"Jamaica"}, {u"JO", u"Jordan"}, {u"JP", u"Japan"},
    {u"KE", u"Kenya"}, {u"KG", u"Kyrgyzstan"}, {u"KH", u"Cambodia"},
    {u"KI", u"Kiribati"}, {u"KM", u"Comoros"}, {u"KN", u"Saint Kitts & Nevis"},
    {u"KP", u"North Korea"}, {u"KR", u"South Korea"}, {u"KW", u"Kuwait"},
    {u"KY", u"Cayman Islands"}, {u"KZ", u"Kazakhstan"}, {u"LA", u"Laos"},
    {u"LB", u"Lebanon"}, {u"LC", u"Saint Lucia"}, {u"LI", u"Liechtenstein"},
    {u"LK", u"Sri Lanka"}, {u"LR", u"Liberia"}, {u"LS", u"Lesotho"},
    {u"LT", u"Lithuania"}, {u"LU", u"Luxembourg"}, {u"LV", u"Latvia"},
    {u"LY", u"Libya"}, {u"MA", u"Morocco"}, {u"MC", u"Monaco"},
    {u"MD", u"Moldova"}, {u"ME", u"Montenegro"}, {u"MF", u"Saint Martin"},
    {u"MG", u"Madagascar"}, {u"MH", u"Marshall Islands"}, {u"MK", u"North Macedonia"},
    {u"ML", u"Mali"}, {u"MM", u"Myanmar"}, {u"MN", u"Mongolia"},
    {u"MO", u"Macau"}, {u"MP", u"Northern Mariana Islands"}, {u"MQ", u"Martinique"},
    {u"MR", u"Mauritania"}, {u"MS", u"Montserrat"}, {u"MT", u"Malta"},
    {u"MU", u"Mauritius"}, {u"MV", u"Maldives"}, {u"MW", u"Malawi"},
    {u"MX", u"Mexico"}, {u"MY", u"Malaysia"}, {u"MZ", u"Mozambique"},
    {u"NA", u"Namibia"}, {u"NC", u"New Caledonia"}, {u"NE", u"Niger"},
    {u"NF", u"Norfolk Island"}, {u"NG", u"Nigeria"}, {u"NI", u"Nicaragua"},
    {u"NL", u"Netherlands"}, {u"NO", u"Norway"}, {u"NP", u"Nepal"},
    {u"NR", u"Nauru"}, {u"NU", u"Niue"}, {u"NZ", u"New Zealand"},
    {u"OM", u"Oman"}, {u"PA", u"Panama"}, {u"PE", u"Peru"},
    {u"PF", u"French Polynesia"}, {u"PG", u"Papua New Guinea"}, {u"PH", u"Philippines"},
    {u"PK", u"Pakistan"}, {u"PL", u"Poland"}, {u"PM", u"Saint Pierre & Miquelon"},
    {u"PN", u"Pitcairn Islands"}, {u"PR", u"Puerto Rico"}, {u"PS", u"Palestine"},
    {u"PT", u"Portugal"}, {u"PW", u"Palau"}, {u"PY", u"Paraguay"},
    {u"QA", u"Qatar"}, {u"RE", u"Réunion"}, {u"RO", u"Romania"},
    {u"RS", u"Serbia"}, {u"RU", u"Russia"}, {u"RW", u"Rwanda"},
    {u"SA", u"Saudi Arabia"}, {u"SB", u"Solomon Islands"}, {u"SC", u"Seychelles"},
    {u"SD", u"Sudan"}, {u"SE", u"Sweden"}, {u"SG", u"Singapore"},
    {u"SH", u"Saint Helena"}, {u"SI", u"Slovenia"}, {u"SJ", u"Svalbard & Jan Mayen"},
    {u"SK", u"Slovakia"}, {u"SL", u"Sierra Leone"}, {u"SM", u"San Marino"},
    {u"SN", u"Senegal"}, {u"SO", u"Somalia"}, {u"SR", u"Suriname"},
    {u"SS", u"South Sudan"}, {u"ST", u"São Tomé & Príncipe"}, {u"SV", u"El Salvador"},
    {u"SX", u"Sint Maarten"}, {u"SY", u"Syria"}, {u"SZ", u"Eswatini"},
    {u"TC", u"Turks & Caicos Islands"}, {u"TD", u"Chad"}, {u"TF", u"French Southern Territories"},
    {u"TG", u"Togo"}, {u"TH", u"Thailand"}, {u"TJ", u"Tajikistan"},
    {u"TK", u"Tokelau"}, {u"TL", u"Timor-Leste"}, {u"TM", u"Turkmenistan"},
    {u"TN", u"Tunisia"}, {u"TO", u"Tonga"}, {u"TR", u"Türkiye"},
    {u"TT", u"Trinidad & Tobago"}, {u"TV", u"Tuvalu"}, {u"TW", u"Taiwan"},
    {u"TZ", u"Tanzania"}, {u"UA", u"Ukraine"}, {u"UG", u"Uganda"},
    {u"UM", u"U.S. Outlying Islands"}, {u"US", u"United States"}, {u"US-HI", u"Hawaii (US)"},
    {u"UY", u"Uruguay"}, {u"UZ", u"Uzbekistan"}, {u"VA", u"Vatican City"},
    {u"VC", u"Saint Vincent & the Grenadines"}, {u"VE", u"Venezuela"}, {u"VG", u"British Virgin Islands"},
    {u"VI", u"U.S. Virgin Islands"}, {u"VN", u"Vietnam"}, {u"VU", u"Vanuatu"},
    {u"WF", u"Wallis & Futuna"}, {u"WS", u"Samoa"}, {u"XK", u"Kosovo"},
    {u"YE", u"Yemen"}, {u"YT", u"Mayotte"}, {u"ZA", u"South Africa"},
    {u"ZM", u"Zambia"}, {u"ZW", u"Zimbabwe"},
};

struct Territories {
    std::u16string_view sovereign;
    std::initializer_list<std::u16string_view> territories;
};

const Territories kTerritories[] = {
    {u"US", {u"PR", u"VI", u"GU", u"AS", u"MP", u"UM"}},
    {u"GB", {u"GI", u"BM", u"KY", u"VG", u"TC", u"AI", u"MS", u"FK", u"JE", u"GG", u"IM"}},
    {u"FR", {u"GF", u"GP", u"MQ", u"RE", u"YT", u"PF", u"NC", u"WF", u"PM", u"BL", u"MF"}},
    {u"NL", {u"AW", u"CW", u"SX", u"BQ"}},
    {u"DK", {u"GL", u"FO"}},
    {u"NZ", {u"CK", u"NU", u"TK"}},
    {u"AU", {u"CX", u"CC", u"NF"}},
};

struct Badge {
    std::u16string_view badge;
    std::initializer_list<std::u16string_view> countries;
};

const Badge kCountryBadges[] = {
    {u"EU", {u"AL", u"AT", u"BA", u"BE", u"BG", u"BY", u"CH", u"CY", u"CZ", u"DE", u"DK", u"EE", u"ES", u"FI",
             u"FR", u"GB", u"GR", u"HR", u"HU", u"IE", u"IS", u"IT", u"LI", u"LT", u"LU", u"LV", u"MD", u"ME",
             u"MK", u"MT", u"NL", u"NO", u"PL", u"PT", u"RO", u"RS", u"RU", u"SE", u"SI", u"SK", u"SM", u"UA",
             u"VA", u"TR"}},
    {u"ME", {u"AE", u"BH", u"IL", u"IQ", u"JO", u"KW", u"LB", u"OM", u"QA", u"SA"}},
    {u"ASIA", {u"AM", u"AZ", u"BD", u"BN", u"BT", u"CN", u"GE", u"HK", u"ID", u"IN", u"JP", u"KG", u"KH", u"KR",
               u"KZ", u"LA", u"LK", u"MM", u"MN", u"MO", u"MV", u"MY", u"NP", u"PH", u"PK", u"SG", u"TH", u"TJ",
               u"TM", u"TW", u"UZ", u"VN"}},
    {u"AF", {u"DZ", u"EG", u"KE", u"MA", u"NG", u"TN", u"ZA"}},
    {u"NA", {u"US", u"CA", u"MX", u"CR", u"PA", u"GT", u"DO", u"PR", u"VI", u"JM"}},
    {u"SA", {u"AR", u"BR", u"CL", u"CO", u"PE", u"UY", u"EC", u"BO", u"PY", u"VE"}},
    {u"OC", {u"AU", u"NZ", u"FJ", u"PG"}},
};

const QString kGlobe = QStringLiteral("🌐");

QString normalized(const QString &code)
{
    return code.trimmed().toUpper();
}

bool isLetterAZ(QChar c)
{
    return c >= u'A' && c <= u'Z';
}

bool isAlpha2(const QString &code)
{
    return code.size() == 2 && isLetterAZ(code[0]) && isLetterAZ(code[1]);
}

// The code cut to its first two characters when "-" stands at index 2.
QString countryPart(const QString &upperCode)
{
    return upperCode.size() > 2 && upperCode[2] == u'-' ? upperCode.left(2) : upperCode;
}

std::optional<QString> badgeOfCountry(const QString &code)
{
    const std::u16string_view wanted(reinterpret_cast<const char16_t *>(code.utf16()), std::size_t(code.size()));
    for (const Badge &b : kCountryBadges) {
        if (std::find(b.countries.begin(), b.countries.end(), wanted) != b.countries.end())
            return QString::fromUtf16(b.badge.data(), qsizetype(b.badge.size()));
    }
    return std::nullopt;
}

const std::array<EsimRegion, 6> &regions()
{
    static const std::array<EsimRegion, 6> all = {{
        {QStringLiteral("europe"), QStringLiteral("Europe"), QStringLiteral("🌍"), {QStringLiteral("europe")}},
        {QStringLiteral("asia"), QStringLiteral("Asia"), QStringLiteral("🌏"), {QStringLiteral("asia")}},
        {QStringLiteral("americas"), QStringLiteral("Americas"), QStringLiteral("🌎"),
         {QStringLiteral("americas"), QStringLiteral("america")}},
        {QStringLiteral("oceania"), QStringLiteral("Oceania"), QStringLiteral("🌏"),
         {QStringLiteral("oceania"), QStringLiteral("australia")}},
        {QStringLiteral("africa"), QStringLiteral("Africa"), QStringLiteral("🌍"), {QStringLiteral("africa")}},
        {QStringLiteral("global"), QStringLiteral("Global"), QStringLiteral("🌐"), {QStringLiteral("global")}},
    }};
    return all;
}

const EsimRegion *regionByAlias(const QString &name)
{
    for (const EsimRegion &region : regions()) {
        if (region.aliases.contains(name))
            return &region;
    }
    return nullptr;
}

}  // namespace

QString esimCountryNameEnglish(const QString &code)
{
    const QString upper = normalized(code);
    const std::u16string_view wanted(reinterpret_cast<const char16_t *>(upper.utf16()), std::size_t(upper.size()));
    const auto it = std::lower_bound(std::begin(kEnglishNames), std::end(kEnglishNames), wanted,
                                     [](const CodeName &row, std::u16string_view c) { return row.code < c; });
    if (it != std::end(kEnglishNames) && it->code == wanted)
        return QString::fromUtf16(it->name.data(), qsizetype(it->name.size()));
    return upper;
}

QString esimCountryName(const QString &code)
{
    if (auto name = CountryNames::of(normalized(code)))
        return *name;
    return esimCountryNameEnglish(code);
}

QString esimCountryFlag(const QString &code)
{
    const QString country = countryPart(normalized(code));
    if (!isAlpha2(country))
        return kGlobe;
    QString flag;
    for (QChar letter : country)
        flag += QString::fromUcs4(std::array<char32_t, 1>{char32_t(letter.unicode()) + 127397}.data(), 1);
    return flag;
}

std::optional<QString> esimLocalized(const std::optional<QString> &keyPath)
{
    if (!keyPath)
        return std::nullopt;
    const LookupResult result = tr().lookup(*keyPath);
    if (const auto *text = std::get_if<QString>(&result); text && !text->isEmpty())
        return *text;
    return std::nullopt;
}

QString EsimRegion::displayLabel() const
{
    return esimLocalized(QStringLiteral("esim.regionNames.") + key).value_or(englishLabel);
}

std::span<const EsimRegion> esimRegions()
{
    return regions();
}

const EsimRegion *esimRegionByKey(const QString &key)
{
    for (const EsimRegion &region : regions()) {
        if (region.key == key)
            return &region;
    }
    return nullptr;
}

const EsimRegion *regionOfGroupName(const std::optional<QString> &groupName)
{
    if (!groupName || groupName->isEmpty())
        return nullptr;
    // "eSIM - Asia", "ESIM – Europe", "esim—global": the product prefix and its dash go.
    static const QRegularExpression prefix(QStringLiteral("^\\s*esim\\s*[-\\x{2013}\\x{2014}]\\s*"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString name = *groupName;
    name.remove(prefix);
    return regionByAlias(name.trimmed().toLower());
}

const EsimRegion *resolveRegionForPlan(const std::optional<QString> &groupName, const QStringList &regionNames)
{
    if (const EsimRegion *region = regionOfGroupName(groupName))
        return region;
    for (const QString &name : regionNames) {
        if (const EsimRegion *region = regionByAlias(name.trimmed().toLower()))
            return region;
    }
    return nullptr;
}

QString sovereignOfTerritory(const QString &code)
{
    const QString country = countryPart(normalized(code));
    const std::u16string_view wanted(reinterpret_cast<const char16_t *>(country.utf16()), std::size_t(country.size()));
    for (const Territories &t : kTerritories) {
        if (std::find(t.territories.begin(), t.territories.end(), wanted) != t.territories.end())
            return QString::fromUtf16(t.sovereign.data(), qsizetype(t.sovereign.size()));
    }
    return country;
}

bool isAlpha2Subdivision(const QString &upperCode)
{
    return upperCode.size() > 2 && upperCode[2] == u'-' && isLetterAZ(upperCode[0]) && isLetterAZ(upperCode[1]);
}

QString anchorSovereignIso(const QStringList &countryCodes, const std::optional<QString> &country)
{
    if (country) {
        const QString named = normalized(*country);
        if (isAlpha2(named) || isAlpha2Subdivision(named))
            return sovereignOfTerritory(named);
    }
    QSet<QString> sovereigns;
    for (const QString &raw : countryCodes) {
        const QString code = normalized(raw);
        if (code.isEmpty())
            continue;
        if (code == u"WW")
            return QString();
        if (!isAlpha2(code) && !isAlpha2Subdivision(code))
            return QString();
        sovereigns.insert(sovereignOfTerritory(code));
        if (sovereigns.size() > 1)
            return QString();
    }
    return sovereigns.isEmpty() ? QString() : *sovereigns.cbegin();
}

QString resolveRegionBadge(const QStringList &countryCodes, const std::optional<QString> &regionKeyOrGroup)
{
    const QString trimmed = regionKeyOrGroup ? regionKeyOrGroup->trimmed() : QString();
    QString region;
    if (!trimmed.isEmpty()) {
        const QString key = trimmed.toLower();
        if (esimRegionByKey(key))
            region = key;
        else if (const EsimRegion *r = regionOfGroupName(trimmed))
            region = r->key;
    }
    if (!region.isEmpty() && region != u"americas") {
        if (region == u"europe")
            return QStringLiteral("EU");
        if (region == u"asia")
            return QStringLiteral("ASIA");
        if (region == u"oceania")
            return QStringLiteral("OC");
        if (region == u"africa")
            return QStringLiteral("AF");
        return QStringLiteral("GLOBAL");
    }
    QSet<QString> badges;
    for (const QString &raw : countryCodes) {
        const QString code = normalized(raw);
        if (code.isEmpty() || code == u"WW")
            continue;
        auto badge = badgeOfCountry(sovereignOfTerritory(code));
        if (!badge)
            badge = badgeOfCountry(code);
        if (!badge)
            continue;
        badges.insert(*badge);
        if (badges.size() > 1)
            return QStringLiteral("GLOBAL");
    }
    if (!badges.isEmpty())
        return *badges.cbegin();
    return region == u"americas" ? QStringLiteral("NA") : QStringLiteral("GLOBAL");
}

}  // namespace ostrel::l10n
