/*
 * Pins which patterns SafePattern accepts, what its search finds, and that matching time does not
 * explode on nested repeats. compile gives an empty result for a pattern it refuses, so callers
 * must test that result before they search.
 */
#include "util/safe_pattern.h"

#include <gtest/gtest.h>

using namespace ostrel::api;

TEST(SafePattern, FindsWhatAJavaScriptPatternFinds)
{
    struct Row {
        const char *pattern;
        const char *text;
        bool found;
    };
    // A pattern may match anywhere unless it is anchored, so "abc" is found in "xxabcxx". A dot
    // does not match a newline, and "x{" takes the brace literally because no count follows.
    // "(a*)*b" repeats a group that can match nothing and must still end. "a|" has an empty
    // alternative, so it is found even in "zzz".
    const std::vector<Row> rows{
        {"^[A-Za-z0-9_-]{1,32}$", "spring_25-x", true},
        {"^[A-Za-z0-9_-]{1,32}$", "", false},
        {"^[A-Za-z0-9_-]{1,32}$", "with space", false},
        {"abc", "xxabcxx", true},
        {"^abc", "xabc", false},
        {"abc$", "abcx", false},
        {"a.c", "a\nc", false},
        {"a.c", "a-c", true},
        {"\\d{3}", "ab123", true},
        {"\\d{3}", "ab12", false},
        {"^\\w+$", "under_score9", true},
        {"^\\S+$", "no space", false},
        {"^[^0-9]+$", "letters", true},
        {"^[^0-9]+$", "lett3rs", false},
        {"^(?:cat|dog)s?$", "dogs", true},
        {"^(cat|dog)s?$", "cow", false},
        {"^a{2,}$", "a", false},
        {"^a{2,}$", "aaaa", true},
        {"^a{0}b$", "b", true},
        {"\\bend\\b", "the end.", true},
        {"\\bend\\b", "ending", false},
        {"\\Bend", "ending", false},
        {"x{", "ax{", true},
        {"^[\\]\\-]+$", "]-]", true},
        {"^[a-]+$", "a-a", true},
        {"^\\x41\\u0042$", "AB", true},
        {"^.+?$", "lazy", true},
        {"(a*)*b", "aaab", true},
        {"^$", "", true},
        {"a|", "zzz", true},
    };
    for (const Row &row : rows) {
        const auto pattern = SafePattern::compile(QString::fromUtf8(row.pattern));
        ASSERT_TRUE(pattern) << row.pattern;
        EXPECT_EQ(pattern->search(QString::fromUtf8(row.text)), row.found) << row.pattern << " on " << row.text;
    }
}

TEST(SafePattern, RefusesWhatItDoesNotEvaluate)
{
    // Nested counts multiply: three levels of 1000 ask for 10^9 copies of one letter, which is
    // refused although each count is below the 1001 refused on its own.
    for (const char *pattern : {"(a)\\1", "(?=a)", "(?!a)", "(?<=a)b", "(?<name>a)", "a**", "*a", "(a", "a)", "[a",
                                "[z-a]", "a{3,2}", "\\", "\\p{L}", "a{1001}", "((((a{1000}){1000}){1000}))", "^*"})
        EXPECT_FALSE(SafePattern::compile(QString::fromUtf8(pattern))) << pattern;
    // Length alone is a reason to refuse, even for 1001 plain letters.
    EXPECT_FALSE(SafePattern::compile(QString(1001, QLatin1Char('a'))));
}

// Patterns that make a backtracking engine take exponential time finish here at once; there
// is no timing assertion, a hang would time the test out.
TEST(SafePattern, PathologicalPatternsStayLinear)
{
    const QString many(20000, QLatin1Char('a'));
    EXPECT_FALSE(SafePattern::compile("^(a+)+$")->search(many + "!"));
    EXPECT_FALSE(SafePattern::compile("^(a|aa)*$")->search(many + "b"));
    EXPECT_TRUE(SafePattern::compile("(a|a)*b")->search(many + "b"));
    // The fifty optional letters may all match nothing, but the fifty after them are required: 49
    // characters fail and 50 succeed.
    EXPECT_FALSE(SafePattern::compile("^(a?){50}a{50}$")->search(QString(49, QLatin1Char('a'))));
    EXPECT_TRUE(SafePattern::compile("^(a?){50}a{50}$")->search(QString(50, QLatin1Char('a'))));
}
