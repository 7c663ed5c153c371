#include "entity_tag.h"
#include "router.h"
#include "routes.h"
#include "store.h"

namespace ostrel::backend {

namespace {

struct AppRelease {
    const char *platform;
    const char *latest;
    const char *minSupported;
    const char *url;
};

// The latest release per platform; every release has its own entity tag.
const AppRelease kReleases[] = {
    {"windows", "1.8.2", "1.6.0", "https://downloads.example.com/ostrel/OstrelSetup-1.8.2.exe"},
    {"macos", "1.8.2", "1.6.0", "https://downloads.example.com/ostrel/Ostrel-1.8.2.dmg"},
    {"linux", "1.8.1", "1.6.0", "https://downloads.example.com/ostrel/ostrel-1.8.1.AppImage"},
    {"ios", "1.8.3", "1.7.0", "https://apps.example.com/ostrel"},
    {"android", "1.8.3", "1.7.0", "https://play.example.com/ostrel"},
};

Response appVersion(const Request &request)
{
    const std::string platform = request.queryValue("platform");
    for (const AppRelease &release : kReleases) {
        if (platform != release.platform)
            continue;
        const std::string tag = std::string("W/\"av-") + release.platform + "-" + release.latest + "\"";
        if (ifNoneMatch(request, tag))
            return emptyResponse(304).withHeader("ETag", tag);
        Json data{{"platform", release.platform},
                  {"latest", release.latest},
                  {"min_supported", release.minSupported},
                  {"force_update", false},
                  {"update", "optional"},
                  {"url", release.url},
                  {"notes", std::string("Faster connects and a clearer network screen in ") + release.latest + "."}};
        return jsonResponse(200, Json{{"data", std::move(data)}}).withHeader("ETag", tag);
    }
    return problemResponse(422, Json{{"type", "about:blank"},
                                     {"title", "Unprocessable Entity"},
                                     {"status", 422},
                                     {"code", "validation"},
                                     {"errors", {{"platform", {"is not a known platform"}}}}});
}

}  // namespace

void addConfigRoutes(Router &router, Store &store)
{
    router.get("/api/availability", [&store](const Request &) {
        return jsonResponse(200, Json{{"data", {{"app_features", store.appFeatures}}}});
    });
    router.get("/api/config/app-version", appVersion);
}

}  // namespace ostrel::backend
