#pragma once

#include <QString>

namespace ostrel::platform {

// The directories the app keeps and puts files in. Nothing is created here; callers make
// the folders they write into.
//
// One base directory can stand in for all four (tests, or a second profile): set it with
// setBaseOverride, or with the environment variable OSTREL_DATA_DIR. The four then lie in
// "application_support", "tmp", "documents" and "downloads" under it.
class WellKnownDirs {
public:
    static QString applicationSupport();
    static QString temporary();
    static QString documents();
    static QString downloads();

    // An empty base removes the override; OSTREL_DATA_DIR applies again.
    static void setBaseOverride(const QString &base);
    // The base in effect: the override, else OSTREL_DATA_DIR, else empty.
    static QString base();
};

}  // namespace ostrel::platform
