#pragma once

#include <QString>

#include <optional>

namespace ostrel::esim {

// The continents of the market's filter; no country belongs to `global`, which gathers the
// worldwide and many-continent regions.
enum class EsimContinent { asia, europe, africa, northAmerica, southAmerica, oceania, antarctica, global };

// The continent of an ISO code (any case); none for "WW" and unknown codes.
std::optional<EsimContinent> esimContinentOf(const QString &iso);
// The member's name ("northAmerica"): the chips' keys and texts.
QString esimContinentName(EsimContinent continent);
std::optional<EsimContinent> esimContinentFromName(const QString &name);

// Whether a region label names the country of an upper-case code: a word of the label is the
// code, an alias of it (USA, UK, UAE), or the country's English name stands in it as whole words.
bool esimLabelNames(const QString &label, const QString &upperIso);

}  // namespace ostrel::esim
