#pragma once

#include "core/router/page_navigation.h"

#include <QString>
#include <QVariant>

#include <functional>

namespace ostrel::drive {

// The router as the drive pages use it: the page moves, and a push with the route's extra
// data (a volume's name becomes its file list's title).
struct DriveNavigation : core::PageNavigation {
    std::function<void(const QString &location, const QVariant &extra)> pushWith;
};

}  // namespace ostrel::drive
