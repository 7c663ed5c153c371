#include "util/json_parse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ostrel::api;

namespace {

std::vector<std::string> keysOf(const Json &object)
{
    std::vector<std::string> keys;
    for (const auto &[key, value] : object.items())
        keys.push_back(key);
    return keys;
}

// The document is the one the stock ordered parser builds, for narrow objects and for wide
// ones (where repeated names are found by an index).
TEST(JsonParse, TheDocumentIsTheStockOrderedOne)
{
    std::string wide = "{";
    for (int i = 0; i < 3000; ++i)
        wide += "\"k" + std::to_string(i % 2000) + "\":" + std::to_string(i) + ",";
    wide += "\"k5\":{\"again\":[1,{\"b\":2,\"a\":1,\"b\":3}]},\"last\":null}";
    const std::vector<std::string> texts{
        R"({"z":1,"a":2,"m":{"y":[1,2,{"b":true}],"x":"t"}})",
        R"({"a":1,"b":2,"a":{"c":3},"b":[4]})",
        R"([{"a":1},{"a":2,"a":3},[],{},"s",1.5,-3,18446744073709551615,null,false])",
        "\"bare\"",
        wide,
    };
    for (const std::string &text : texts) {
        SCOPED_TRACE(text.substr(0, 80));
        const Json ours = parseJson(QByteArray::fromStdString(text));
        const Json stock = Json::parse(text);
        EXPECT_EQ(ours, stock);
        EXPECT_EQ(ours.dump(), stock.dump()) << "member order or number kinds differ";
    }
    const Json parsed = parseJson(QByteArray::fromStdString(wide));
    ASSERT_EQ(parsed.size(), 2001u);
    EXPECT_EQ(keysOf(parsed).front(), "k0");
    EXPECT_EQ(parsed["k4"], 2004);  // the last value, in the first place
    EXPECT_EQ(parsed["k5"]["again"][1].dump(), R"({"b":3,"a":1})");
    EXPECT_TRUE(parsed["k1999"].is_number_integer());
}

TEST(JsonParse, MalformedTextFailsAsTheStockParserDoes)
{
    for (const char *text : {"", "{", "{\"a\":}", "[1,]", "{\"a\":1} x", "nul", "\"\\u12\""}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(parseJson(QByteArray(text)), Json::parse_error);
        EXPECT_FALSE(parseJsonOrNone(QByteArray(text)));
    }
    EXPECT_EQ(parseJsonOrNone(QByteArrayLiteral("{\"a\":1}")), Json({{"a", 1}}));
}

// A number past the range of a double is a malformed text too, not an error of another kind
// that readers catching parse_error let through.
TEST(JsonParse, ANumberPastTheRangeIsMalformedText)
{
    for (const char *text : {"6E6666", "{\"cost\":-1e999}", "[1e400]"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(parseJson(QByteArray(text)), Json::parse_error);
        EXPECT_FALSE(parseJsonOrNone(QByteArray(text)));
    }
}

}  // namespace
