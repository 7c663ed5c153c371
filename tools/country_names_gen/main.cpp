// Writes one JSON object of country code to localised name per interface locale, taking the
// codes from en.json in the same directory (the built-in English table) and the names from
// ICU's localised region names. A code ICU has no name for is left out, so the app falls back
// to its English name.
#include <unicode/locdspnm.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

namespace {

// The interface locales other than English, as file stems (language and country).
constexpr const char *kStems[] = {
    "ar_AE", "ar_EG", "ar_IQ", "ar_OM", "ar_SA", "be_BY", "es_ES", "fa_IR", "fr_FR",
    "hi_IN", "id_ID", "it_IT", "ko_KR", "pa_PK", "pt_BR", "pt_PT", "ro_RO", "ru_RU",
    "ta_IN", "th_TH", "tk_TM", "tr_TR", "ur_PK", "uz_UZ", "vi_VN", "zh_CN", "zh_TW",
};

bool writeFile(const std::filesystem::path &path, const std::string &text)
{
    auto tmp = path;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out)
            return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    return !ec;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::cerr << "usage: country_names_gen <country_names directory>\n";
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    nlohmann::ordered_json english;
    try {
        std::ifstream in(dir / "en.json");
        english = nlohmann::ordered_json::parse(in);
    } catch (const std::exception &e) {
        std::cerr << "country_names_gen: cannot read " << (dir / "en.json") << ": " << e.what() << "\n";
        return 1;
    }
    if (!english.is_object()) {
        std::cerr << "country_names_gen: en.json is not a JSON object\n";
        return 1;
    }

    for (const char *stem : kStems) {
        const icu::Locale locale(stem);
        std::unique_ptr<icu::LocaleDisplayNames> names(
            icu::LocaleDisplayNames::createInstance(locale, ULDN_STANDARD_NAMES));
        nlohmann::ordered_json out = nlohmann::ordered_json::object();
        for (const auto &[code, unused] : english.items()) {
            if (code.size() != 2)
                continue;  // subdivisions have no region name of their own
            icu::UnicodeString name;
            names->regionDisplayName(code.c_str(), name);
            std::string utf8;
            name.toUTF8String(utf8);
            if (!utf8.empty() && utf8 != code)
                out[code] = utf8;
        }
        const std::string text = out.dump(1, ' ', false) + "\n";
        if (!writeFile(dir / (std::string(stem) + ".json"), text)) {
            std::cerr << "country_names_gen: cannot write " << stem << ".json\n";
            return 1;
        }
        std::cout << stem << ": " << out.size() << " names\n";
    }
    return 0;
}
