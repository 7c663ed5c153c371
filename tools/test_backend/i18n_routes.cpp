#include "entity_tag.h"
#include "router.h"
#include "routes.h"

#include <map>

namespace ostrel::backend {

namespace {

struct Bundle {
    long long version;
    Json texts;
};

// Downloaded texts of a few locales, grouped in namespaces like the base texts.
const std::map<std::string, Bundle> &bundles()
{
    static const std::map<std::string, Bundle> all{
        {"de",
         {4,
          {{"common", {{"back", "Zurück"}, {"cancel", "Abbrechen"}, {"retry", "Erneut versuchen"}}},
           {"devices", {{"title", "Geräte"}, {"thisDevice", "Dieses Gerät"}}},
           {"vpn", {{"connect", "Verbinden"}, {"disconnect", "Trennen"}}}}}},
        {"fr",
         {2,
          {{"common", {{"back", "Retour"}, {"cancel", "Annuler"}, {"retry", "Réessayer"}}},
           {"vpn", {{"connect", "Se connecter"}, {"disconnect", "Se déconnecter"}}}}}},
        {"ja", {1, {{"common", {{"back", "戻る"}, {"cancel", "キャンセル"}}}}}},
    };
    return all;
}

Response bundle(const Request &request)
{
    if (request.queryValue("ns") != "app")
        return problemResponse(404, "Not Found", "i18n.unknown_namespace", "only the namespace app exists");
    const std::string locale = request.queryValue("locale");
    const auto found = bundles().find(locale);
    if (found == bundles().end())
        return problemResponse(404, "Not Found", "i18n.unknown_locale", "no texts for " + locale);
    const Bundle &texts = found->second;
    const std::string tag = "\"i18n-app-" + locale + "-" + std::to_string(texts.version) + "\"";
    const std::string known = request.queryValue("version");
    if (known == std::to_string(texts.version) || ifNoneMatch(request, tag))
        return emptyResponse(304).withHeader("ETag", tag);
    return jsonResponse(200, Json{{"data", {{"locale", locale}, {"version", texts.version}, {"bundle", texts.texts}}}})
        .withHeader("ETag", tag);
}

}  // namespace

void addI18nRoutes(Router &router, Store &)
{
    router.get("/api/i18n/bundles", bundle);
}

}  // namespace ostrel::backend
