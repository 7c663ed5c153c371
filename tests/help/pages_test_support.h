#pragma once

#include "qml_harness.h"

#include <QDir>
#include <QQuickItem>
#include <QString>

#include <gtest/gtest.h>

namespace ostrel::help::test {

// Saves what the harness shows as screens/<prefix>_<name>.png in the working directory.
inline void savePageScreenshot(QmlHarness &harness, const QString &prefix, const QString &name)
{
    harness.waitForFrame();
    QDir().mkpath(QStringLiteral("screens"));
    EXPECT_TRUE(harness.grab().save(QStringLiteral("screens/%1_%2.png").arg(prefix, name)));
}

// The view model a page made for itself (its `vm`).
template <typename Model>
Model *pageModel(QQuickItem *page)
{
    return qobject_cast<Model *>(page->property("vm").value<QObject *>());
}

}  // namespace ostrel::help::test
