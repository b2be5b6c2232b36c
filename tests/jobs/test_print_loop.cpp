// The print run end to end: the quick-print dialog sends its pages to a TCP printer peer on
// 127.0.0.1 and writes the real SQLite print log, read back with the sqlite3 shell.
#include "PrintDialogTestSupport.h"
#include "tests/common/TestSupport.h"

#include "canvas/ui/UIControls.h"
#include "canvas/ui/UIHostWidget.h"
#include "jobs/SQLiteHelper.h"
#include "jobs/UIBasePrint.h"
#include "model/DataFolders.h"
#include "print/ZLFContext.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

using namespace vantrix;
using namespace printtest;

namespace {

class PrintLoop : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::haveProgram("sqlite3"));
        folder.SetNetworkPort(peer.port());
    }
    std::unique_ptr<CQVRPreviewStandard> Open(const std::string& data,
                                              const LabelLayout& layout = {}) {
        job.kind = 1;
        job.labelBytes = MakeLabel(layout);
        job.printData = data;
        auto dlg = std::make_unique<CQVRPreviewStandard>(&job, nullptr, &dialogs);
        dlg->OnInitDialog();
        dlg->show(); // laid out at its size, for the clicks
        return dlg;
    }
    static void SetCopies(CQVRPreviewStandard& dlg, int copies) {
        dlg.copies->value = copies;
        dlg.copies->RaiseValueChanged();
    }
    static void uniqueOn(CQVRPreviewStandard& dlg) {
        ASSERT_TRUE(dlg.uniqueKeyBox->visible);
        dlg.uniqueKeyBox->state |= UIImageButton::kChecked;
    }
    static void ClickPrint(CQVRPreviewStandard& dlg) {
        ClickControl(dlg, CQVRPreviewStandard::kPrint);
    }
    // The bytes PrintToFile makes of a page text.
    QByteArray FileBytes(const std::string& pageText) {
        ZLFContext& context = ZLFContext::Instance();
        EXPECT_EQ(context.Load(job.labelBytes.constData(), static_cast<int>(job.labelBytes.size())),
                  0);
        const QString path = folder.path() + "/page.prn";
        EXPECT_EQ(context.PrintToFile(0, path, pageText.c_str(), 0, 1), 0);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    // "key|hex(data)" per log row in insert order, through the sqlite3 shell.
    QStringList LogRows() {
        QString db;
        EXPECT_TRUE(MakeLogDatabasePath(kLabelId, db));
        if (!QFile::exists(db))
            return {};
        const auto r = testsupport::runProcess(
            "sqlite3", {db, "SELECT FKey || '|' || hex(FData) FROM b_LogDetail ORDER BY FID;"});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts);
    }
    static QString LogRow(const std::string& key, const std::string& text) {
        return QString::fromStdString(key) + "|" +
               QString::fromLatin1(QByteArray::fromStdString(text).toHex().toUpper());
    }
    static std::vector<int> States(const UIBasePrint& list) {
        std::vector<int> out;
        for (int i = 0; i < list.ItemCount(); ++i) {
            const auto& states = list.pages[static_cast<size_t>(i / list.copies)].itemStates;
            auto it = states.find(i % list.copies);
            out.push_back(it == states.end() ? 0 : it->second.state);
        }
        return out;
    }

    ProgramFolder folder;
    PrinterPeer peer;
    PrintJobRecord job;
    ScriptedDialogs dialogs;
};

constexpr const char* kThreePages =
    R"([{"name":"K1","code":"1"},{"code":"2"},{"name":"K3","code":"3"}])";

TEST_F(PrintLoop, ThreePagesOneWithoutItsKey) {
    auto dlg = Open(kThreePages);
    ClickPrint(*dlg);
    EXPECT_EQ(dlg->StatusText(), "打印完成！总计：3 成功：2 失败：1");
    EXPECT_TRUE(dlg->Root()->enabled);
    EXPECT_EQ(States(*dlg->list), (std::vector<int>{2, -1, 2}));
    EXPECT_EQ(dlg->list->pages[1].itemStates.at(0).message, "关键词不能为空！");

    const std::string page0 = PageText(dlg->list->pages[0]), page2 = PageText(dlg->list->pages[2]);
    const auto jobs = peer.jobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0], FileBytes(page0));
    EXPECT_EQ(jobs[1], FileBytes(page2));
    EXPECT_NE(jobs[0], jobs[1]);
    EXPECT_EQ(LogRows(), QStringList({LogRow("K1", page0), LogRow("K3", page2)}));
    // The styled page text: indented members, one per line, a final line break.
    EXPECT_EQ(page0, "{\n   \"code\" : \"1\",\n   \"name\" : \"K1\"\n}\n");
}

TEST_F(PrintLoop, CopiesSendEveryPageTwice) {
    auto dlg = Open(kThreePages);
    SetCopies(*dlg, 2);
    ClickPrint(*dlg);
    EXPECT_EQ(dlg->StatusText(), "打印完成！总计：6 成功：4 失败：2");
    EXPECT_EQ(States(*dlg->list), (std::vector<int>{2, 2, -1, -1, 2, 2}));
    EXPECT_EQ(peer.jobs().size(), 4u);
    EXPECT_EQ(LogRows().size(), 4);
}

TEST_F(PrintLoop, PeerFailureIsRetriedAloneWithTheUniqueOption) {
    peer.SetScript([](int job) {
        return job == 1 ? PrinterPeer::Answer{-7, "缺纸，请装纸"} : PrinterPeer::Answer{};
    });
    auto dlg = Open(R"([{"name":"K1"},{"name":"K2"},{"name":"K3"}])");
    uniqueOn(*dlg);
    ClickPrint(*dlg);
    EXPECT_EQ(dlg->StatusText(), "打印完成！总计：3 成功：2 失败：1");
    EXPECT_EQ(dlg->list->pages[1].itemStates.at(0).message, "缺纸，请装纸");
    EXPECT_EQ(dlg->list->pages[1].itemStates.at(0).state, -1);
    const QImage thumb = dlg->list->RenderThumbnail(1, 600, 460);
    EXPECT_FALSE(thumb.isNull());

    // The second click sends only the failed item; printed pages are neither resent nor
    // refused as duplicates, though their keys are in the log now.
    peer.SetScript({});
    ClickPrint(*dlg);
    EXPECT_EQ(dlg->StatusText(), "打印完成！总计：3 成功：3 失败：0");
    const auto jobs = peer.jobs();
    ASSERT_EQ(jobs.size(), 4u);
    EXPECT_EQ(jobs[3], jobs[1]);
    EXPECT_EQ(States(*dlg->list), (std::vector<int>{2, 2, 2}));
    EXPECT_EQ(LogRows().size(), 3);

    // A third click has nothing left to send.
    ClickPrint(*dlg);
    EXPECT_EQ(peer.jobs().size(), 4u);
    EXPECT_EQ(dlg->StatusText(), "打印完成！总计：3 成功：3 失败：0");

    // A new dialog on the same log refuses the keys printed before.
    auto again = Open(R"([{"name":"K2"},{"name":"K9"}])");
    ClickPrint(*again);
    EXPECT_EQ(again->StatusText(), "打印完成！总计：2 成功：1 失败：1");
    EXPECT_EQ(again->list->pages[0].itemStates.at(0).message, "关键词已存在！");
}

TEST_F(PrintLoop, FailedCopyBesidePrintedCopyIsRetried) {
    peer.SetScript([](int job) {
        return job == 1 ? PrinterPeer::Answer{-3, "卡纸"} : PrinterPeer::Answer{};
    });
    auto dlg = Open(R"([{"name":"K1"}])");
    uniqueOn(*dlg);
    SetCopies(*dlg, 2);
    ClickPrint(*dlg);
    EXPECT_EQ(States(*dlg->list), (std::vector<int>{2, -1}));
    ClickPrint(*dlg);
    EXPECT_EQ(States(*dlg->list), (std::vector<int>{2, 2}));
    EXPECT_EQ(peer.jobs().size(), 3u);
}

TEST_F(PrintLoop, WrongPortTypeSendsNothing) {
    for (const char* type : {"local", "", "NET"}) {
        folder.Set("DEFAULT", "PrintPortType", type);
        folder.Set("DEFAULT", "AutoClose", "1");
        auto dlg = Open(kThreePages);
        ClickPrint(*dlg);
        SCOPED_TRACE(type);
        EXPECT_EQ(dlg->StatusText(), "打印端口不正确！");
        EXPECT_TRUE(dlg->Root()->enabled);
        EXPECT_EQ(dlg->result(), 0) << "the dialog stays open";
        EXPECT_EQ(States(*dlg->list), (std::vector<int>{0, 0, 0}));
    }
    folder.Set("DEFAULT", "PrintPort", "");
    auto dlg = Open(kThreePages);
    ClickPrint(*dlg);
    EXPECT_EQ(dlg->StatusText(), "请设置打印端口！");
    EXPECT_TRUE(peer.jobs().empty());
}

TEST_F(PrintLoop, UnusableLogFailsEveryPageWithTheUniqueOption) {
    QDir(folder.path() + "/Files").removeRecursively();
    QDir().mkpath(folder.path() + "/Files");
    QFile logs(folder.path() + "/Files/Logs");
    ASSERT_TRUE(logs.open(QIODevice::WriteOnly));
    logs.close();
    auto dlg = Open(R"([{"name":"K1"},{"name":"K2"}])");
    uniqueOn(*dlg);
    ClickPrint(*dlg);
    EXPECT_EQ(dlg->StatusText(), "打印完成！总计：2 成功：0 失败：2");
    EXPECT_EQ(dlg->list->pages[0].itemStates.at(0).message, "打印日志不可用！");
    EXPECT_TRUE(peer.jobs().empty());

    // Without the option the pages print; the failed log write is said at the end.
    auto plain = Open(R"([{"name":"K1"}])");
    ASSERT_TRUE(plain->uniqueKeyBox->IsChecked()) << "the option was stored by the run";
    plain->uniqueKeyBox->state &= ~UIImageButton::kChecked;
    ClickPrint(*plain);
    EXPECT_EQ(plain->StatusText(), "打印完成！总计：1 成功：1 失败：0 打印日志写入失败！");
    EXPECT_EQ(States(*plain->list), (std::vector<int>{2}));
    EXPECT_EQ(peer.jobs().size(), 1u);
}

// A label id in lower case names the same log as in upper case; an id that names no log at
// all refuses every page under the unique-key option, as an unreadable log does.
TEST_F(PrintLoop, LabelIdCaseAndIdsThatNameNoLog) {
    LabelLayout lower;
    lower.labelId = kLabelId.toLower();
    auto first = Open(R"([{"name":"K1"},{"name":"K2"}])", lower);
    uniqueOn(*first);
    ClickPrint(*first);
    EXPECT_EQ(first->StatusText(), "打印完成！总计：2 成功：2 失败：0");
    EXPECT_EQ(LogRows().size(), 2) << "the log of the upper-case id";
    EXPECT_EQ(QDir(GetLogsDir()).entryList(QDir::Files), QStringList{kLabelId + ".db"});

    int next = 3;
    for (const LabelLayout& layout : {lower, LabelLayout{}}) {
        auto again =
            Open("[{\"name\":\"K2\"},{\"name\":\"K" + std::to_string(next++) + "\"}]", layout);
        ClickPrint(*again);
        SCOPED_TRACE(layout.labelId.toStdString());
        EXPECT_EQ(again->StatusText(), "打印完成！总计：2 成功：1 失败：1");
        EXPECT_EQ(again->list->pages[0].itemStates.at(0).message, "关键词已存在！");
    }
    EXPECT_EQ(peer.jobs().size(), 4u);

    LabelLayout bad;
    bad.labelId = QStringLiteral("not-a-guid");
    auto refused = Open(R"([{"name":"K7"},{"name":"K8"}])", bad);
    ClickPrint(*refused);
    EXPECT_EQ(refused->StatusText(), "打印完成！总计：2 成功：0 失败：2");
    EXPECT_EQ(States(*refused->list), (std::vector<int>{-1, -1}));
    EXPECT_EQ(refused->list->pages[1].itemStates.at(0).message, "打印日志不可用！");
    EXPECT_EQ(peer.jobs().size(), 4u);
}

TEST_F(PrintLoop, BatchEditReachesEveryCopy) {
    auto dlg = Open(R"([{"name":"K1","code":"a"},{"name":"K2","code":"b"}])");
    SetCopies(*dlg, 2);
    dialogs.rowList = [](std::vector<FieldTexts>& rows) {
        EXPECT_EQ(rows.size(), 2u);
        rows[1][0].second = "NEW";
        return true;
    };
    dlg->OnClick(dlg->FindControl(CQVRPreviewStandard::kBatchEdit));
    ClickPrint(*dlg);
    EXPECT_EQ(dlg->StatusText(), "打印完成！总计：4 成功：4 失败：0");
    const auto jobs = peer.jobs();
    ASSERT_EQ(jobs.size(), 4u);
    const QByteArray edited = FileBytes("{\"code\":\"b\",\"name\":\"NEW\"}");
    EXPECT_EQ(jobs[2], edited);
    EXPECT_EQ(jobs[3], edited);
    EXPECT_EQ(LogRows().last().section('|', 0, 0), "NEW");
}

TEST_F(PrintLoop, AutoCloseAndWaitPasses) {
    folder.Set("DEFAULT", "AutoClose", "1");
    auto dlg = Open(R"([{"name":"K1"}])");
    // The wait pumps queued events at least once, also for 0 ms.
    bool ran = false;
    QMetaObject::invokeMethod(
        dlg.get(), [&ran] { ran = true; }, Qt::QueuedConnection);
    dlg->WaitWithMessages(0);
    EXPECT_TRUE(ran);
    ClickPrint(*dlg);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
}

} // namespace

namespace {

// With the unique-key option a page is in the log before it is sent: a send that certainly
// did not print takes its row back, one whose outcome is unknown keeps it and says so, and a
// kept key is refused by the next run.
TEST_F(PrintLoop, UniqueKeyRecordFollowsTheOutcomeOfTheSend) {
    struct Case {
        const char* name;
        PrinterPeer::Answer answer;
        bool closedPort; // nothing listens: the connection is refused
        bool kept;
        QString message;
    };
    const Case cases[] = {
        {"printer refuses", {-7, "缺纸，请装纸"}, false, false, "缺纸，请装纸"},
        {"connection refused", {}, true, false, "无法连接目标打印机！"},
        {"reply cut short",
         {0, "", PrinterPeer::Mode::CloseWithoutReply},
         false,
         true,
         "获取打印结果异常！结果未知，已记入打印日志"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string key = "U" + std::to_string(++n);
        const std::string rows = "[{\"name\":\"" + key + "\"}]";
        peer.SetScript([&c](int) { return c.answer; });
        if (c.closedPort) {
            PrinterPeer gone; // a port that was open a moment ago
            const int port = gone.port();
            folder.SetNetworkPort(port);
        }
        const size_t before = peer.jobs().size();
        auto dlg = Open(rows);
        uniqueOn(*dlg);
        ClickPrint(*dlg);
        folder.SetNetworkPort(peer.port());
        EXPECT_EQ(dlg->StatusText(), "打印完成！总计：1 成功：0 失败：1");
        EXPECT_EQ(dlg->list->pages[0].itemStates.at(0).message, c.message);
        EXPECT_EQ(peer.jobs().size(), before + (c.closedPort ? 0 : 1));
        EXPECT_EQ(
            LogRows().filter(QRegularExpression("^" + QString::fromStdString(key) + "\\|")).size(),
            c.kept ? 1 : 0);

        // The next run: a kept key is refused, a taken-back one prints.
        peer.SetScript({});
        auto again = Open(rows);
        ClickPrint(*again);
        EXPECT_EQ(again->list->pages[0].itemStates.at(0).message,
                  c.kept ? "关键词已存在！" : QString());
        EXPECT_EQ(States(*again->list), (std::vector<int>{c.kept ? -1 : 2}));
    }
}

// Copies of one page are not refused by their own page's record: every copy prints and is
// logged, and the key is refused as a whole by a later run.
TEST_F(PrintLoop, CopiesPrintWithTheUniqueKeyOption) {
    auto dlg = Open(R"([{"name":"C1"},{"name":"C2"}])");
    uniqueOn(*dlg);
    SetCopies(*dlg, 3);
    ClickPrint(*dlg);
    EXPECT_EQ(dlg->StatusText(), "打印完成！总计：6 成功：6 失败：0");
    EXPECT_EQ(peer.jobs().size(), 6u);
    const QStringList rows = LogRows();
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows.filter(QRegularExpression("^C1\\|")).size(), 3);

    auto again = Open(R"([{"name":"C2"}])");
    SetCopies(*again, 2);
    ClickPrint(*again);
    EXPECT_EQ(again->StatusText(), "打印完成！总计：2 成功：0 失败：2");
    EXPECT_EQ(peer.jobs().size(), 6u);
}

// A Logs folder on a small file system of its own, filled up or made read-only after the
// label's log was made there.
class LogsMount {
public:
    explicit LogsMount(const QString& logs) : path_(logs) {
        mounted_ =
            testsupport::runProcess("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", logs})
                .exitCode == 0;
    }
    ~LogsMount() {
        if (mounted_)
            testsupport::runProcess("umount", {path_});
    }
    bool mounted() const { return mounted_; }
    bool Fill() {
        QFile filler(path_ + "/filler");
        if (!filler.open(QIODevice::WriteOnly))
            return false;
        const QByteArray block(1024, 'x');
        while (filler.write(block) == block.size()) {
        }
        filler.close();
        return true;
    }
    bool ReadOnly() {
        return testsupport::runProcess("mount", {"-o", "remount,ro", path_}).exitCode == 0;
    }

private:
    QString path_;
    bool mounted_ = false;
};

// A log that cannot be written refuses every page with the option before anything is sent.
TEST_F(PrintLoop, LogThatCannotBeWrittenSendsNothing) {
    for (const bool full : {true, false}) {
        SCOPED_TRACE(full ? "full" : "read-only");
        const QString logs = GetLogsDir();
        LogsMount mount(logs);
        if (!mount.mounted())
            GTEST_SKIP() << "mounting a tmpfs is not allowed here";
        // The label's log exists with a row, as after an earlier run.
        auto first = Open(R"([{"name":"F0"}])");
        uniqueOn(*first);
        ClickPrint(*first);
        ASSERT_EQ(first->StatusText(), "打印完成！总计：1 成功：1 失败：0");
        const size_t before = peer.jobs().size();
        ASSERT_TRUE(full ? mount.Fill() : mount.ReadOnly());

        std::string rows = "[";
        for (int i = 1; i <= 10; ++i)
            rows += (i > 1 ? ",{\"name\":\"F" : "{\"name\":\"F") + std::to_string(i) + "\"}";
        auto dlg = Open(rows + "]");
        ClickPrint(*dlg);
        EXPECT_EQ(dlg->StatusText(), "打印完成！总计：10 成功：0 失败：10");
        EXPECT_EQ(dlg->list->pages[9].itemStates.at(0).message, "打印日志不可用！");
        EXPECT_EQ(peer.jobs().size(), before) << "nothing reached the printer";
    }
}

} // namespace
