#pragma once

namespace ostrel::backend {

class Router;
class Store;

// The passwordless sign-in under /api/auth: the e-mailed link (printed instead of sent),
// registration of a new address, the device-code login of the desktop with the control calls
// that approve or decline it on the phone's behalf. Added by addAuthRoutes.
void addMagicLinkRoutes(Router &router, Store &store);

}  // namespace ostrel::backend
