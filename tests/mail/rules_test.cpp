/*
 * Checks the rules of the mail feature as plain functions, with fixed input and no container,
 * session or back end. An alias name is normalised, checked against the rules for a problem code,
 * and the code is then turned into text for the user; other tests cover plain text from HTML, the
 * cutting of long bodies, reply and compose drafts, and the figures and times on screen. Most are
 * tables of input and expected result that print the input on failure. The tests share no state,
 * so their order does not matter.
 */
#include "mail_test_support.h"

#include "features/mail/application/custom_alias_rules.h"
#include "features/mail/application/mail_compose_draft.h"
#include "features/mail/domain/mail_body_pieces.h"
#include "features/mail/domain/mail_body_text.h"
#include "features/mail/presentation/mail_compose_model.h"
#include "features/mail/presentation/mail_message_model.h"
#include "features/mail/presentation/mail_screen_model.h"
#include "features/mail/presentation/mail_texts.h"

using namespace ostrel::mail;
using namespace ostrel::mail::test;

namespace {

// Turns "no problem" into the word "nothing" so that passing and failing names fit in one table.
// Without rules given, the defaults apply.
std::string problemOf(const QString &name, const api::MailCustomNameRules &rules = {})
{
    return customAliasProblem(name, rules).value_or(QStringLiteral("nothing")).toStdString();
}

// One code comes back even when a name breaks several rules, so the order of the checks is part of
// the behaviour. "shop\n." also ends in a symbol, yet it gives "charset" and not "edge".
TEST(CustomAliasRules, TheFirstFailingRuleNamesTheProblem)
{
    struct Case {
        QString name;
        const char *problem;
    };
    // The default lengths are inclusive: 3 and 32 characters pass, 2 and 33 do not. "agent" is
    // refused as the last part, and also with two parts before it and one after, so
    // "my.shop.agent.box" fails where "shop.agent.box" passes. A name looks generated when two
    // words carry a two-character tail, as in "maple.harbor0k"; a first word of three letters or a
    // tail of three characters passes.
    const Case cases[] = {
        // Required, the character set (no upper case: names come normalised), the lengths.
        {QString(), "required"},
        {QStringLiteral("Shop"), "charset"},
        {QStringLiteral("shop+1"), "charset"},
        {QStringLiteral("shop deals"), "charset"},
        {QStringLiteral("shopé"), "charset"},
        {QStringLiteral("ab"), "too_short"},
        {QStringLiteral("12"), "too_short"},  // before the letter rule
        {QStringLiteral("abc"), "nothing"},
        {QString(33, u'a'), "too_long"},
        {QString(32, u'a'), "nothing"},
        // Whole text: a final line break is no way past the end.
        {QStringLiteral("shop\n"), "charset"},
        {QStringLiteral("shop\n."), "charset"},
        // Edges, separators in a row, a letter.
        {QStringLiteral("-shop"), "edge"},
        {QStringLiteral("shop."), "edge"},
        {QStringLiteral("_shop_"), "edge"},
        {QStringLiteral("shop..deals"), "double_symbol"},
        {QStringLiteral("shop._deals"), "double_symbol"},
        {QStringLiteral("1234"), "no_letter"},
        {QStringLiteral("1.2-3"), "no_letter"},
        // Agents.
        {QStringLiteral("shop.agent"), "agent_suffix"},
        {QStringLiteral("my.shop.agent.box"), "agent_suffix"},
        {QStringLiteral("shop.agent.box"), "nothing"},
        {QStringLiteral("a.b.agent.c.d"), "nothing"},
        // The shapes of the server's random names.
        {QStringLiteral("maple.harbor0k"), "looks_generated"},
        {QStringLiteral("maple.harbor.0k"), "looks_generated"},
        {QStringLiteral("maple0k.harbor"), "looks_generated"},
        {QStringLiteral("maple.harbor"), "nothing"},
        {QStringLiteral("map.harbor0k"), "nothing"},
        {QStringLiteral("maple.harbor0kk"), "nothing"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(problemOf(c.name), c.problem) << c.name.toStdString();
}

// Dots and hyphens are dropped before comparing, so "ad.min" is read as "admin". A reserved name
// has to match as a whole, which lets "admin1" through, while a reserved substring may sit
// anywhere: "my.sup-port" becomes "mysupport" and contains "support".
TEST(CustomAliasRules, ReservedNamesAndSubstringsCompareTheNameWithoutSeparators)
{
    api::MailCustomNameRules rules;
    rules.reservedNames = {QStringLiteral("admin")};
    rules.reservedSubstrings = {QStringLiteral("support")};
    EXPECT_EQ(problemOf(QStringLiteral("ad.min"), rules), "reserved");
    EXPECT_EQ(problemOf(QStringLiteral("ad-min"), rules), "reserved");
    EXPECT_EQ(problemOf(QStringLiteral("admin1"), rules), "nothing");
    EXPECT_EQ(problemOf(QStringLiteral("mysupport.box"), rules), "reserved");
    EXPECT_EQ(problemOf(QStringLiteral("my.sup-port"), rules), "reserved");
    // Limits from the server, each end inclusive.
    rules.minLength = 5;
    // With limits of 5 and 6, four letters are too short, five and six pass, and seven are too
    // long.
    rules.maxLength = 6;
    EXPECT_EQ(problemOf(QStringLiteral("abcd"), rules), "too_short");
    EXPECT_EQ(problemOf(QStringLiteral("abcde"), rules), "nothing");
    EXPECT_EQ(problemOf(QStringLiteral("abcdef"), rules), "nothing");
    EXPECT_EQ(problemOf(QStringLiteral("abcdefg"), rules), "too_long");
    // An empty substring is in every name.
    api::MailCustomNameRules empty;
    empty.reservedSubstrings = {QString()};
    EXPECT_EQ(problemOf(QStringLiteral("anything"), empty), "reserved");
    // The length is checked before the reserved lists, so this name never gets as far as the empty
    // substring.
    EXPECT_EQ(problemOf(QStringLiteral("ab"), empty), "too_short");
}

// Has to run before the rules, which refuse upper case and blanks. Text made of white space alone
// becomes empty, which the rules report as "required". Dots inside the name stay.
TEST(CustomAliasRules, NormalisingTrimsAndLowersTheCase)
{
    EXPECT_EQ(normalizeCustomAlias(QStringLiteral("  Shop.Deals \t")), QStringLiteral("shop.deals"));
    EXPECT_EQ(normalizeCustomAlias(QStringLiteral("\n")), QString());
}

// The two length texts take their numbers from the rules passed in, so they follow the server's
// limits. "taken" is the server's answer and not a result of the local checks. A code without a
// text of its own, the empty one included, gets the general message.
TEST(CustomAliasRules, EachCodeHasItsTextWithTheRulesLimits)
{
    api::MailCustomNameRules rules;
    rules.minLength = 4;
    rules.maxLength = 20;
    const std::pair<const char *, const char *> cases[] = {
        {"required", "Enter a name."},
        {"too_short", "Use at least 4 characters."},
        {"too_long", "Use 20 characters or fewer."},
        {"charset", "Use only lowercase letters, numbers, dots, hyphens and underscores."},
        {"edge", "Start and end with a letter or number."},
        {"double_symbol", "Don't put two symbols in a row."},
        {"no_letter", "Include at least one letter."},
        {"reserved", "This name is reserved. Pick another one."},
        {"agent_suffix", "Names can't end in .agent."},
        {"looks_generated", "This looks like a random address. Pick a different name."},
        {"taken", "This name is already taken."},
        {"mail.alias_limit", "Couldn't create the alias. Try again."},
        {"", "Couldn't create the alias. Try again."},
    };
    for (const auto &[code, text] : cases)
        EXPECT_EQ(customAliasReasonText(QString::fromLatin1(code), rules), QString::fromUtf8(text)) << code;
}

// The order of the steps shows in the results. Script and style blocks go with their content, then
// tags, then entities are decoded: "&lt;b&gt;" has to end as a visible "<b>", which a later tag
// step would remove. Runs of line breaks shrink to two, so three closing paragraphs leave one
// blank line, and the ends are trimmed. A tag runs to the first ">" and needs something inside, so
// "<a<b>c" gives "c" while "x<>y" stays.
TEST(MailBodyText, TagsBreaksAndEntitiesBecomePlainText)
{
    const std::pair<const char *, const char *> cases[] = {
        {"<p>one</p><p>two</p>", "one\n\ntwo"},
        {"a<br/>b", "a\nb"},
        {"a<BR >b<br\t/>c<br>d", "a\nb\nc\nd"},
        {"<script>x</script>y", "y"},
        {"<SCRIPT type=\"a\">x\n<b>no</b>\n</Script>y<script>z</script>", "y"},
        {"<style>p{}</style>text", "text"},
        // The block ends at its first closing tag.
        {"<script>a</script>keep</script>", "keep"},
        // An opening without its end is an ordinary tag, and what follows stays.
        {"<script>never closed", "never closed"},
        {"a <b unclosed", "a <b unclosed"},
        {"x<>y", "x<>y"},
        {"<a<b>c", "c"},
        {"&eacute; &copy;", "&eacute; &copy;"},
        {"&lt;b&gt; &amp; &quot;q&quot; &#39;s&nbsp;x", "<b> & \"q\" 's x"},
        // One pass: an escaped entity reads as the entity.
        {"&amp;lt;", "&lt;"},
        {"&amp;amp;", "&amp;"},
        // Runs of "&", and entities cut short, at the end too.
        {"&&amp;&&lt;&", "&&&<&"},
        {"&am &#3 &nbs &q", "&am &#3 &nbs &q"},
        {"a</p></p></p>b", "a\n\nb"},
        {"a\n\n\n\n\nb", "a\n\nb"},
        {"  <p> padded </p>  ", "padded"},
        {"<img src=\"https://tracker.example/p.gif\">Hi", "Hi"},
        {"", ""},
    };
    for (const auto &[html, text] : cases)
        EXPECT_EQ(mailBodyText(QString::fromUtf8(html)), QString::fromUtf8(text)) << html;
}

// Lengths are counted in QChars, so an emoji counts as two; a cut between them would leave two
// broken halves.
TEST(MailBodyPieces, ALongBodyIsShownInPiecesCutWhereItBreaks)
{
    // Pieces of whole lines up to 8 characters, a longer line whole up to 12: cut before a line
    // break (which the cut stands for); only a run of more than 12 without a break is cut,
    // after its last blank, else anywhere but inside a surrogate pair.
    const struct {
        const char *text;
        // The line break at a cut is in neither neighbour, while a blank at a cut stays at the end
        // of its piece.
        QStringList pieces;
    } cases[] = {
        {"", {}},
        {"short", {"short"}},
        {"exactly8", {"exactly8"}},
        {"one\ntwo\nthree", {"one\ntwo", "three"}},
        {"abcdefghij\nxy", {"abcdefghij", "xy"}},
        {"a\nbcdefghijklm", {"a", "bcdefghijklm"}},
        {"\n\n\nabcdefghij", {"\n\n", "abcdefghij"}},
        {"one two three four", {"one two ", "three four"}},
        {"abcdefghijklmnopqrst", {"abcdefghijkl", "mnopqrst"}},
        {"abcdefghijk\U0001F600xyz", {"abcdefghijk", "\U0001F600xyz"}},
    };
    // With 8 and 12, "one\ntwo" has 7 characters and a further "\nthree" would make 13, so the cut
    // falls there. "one two three four" is one line of 18: its first 12 characters are "one two
    // thre", so it is cut after the blank behind "two". In the emoji case the pair takes places 12
    // and 13, so the cut moves back to 11.
    for (const auto &c : cases)
        EXPECT_EQ(mailBodyPieces(QString::fromUtf8(c.text), 8, 12), c.pieces) << c.text;

    // Three paragraphs of 3,600 characters show as three paragraphs, each in one piece.
    QStringList paragraphs;
    for (const char *word : {"alpha ", "bravo ", "delta "})
        paragraphs << QString::fromLatin1(word).repeated(600);
    // Uses the default lengths: a paragraph is not split, and no two of them share a piece.
    EXPECT_EQ(mailBodyPieces(paragraphs.join(QLatin1Char('\n'))), paragraphs);

    // A 1 MiB body without a break: every piece within the bound, nothing lost.
    const QString endless(1 << 20, QLatin1Char('x'));
    const QStringList pieces = mailBodyPieces(endless);
    ASSERT_GT(pieces.size(), 1);
    qsizetype total = 0;
    for (const QString &piece : pieces) {
        EXPECT_LE(piece.size(), kMailBodyRunLength);
        total += piece.size();
    }
    // The sum matches exactly because this body has no line breaks; a cut at a line break would
    // drop one character.
    EXPECT_EQ(total, endless.size());
}

// A reply goes out from the user's own address to the other side, and which field holds which
// depends on the direction.
TEST(MailReply, SubjectsAndAddressesFollowTheDirection)
{
    api::MailMessageDetail inbound;
    inbound.fromAddr = QStringLiteral("shop@example.com");
    inbound.toAddr = QStringLiteral("shop.deals@relay.ostrel.app");
    // An existing "Re:" is recognised in either case and without a blank after it, so it is not
    // doubled. The colon counts: "Reply" still gets the prefix, and so does "Fwd:".
    const std::pair<const char *, const char *> subjects[] = {
        {"Re: hello", "Re: hello"}, {"RE: hello", "RE: hello"}, {"re:x", "re:x"},
        {"Fwd: hello", "Re: Fwd: hello"}, {"", "Re: "}, {"Reply", "Re: Reply"},
    };
    for (const auto &[subject, reply] : subjects) {
        inbound.subject = QString::fromUtf8(subject);
        EXPECT_EQ(mailReplyDraft(inbound).subject, QString::fromUtf8(reply)) << subject;
    }
    const MailComposeDraft toSender = mailReplyDraft(inbound);
    EXPECT_EQ(toSender.fromAlias, inbound.toAddr);
    EXPECT_EQ(toSender.to, inbound.fromAddr);

    api::MailMessageDetail outbound = inbound;
    outbound.direction = QStringLiteral("outbound");
    outbound.fromAddr = QStringLiteral("shop.deals@relay.ostrel.app");
    outbound.toAddr = QStringLiteral("help@example.com");
    const MailComposeDraft again = mailReplyDraft(outbound);
    // Nothing is swapped for a sent message: a reply writes to the same recipient again, not to
    // the user's own alias.
    EXPECT_EQ(again.fromAlias, outbound.fromAddr);
    EXPECT_EQ(again.to, outbound.toAddr);
}

// An unset member leaves no key in the map and comes back unset, so the round trip gives an equal
// draft. A value that is not a map gives no draft at all, which differs from a draft with empty
// members.
TEST(MailComposeDraft, TravelsAsAMapAndOnlyAMapIsADraft)
{
    const MailComposeDraft draft{QStringLiteral("a@relay.ostrel.app"), QStringLiteral("b@example.com"), std::nullopt};
    const QVariant carried = draft.toVariant();
    EXPECT_EQ(MailComposeDraft::fromVariant(carried), draft);
    EXPECT_FALSE(carried.toMap().contains(QStringLiteral("subject")));
    EXPECT_EQ(MailComposeDraft::fromVariant(QStringLiteral("not a draft")), std::nullopt);
    EXPECT_EQ(MailComposeDraft::fromVariant(QVariant()), std::nullopt);
    // Members that are not texts stay empty.
    const auto odd = MailComposeDraft::fromVariant(QVariantMap{{QStringLiteral("to"), 5}});
    ASSERT_TRUE(odd);
    // QVariant would readily turn 5 into the text "5", so the member's type has to be checked and
    // not just converted.
    EXPECT_EQ(odd->to, std::nullopt);
}

// A megabyte is 1,048,576 bytes here, so 1,572,864 bytes give 1.5. There is no larger unit: 1024
// megabytes stay "1024.0MB". The address check wants text before the "@", and a dot after it with
// text on both sides.
TEST(MailFigures, StorageInMegabytesAndTheRecipientShape)
{
    EXPECT_EQ(mailStorageFigure(1572864), QStringLiteral("1.5MB"));
    EXPECT_EQ(mailStorageFigure(0), QStringLiteral("0.0MB"));
    EXPECT_EQ(mailStorageFigure(1048576LL * 1024), QStringLiteral("1024.0MB"));
    EXPECT_TRUE(mailLooksLikeAddress(QStringLiteral("a@b.c")));
    EXPECT_TRUE(mailLooksLikeAddress(QStringLiteral("x a@b.c")));  // not anchored
    EXPECT_FALSE(mailLooksLikeAddress(QStringLiteral("a@bc")));
    EXPECT_FALSE(mailLooksLikeAddress(QStringLiteral("@b.c")));
    EXPECT_FALSE(mailLooksLikeAddress(QStringLiteral("a@b.")));
}

// The current time is passed in, so the result does not depend on the day the test runs.
TEST(MailTimes, TodayShowsTheTimeOtherDaysTheDate)
{
    const QDateTime now(QDate(2026, 5, 12), QTime(18, 0));
    EXPECT_EQ(mailListTime(std::nullopt, now), QString());
    const QString today = mailListTime(QDateTime(QDate(2026, 5, 12), QTime(9, 5)), now);
    EXPECT_TRUE(today.contains(QStringLiteral("09:05")) || today.contains(QStringLiteral("9:05"))) << today.toStdString();
    // Same day and month but a year earlier: the whole date decides what counts as today, and the
    // list leaves the year out.
    EXPECT_EQ(mailListTime(QDateTime(QDate(2025, 5, 12), QTime(9, 5)), now), QStringLiteral("May 12"));
    // A missing time shows as a dash here, whereas the list shows nothing.
    EXPECT_EQ(mailReceivedTime(std::nullopt), QStringLiteral("—"));
    // Compares just the date part, so the form of the time after it is left open.
    EXPECT_TRUE(mailReceivedTime(QDateTime(QDate(2026, 5, 12), QTime(9, 5))).startsWith(QStringLiteral("May 12, 2026 ")));
}

}  // namespace
