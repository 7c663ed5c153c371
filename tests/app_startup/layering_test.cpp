#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The start-up folder builds on everything else; nothing below it may reach back into it,
// or a feature could not be built and tested without the whole start-up.
TEST(Layering, NoFeatureOrFrameworkFolderIncludesTheStartUpFolder)
{
    const QString sources = QStringLiteral(OSTREL_APP_SOURCE_DIR);
    const QRegularExpression startUpInclude(QStringLiteral(R"(^\s*#\s*include\s*["<]app/)"),
                                            QRegularExpression::MultilineOption);
    QStringList offenders;
    int scanned = 0;
    for (const char *folder : {"features", "core", "l10n", "ui", "api"}) {
        QDirIterator it(sources + QLatin1Char('/') + QLatin1String(folder), {QStringLiteral("*.h"), QStringLiteral("*.cpp")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            ++scanned;
            if (startUpInclude.match(QString::fromUtf8(file.readAll())).hasMatch())
                offenders.append(file.fileName().mid(sources.size() + 1));
        }
    }
    EXPECT_GT(scanned, 50);
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
