#include "app/app_run.h"
#include "app/error_hooks.h"

#include <gtest/gtest.h>

// The journey's program: the driver, and the app's runs that the driver starts from a copy of
// it. Both run on the app's own application object and names, offscreen.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    ostrel::app::OstrelApplication application(argc, argv);
    ostrel::app::nameOstrelApplication();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
