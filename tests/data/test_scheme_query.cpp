// The query scheme dialog's OK against SQLite through its ODBC driver.
#include "tests/common/ScriptedPrompt.h"
#include "tests/data/OdbcTestSupport.h"
#include "tests/data/test_scheme_support.h"

#include <gtest/gtest.h>

using namespace vantrix;

namespace {

class SchemeQueryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sandbox = new testsupport::OdbcSandbox;
        QString error;
        ASSERT_TRUE(sandbox->Init(error)) << error.toStdString();
    }
    static void TearDownTestSuite() {
        delete sandbox;
        sandbox = nullptr;
    }

    void SetUp() override {
        db = folder.Path(QStringLiteral("people.db"));
        QString error;
        // age is stored as text; age+0 is a computed column without type affinity.
        ASSERT_TRUE(sandbox->CreateDatabase(
            db,
            "CREATE TABLE people(name TEXT, age TEXT, \"order date\" TEXT, note TEXT);"
            "INSERT INTO people VALUES('甲','2','2024-01-05',NULL);"
            "INSERT INTO people VALUES('乙','10','2024-03-01','x');"
            "INSERT INTO people VALUES('丙','7','2024-02-01','y');",
            error))
            << error.toStdString();
        udl = folder.WriteDataSource(QStringLiteral("Driver=SQLite3;Database=") + db);
        ASSERT_FALSE(udl.isEmpty());
    }

    // Writes the data set and the solution file; the model opens over them.
    std::unique_ptr<SolutionDialogModel>
    Open(const QString& sql, const std::vector<std::pair<QString, QString>>& pairs = {
                                 {"姓名", "name"}, {"年龄", "age"}, {"缺", "nosuch"}}) {
        const QString dataSet = folder.WriteDataSet(
            udl, sql, {{"name", 202}, {"age", 3}, {"order date", 202}, {"note", 202}});
        const QString solution = folder.WriteSolution(dataSet, pairs);
        EXPECT_FALSE(solution.isEmpty());
        auto model = std::make_unique<SolutionDialogModel>(solution);
        model->OnInitDialog();
        model->clock = [] { return int32_t(1700000000); };
        return model;
    }

    static inline testsupport::OdbcSandbox* sandbox = nullptr;
    testsupport::SchemeFolder folder;
    testsupport::ScriptedPrompt prompt;
    QString db, udl;
};

const QString kSql = QStringLiteral("SELECT name, age+0 AS age, \"order date\", note FROM people");

TEST_F(SchemeQueryTest, ConditionsSelectRowsAsBoundFields) {
    auto model = Open(kSql);
    ASSERT_EQ(model->fields.size(), 4u);

    // Bound as an integer the parameter compares as a number: only the age 10 row.
    model->rows = {{"", "age", "大于", "3", "", "与", 3},
                   {"", "name", "不等于", "丙", "", "", 202}};
    ASSERT_TRUE(model->OnOK()) << prompt.messages.join('\n').toStdString();
    ASSERT_TRUE(model->result);
    EXPECT_EQ(model->result->toStdString(),
              "[\n   {\n      \"姓名\" : \"乙\",\n      \"年龄\" : \"10\"\n   }\n]\n");
    EXPECT_TRUE(prompt.messages.isEmpty());

    struct Case {
        const char* what;
        std::vector<ConditionRow> rows;
        QStringList names; // expected 姓名 values in row order
    };
    const std::vector<Case> cases = {
        {"no conditions", {}, {"甲", "乙", "丙"}},
        {"quoted column and a set",
         {{"(", "order date", "大于", "2024-01-31", "", "或", 202},
          {"", "name", "包含在集合内", "[\"甲\",\"丁\"]", ")", "与", 202},
          {"", "note", "不为空", "", "", "", 202}},
         {"乙", "丙"}},
        {"like and null",
         {{"", "note", "为空", "", "", "或", 202}, {"", "name", "包含", "乙", "", "", 202}},
         {"甲", "乙"}},
        {"not in", {{"", "age", "不包含在集合内", "[\"2\",\"10\"]", "", "或", 3}}, {"丙"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model->rows = c.rows;
        ASSERT_TRUE(model->OnOK()) << prompt.messages.join('\n').toStdString();
        const Json::Value rows = testsupport::ParseRows(*model->result);
        ASSERT_EQ(rows.size(), Json::ArrayIndex(c.names.size()));
        for (int i = 0; i < c.names.size(); ++i) {
            EXPECT_EQ(rows[i]["姓名"].asString(), c.names[i].toStdString());
            EXPECT_FALSE(rows[i].isMember("缺"));
        }
    }
}

TEST_F(SchemeQueryTest, FailuresKeepTheDialogOpenWithoutResult) {
    auto model = Open(kSql);
    // Bound as text the parameter never equals a number: nothing found.
    model->rows = {{"", "age", "大于", "3", "", "", 202}};
    EXPECT_FALSE(model->OnOK());
    EXPECT_FALSE(model->result);
    EXPECT_EQ(prompt.messages, QStringList{"查询不到相关数据！"});

    // A set that says nothing is refused before SQLite could answer "IN ()" with no rows.
    prompt.messages.clear();
    model->rows = {{"", "name", "不包含在集合内", "[]", "", "", 202}};
    EXPECT_FALSE(model->OnOK());
    EXPECT_EQ(prompt.messages, QStringList{"请设置比较值！"});

    // Conditions from the file that name no field of the data set.
    prompt.messages.clear();
    model->rows = {{"", "name) OR (1=1", "等于", "x", "", "", 202}};
    EXPECT_FALSE(model->OnOK());
    EXPECT_EQ(prompt.messages, QStringList{"方案条件不正确！"});

    // A value the field's type refuses, reported before the statement runs.
    prompt.messages.clear();
    model->rows = {{"", "age", "等于", "abc", "", "", 3}};
    EXPECT_FALSE(model->OnOK());
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages[0].contains(QStringLiteral("abc")));
    EXPECT_FALSE(model->result);

    // A syntax error: the driver's diagnostic, no result.
    auto broken = Open(QStringLiteral("SELEC name FROM people"));
    prompt.messages.clear();
    EXPECT_FALSE(broken->OnOK());
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages[0].contains(QStringLiteral("syntax error")))
        << prompt.messages[0].toStdString();
    EXPECT_FALSE(broken->result);
}

TEST_F(SchemeQueryTest, BindingThatMatchesNoColumnAsks) {
    // Every pair names a missing column (the unknown one is dropped alike).
    auto model = Open(kSql, {{"姓名", "NAME"}, {"缺", "nosuch"}});
    prompt.answers = {UserPrompt::Answer::No};
    EXPECT_FALSE(model->OnOK());
    EXPECT_EQ(prompt.messages, QStringList{"标签与绑定的数据源映射关系异常，是否继续？"});
    EXPECT_FALSE(model->result);
    prompt.messages.clear();
    prompt.answers = {UserPrompt::Answer::Yes};
    ASSERT_TRUE(model->OnOK());
    EXPECT_EQ(model->result->toStdString(), "[]\n");

    // No pairs at all asks the same.
    auto unbound = Open(kSql, {});
    prompt.messages.clear();
    prompt.answers = {UserPrompt::Answer::No};
    EXPECT_FALSE(unbound->OnOK());
    EXPECT_EQ(prompt.messages, QStringList{"标签与绑定的数据源映射关系异常，是否继续？"});
}

TEST_F(SchemeQueryTest, ConnectionFailureIsShown) {
    folder.WriteDataSource(QStringLiteral("Driver=NoSuchDriver;Database=x"));
    auto model = Open(kSql);
    EXPECT_FALSE(model->OnOK());
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_FALSE(prompt.messages[0].isEmpty());
    EXPECT_FALSE(model->result);
}

} // namespace
