/*
 * Checks the data set preview against a real SQLite database reached through the ODBC sandbox.
 * DataSetPreviewModel::RowLimit turns the limit text into a row count. FillRows runs the query and
 * builds a header and string rows, each with a leading "#" row number. CDataSetPreviewDlg shows
 * those rows in a grid that its refresh button fills again from the limit field. The fixture
 * builds the database and a data link file once per suite, and every query reaches the database
 * through that file. Large row counts come from a recursive query, so no large table has to be
 * stored.
 */
#include "data/DataLinkFile.h"
#include "data/DataSetPreview.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/data/OdbcTestSupport.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace vantrix;

namespace {

// 10,050 rows without any table.
const QString kManyRows = QStringLiteral(
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10050) "
    "SELECT i, 'r' || i AS label FROM n");

// Shares one sandbox, database and data link file across the suite, while each test gets its own
// ScriptedPrompt whose recorded messages must stay empty unless a run fails.
class DataSetPreviewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sandbox = new testsupport::OdbcSandbox;
        QString error;
        ASSERT_TRUE(sandbox->Init(error)) << error.toStdString();
        const QString db = sandbox->Path(QStringLiteral("p.db"));
        ASSERT_TRUE(sandbox->CreateDatabase(
            db, "CREATE TABLE t(id INTEGER, name TEXT); INSERT INTO t VALUES(7, '七');", error))
            << error.toStdString();
        udl = sandbox->Path(QStringLiteral("p.udl"));
        ASSERT_TRUE(WriteDataLinkFile(udl, QStringLiteral("Driver=SQLite3;Database=") + db));
    }
    static void TearDownTestSuite() {
        delete sandbox;
        sandbox = nullptr;
    }
    // Going through "File Name=" makes reading the data link file part of every run in this suite.
    static QString Connection() { return QStringLiteral("File Name=") + udl; }

    static inline testsupport::OdbcSandbox* sandbox = nullptr;
    static inline QString udl;
    testsupport::ScriptedPrompt prompt;
};

// Empty or unparsable text gives 1, and text outside 1..10000 is clamped to the nearer bound.
// Spaces around the number are ignored, and a value too big for an int still gives 10000.
TEST(DataSetPreviewLimit, ClampedToOneAndTenThousand) {
    const struct {
        const char* text;
        int limit;
    } cases[] = {
        {"", 1},
        {"0", 1},
        {"abc", 1},
        {"-5", 1},
        {"1", 1},
        {"200", 200},
        {" 42 ", 42},
        {"9999", 9999},
        {"10000", 10000},
        {"20000", 10000},
        {"99999999999999999999999", 10000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DataSetPreviewModel::RowLimit(QString::fromLatin1(c.text)), c.limit) << c.text;
}

TEST_F(DataSetPreviewTest, RowsUpToTheLimit) {
    DataSetPreviewModel model(Connection(), kManyRows);
    // 20000 is clamped to 10000, so 50 of the 10,050 rows are left out; the last row kept has row
    // number 10000 beside i = 10000.
    ASSERT_TRUE(model.FillRows(QStringLiteral("20000")));
    EXPECT_EQ(model.Columns(),
              QStringList({QStringLiteral("#"), QStringLiteral("i"), QStringLiteral("label")}));
    ASSERT_EQ(model.Rows().size(), 10000u);
    EXPECT_EQ(model.Rows().back(), QStringList({QStringLiteral("10000"), QStringLiteral("10000"),
                                                QStringLiteral("r10000")}));
    // Zero and empty text both clamp to one row, and each fill replaces the rows of the one before
    // instead of adding to them.
    ASSERT_TRUE(model.FillRows(QStringLiteral("0")));
    EXPECT_EQ(model.Rows().size(), 1u);
    ASSERT_TRUE(model.FillRows(QString()));
    EXPECT_EQ(model.Rows().size(), 1u);

    // No rows: no columns either.
    DataSetPreviewModel empty(Connection(), QStringLiteral("SELECT id FROM t WHERE id < 0"));
    ASSERT_TRUE(empty.FillRows(QStringLiteral("200")));
    EXPECT_TRUE(empty.Columns().isEmpty());
    EXPECT_TRUE(empty.Rows().empty());

    // Values are found by name, so a repeated name shows the first column's value.
    DataSetPreviewModel twice(Connection(), QStringLiteral("SELECT 1 AS a, 2 AS a, name FROM t"));
    ASSERT_TRUE(twice.FillRows(QStringLiteral("200")));
    ASSERT_EQ(twice.Rows().size(), 1u);
    // The header is #, a, a, name: both a columns show 1, the value of the first a, and the
    // leading 1 is the row number.
    EXPECT_EQ(twice.Rows()[0], QStringList({QStringLiteral("1"), QStringLiteral("1"),
                                            QStringLiteral("1"), QStringLiteral("七")}));
    EXPECT_TRUE(prompt.messages.isEmpty());
}

TEST_F(DataSetPreviewTest, DialogKeepsTheGridWhenARunFails) {
    const QString copy = sandbox->Path(QStringLiteral("copy.udl"));
    ASSERT_TRUE(QFile::copy(udl, copy));
    // Works on a copy of the data link file, so removing it below leaves the suite's shared file
    // for the other tests.
    CDataSetPreviewDlg dialog(QStringLiteral("File Name=") + copy, kManyRows);
    dialog.OnInitDialog();
    auto* limit = dialog.findChild<QLineEdit*>(QStringLiteral("15205"));
    auto* highest = dialog.findChild<QLineEdit*>(QStringLiteral("15206"));
    auto* grid = dialog.findChild<QTableWidget*>(QStringLiteral("14020"));
    auto* refresh = dialog.findChild<QPushButton*>(QStringLiteral("13008"));
    ASSERT_TRUE(limit && highest && grid && refresh);
    // The dialog starts with a limit of 200 and shows the 10000 ceiling read-only, so its first
    // run fills 200 rows ending at r200.
    EXPECT_EQ(limit->text(), QStringLiteral("200"));
    EXPECT_EQ(highest->text(), QStringLiteral("10000"));
    EXPECT_TRUE(highest->isReadOnly());
    ASSERT_EQ(grid->rowCount(), 200);
    ASSERT_EQ(grid->columnCount(), 3);
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), QStringLiteral("#"));
    EXPECT_EQ(grid->columnWidth(0), 30);
    EXPECT_EQ(grid->columnWidth(1), 60);
    EXPECT_EQ(grid->item(199, 2)->text(), QStringLiteral("r200"));

    // Digits only in the limit field; "刷新" runs the query again.
    limit->clear();
    // The field rejects the typed x, leaving 15.
    QTest::keyClicks(limit, QStringLiteral("1x5"));
    EXPECT_EQ(limit->text(), QStringLiteral("15"));
    QTest::mouseClick(refresh, Qt::LeftButton);
    EXPECT_EQ(grid->rowCount(), 15);

    // The data source file is gone: the description, and the rows stay.
    ASSERT_TRUE(QFile::remove(copy));
    // With the copy gone, the refresh fails: exactly one message names the file, and the grid
    // keeps the 15 rows of the last good run instead of the 3 asked for.
    limit->setText(QStringLiteral("3"));
    QTest::mouseClick(refresh, Qt::LeftButton);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages[0].contains(QStringLiteral("copy.udl")))
        << prompt.messages[0].toStdString();
    EXPECT_EQ(grid->rowCount(), 15);
    EXPECT_EQ(grid->columnCount(), 3);

    // The grid follows the dialog's size with its margins.
    dialog.resize(900, 700);
    // The event is sent by hand because a hidden dialog does not get its resize event at once.
    // Since 900 - 15 - 870 = 15 and 700 - 42 - 643 = 15, the grid keeps 15 pixels at left, right
    // and bottom and 42 at the top.
    QResizeEvent resize(QSize(900, 700), QSize(717, 544));
    QApplication::sendEvent(&dialog, &resize);
    EXPECT_EQ(grid->geometry(), QRect(15, 42, 870, 643));
}

} // namespace
