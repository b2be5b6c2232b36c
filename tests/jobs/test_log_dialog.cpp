/*
 * Drives the local print log dialog against real files. SetUp writes two encoded labels, A in the
 * labels folder and B in its sub folder. It then creates one SQLite log per label id with the
 * sqlite3 program and seeds rows, all under a UTC+8 time zone so that shown times differ from the
 * stored UTC text. Each test finds controls by their object-name ids, reads prompts from a
 * ScriptedPrompt and catches reprints through the quick-print hook. TearDown resets that hook so
 * no later test inherits it.
 */
#include "jobs/LogDlg.h"
#include "model/DPaper.h"
#include "model/DataFolders.h"
#include "model/LabelFile.h"
#include "tests/common/OddFiles.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/TestSupport.h"
#include "tests/data/Screenshot.h"
#include "tests/jobs/JobsTestSupport.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <ctime>
#include <json/reader.h>

using namespace vantrix;
using jobstest::Child;

namespace {

const QString kIdA = QStringLiteral("AAAAAAAA-1111-2222-3333-444444444444");
const QString kIdB = QStringLiteral("BBBBBBBB-1111-2222-3333-444444444444");

// Encodes a minimal paper as a label file whose id ties it to its log database. EncodeZLFLabel
// must return 1, and the bytes are written as they are.
void WriteLabel(const QString& path, const QString& id) {
    DPaper paper;
    paper.labelWidth = 5000;
    paper.labelHeight = 3000;
    paper.labelId = id;
    paper.printerLanguage = QStringLiteral("ZPLII");
    std::vector<char> bytes;
    ASSERT_EQ(EncodeZLFLabel(&paper, ElementMap(), bytes), 1);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// Runs one SQL statement in a separate sqlite3 process, so rows are written as any other process
// would see them. A non-zero exit reports sqlite3's error text.
void Sqlite(const QString& db, const QString& sql) {
    const auto r = testsupport::runProcess(QStringLiteral("sqlite3"), {db, sql});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
}

// Makes an SQL string literal by doubling each single quote: O'K becomes 'O''K', and an empty
// string gives ''.
QString Quote(const QString& s) {
    return "'" + QString(s).replace("'", "''") + "'";
}

// A log row stamped at `utc` seconds; FTimeStr is SQLite's own UTC text of that moment.
void AddRow(const QString& db, int64_t utc, const QString& key, const QString& data) {
    // %1 appears twice, so the single arg(utc) fills both the FTime number and the datetime()
    // argument. The two-argument arg then fills %2 and %3.
    Sqlite(db, QStringLiteral("INSERT INTO b_LogDetail (FTime, FTimeStr, FKey, FData) VALUES "
                              "(%1, datetime(%1, 'unixepoch'), %2, %3);")
                   .arg(utc)
                   .arg(Quote(key), Quote(data)));
}

// 2026-03-01 10:00:00 in Shanghai (UTC+8).
constexpr int64_t kMorning = 1772330400;

class LogDialog : public ::testing::Test {
protected:
    // TZ is changed before any dialog exists, and tzset() makes the C library reread it. At UTC+8,
    // 10:00 local is stored as 02:00 UTC, which the tests tell apart.
    void SetUp() override {
        ASSERT_TRUE(testsupport::haveProgram(QStringLiteral("sqlite3")));
        oldTz_ = qgetenv("TZ");
        qputenv("TZ", "Asia/Shanghai");
        tzset();
        // The sub folder holds label B, so the tree gets a folder node beside A.
        QDir().mkpath(GetUserLabelsDir() + "/sub");
        QDir().mkpath(GetLogsDir());
        WriteLabel(GetUserLabelsDir() + "/A.zlf", kIdA);
        WriteLabel(GetUserLabelsDir() + "/sub/B.zlf", kIdB);
        // Each label gets its own log file named by its id, created with the dialog's own table
        // statement.
        for (const QString& id : {kIdA, kIdB})
            Sqlite(db(id), kPrintLogCreateTable + ";");
        // Rows for A are one minute apart, in the order k1, k2, x3. The data of k2 is an array of
        // two records, the case a reprint must flatten. B gets one row at the same moment.
        AddRow(db(kIdA), kMorning, "k1", "{\n   \"名称\" : \"一\"\n}\n");
        AddRow(db(kIdA), kMorning + 60, "k2",
               "[\n   {\n      \"名称\" : \"二\"\n   },\n   {\n      \"名称\" : \"三\"\n   }\n]\n");
        AddRow(db(kIdA), kMorning + 120, "x3", "{\n   \"名称\" : \"四\"\n}\n");
        AddRow(db(kIdB), kMorning, "b1", "{}");
    }
    // Restores TZ. An empty saved value means TZ was unset, and qputenv would leave it set but
    // empty, so it is removed instead.
    void TearDown() override {
        qputenv("TZ", oldTz_);
        if (oldTz_.isEmpty())
            qunsetenv("TZ");
        tzset();
        CLogLocalDlg::SetQuickPrintHook(nullptr);
    }
    static QString db(const QString& id) { return GetLogsDir() + "/" + id + ".db"; }

    void Select(CLogLocalDlg& dlg, const QString& text) {
        // MatchRecursive also reaches labels inside folders. Exactly one match is required, so the
        // names in the tree must stay unique.
        const auto items = dlg.tree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(items.size(), 1) << text.toStdString();
        dlg.tree()->setCurrentItem(items.first());
    }
    void Range(CLogLocalDlg& dlg, QDate from, QDate to) {
        // 14114 is the start date and 14115 the end date.
        Child<QDateEdit>(&dlg, "14114")->setDate(from);
        Child<QDateEdit>(&dlg, "14115")->setDate(to);
    }
    // Queries the label for the day of the seeded rows.
    void QueryFirstOfMarch(CLogLocalDlg& dlg, const QString& label) {
        Select(dlg, label);
        Range(dlg, QDate(2026, 3, 1), QDate(2026, 3, 1));
        Click(dlg, "14116");
    }
    void Click(CLogLocalDlg& dlg, const char* id) {
        QTest::mouseClick(Child<QAbstractButton>(&dlg, id), Qt::LeftButton);
    }
    // Reads one column down the result list: column 0 is the shown time and column 1 the key.
    QStringList Column(CLogLocalDlg& dlg, int column) {
        QStringList out;
        for (int i = 0; i < dlg.list()->topLevelItemCount(); ++i)
            out << dlg.list()->topLevelItem(i)->text(column);
        return out;
    }

    jobstest::ProgramDir dir_;
    QByteArray oldTz_;
};

} // namespace

TEST_F(LogDialog, TreeAndQueryNeedALabel) {
    testsupport::ScriptedPrompt prompt;
    CLogLocalDlg dlg;
    dlg.show();
    QTreeWidgetItem* root = dlg.tree()->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), "我的标签");
    ASSERT_EQ(root->childCount(), 2);
    // Folders are listed before labels.
    EXPECT_EQ(root->child(0)->text(0), "sub");
    EXPECT_EQ(root->child(1)->text(0), "A");
    EXPECT_EQ(dlg.tree()->currentItem(), root);
    // The root starts out selected. Querying with the root, and then with a folder, gives the same
    // refusal both times.
    Click(dlg, "14116");
    Select(dlg, "sub");
    Click(dlg, "14116");
    EXPECT_EQ(prompt.messages, (QStringList{"请选择一张标签！", "请选择一张标签！"}));
}

TEST_F(LogDialog, LocalTimesOrderAndSearch) {
    testsupport::ScriptedPrompt prompt;
    CLogLocalDlg dlg;
    dlg.show();
    QueryFirstOfMarch(dlg, "A");
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.join("|").toStdString();
    // These are local times of kMorning plus 0, 60 and 120 seconds.
    EXPECT_EQ(Column(dlg, 0),
              (QStringList{"2026-03-01 10:00:00", "2026-03-01 10:01:00", "2026-03-01 10:02:00"}));
    EXPECT_EQ(Column(dlg, 1), (QStringList{"k1", "k2", "x3"}));
    // The stored text stays UTC.
    const auto stored = testsupport::runProcess(
        "sqlite3", {db(kIdA), "SELECT FTimeStr FROM b_LogDetail WHERE FKey='k1';"});
    // Eight hours before the shown 10:00.
    EXPECT_EQ(stored.out.trimmed(), "2026-03-01 02:00:00");

    // A second click on 14120 keeps the descending order rather than toggling it. 14119 sorts back
    // ascending.
    Click(dlg, "14120");
    EXPECT_EQ(Column(dlg, 1), (QStringList{"x3", "k2", "k1"}));
    Click(dlg, "14120");
    EXPECT_EQ(Column(dlg, 1), (QStringList{"x3", "k2", "k1"}));
    Click(dlg, "14119");
    EXPECT_EQ(Column(dlg, 1), (QStringList{"k1", "k2", "x3"}));

    // The search text takes effect on the next query: x3 drops out because its key does not match
    // k.
    Child<QLineEdit>(&dlg, "14075")->setText("k");
    Click(dlg, "14116");
    EXPECT_EQ(Column(dlg, 1), (QStringList{"k1", "k2"}));
    // A day with no rows empties the list rather than keeping the last result.
    Range(dlg, QDate(2026, 3, 2), QDate(2026, 3, 2));
    Click(dlg, "14116");
    EXPECT_TRUE(Column(dlg, 1).isEmpty());
}

TEST_F(LogDialog, ReprintFlattensMultiRecordPages) {
    testsupport::ScriptedPrompt prompt;
    std::vector<PrintJobRecord> jobs;
    CLogLocalDlg::SetQuickPrintHook([&](const PrintJobRecord& job) { jobs.push_back(job); });
    CLogLocalDlg dlg;
    dlg.show();
    // Reprint with no row selected is refused before any query.
    Click(dlg, "14117");
    EXPECT_EQ(prompt.messages, QStringList{"请至少选中一条日志！"});
    QueryFirstOfMarch(dlg, "A");
    // Selecting k1 (one record) and k2 (two records) must yield one job. Its data is a flat array
    // of three records in row order, and it carries the label file's bytes as read from disk.
    dlg.list()->topLevelItem(0)->setSelected(true);
    dlg.list()->topLevelItem(1)->setSelected(true);
    Click(dlg, "14117");
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].kind, 1);
    QFile label(GetUserLabelsDir() + "/A.zlf");
    ASSERT_TRUE(label.open(QIODevice::ReadOnly));
    EXPECT_EQ(jobs[0].labelBytes, label.readAll());
    Json::Value data;
    ASSERT_TRUE(Json::Reader().parse(jobs[0].printData, data));
    ASSERT_TRUE(data.isArray());
    ASSERT_EQ(data.size(), 3u);
    EXPECT_EQ(data[0]["名称"].asString(), "一");
    EXPECT_EQ(data[1]["名称"].asString(), "二");
    EXPECT_EQ(data[2]["名称"].asString(), "三");
}

// The label queried is replaced by a FIFO before the reprint: the reprint says it cannot read
// the label, without waiting on the FIFO.
TEST_F(LogDialog, AReprintOfALabelNoLongerARegularFileReadsNothing) {
    testsupport::ScriptedPrompt prompt;
    std::vector<PrintJobRecord> jobs;
    CLogLocalDlg::SetQuickPrintHook([&](const PrintJobRecord& job) { jobs.push_back(job); });
    CLogLocalDlg dlg;
    dlg.show();
    QueryFirstOfMarch(dlg, "A");
    dlg.list()->topLevelItem(0)->setSelected(true);
    const QString label = GetUserLabelsDir() + "/A.zlf";
    ASSERT_TRUE(QFile::remove(label));
    testsupport::FifoWatch fifo(label);
    Click(dlg, "14117");
    EXPECT_TRUE(jobs.empty());
    EXPECT_EQ(prompt.messages, QStringList{"标签读取失败！"});
    EXPECT_FALSE(fifo.WaitedOn());
}

TEST_F(LogDialog, RefusedQueryLeavesNoLabelToClear) {
    testsupport::ScriptedPrompt prompt;
    CLogLocalDlg dlg;
    dlg.show();
    // With no label queried yet, the clear asks for confirmation and then fails.
    Click(dlg, "14118");
    EXPECT_EQ(prompt.messages, (QStringList{"日志清空后不可恢复，是否继续？", "操作失败！"}));
    prompt.messages.clear();

    QueryFirstOfMarch(dlg, "A");
    EXPECT_EQ(dlg.list()->topLevelItemCount(), 3);
    Select(dlg, "B");
    // The reversed range is refused. That refusal also empties the list and the current label id,
    // so the earlier query of A no longer counts and the clear below fails with both logs left.
    Range(dlg, QDate(2026, 3, 2), QDate(2026, 3, 1));
    Click(dlg, "14116");
    EXPECT_EQ(prompt.messages, QStringList{"开始日期不能大于截止日期！"});
    EXPECT_EQ(dlg.list()->topLevelItemCount(), 0);
    EXPECT_TRUE(dlg.labelId().isEmpty());
    Click(dlg, "14118");
    EXPECT_EQ(prompt.messages.last(), "操作失败！");
    EXPECT_TRUE(QFile::exists(db(kIdA)));
    EXPECT_TRUE(QFile::exists(db(kIdB)));

    // A real clear: the rows go in one transaction and the file stays, so that a run still
    // printing the label keeps what it writes after; the next query finds nothing.
    QueryFirstOfMarch(dlg, "A");
    // The scripted No cancels the clear, so all three rows stay.
    prompt.answers = {testsupport::ScriptedPrompt::Answer::No};
    Click(dlg, "14118");
    EXPECT_TRUE(QFile::exists(db(kIdA)));
    EXPECT_EQ(dlg.list()->topLevelItemCount(), 3);
    // Write-ahead files left by a killed run are not replayed into the emptied log.
    for (const char* suffix : {"-wal", "-shm"}) {
        QFile left(db(kIdA) + suffix);
        ASSERT_TRUE(left.open(QIODevice::WriteOnly));
        left.write("left by a killed run");
    }
    // With no scripted answer left, this click clears. The file stays, and a separate sqlite3
    // process counts 0 rows.
    Click(dlg, "14118");
    EXPECT_EQ(prompt.messages.last(), "日志清空后不可恢复，是否继续？");
    EXPECT_TRUE(QFile::exists(db(kIdA)));
    EXPECT_EQ(dlg.list()->topLevelItemCount(), 0);
    const auto count =
        testsupport::runProcess("sqlite3", {db(kIdA), "SELECT count(*) FROM b_LogDetail;"});
    EXPECT_EQ(count.exitCode, 0) << count.err.toStdString();
    EXPECT_EQ(count.out.trimmed(), "0");
    // A fresh query after the clear finds nothing and leaves the file in place.
    Click(dlg, "14116");
    EXPECT_TRUE(QFile::exists(db(kIdA)));
    EXPECT_EQ(dlg.list()->topLevelItemCount(), 0);
}

TEST_F(LogDialog, Screenshot) {
    testsupport::ScriptedPrompt prompt;
    CLogLocalDlg dlg;
    dlg.show();
    QueryFirstOfMarch(dlg, "A");
    // Expanding the tree and selecting a row makes the saved picture show both panes filled.
    dlg.tree()->expandAll();
    dlg.list()->topLevelItem(1)->setSelected(true);
    screenshot::Save(&dlg, "print_log");
}
