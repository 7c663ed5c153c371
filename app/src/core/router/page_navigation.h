#pragma once

#include <QString>

#include <functional>

namespace ostrel::core {

// How a page's view model moves on through the router, so that tests can record it instead.
struct PageNavigation {
    std::function<void(const QString &location)> push;
    std::function<void()> pop;
    std::function<bool()> canPop;
    std::function<void(const QString &location)> go;
    // The path of the location on screen (no query).
    std::function<QString()> currentPath;

    // Pops when there is a page to pop, else goes to `root`.
    void back(const QString &root) const
    {
        if (canPop && canPop())
            pop();
        else if (go)
            go(root);
    }
};

}  // namespace ostrel::core
