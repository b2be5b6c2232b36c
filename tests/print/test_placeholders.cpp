#include "print/Placeholders.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/writer.h>
#include <random>

using namespace vantrix;

namespace {

Json::Value ParseJson(const char* text) {
    Json::Value v;
    Json::Reader reader;
    EXPECT_TRUE(reader.parse(text, v));
    return v;
}

QString Fill(const QString& format, const QString& key, const char* json) {
    QString out = QStringLiteral("untouched");
    EXPECT_TRUE(ReplacePlaceholders(format, key, ParseJson(json), out));
    return out;
}

} // namespace

TEST(Placeholders, FillsFromRecord) {
    struct Case {
        const char16_t* format;
        const char16_t* key;
        const char* record;
        const char16_t* expected;
    } cases[] = {
        {u"Batch {0}", u"batch", R"({"batch":"A12"})", u"Batch A12"},
        {u"Batch {0}", u"batch", R"({"batch":12})", u"Batch "},
        {u"{ 0 }-{0}", u"k", R"({"k":"x"})", u"x-x"},
        {u"{\"a\"} and {\"b\"}", u"", R"({"a":"1"})", u"1 and "},
        {u"plain text", u"k", R"({"k":"v"})", u"plain text"},
        {u"{} {\"\"} {0", u"k", R"({"k":"v"})", u"{} {\"\"} {0"},
        // An empty key turns {0} into {""}, which is no placeholder.
        {u"[{0}]", u"", R"({"":"v"})", u"[{\"\"}]"},
        // An inserted value that looks like a placeholder is found first for b.
        {u"{\"a\"} {\"b\"}", u"", R"({"a":"{\"b\"}","b":"Z"})", u"Z {\"b\"}"},
        // Spaces around the quoted name; a name may hold braces.
        {u"<{ \"a b\"\t}|{\"x}\"}>", u"", R"({"a b":"1","x}":"2"})", u"<1|2>"},
        // Nested braces: the match starts at the last brace before the 0.
        {u"{{0}}", u"k", R"({"k":"v"})", u"{v}"},
        // Booleans, nulls and nested values do not bind.
        {u"[{\"a\"}{\"b\"}{\"c\"}]", u"", R"({"a":true,"b":null,"c":{"d":"e"}})", u"[]"},
        // A record that is not an object binds nothing.
        {u"[{0}]", u"k", R"(["v"])", u"[]"},
        // The result ends at the first NUL of the filled text.
        {u"a{0}b", u"k", "{\"k\":\"x\\u0000y\"}", u"ax"},
        // Ideographic space counts as white space, as in ECMAScript.
        {u"{\u30000\u3000}", u"k", R"({"k":"v"})", u"v"},
        {u"{\u3000\"k\"\u3000}", u"", R"({"k":"v"})", u"v"},
        // Other ECMAScript spaces: no-break space, line separator, BOM.
        {u"{\u00A00\u2028}{\uFEFF0}", u"k", R"({"k":"v"})", u"vv"},
        // A letter is not white space.
        {u"{x0}", u"k", R"({"k":"v"})", u"{x0}"},
        {u"中{0}文", u"名", R"({"名":"值"})", u"中值文"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.format).toStdString());
        EXPECT_EQ(Fill(QString::fromUtf16(c.format), QString::fromUtf16(c.key), c.record),
                  QString::fromUtf16(c.expected));
    }
}

TEST(Placeholders, HasPlaceholders) {
    EXPECT_TRUE(HasPlaceholders(u"{0 }"_qs));
    EXPECT_TRUE(HasPlaceholders(u"text {\"name\"}"_qs));
    EXPECT_TRUE(HasPlaceholders(u"{\u30000}"_qs));
    EXPECT_FALSE(HasPlaceholders(u"{0"_qs));
    EXPECT_FALSE(HasPlaceholders(u"{}"_qs));
    EXPECT_FALSE(HasPlaceholders(u"{\"\"}"_qs));
    EXPECT_FALSE(HasPlaceholders(u"{00}"_qs));
    EXPECT_FALSE(HasPlaceholders(QString()));
}

TEST(Placeholders, LongTextsDoNotRecurse) {
    // A regex engine recursing per character overflows the stack on texts like these.
    const QString spaces = QString(200000, QChar(u' '));
    const QString format = u"{"_qs + spaces + u"0"_qs + spaces + u"}"_qs;
    EXPECT_TRUE(HasPlaceholders(format));
    EXPECT_EQ(Fill(format, u"k"_qs, R"({"k":"v"})"), u"v"_qs);
    const QString name = u"{\""_qs + QString(200000, QChar(u'n')) + u"\"}"_qs;
    EXPECT_TRUE(HasPlaceholders(name));
    EXPECT_EQ(Fill(name + u"!"_qs, u""_qs, "{}"), u"!"_qs);
}

TEST(Placeholders, Rows) {
    const Json::Value object = ParseJson(R"({"k":"o"})");
    const Json::Value array = ParseJson(R"([{"k":"r0"},{"k":"r1"},{"k":"r2"}])");
    QString out = u"kept"_qs;
    EXPECT_FALSE(ReplacePlaceholdersForRow(u"{0}"_qs, u"k"_qs, object, 1, out));
    EXPECT_FALSE(ReplacePlaceholdersForRow(u"{0}"_qs, u"k"_qs, array, 3, out));
    EXPECT_EQ(out, u"kept"_qs);
    EXPECT_TRUE(ReplacePlaceholdersForRow(u"{0}"_qs, u"k"_qs, object, 0, out));
    EXPECT_EQ(out, u"o"_qs);
    EXPECT_TRUE(ReplacePlaceholdersForRow(u"{0}"_qs, u"k"_qs, array, 2, out));
    EXPECT_EQ(out, u"r2"_qs);
    EXPECT_TRUE(ReplacePlaceholdersForRow(u"[{0}]"_qs, u"k"_qs, Json::Value(), 0, out));
    EXPECT_EQ(out, u"[]"_qs);
    EXPECT_FALSE(ReplacePlaceholdersForRow(u"{0}"_qs, u"k"_qs, Json::Value(5), 0, out));

    QString text = u"kept"_qs;
    std::string utf8 = "kept";
    EXPECT_TRUE(GetRowValueText(array, 1, u"k"_qs, text));
    EXPECT_EQ(text, u"r1"_qs);
    EXPECT_TRUE(GetRowValueUtf8(object, 0, u"k"_qs, utf8));
    EXPECT_EQ(utf8, "o");
    // A row whose element is not an object, a number member, a missing row.
    const Json::Value mixed = ParseJson(R"(["x",{"k":5}])");
    text = u"kept"_qs;
    EXPECT_FALSE(GetRowValueText(mixed, 0, u"k"_qs, text));
    EXPECT_FALSE(GetRowValueText(mixed, 1, u"k"_qs, text));
    EXPECT_FALSE(GetRowValueText(mixed, 2, u"k"_qs, text));
    EXPECT_FALSE(GetRecordValueText(Json::Value(), u"k"_qs, text));
    EXPECT_EQ(text, u"kept"_qs);
}

// Random format strings over the characters that matter, filled by us and by a reference built
// on Python's regular expressions.
TEST(Placeholders, AgreesWithPythonRegex) {
    if (!testsupport::haveProgram(u"python3"_qs))
        GTEST_SKIP() << "python3 not found";
    const char16_t alphabet[] = u"{}\"0 \u3000\t\u00A0akx";
    const QStringList keys = {u"k"_qs, u"a"_qs, u""_qs};
    std::mt19937 random(42);
    Json::Value input;
    input["record"] = ParseJson(R"({"k":"V","a":"{\"k\"}","x":5,"":"E","0":"Z"})");
    std::vector<std::pair<QString, QString>> cases;
    for (int i = 0; i < 3000; ++i) {
        QString format;
        const int length = static_cast<int>(random() % 24);
        for (int j = 0; j < length; ++j)
            format += QChar(alphabet[random() % (std::size(alphabet) - 1)]);
        const QString key = keys[static_cast<int>(random() % 3)];
        cases.emplace_back(format, key);
        Json::Value c;
        c["format"] = format.toStdString();
        c["key"] = key.toStdString();
        input["cases"].append(c);
    }
    const auto result = testsupport::runProcess(
        u"python3"_qs, {QStringLiteral(QVR_TEST_DATA_DIR "/placeholders_oracle.py")},
        QByteArray::fromStdString(Json::FastWriter().write(input)));
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const Json::Value expected = ParseJson(result.out.constData());
    ASSERT_EQ(expected.size(), cases.size());
    int mismatches = 0;
    for (size_t i = 0; i < cases.size() && mismatches < 10; ++i) {
        const auto& [format, key] = cases[i];
        const Json::Value& e = expected[static_cast<Json::ArrayIndex>(i)];
        QString filled;
        ReplacePlaceholders(format, key, input["record"], filled);
        const QString want = QString::fromStdString(e[1].asString());
        if (HasPlaceholders(format) != e[0].asBool() || filled != want) {
            ++mismatches;
            ADD_FAILURE() << "format '" << format.toStdString() << "' key '" << key.toStdString()
                          << "': got '" << filled.toStdString() << "', want '" << want.toStdString()
                          << "'";
        }
    }
}
