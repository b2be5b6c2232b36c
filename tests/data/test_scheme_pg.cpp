// The query scheme dialog's OK against PostgreSQL through its ODBC driver. The test runs its own
// server on a Unix socket in a temporary folder and stops it at the end.
#include "tests/common/ScriptedPrompt.h"
#include "tests/data/OdbcTestSupport.h"
#include "tests/data/PostgresTestSupport.h"
#include "tests/data/test_scheme_support.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <signal.h>

using namespace vantrix;

namespace {

TEST(SchemeQueryPostgres, ConditionsOnAServerThatChecksMore) {
    // The sandbox is set up first because the driver registration below is appended to its
    // odbcinst.ini.
    testsupport::OdbcSandbox sandbox;
    QString error;
    ASSERT_TRUE(sandbox.Init(error)) << error.toStdString();
    const QString driver = testsupport::FindPostgresOdbcDriver();
    ASSERT_FALSE(driver.isEmpty()) << "psqlodbcw.so not found (package odbc-postgresql)";
    {
        // This registers the found driver under the name that the connection string's Driver key
        // uses. The scope closes the file before anything connects.
        QFile inst(sandbox.Path(QStringLiteral("odbcinst.ini")));
        ASSERT_TRUE(inst.open(QIODevice::Append));
        inst.write(QStringLiteral("[PostgreSQL Unicode]\nDriver=%1\n").arg(driver).toUtf8());
    }

    testsupport::PostgresServer server;
    ASSERT_TRUE(server.Start(error)) << error.toStdString();
    // The mixed-case column has to stay quoted in every statement, because PostgreSQL folds
    // unquoted names to lower case. 乙's amount has 26 significant digits, more than a double
    // holds, so reading it back checks that the digits arrive intact as text.
    const auto created = server.Psql(QStringLiteral(
        "CREATE TABLE people(name text, age integer, \"Order Date\" date, amount numeric(30,2));"
        "INSERT INTO people VALUES ('甲', 2, '2024-01-05', 1.50),"
        "('乙', 10, '2024-03-01', 123456789012345678901234.56), ('丙', 7, '2024-02-01', NULL);"));
    ASSERT_EQ(created.exitCode, 0) << created.err.toStdString();

    testsupport::SchemeFolder folder;
    testsupport::ScriptedPrompt prompt;
    const QString connection =
        QStringLiteral(
            "Driver=PostgreSQL Unicode;Servername=%1;Database=postgres;Username=postgres")
            .arg(server.SocketDir());
    // Each written path feeds the next one: the data source goes into the data set, and the data
    // set goes into the solution.
    const QString udl = folder.WriteDataSource(connection);
    const QString dataSet = folder.WriteDataSet(
        udl, QStringLiteral("SELECT name, age, \"Order Date\", amount FROM people"),
        {{"name", 202}, {"age", 3}, {"Order Date", 133}, {"amount", 131}});
    // The pair bound to nosuch names no column of the query, so its label never appears in a
    // result row.
    const QString solution =
        folder.WriteSolution(dataSet, {{"姓名", "name"}, {"金额", "amount"}, {"缺", "nosuch"}});
    ASSERT_FALSE(solution.isEmpty());
    SolutionDialogModel model(solution);
    model.OnInitDialog();
    // OnInitDialog loads the four fields listed in the data set.
    ASSERT_EQ(model.fields.size(), 4u);

    // The quoted mixed-case column, an integer and a date parameter; the numeric comes back
    // with every digit.
    model.rows = {{"", "age", "大于", "3", "", "与", 3},
                  {"", "Order Date", "大于", "2024-02-15", "", "", 133}};
    // Traced: age > 3 and Order Date > 2024-02-15 drops 甲 (age 2) and 丙 (2024-02-01), which leaves
    // only 乙. Each row's last number repeats the type code the data set gives that field.
    ASSERT_TRUE(model.OnOK()) << prompt.messages.join('\n').toStdString();
    Json::Value rows = testsupport::ParseRows(*model.result);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["姓名"].asString(), "乙");
    EXPECT_EQ(rows[0]["金额"].asString(), "123456789012345678901234.56");
    EXPECT_FALSE(rows[0].isMember("缺"));

    struct Case {
        const char* what;
        std::vector<ConditionRow> rows;
        QStringList names;
    };
    // Traced: name in the set with a non-null amount keeps 甲, because 丙's amount is NULL. Contains
    // 乙 or age <= 2 keeps 乙 and 甲. Age outside 2 and 10 keeps 丙 (age 7).
    const std::vector<Case> cases = {
        {"set and null",
         {{"", "name", "包含在集合内", "[\"甲\",\"丙\",\"丁\"]", "", "与", 202},
          {"", "amount", "不为空", "", "", "", 131}},
         {"甲"}},
        {"like with brackets",
         {{"((", "name", "包含", "乙", "", "或", 202}, {"", "age", "小于或等于", "2", "))", "", 3}},
         {"乙", "甲"}},
        {"not in", {{"", "age", "不包含在集合内", "[\"2\",\"10\"]", "", "", 3}}, {"丙"}},
    };
    // The query has no ORDER BY, so the names are sorted before comparing. QString sorts by UTF-16
    // code, which puts 乙 (U+4E59) before 甲 (U+7532).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model.rows = c.rows;
        ASSERT_TRUE(model.OnOK()) << prompt.messages.join('\n').toStdString();
        rows = testsupport::ParseRows(*model.result);
        QStringList names;
        for (const Json::Value& row : rows)
            names << QString::fromStdString(row["姓名"].asString());
        names.sort();
        EXPECT_EQ(names, c.names);
    }

    // The server refuses "IN ()"; the dialog never sends it.
    {
        // A direct connection shows the server's own answer to an empty IN list: no result object
        // and a non-empty error text.
        Connection direct;
        ASSERT_TRUE(direct.Open(connection)) << direct.Error().toStdString();
        EXPECT_EQ(direct.Execute(QStringLiteral("SELECT * FROM people WHERE name IN ()")), nullptr);
        EXPECT_FALSE(direct.Error().isEmpty());
    }
    prompt.messages.clear();
    // The dialog refuses the empty set with a prompt asking for a comparison value, and result
    // stays empty.
    model.rows = {{"", "name", "包含在集合内", "[]", "", "", 202}};
    EXPECT_FALSE(model.OnOK());
    EXPECT_EQ(prompt.messages, QStringList{"请设置比较值！"});
    EXPECT_FALSE(model.result);

    // Nothing found keeps the dialog open.
    prompt.messages.clear();
    // No row has an age over 100, so the single message reports that nothing was found.
    model.rows = {{"", "age", "大于", "100", "", "", 3}};
    EXPECT_FALSE(model.OnOK());
    EXPECT_EQ(prompt.messages, QStringList{"查询不到相关数据！"});

    // A server error: its diagnostic, no result.
    prompt.messages.clear();
    // The row carries 202 instead of the field's 133. The text reaches the server, which rejects
    // month 13 and day 45, and its diagnostic is the only message.
    model.rows = {{"", "Order Date", "等于", "2024-13-45", "", "", 202}};
    EXPECT_FALSE(model.OnOK());
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_FALSE(prompt.messages[0].isEmpty());
    EXPECT_FALSE(model.result);

    // The server is stopped explicitly, before any local object is destroyed.
    server.Stop();
}

} // namespace
