#include "entity_tag.h"
#include "router.h"
#include "routes.h"
#include "store.h"

namespace ostrel::backend {

namespace {

// Downloaded texts of a few locales. "de" is grouped in namespaces; the app's locale codes
// ("fr_FR", "tr_TR") are flat, keyed by key path, and each holds entries the app's check must
// drop: an unknown key, a placeholder its English text lacks, blanks and a number.
void seed(Store &store)
{
    if (!store.textBundles.empty())
        return;
    const auto add = [&store](const std::string &code, long long version, Json bundle) {
        store.textBundles[code] = Json{{"locale", code}, {"version", version}, {"bundle", std::move(bundle)}};
    };
    add("de", 4,
        {{"common", {{"back", "Zurück"}, {"cancel", "Abbrechen"}, {"retry", "Erneut versuchen"}}},
         {"devices", {{"title", "Geräte"}, {"thisDevice", "Dieses Gerät"}}},
         {"vpn", {{"connect", "Verbinden"}, {"disconnect", "Trennen"}}}});
    add("fr", 2,
        {{"common", {{"back", "Retour"}, {"cancel", "Annuler"}, {"retry", "Réessayer"}}},
         {"vpn", {{"connect", "Se connecter"}, {"disconnect", "Se déconnecter"}}}});
    add("ja", 1, {{"common", {{"back", "戻る"}, {"cancel", "キャンセル"}}}});
    add("fr_FR", 3,
        {{"settings.title", "Réglages"},
         {"settings.language", "Langue"},
         {"common.cancel", "Annuler"},
         {"update.available.title", "Ostrel {version} est disponible"},
         {"update.versions", "Installée {installed} · requise {required}"},
         {"settings.noSuchText", "Inconnu"},
         {"settings.devices", "   "},
         {"settings.sectionApp", 7}});
    add("tr_TR", 1, {{"settings.title", "Ayarlar"}, {"common.cancel", "İptal"}, {"settings.sectionApp", {{"x", "y"}}}});
}

Response bundle(Store &store, const Request &request)
{
    seed(store);
    if (request.queryValue("ns") != "app")
        return problemResponse(404, "Not Found", "i18n.unknown_namespace", "only the namespace app exists");
    const std::string locale = request.queryValue("locale");
    const auto found = store.textBundles.find(locale);
    if (found == store.textBundles.end())
        return problemResponse(404, "Not Found", "i18n.unknown_locale", "no texts for " + locale);
    const Json &texts = found->second;
    const std::string version = std::to_string(texts.value("version", 0LL));
    const std::string tag = "\"i18n-app-" + locale + "-" + version + "\"";
    const std::string known = request.queryValue("version");
    const bool full = texts.value("always_full", false);
    if (!full && (known == version || ifNoneMatch(request, tag)))
        return emptyResponse(304).withHeader("ETag", tag);
    Json data = texts;
    data.erase("always_full");
    return jsonResponse(200, Json{{"data", std::move(data)}}).withHeader("ETag", tag);
}

// POST /__control/i18n/bundles {"locale", "version", "bundle", "served_as", "always_full"}: the
// bundle of that locale code from now on; "served_as" is the locale the answer names (default
// the code); "always_full" answers it even to a client that names its version.
Response replaceBundle(Store &store, const Request &request)
{
    seed(store);
    const std::optional<Json> body = jsonObjectBody(request);
    if (!body || !body->value("locale", Json()).is_string() || !body->contains("bundle"))
        return problemResponse(400, "Bad Request", "validation", "the body names a \"locale\" and a \"bundle\"");
    const std::string code = (*body)["locale"].get<std::string>();
    store.textBundles[code] = Json{{"locale", body->value("served_as", code)},
                                   {"version", body->value("version", 0LL)},
                                   {"bundle", (*body)["bundle"]},
                                   {"always_full", body->value("always_full", false)}};
    return jsonResponse(200, store.textBundles[code]);
}

}  // namespace

void addI18nRoutes(Router &router, Store &store)
{
    router.get("/api/i18n/bundles", [&store](const Request &request) { return bundle(store, request); });
    router.post("/__control/i18n/bundles", [&store](const Request &request) { return replaceBundle(store, request); });
}

}  // namespace ostrel::backend
