/*
 * Reads and writes whole files for the tests, and brings waitOrThrow into their scope.
 */
#pragma once

#include "async_test_support.h"

#include <QFile>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>


using ostrel::testing::waitOrThrow;

/* A file that cannot be opened reads as empty, just like an empty one. */
inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}
