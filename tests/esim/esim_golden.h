#pragma once

#include "qml_harness.h"

#include <QDir>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

namespace ostrel::esim::test {

// Compares with the golden image beside the sources (under 0.5 % of the pixels may differ by
// more than a little); OSTREL_UPDATE_GOLDEN=1 writes it instead.
inline void expectGolden(const QImage &image, const QString &name)
{
    const QString path = QDir(QStringLiteral(OSTREL_ESIM_GOLDEN_DIR)).filePath(name + QStringLiteral(".png"));
    if (qEnvironmentVariableIntValue("OSTREL_UPDATE_GOLDEN") == 1) {
        ASSERT_TRUE(image.save(path));
        return;
    }
    const QImage golden(path);
    ASSERT_FALSE(golden.isNull()) << path.toStdString();
    ASSERT_EQ(golden.size(), image.size());
    EXPECT_LE(differingPixels(golden.convertToFormat(QImage::Format_ARGB32), image.convertToFormat(QImage::Format_ARGB32), 24),
              image.width() * image.height() / 200)
        << name.toStdString();
}

}  // namespace ostrel::esim::test
