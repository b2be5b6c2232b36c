/*
 * Tests for the print-data helpers: reading a record's copy count, splitting a JSON array of
 * records into pages, accepting input text, reading and writing text members, and the styled text
 * and item count of a page. Each test builds its Json::Value input through ParseJson and checks
 * one helper's result directly. The tests share no state and need no order among themselves.
 */
#include "print/PrintJob.h"

#include <gtest/gtest.h>
#include <json/reader.h>

using namespace vantrix;

namespace {

// Parses with the Json::Reader API. A parse failure is reported as a test failure tagged with the
// text, but the value is still returned so the caller's own checks run.
Json::Value ParseJson(const std::string& text) {
    Json::Value v;
    Json::Reader reader;
    EXPECT_TRUE(reader.parse(text, v)) << text;
    return v;
}

// Seven objects whose "n" member holds their index as a string, so a page's contents can be
// checked by position.
Json::Value SevenRecords() {
    return ParseJson(R"([{"n":"0"},{"n":"1"},{"n":"2"},{"n":"3"},{"n":"4"},{"n":"5"},{"n":"6"}])");
}

} // namespace

TEST(PrintJob, RecordCopiesFromTheCopiesMember) {
    struct Case {
        const char* page;
        int copies;
    } cases[] = {
        {R"({"$打印份数$":5})", 5},
        {R"({"$打印份数$":"5"})", 5},
        {R"({"$打印份数$":"+5"})", 5},
        {R"({"$打印份数$":"0005"})", 5},
        {R"({"$打印份数$":0})", 1},
        {R"({"$打印份数$":-3})", 1},
        {R"({"$打印份数$":"0"})", 1},
        {R"({"$打印份数$":"-3"})", 1},
        {R"({"$打印份数$":"+"})", 1},
        {R"({"$打印份数$":"-"})", 1},
        {R"({"$打印份数$":""})", 1},
        {R"({"$打印份数$":1500})", 999},
        {R"({"$打印份数$":"1500"})", 999},
        {R"({"$打印份数$":999})", 999},
        {R"({"$打印份数$":"99999999999999999999"})", 999},
        {R"({"$打印份数$":"-99999999999999999999"})", 1},
        {R"({"$打印份数$":9223372036854775807})", 999},
        {R"({"$打印份数$":18446744073709551615})", 1}, // unsigned beyond the signed range
        {R"({"$打印份数$":"12a"})", 1},
        {R"({"$打印份数$":"1 2"})", 1},
        {R"({"$打印份数$":" 5"})", 1},
        {R"({"$打印份数$":2.0})", 1},
        {R"({"$打印份数$":true})", 1},
        {R"({"$打印份数$":null})", 1},
        {R"({"$打印份数$":[5]})", 1},
        {R"({"other":5})", 1},
        {R"([{"$打印份数$":5}])", 1}, // ignored on an array page
        {"null", 1},
    };
    // The cases pin the copy rules. An integer, or a string of decimal digits with an optional
    // plus sign and leading zeros, is read. Results below 1 give 1, and so do a bare sign, an
    // empty string, text with letters or spaces, a double, a boolean, null, an array, a missing
    // member and any page that is not an object. Values above 999, including a 20-digit string,
    // clamp to 999.
    for (const Case& c : cases) {
        PrintDataPage page;
        page.data = ParseJson(c.page);
        EXPECT_EQ(GetRecordCopies(page), c.copies) << c.page;
    }
}

TEST(PrintJob, GroupsRecordsIntoPagesOfThePaper) {
    std::vector<PrintDataPage> pages;
    // Two columns by two rows put four records on each page: seven records give pages of 4 and 3,
    // and the second page starts at record 4.
    GroupPrintRecords(SevenRecords(), 2, 2, pages);
    ASSERT_EQ(pages.size(), 2u);
    ASSERT_TRUE(pages[0].data.isArray());
    EXPECT_EQ(pages[0].data.size(), 4u);
    EXPECT_EQ(pages[1].data.size(), 3u);
    EXPECT_EQ(pages[1].data[0]["n"].asString(), "4");
    EXPECT_EQ(pages[1].data[2]["n"].asString(), "6");

    pages.clear();
    // With one record per page, each page holds the record itself as an object rather than a
    // one-element array.
    GroupPrintRecords(SevenRecords(), 1, 1, pages);
    ASSERT_EQ(pages.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        ASSERT_TRUE(pages[i].data.isObject());
        EXPECT_EQ(pages[i].data["n"].asString(), std::to_string(i));
    }

    // Three columns, one row; a zero row count counts as one.
    for (int rows : {1, 0}) {
        pages.clear();
        GroupPrintRecords(SevenRecords(), 3, rows, pages);
        ASSERT_EQ(pages.size(), 3u);
        EXPECT_EQ(pages[0].data.size(), 3u);
        EXPECT_EQ(pages[1].data.size(), 3u);
        EXPECT_EQ(pages[2].data.size(), 1u);
    }

    // Elements that are not objects keep their place.
    pages.clear();
    // Non-object elements are grouped like records: three elements at two per page give two pages,
    // with the number and the string at positions 0 and 1.
    GroupPrintRecords(ParseJson(R"([1,"x",{"a":"b"}])"), 2, 1, pages);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].data[1].asString(), "x");
    pages.clear();
    GroupPrintRecords(ParseJson(R"([1,"x"])"), 1, 1, pages);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].data.asInt(), 1);

    pages.clear();
    // A null record set yields no pages at all.
    GroupPrintRecords(Json::Value(), 2, 2, pages);
    EXPECT_TRUE(pages.empty());
}

TEST(PrintJob, ParsesOnlyArraysAndNull) {
    struct Case {
        std::string text;
        bool ok;
    } cases[] = {
        {R"([{"a":"1"}])", true},
        {"[]", true},
        {"null", true},
        {R"({"a":"1"})", false},
        {R"("text")", false},
        {"12", false},
        {"true", false},
        {R"([{"a":)", false},
        {"", false},
        {std::string(100000, '['), false},
    };
    for (const Case& c : cases) {
        // The records start as an object, so a successful parse must replace them with an array or
        // null. On failure only a non-empty error message is checked, including for the 100000
        // opening brackets.
        Json::Value records(Json::objectValue);
        std::string error;
        EXPECT_EQ(ParsePrintData(c.text, records, error), c.ok) << c.text.substr(0, 20);
        if (c.ok)
            EXPECT_TRUE(records.isArray() || records.isNull());
        else
            EXPECT_FALSE(error.empty());
    }
}

TEST(PrintJob, MemberTextByRowAndType) {
    const Json::Value object = ParseJson(R"({"a":"甲","n":123,"e":"","z":null})");
    const Json::Value array = ParseJson(R"([{"a":"r0"},{"a":"r1"},{"a":"r2"}])");
    const Json::Value mixed = ParseJson(R"([{"a":"r0"},"text",null,5])");
    struct Case {
        const Json::Value* page;
        unsigned row;
        const char16_t* name;
        bool found;
        const char* text;
    } cases[] = {
        {&object, 0, u"a", true, "甲"},     {&object, 0, u"e", true, ""},
        {&object, 0, u"n", false, nullptr}, // a number is not a text
        {&object, 0, u"z", false, nullptr}, {&object, 0, u"missing", false, nullptr},
        {&object, 1, u"a", false, nullptr}, {&array, 0, u"a", true, "r0"},
        {&array, 2, u"a", true, "r2"},      {&array, 3, u"a", false, nullptr},
        {&mixed, 1, u"a", false, nullptr},  {&mixed, 2, u"a", false, nullptr},
        {&mixed, 3, u"a", false, nullptr},
    };
    // Only string members are found, an empty one included; a number, null or missing member
    // fails. An object page answers only row 0, an array page indexes its rows, and rows past the
    // end or elements that are not objects fail.
    for (const Case& c : cases) {
        // "unchanged" is a sentinel: a failed lookup must leave both outputs as they were, and a
        // successful one must replace them.
        std::string text = "unchanged";
        const QString name = QString::fromUtf16(c.name);
        EXPECT_EQ(GetMemberText(*c.page, c.row, name, text), c.found) << name.toStdString();
        EXPECT_EQ(text, c.found ? c.text : "unchanged") << name.toStdString();
        QString wide = QStringLiteral("unchanged");
        EXPECT_EQ(GetMemberTextW(*c.page, c.row, name, wide), c.found);
        EXPECT_EQ(wide, c.found ? QString::fromUtf8(c.text) : QStringLiteral("unchanged"));
    }
    const Json::Value nullPage;
    std::string text;
    EXPECT_FALSE(GetMemberText(nullPage, 0, QStringLiteral("a"), text));
    // A null page and a plain number find nothing.
    EXPECT_FALSE(GetMemberText(ParseJson("12"), 0, QStringLiteral("a"), text));
}

TEST(PrintJob, SetMemberTextChangesTheFirstRecordInPlace) {
    Json::Value array = ParseJson(R"([{"a":"r0","b":"x"},{"a":"r1"}])");
    // On an array page only the first record changes; its other members, later records and the
    // array's length are kept.
    ASSERT_TRUE(SetMemberText(array, QStringLiteral("a"), QStringLiteral("新")));
    EXPECT_EQ(array[0]["a"].asString(), "新");
    EXPECT_EQ(array[0]["b"].asString(), "x");
    EXPECT_EQ(array[1]["a"].asString(), "r1");
    EXPECT_EQ(array.size(), 2u);

    Json::Value object = ParseJson(R"({"a":1})");
    ASSERT_TRUE(SetMemberText(object, QStringLiteral("a"), QStringLiteral("t")));
    EXPECT_EQ(object["a"].asString(), "t");

    // A null value becomes an object holding the new member.
    Json::Value null;
    ASSERT_TRUE(SetMemberText(null, QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_EQ(null["k"].asString(), "v");

    // An empty array, an array whose first element is not an object, a number and a string are
    // refused, and the page still compares equal to its copy from before the call.
    for (const char* refused : {"[]", R"(["text",{"a":"b"}])", "5", R"("s")"}) {
        Json::Value page = ParseJson(refused);
        const Json::Value before = page;
        EXPECT_FALSE(SetMemberText(page, QStringLiteral("a"), QStringLiteral("v"))) << refused;
        EXPECT_EQ(page, before);
    }
}

TEST(PrintJob, PageTextIsStyledAndItemsCountPagesTimesCopies) {
    PrintDataPage page;
    page.data = ParseJson(R"({"名称":"甲","n":"1"})");
    // The expected text shows the styled layout: members in key order, so "n" comes before the
    // other key, a three-space indent, " : " separators and a trailing newline. Parsing it back
    // gives the same value.
    const std::string text = PageText(page);
    EXPECT_EQ(text, "{\n   \"n\" : \"1\",\n   \"名称\" : \"甲\"\n}\n");
    EXPECT_EQ(ParseJson(text), page.data);

    // Three pages of two copies make 3 × 2 = 6 items.
    EXPECT_EQ(PrintItemCount(3, 2), 6);
    EXPECT_EQ(PrintItemPage(3, 2), 1);
    EXPECT_EQ(PrintItemCopy(3, 2), 1);
}
