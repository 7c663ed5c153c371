/*
 * Checks the drive's rules with no back end: the test made on the device before an upload, the
 * cleaning of file names, the reading of server rejections, and the licence entry. The rule tests
 * are mostly tables, where each row goes through one function and prints its label or input on a
 * mismatch, so one failing row does not hide the next. The licence test works on a registry shared
 * by the whole process and therefore clears it around its checks.
 */
#include "features/drive/application/drive_providers.h"
#include "features/drive/application/syncthing_license.h"
#include "ui/ostrel/primitives/ostrel_licenses.h"

#include <gtest/gtest.h>

namespace ostrel::drive {
namespace {

// Without `remaining` the field stays unset, and the rules have to work out the free space from
// quota, used and buffer. A given value takes the place of that sum.
api::Volume volume(const char *status, qint64 quota, qint64 used, qint64 buffer, std::optional<qint64> remaining = {})
{
    api::Volume v;
    v.status = QString::fromLatin1(status);
    v.quotaBytes = quota;
    v.usedBytes = used;
    v.bufferBytes = buffer;
    v.remainingBytes = remaining;
    return v;
}

TEST(DriveUploadRulesTest, PrecheckTakesTheFirstRuleThatMatches)
{
    const QStringList names{QStringLiteral("report.pdf"), QStringLiteral("Notes.txt")};
    // 1 TiB with nothing used, so the rows about size and names can never fail for lack of space
    // instead.
    const auto big = volume("ready", 1LL << 40, 0, 0);
    struct Row {
        const char *what;
        QString name;
        qint64 size;
        std::optional<api::Volume> target;
        std::optional<DriveUploadProblem> expected;
    };
    // In the space rows the overdrawn quota counts as 0 before the buffer is added: max(0, 10 -
    // 12) + 5 = 5, so 5 bytes fit and 6 do not. Adding the -2 would leave only 3. With no volume
    // known, the space rule is passed over but the duplicate rule still applies.
    const Row rows[] = {
        // size limits
        {"zero bytes", "a.txt", 0, big, DriveUploadProblem::empty},
        {"exactly 100 MiB", "a.txt", kDriveMaxUploadBytes, big, std::nullopt},
        {"one byte more", "a.txt", kDriveMaxUploadBytes + 1, big, DriveUploadProblem::tooLarge},
        // the volume comes first, even for an empty file
        {"volume not ready", "a.txt", 0, volume("provisioning", 100, 0, 0), DriveUploadProblem::volumeNotReady},
        {"no volume known", "a.txt", 10, std::nullopt, std::nullopt},
        // space: quota 10, used 12, buffer 5 leaves 5 writable
        {"fits the buffer", "a.txt", 5, volume("ready", 10, 12, 5), std::nullopt},
        {"beyond the buffer", "a.txt", 6, volume("ready", 10, 12, 5), DriveUploadProblem::noSpace},
        {"server's remaining wins", "a.txt", 6, volume("ready", 1000, 0, 0, 5), DriveUploadProblem::noSpace},
        // duplicates after the safe-name rules, case-sensitive
        {"same name", "report.pdf", 10, big, DriveUploadProblem::duplicate},
        {"same after folders and dots", "C:\\docs\\..report.pdf", 10, big, DriveUploadProblem::duplicate},
        {"other case", "notes.txt", 10, big, std::nullopt},
        {"no volume, duplicate", "Notes.txt", 10, std::nullopt, DriveUploadProblem::duplicate},
    };
    for (const auto &row : rows)
        EXPECT_EQ(precheckDriveUpload(names, row.name, row.size, row.target), row.expected) << row.what;
}

TEST(DriveUploadRulesTest, SafeFileNames)
{
    // Both kinds of slash separate folders, and only the part after the last one counts. Outer
    // blanks and leading dots go next; if nothing is left, as with "dir/", the name becomes
    // "unnamed".
    const std::pair<QString, QString> rows[] = {
        {QStringLiteral("a\\b/c.txt"), QStringLiteral("c.txt")},
        {QStringLiteral(".hidden"), QStringLiteral("hidden")},
        {QStringLiteral("..word"), QStringLiteral("word")},
        {QStringLiteral("..."), QStringLiteral("unnamed")},
        {QStringLiteral("   "), QStringLiteral("unnamed")},
        {QStringLiteral("dir/"), QStringLiteral("unnamed")},
        {QStringLiteral("  spaced.txt  "), QStringLiteral("spaced.txt")},
    };
    for (const auto &[raw, expected] : rows)
        EXPECT_EQ(driveSafeFileName(raw), expected) << raw.toStdString();

    // 200 characters, one outside the basic plane: the first 180 code points.
    const QString emoji = QString::fromUcs4(U"\U0001F600", 1);
    // The emoji takes two UTF-16 units, so this string has 201 units but 200 code points. A cut at
    // 180 units would leave 179 code points and fail the size check below.
    const QString longName = emoji + QString(199, QChar('x'));
    const QString cut = driveSafeFileName(longName);
    EXPECT_EQ(cut.toUcs4().size(), 180);
    EXPECT_TRUE(cut.startsWith(emoji));
}

api::OstrelApiException rejection(const char *code, api::FieldErrors fields = {})
{
    api::Problem problem;
    problem.code = QString::fromLatin1(code);
    problem.status = 422;
    // With no fields given, fieldErrors stays unset rather than set to an empty map; the "no
    // fields" row relies on this.
    if (!fields.empty())
        problem.fieldErrors = std::move(fields);
    return api::OstrelApiException(problem);
}

TEST(DriveUploadRulesTest, ServerRejectionsMapToProblems)
{
    const auto file = [](std::initializer_list<QString> texts) {
        return api::FieldErrors{{QStringLiteral("file"), QStringList(texts)}};
    };
    struct Row {
        const char *what;
        api::OstrelApiException error;
        std::optional<DriveUploadProblem> expected;
    };
    // The code decides first. Only "validate.failed" goes on to the field messages, which are
    // matched by their wording, and "already exists" wins over "Not enough space" when both are
    // present. What matches nothing gives no problem.
    const Row rows[] = {
        {"too large", rejection("drive.too_large"), DriveUploadProblem::tooLarge},
        {"volume gone", rejection("resource.not_found"), DriveUploadProblem::volumeGone},
        {"not provisioned", rejection("validate.failed", {{QStringLiteral("volume"), {QStringLiteral("Volume is not provisioned yet")}}}),
         DriveUploadProblem::volumeNotReady},
        {"exists before space", rejection("validate.failed", file({QStringLiteral("File already exists"), QStringLiteral("Not enough space")})),
         DriveUploadProblem::duplicate},
        {"space", rejection("validate.failed", file({QStringLiteral("Not enough space left")})), DriveUploadProblem::noSpace},
        {"size", rejection("validate.failed", file({QStringLiteral("must be under 100 MB")})), DriveUploadProblem::tooLarge},
        {"empty", rejection("validate.failed", file({QStringLiteral("File is empty")})), DriveUploadProblem::empty},
        {"other validation", rejection("validate.failed", file({QStringLiteral("bad")})), std::nullopt},
        {"no fields", rejection("validate.failed"), std::nullopt},
        {"other code", rejection("internal"), std::nullopt},
    };
    for (const auto &row : rows)
        EXPECT_EQ(classifyDriveUploadError(row.error), row.expected) << row.what;
    EXPECT_STREQ(DriveUploadRejected(DriveUploadProblem::noSpace).what(), "DriveUploadRejected(DriveUploadProblem.noSpace)");
}

TEST(SyncthingLicenseTest, TheEntryHoldsTheNoticeAndTheWholeLicence)
{
    // Entries left by earlier code in the same process would break the count of one below.
    ui::LicenseRegistry::clearForTesting();
    registerSyncthingLicense();
    const auto entries = ui::LicenseRegistry::entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].packages, QStringList{QStringLiteral("Syncthing")});
    // The join adds a single line break, so the double break expected before the licence title has
    // to come from the paragraphs themselves, for example from an empty one between notice and
    // licence.
    const QString text = entries[0].paragraphs.join(QChar('\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("1.19.2")));
    EXPECT_TRUE(text.contains(QStringLiteral("\n\nMozilla Public License Version 2.0")));
    EXPECT_TRUE(text.contains(QStringLiteral("Exhibit B - \"Incompatible With Secondary Licenses\" Notice")));
    ui::LicenseRegistry::clearForTesting();
}

}  // namespace
}  // namespace ostrel::drive
