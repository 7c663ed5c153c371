#include "core/platform/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace ostrel::platform;

namespace {

unsigned modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? unsigned(st.st_mode & 0777) : 0u;
}

// Sets the process's umask for one scope.
struct UmaskScope {
    explicit UmaskScope(mode_t mask) : previous(::umask(mask)) {}
    ~UmaskScope() { ::umask(previous); }
    mode_t previous;
};

}  // namespace

// A picture saved into the user's folder is the user's file: it gets the mode any program of
// theirs would give it, not the private mode of the app's own files.
TEST(WriteNewUserFileTest, TheFileGetsTheUsersDefaultMode)
{
    struct Case {
        mode_t umask;
        unsigned mode;
    };
    for (const Case &row : {Case{022, 0644}, Case{027, 0640}, Case{077, 0600}, Case{002, 0664}}) {
        SCOPED_TRACE(testing::Message() << "umask " << std::oct << row.umask);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const UmaskScope mask(row.umask);
        const NewUserFile saved = writeNewUserFile(dir.path(), QStringLiteral("ostrel-qr"), QStringLiteral(".png"), "png");
        ASSERT_TRUE(saved.error.isEmpty()) << saved.error.toStdString();
        EXPECT_EQ(saved.path, dir.filePath(QStringLiteral("ostrel-qr.png")));
        EXPECT_EQ(modeOf(saved.path), row.mode) << std::oct << modeOf(saved.path);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);  // no part file left
    }
}

TEST(WriteNewUserFileTest, ATakenNameIsKeptAndTheNextFreeOneUsed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile mine(dir.filePath(QStringLiteral("plan.png")));
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("mine");
    mine.close();

    const NewUserFile saved = writeNewUserFile(dir.path(), QStringLiteral("plan"), QStringLiteral(".png"), "new");
    ASSERT_TRUE(saved.error.isEmpty()) << saved.error.toStdString();
    EXPECT_EQ(saved.path, dir.filePath(QStringLiteral("plan (2).png")));
    QFile kept(dir.filePath(QStringLiteral("plan.png")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "mine");
    QFile added(saved.path);
    ASSERT_TRUE(added.open(QIODevice::ReadOnly));
    EXPECT_EQ(added.readAll(), "new");
}
