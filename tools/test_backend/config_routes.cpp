#include "router.h"
#include "routes.h"
#include "store.h"

namespace ostrel::backend {

void addConfigRoutes(Router &router, Store &store)
{
    router.get("/api/availability", [&store](const Request &) {
        return jsonResponse(200, Json{{"data", {{"app_features", store.appFeatures}}}});
    });
}

}  // namespace ostrel::backend
