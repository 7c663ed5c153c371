#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

namespace ostrel::settings {

// How the account, identity and devices pages move on, through the router.
struct SettingsNavigation {
    std::function<void(const QString &location)> push;
    std::function<void()> pop;
    std::function<bool()> canPop;
    std::function<void(const QString &location)> go;

    // The back action of these pages: back when the stack allows it, else `fallback`.
    void back(const QString &fallback) const
    {
        if (canPop && canPop())
            pop();
        else if (go)
            go(fallback);
    }
    // Leaves the page shown for `location`, so that going back skips it.
    void replace(const QString &location) const
    {
        if (pop)
            pop();
        if (push)
            push(location);
    }
};

// What the page models read of the time; tests hold it still.
using NowSource = std::function<QDateTime()>;

}  // namespace ostrel::settings
