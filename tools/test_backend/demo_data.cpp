#include "routes.h"
#include "store.h"

namespace ostrel::backend {

// A signed-in demo account for running the app by hand. The tokens are fixed so that a
// developer can call the API with them; a refresh replaces them as for any session.
void loadDemoData(Store &store)
{
    User demo;
    demo.id = "usr_demo";
    demo.email = "demo@example.com";
    demo.fullName = "Demo User";
    demo.createdAt = "2025-01-01T00:00:00Z";
    store.addUser(std::move(demo));

    Session session;
    session.id = "ses_demo";
    session.deviceId = "demo-device";
    session.accessToken = "demo-access-token";
    session.refreshToken = "demo-refresh-token";
    store.openSession("usr_demo", std::move(session));

    for (Json &on : store.appFeatures)
        on = true;
    store.demo = true;
}

}  // namespace ostrel::backend
