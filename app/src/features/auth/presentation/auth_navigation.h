#pragma once

#include <QString>

#include <functional>

namespace ostrel::auth {

// How the sign-in screens move on; start-up binds it to the app's router.
struct AuthNavigation {
    std::function<void(const QString &location)> go;  // replaces the current location
    std::function<bool()> canGoBack;
    std::function<void()> goBack;
};

}  // namespace ostrel::auth
