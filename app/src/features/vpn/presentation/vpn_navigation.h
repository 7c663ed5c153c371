#pragma once

#include <QString>

#include <functional>

namespace ostrel::vpn {

// How the VPN pages move on, through the router.
struct VpnNavigation {
    std::function<void(const QString &location)> push;
    std::function<void()> pop;
    std::function<bool()> canPop;
    std::function<void(const QString &location)> go;
};

}  // namespace ostrel::vpn
