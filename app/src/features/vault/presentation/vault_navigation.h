#pragma once

#include <QString>

#include <functional>

namespace ostrel::vault {

// How the vault's pages move on, through the router.
struct VaultNavigation {
    std::function<void(const QString &location)> push;
    std::function<void()> pop;
    std::function<bool()> canPop;
    std::function<void(const QString &location)> go;
};

}  // namespace ostrel::vault
