#include "entity_tag.h"
#include "router.h"
#include "routes.h"
#include "store.h"

namespace ostrel::backend {

namespace {

// The latest release per platform; every release has its own entity tag. Linux, the
// desktop the app runs on here, offers nothing newer than a fresh build, so that no update
// covers the app unless a test or a person sets a release through the control.
void seed(Store &store)
{
    if (!store.appReleases.empty())
        return;
    const auto add = [&store](const char *platform, const char *latest, const char *minimum, const char *url) {
        store.appReleases[platform] = Json{{"platform", platform}, {"latest", latest}, {"min_supported", minimum},
                                           {"force_update", false}, {"url", url}};
    };
    add("windows", "1.8.2", "1.6.0", "https://downloads.example.com/ostrel/OstrelSetup-1.8.2.exe");
    add("macos", "1.8.2", "1.6.0", "https://downloads.example.com/ostrel/Ostrel-1.8.2.dmg");
    add("linux", "0.1.0", "0.1.0", "https://downloads.example.com/ostrel/ostrel-0.1.0.AppImage");
    add("ios", "1.8.3", "1.7.0", "https://apps.example.com/ostrel");
    add("android", "1.8.3", "1.7.0", "https://play.example.com/ostrel");
}

Response appVersion(Store &store, const Request &request)
{
    seed(store);
    const std::string platform = request.queryValue("platform");
    const auto found = store.appReleases.find(platform);
    if (found == store.appReleases.end()) {
        return problemResponse(422, Json{{"type", "about:blank"},
                                         {"title", "Unprocessable Entity"},
                                         {"status", 422},
                                         {"code", "validation"},
                                         {"errors", {{"platform", {"is not a known platform"}}}}});
    }
    const Json &release = found->second;
    const std::string latest = release.value("latest", std::string());
    // A release set through the control carries a revision, so that its tag differs.
    const std::string tag = "W/\"av-" + platform + "-" + latest + release.value("revision", std::string()) + "\"";
    if (ifNoneMatch(request, tag))
        return emptyResponse(304).withHeader("ETag", tag);
    Json data = release;
    data.erase("revision");
    data["update"] = release.value("force_update", false) ? "required" : "optional";
    data["notes"] = "Faster connects and a clearer network screen in " + latest + ".";
    return jsonResponse(200, Json{{"data", std::move(data)}}).withHeader("ETag", tag);
}

// POST /__control/app-version {"platform", "latest", "min_supported", "force_update", "url"}:
// that platform's release from now on.
Response setRelease(Store &store, const Request &request)
{
    seed(store);
    const std::optional<Json> body = jsonObjectBody(request);
    if (!body || !body->value("platform", Json()).is_string())
        return problemResponse(400, "Bad Request", "validation", "the body names a \"platform\"");
    Json release{{"platform", (*body)["platform"]},
                 {"latest", body->value("latest", std::string())},
                 {"min_supported", body->value("min_supported", std::string())},
                 {"force_update", body->value("force_update", false)}};
    if (body->value("url", Json()).is_string())
        release["url"] = (*body)["url"];
    static int revisions = 0;
    release["revision"] = "-r" + std::to_string(++revisions);
    store.appReleases[(*body)["platform"].get<std::string>()] = release;
    return jsonResponse(200, release);
}

}  // namespace

void addConfigRoutes(Router &router, Store &store)
{
    router.get("/api/availability", [&store](const Request &) {
        return jsonResponse(200, Json{{"data", {{"app_features", store.appFeatures}}}});
    });
    router.get("/api/config/app-version", [&store](const Request &request) { return appVersion(store, request); });
    router.post("/__control/app-version", [&store](const Request &request) { return setRelease(store, request); });
}

}  // namespace ostrel::backend
