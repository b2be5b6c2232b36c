#include "model/JsonWriter.h"

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/writer.h>

using vantrix::WriteStyledJson;

namespace {

Json::Value parse(const std::string& text) {
    Json::Value v;
    Json::Reader reader;
    EXPECT_TRUE(reader.parse(text, v)) << text;
    return v;
}

} // namespace

// For ASCII documents the layout must be exactly that of Json::StyledWriter.
TEST(JsonWriter, MatchesStyledWriterLayout) {
    const char* docs[] = {
        "null",
        "[]",
        "{}",
        R"([1, 2, 3])",
        R"({"a":1,"b":[1,2,{"c":null}],"d":{"e":"x\"y\\z\n\t\u0001"},"f":1.5,"g":true,"h":-7})",
        R"([{"name":"A","value":"1"},{"name":"B","value":"2"}])",
        R"(["aaaaaaaaaaaaaaaaaaaa","bbbbbbbbbbbbbbbbbbbbbbb","ccccccccccccccccccccccccc","dddd"])",
        R"([[],{},[1],[2,3]])",
        R"({"big":18446744073709551615,"neg":-9223372036854775808,"real":0.1,"whole":2.0})",
        R"([1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25])",
    };
    Json::StyledWriter reference;
    for (const char* doc : docs) {
        Json::Value v = parse(doc);
        EXPECT_EQ(WriteStyledJson(v), reference.write(v)) << doc;
    }
}

TEST(JsonWriter, WritesChineseAsPlainUtf8) {
    Json::Value row(Json::objectValue);
    row["品名"] = "苹果";
    row["$打印份数$"] = "3";
    row["emoji"] = "\xF0\x9F\x98\x80";
    Json::Value doc(Json::arrayValue);
    doc.append(row);
    std::string out = WriteStyledJson(doc);
    EXPECT_NE(out.find("\"品名\" : \"苹果\""), std::string::npos) << out;
    EXPECT_NE(out.find("\xF0\x9F\x98\x80"), std::string::npos);
    EXPECT_EQ(out.find("\\u"), std::string::npos) << out;
    EXPECT_EQ(parse(out), doc);
}

// The compact form is Json::FastWriter's layout without its trailing newline, with non-ASCII
// text kept as UTF-8.
TEST(JsonWriter, CompactMatchesFastWriterLayout) {
    const char* docs[] = {
        "null",
        "[]",
        "{}",
        R"({"a":1,"b":[1,2,{"c":null}],"d":{"e":"x\"y\\z\n\t\u0001"},"f":1.5,"g":true,"h":-7})",
        R"([{"name":"A","value":"1"},{"name":"B","value":""}])",
        R"({"big":18446744073709551615,"neg":-9223372036854775808,"real":0.1,"whole":2.0})",
    };
    Json::FastWriter reference;
    for (const char* doc : docs) {
        Json::Value v = parse(doc);
        std::string expected = reference.write(v);
        ASSERT_EQ(expected.back(), '\n');
        expected.pop_back();
        EXPECT_EQ(vantrix::WriteCompactJson(v), expected) << doc;
    }
    Json::Value row(Json::objectValue);
    row["品名"] = "苹果 \"红\"";
    row[std::string("a\0b", 3)] = "";
    const std::string out = vantrix::WriteCompactJson(row);
    EXPECT_EQ(out, std::string("{\"a\\u0000b\":\"\",\"品名\":\"苹果 \\\"红\\\"\"}"));
    EXPECT_EQ(parse(out), row);
}
