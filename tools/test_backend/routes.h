#pragma once

#include <string>

// Each area of the API adds its routes from its own file.
namespace ostrel::backend {

class Router;
class Store;
class FaultTable;
class RequestLog;
class CallServer;

void addAuthRoutes(Router &router, Store &store);
void addConfigRoutes(Router &router, Store &store);
void addVpnRoutes(Router &router, Store &store);
void addBlocklistRoutes(Router &router, Store &store);
void addDevicesRoutes(Router &router, Store &store);
void addProfileRoutes(Router &router, Store &store);
void addI18nRoutes(Router &router, Store &store);
void addPushRoutes(Router &router, Store &store);
void addDriveP2pRoutes(Router &router, Store &store);
// The relay that every device roster names (--p2p-relay).
void setP2pRelay(const std::string &url, const std::string &deviceId);
void addIpOwnersRoutes(Router &router, Store &store);
void addEsimRoutes(Router &router, Store &store);
void addAffiliateRoutes(Router &router, Store &store);
void addBillingRoutes(Router &router, Store &store);
void addMailRoutes(Router &router, Store &store);
void addVaultRoutes(Router &router, Store &store);
// The line that tells the person trying the demo account how its vault opens.
std::string demoVaultLine();
void addAgentsRoutes(Router &router, Store &store);
void addTicketsRoutes(Router &router, Store &store);
// The web site's help centre under /api/help: public, no account.
void addHelpRoutes(Router &router);
void addDriveRoutes(Router &router, Store &store);
// The call server (its own listener) with the ticket route and its controls on the main router.
void addCallRoutes(Router &callRouter, Router &mainRouter, Store &store, CallServer &server);
// /__control/ (faults, request log, sessions for tests) and /__test/ (echo, redirect).
void addControlRoutes(Router &router, Store &store, FaultTable &faults, RequestLog &log);

void loadDemoData(Store &store);

}  // namespace ostrel::backend
