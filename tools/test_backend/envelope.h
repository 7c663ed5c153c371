#pragma once

#include "area_state.h"
#include "http_message.h"

#include <string>
#include <string_view>

namespace ostrel::backend {

// Answer shapes of the areas beyond sign-in and VPN: the "data" envelope with optional
// "meta", and the {"ok", "data", "error"} envelope of mail, vault, agents and drive.

Response dataAnswer(int status, Json data, Json meta = nullptr);
Response okAnswer(Json data, Json meta = nullptr);
Response okRefusal(int status, std::string_view code, std::string_view message, Json details = nullptr);

// "http://host:port" as the request reached us, for addresses that point back here.
std::string originOf(const Request &request);

// A text member of a JSON body, or empty.
std::string textMember(const std::optional<Json> &body, const char *key);

// As signedIn, but the refusal is in the "ok" envelope.
template <typename Handler>
auto signedInOk(Store &store, Handler handler)
{
    return [&store, handler = std::move(handler)](const Request &request) -> Response {
        const std::optional<Caller> caller = callerOf(store, request);
        if (!caller)
            return okRefusal(401, "unauthorized", "Sign in to continue");
        return handler(*caller, request);
    };
}

}  // namespace ostrel::backend
