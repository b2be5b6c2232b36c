/*
 * Tests building a parameterised WHERE clause from condition rows, wrapping a query with that
 * clause, quoting identifiers, and listing the comparisons offered for each type code. The main
 * table runs BuildWhereClause over rows checked against a fixed field map. Each case expects
 * either SQL with one parameter per placeholder, typed by the field's code, or a failure status
 * with no SQL and no parameters.
 */
#include "data/QueryScheme.h"

#include <gtest/gtest.h>

using namespace vantrix;

namespace {

// Maps field names to the type codes the builder attaches to parameters. Lookup is exact, so a
// name in another letter case counts as unknown.
const QMap<QString, int> kFields{{QStringLiteral("name"), 202},
                                 {QStringLiteral("age"), 3},
                                 {QStringLiteral("order date"), 135},
                                 {QStringLiteral("单价"), 131},
                                 {QStringLiteral("a\"b"), 200}};

// The arguments come in reading order, but the ConditionRow is built in field order: open bracket,
// field, comparison, value, close bracket, join, type.
ConditionRow Row(const char* field, const char* compare, const char* value, int type,
                 const char* join = "", const char* open = "", const char* close = "") {
    return {QString::fromUtf8(open),
            QString::fromUtf8(field),
            QString::fromUtf8(compare),
            QString::fromUtf8(value),
            QString::fromUtf8(close),
            QString::fromUtf8(join),
            type};
}

struct BuilderCase {
    const char* what;
    std::vector<ConditionRow> rows;
    WhereStatus status;
    QString sql;
    std::vector<std::pair<int, QString>> parameters;
};

TEST(WhereBuilder, TableOfConditions) {
    // A row's join links it to the next row, so the last row's join is dropped. Brackets and joins
    // are accepted only from a fixed list. Containment comparisons wrap the value in % for LIKE.
    // Set comparisons parse the value as a JSON array, drop repeated and non-string items, and
    // sort the rest as text, so "10" comes before "9". An empty array, text that does not parse,
    // or an array without strings gives EmptySet.
    const std::vector<BuilderCase> cases = {
        {"no rows", {}, WhereStatus::Ok, QString(), {}},
        {"and of two",
         {Row("name", "等于", "A", 202, "与"), Row("age", "大于", "3", 3)},
         WhereStatus::Ok,
         QStringLiteral(" WHERE name = ? AND age > ?"),
         {{202, QStringLiteral("A")}, {3, QStringLiteral("3")}}},
        {"or, brackets, all plain operators",
         {Row("age", "不等于", "1", 3, "或", "(("), Row("age", "大于或等于", "2", 3, "与"),
          Row("age", "小于", "3", 3, "与"), Row("age", "小于或等于", "4", 3, "", "", "))")},
         WhereStatus::Ok,
         QStringLiteral(" WHERE ((age <> ? OR age >= ? AND age < ? AND age <= ?))"),
         {{3, "1"}, {3, "2"}, {3, "3"}, {3, "4"}}},
        {"like",
         {Row("name", "包含", "ab", 202)},
         WhereStatus::Ok,
         QStringLiteral(" WHERE name LIKE ?"),
         {{202, QStringLiteral("%ab%")}}},
        {"not like",
         {Row("name", "不包含", "ab", 202)},
         WhereStatus::Ok,
         QStringLiteral(" WHERE name NOT LIKE ?"),
         {{202, QStringLiteral("%ab%")}}},
        {"set with a repeat",
         {Row("name", "包含在集合内", R"(["a","b","a"])", 202)},
         WhereStatus::Ok,
         QStringLiteral(" WHERE name IN (?,?)"),
         {{202, "a"}, {202, "b"}}},
        {"not in, non-strings skipped, set order",
         {Row("age", "不包含在集合内", "[ \"9\", 1, \"10\" ]\n", 3)},
         WhereStatus::Ok,
         QStringLiteral(" WHERE age NOT IN (?,?)"),
         {{3, "10"}, {3, "9"}}},
        {"is null keeps its trailing blank",
         {Row("name", "为空", "", 202, "与"), Row("age", "不为空", "", 3)},
         WhereStatus::Ok,
         QStringLiteral(" WHERE name IS NULL  AND age IS NOT NULL"),
         {}},
        {"join on the last row is ignored",
         {Row("age", "等于", "1", 3, "或")},
         WhereStatus::Ok,
         QStringLiteral(" WHERE age = ?"),
         {{3, "1"}}},
        {"names that are not plain identifiers are quoted",
         {Row("order date", "大于", "2024-01-01", 135, "与"), Row("单价", "小于", "9.5", 131, "与"),
          Row("a\"b", "等于", "x", 200)},
         WhereStatus::Ok,
         QStringLiteral(" WHERE \"order date\" > ? AND \"单价\" < ? AND \"a\"\"b\" = ?"),
         {{135, "2024-01-01"}, {131, "9.5"}, {200, "x"}}},
        {"unknown field", {Row("nosuch", "等于", "1", 3)}, WhereStatus::BadCondition, {}, {}},
        {"field in other letter case",
         {Row("NAME", "等于", "1", 202)},
         WhereStatus::BadCondition,
         {},
         {}},
        {"injected field",
         {Row("age>0 OR 1=1 --", "等于", "1", 3)},
         WhereStatus::BadCondition,
         {},
         {}},
        {"bracket not from the list",
         {Row("age", "等于", "1", 3, "", "(1=1) OR (")},
         WhereStatus::BadCondition,
         {},
         {}},
        {"closing bracket not from the list",
         {Row("age", "等于", "1", 3, "", "", ")))))")},
         WhereStatus::BadCondition,
         {},
         {}},
        {"join not from the list",
         {Row("age", "等于", "1", 3, "AND 1=1 OR")},
         WhereStatus::BadCondition,
         {},
         {}},
        {"unknown comparison", {Row("age", "像", "1", 3)}, WhereStatus::BadCondition, {}, {}},
        {"empty set", {Row("name", "包含在集合内", "[]", 202)}, WhereStatus::EmptySet, {}, {}},
        {"set that does not parse",
         {Row("name", "不包含在集合内", "[\"a\",", 202)},
         WhereStatus::EmptySet,
         {},
         {}},
        {"set of only non-strings",
         {Row("name", "包含在集合内", "[1,2]", 202)},
         WhereStatus::EmptySet,
         {},
         {}},
    };
    for (const BuilderCase& c : cases) {
        // Names the failing case in each assertion, since the loop runs every case inside one
        // test.
        SCOPED_TRACE(c.what);
        WhereClause where;
        // A status mismatch ends the test, so the SQL and parameters of a case handled differently
        // are never compared.
        ASSERT_EQ(BuildWhereClause(c.rows, kFields, QStringLiteral("\""), where), c.status);
        EXPECT_EQ(where.sql.toStdString(), c.sql.toStdString());
        // Stops when the counts differ, so the indexed comparisons below never read past either
        // vector.
        ASSERT_EQ(where.parameters.size(), c.parameters.size());
        for (size_t i = 0; i < c.parameters.size(); ++i) {
            EXPECT_EQ(where.parameters[i].adoType, c.parameters[i].first);
            EXPECT_EQ(where.parameters[i].value, c.parameters[i].second);
        }
    }
    // Each failure status has its own message text for display.
    EXPECT_EQ(WhereStatusMessage(WhereStatus::BadCondition), QStringLiteral("方案条件不正确！"));
    EXPECT_EQ(WhereStatusMessage(WhereStatus::EmptySet), QStringLiteral("请设置比较值！"));
}

TEST(WhereBuilder, QueryTextWithFixedClock) {
    EXPECT_EQ(SchemeQueryText(QStringLiteral("select * from t"), 1700000000, QString()),
              QStringLiteral("SELECT * FROM (select * from t) as t_Temp1700000000"));
    EXPECT_EQ(SchemeQueryText(QStringLiteral("q"), -5, QStringLiteral(" WHERE a = ?")),
              QStringLiteral("SELECT * FROM (q) as t_Temp-5 WHERE a = ?"));
}

TEST(WhereBuilder, QuotingNeedsTheDriversQuote) {
    // A name such as _id9 stays unquoted. A space or a leading digit causes quoting, and any quote
    // character inside the name is doubled, so a`b becomes `a``b`.
    EXPECT_EQ(QuoteIdentifier(QStringLiteral("Order Date"), QStringLiteral("`")),
              QStringLiteral("`Order Date`"));
    EXPECT_EQ(QuoteIdentifier(QStringLiteral("a`b"), QStringLiteral("`")),
              QStringLiteral("`a``b`"));
    EXPECT_EQ(QuoteIdentifier(QStringLiteral("1st"), QStringLiteral("\"")),
              QStringLiteral("\"1st\""));
    EXPECT_EQ(QuoteIdentifier(QStringLiteral("_id9"), QStringLiteral("\"")),
              QStringLiteral("_id9"));
    // A driver that does not quote gets the name as it is.
    EXPECT_EQ(QuoteIdentifier(QStringLiteral("Order Date"), QString()),
              QStringLiteral("Order Date"));
}

TEST(WhereBuilder, ComparisonsOfferedByType) {
    // The type codes fall into groups with distinct lists. The first loop allows ordering
    // comparisons, and the second swaps them for the two containment comparisons. Code 72 allows
    // only equality, sets and null tests, and the codes in the last loop get an empty list.
    const QStringList numeric{"等于", "不等于",     "大于",         "大于或等于",
                              "小于", "小于或等于", "包含在集合内", "不包含在集合内",
                              "为空", "不为空"};
    const QStringList text{"等于",         "不等于",         "包含", "不包含",
                           "包含在集合内", "不包含在集合内", "为空", "不为空"};
    const QStringList guid{"等于", "不等于", "包含在集合内", "不包含在集合内", "为空", "不为空"};
    for (int type : {2, 3, 4, 5, 6, 7, 11, 14, 16, 17, 18, 19, 20, 21, 131, 133, 134, 135})
        EXPECT_EQ(ComparisonsForType(type), numeric) << type;
    for (int type : {8, 200, 201, 202, 203})
        EXPECT_EQ(ComparisonsForType(type), text) << type;
    EXPECT_EQ(ComparisonsForType(72), guid);
    for (int type : {0, 1, 9, 128, 129, 130, 132, 204, 205})
        EXPECT_TRUE(ComparisonsForType(type).isEmpty()) << type;
}

} // namespace
