// The print commands over a sheet in memory: which rows they send, their messages, the data
// file and the designer's command line.

#include "tests/addin/AddinTestSupport.h"
#include "tests/common/TestSupport.h"

#include "model/JsonWriter.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>
#include <QThread>
#include <csignal>
#include <fcntl.h>
#include <json/reader.h>
#include <poll.h>
#include <unistd.h>

using namespace addintest;

namespace {

struct Launch {
    QString program;
    QStringList args;
};

// Headings id, name, (empty), ignored; rows 2-5 and 7-8 filled, row 6 empty.
FakeSheet SampleSheet() {
    FakeSheet s;
    s.Set(1, 1, "id");
    s.Set(1, 2, "name");
    s.Set(1, 4, "ignored");
    for (int row : {2, 3, 4, 5, 7, 8}) {
        s.Set(row, 1, QString::number(row));
        s.Set(row, 2, QStringLiteral("名%1").arg(row));
        s.Set(row, 4, "x");
    }
    return s;
}

Json::Value ParseJson(const QByteArray& text) {
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    EXPECT_TRUE(reader->parse(text.constData(), text.constData() + text.size(), &root, &errors))
        << errors;
    return root;
}

class CommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        label = folder.AddLabel("Shop/Price.zlf", LabelWithFields({"id", "name"}));
        folder.SetLabel(label);
        WriteFile(folder.designer(), "#!/bin/sh\n");
    }
    AddinCommands Commands() {
        return AddinCommands(folder.path(), folder.ini(), settings,
                             [this](const QString& program, const QStringList& args) {
                                 launches.push_back({program, args});
                                 return true;
                             });
    }
    // The rows sent by the last launch, as the "id" member of each row object.
    std::vector<int> SentRows() {
        std::vector<int> rows;
        if (launches.empty() || launches.back().args.size() != 3)
            return rows;
        const QString data = launches.back().args[2];
        const Json::Value root = ParseJson(ReadFile(data));
        QFile::remove(data);
        for (const Json::Value& row : root) {
            EXPECT_EQ(row.getMemberNames(), (std::vector<std::string>{"id", "name"}));
            rows.push_back(row["id"].asString() == "id" ? 1 : std::stoi(row["id"].asString()));
        }
        return rows;
    }

    ProgramFolder folder;
    QString label;
    RecordingPrompt prompt;
    ScriptedSettings settings;
    std::vector<Launch> launches;
};

TEST_F(CommandsTest, RowRules) {
    enum class Cmd { Line, Page, Select };
    struct Case {
        const char* name;
        Cmd command;
        std::function<void(FakeSheet&)> setup;
        std::vector<int> rows;
        const char* message;
    };
    const auto areas = [](std::vector<CellArea> a) { return [a](FakeSheet& s) { s.areas = a; }; };
    const std::vector<Case> cases = {
        {"page stops at the first empty row", Cmd::Page, {}, {2, 3, 4, 5}, nullptr},
        {"areas A3:A4 and C8",
         Cmd::Select,
         areas({{3, 1, 4, 1}, {8, 3, 8, 3}}),
         {3, 4, 8},
         nullptr},
        {"heading row selected", Cmd::Select, areas({{1, 1, 2, 2}}), {1, 2}, nullptr},
        {"row selected twice", Cmd::Select, areas({{3, 1, 3, 1}, {3, 2, 3, 2}}), {3, 3}, nullptr},
        {"empty row ends its area only",
         Cmd::Select,
         areas({{5, 1, 8, 1}, {8, 1, 8, 1}}),
         {5, 8},
         nullptr},
        {"whole column selected",
         Cmd::Select,
         areas({{1, 1, 1048576, 1}}),
         {1, 2, 3, 4, 5},
         nullptr},
        {"line", Cmd::Line, [](FakeSheet& s) { s.cursorRow = 7; }, {7}, nullptr},
        {"cursor in the heading row",
         Cmd::Line,
         [](FakeSheet& s) { s.cursorRow = 1; },
         {},
         "不能打印表头！"},
        {"cursor in an empty row",
         Cmd::Line,
         [](FakeSheet& s) { s.cursorRow = 6; },
         {},
         "所选行数据为空！"},
        {"row empty in the heading columns",
         Cmd::Line,
         [](FakeSheet& s) {
             s.cursorRow = 9;
             s.Set(9, 4, "beyond the headings");
         },
         {},
         "所选行数据为空！"},
        {"no cell cursor",
         Cmd::Line,
         [](FakeSheet& s) { s.hasCursor = false; },
         {},
         "请选择一行记录！"},
        {"selection is no range",
         Cmd::Select,
         [](FakeSheet& s) { s.selectionIsRange = false; },
         {},
         "获取选中范围失败！"},
        {"only empty rows selected", Cmd::Select, areas({{6, 1, 6, 4}}), {}, "本页无打印数据！"},
        {"page without data",
         Cmd::Page,
         [](FakeSheet& s) {
             s.texts.erase({2, 1});
             s.texts.erase({2, 2});
         },
         {},
         "本页无打印数据！"},
        {"not a worksheet",
         Cmd::Page,
         [](FakeSheet& s) { s.worksheet = false; },
         {},
         "请选择一个Worksheet！"},
        {"cells unavailable",
         Cmd::Select,
         [](FakeSheet& s) { s.cells = false; },
         {},
         "获取单元格失败！"},
        {"no headings",
         Cmd::Page,
         [](FakeSheet& s) {
             s.texts.erase({1, 1});
         },
         {},
         "列名不能为空！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSheet sheet = SampleSheet();
        if (c.setup)
            c.setup(sheet);
        prompt.messages.clear();
        launches.clear();
        AddinCommands commands = Commands();
        switch (c.command) {
        case Cmd::Line:
            commands.PrintLine(sheet);
            break;
        case Cmd::Page:
            commands.PrintPage(sheet);
            break;
        case Cmd::Select:
            commands.PrintSelect(sheet);
            break;
        }
        if (c.message) {
            EXPECT_EQ(prompt.messages, QStringList{QString::fromUtf8(c.message)});
            EXPECT_TRUE(launches.empty());
        } else {
            EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.join('|').toStdString();
            EXPECT_EQ(SentRows(), c.rows);
        }
    }
}

TEST_F(CommandsTest, HeadingsAndRowObjects) {
    FakeSheet sheet;
    sheet.Set(1, 1, "a");
    sheet.Set(1, 3, "c"); // after the empty B1: no heading
    sheet.Set(2, 1, "1");
    sheet.Set(2, 3, "3");
    EXPECT_EQ(ReadHeadings(sheet), QStringList{"a"});
    sheet.columns = 0;
    EXPECT_TRUE(ReadHeadings(sheet).isEmpty());

    // A later heading of the same name replaces the earlier value.
    FakeSheet twice;
    twice.Set(1, 1, "k");
    twice.Set(1, 2, "k");
    twice.Set(2, 1, "first");
    twice.Set(2, 2, "second");
    const Json::Value data = RowsToPrintData(twice, ReadHeadings(twice), {2});
    EXPECT_EQ(WriteStyledJson(data), "[\n   {\n      \"k\" : \"second\"\n   }\n]\n");
}

TEST_F(CommandsTest, NoLabelAsksForSettingsAndDoesNotPrint) {
    for (const QString& stored : {QString(), folder.labels() + "/Shop/Gone.zlf"}) {
        folder.SetLabel(stored);
        prompt.messages.clear();
        settings.calls = 0;
        FakeSheet sheet = SampleSheet();
        AddinCommands commands = Commands();
        commands.PrintPage(sheet);
        EXPECT_EQ(prompt.messages, QStringList{"请先设置标签！"});
        EXPECT_EQ(settings.calls, 1);
        EXPECT_EQ(settings.seenProgramDir, folder.path());
        EXPECT_EQ(settings.seenIniPath, folder.ini());
        EXPECT_TRUE(launches.empty());
    }
    // Without an ini file at all.
    QFile::remove(folder.ini());
    FakeSheet sheet = SampleSheet();
    settings.calls = 0;
    Commands().PrintLine(sheet);
    EXPECT_EQ(settings.calls, 1);
    // The box closed otherwise than with OK: no settings.
    prompt.answer = false;
    Commands().PrintSelect(sheet);
    EXPECT_EQ(settings.calls, 1);
    EXPECT_TRUE(launches.empty());
}

TEST_F(CommandsTest, MissingDesignerForEveryCommand) {
    QFile::remove(folder.designer());
    QDir().mkpath(folder.designer()); // a folder of that name is no program either
    FakeSheet sheet = SampleSheet();
    sheet.cursorRow = 3;
    sheet.areas = {{3, 1, 4, 1}};
    AddinCommands commands = Commands();
    commands.PrintLine(sheet);
    commands.PrintPage(sheet);
    commands.PrintSelect(sheet);
    commands.DesignLabel();
    EXPECT_EQ(prompt.messages, QStringList(4, "设计器程序不存在！"));
    EXPECT_TRUE(launches.empty());
}

TEST_F(CommandsTest, DesignLabelStartsTheDesignerWithoutArguments) {
    Commands().DesignLabel();
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].program, folder.designer());
    EXPECT_TRUE(launches[0].args.isEmpty());
    EXPECT_TRUE(prompt.messages.isEmpty());
}

// The real launcher and a designer script: exact arguments, data readable by Python's json,
// the data file private and kept for the designer.
TEST_F(CommandsTest, DesignerGetsLabelAndDataAsSeparateArguments) {
    const QString spaced = folder.AddLabel("Shop/价格 标签 $(x).zlf", LabelWithFields({"id"}));
    folder.SetLabel(spaced);
    folder.AddRecordingDesigner();
    FakeSheet sheet = SampleSheet();
    sheet.Set(3, 2, "say \"hi\" \\ 你好");
    sheet.cursorRow = 3;
    AddinCommands(folder.path(), folder.ini(), settings).PrintLine(sheet);
    ASSERT_TRUE(prompt.messages.isEmpty()) << prompt.messages.join('|').toStdString();

    const QString calls = folder.path() + "/calls/";
    QElapsedTimer timer;
    timer.start();
    while (!QFileInfo::exists(calls + "0.done") && timer.elapsed() < 20000)
        QThread::msleep(20);
    ASSERT_TRUE(QFileInfo::exists(calls + "0.done"));

    const QStringList argv = QString::fromUtf8(ReadFile(calls + "0.argv")).split('\n');
    ASSERT_EQ(ReadFile(calls + "0.argc").trimmed(), "3");
    EXPECT_EQ(argv[0], "preview");
    EXPECT_EQ(argv[1], spaced);
    const QString data = argv[2];
    EXPECT_TRUE(QFileInfo(data).fileName().startsWith("ZLF"));
    EXPECT_TRUE(data.endsWith(".tmp"));
    EXPECT_EQ(QFileInfo(data).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    EXPECT_EQ(ReadFile(calls + "0.mode").trimmed(), "600");
    EXPECT_TRUE(QFileInfo::exists(data)); // kept for the designer
    EXPECT_EQ(ReadFile(data), ReadFile(calls + "0.data"));
    QFile::remove(data);

    const auto python = testsupport::runProcess(
        "python3", {"-c",
                    "import json,sys; d=json.load(open(sys.argv[1],encoding='utf-8'));"
                    "assert isinstance(d,list) and len(d)==1, d;"
                    "print(d[0]['id']); print(d[0]['name'])",
                    calls + "0.data"});
    ASSERT_EQ(python.exitCode, 0) << python.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(python.out), "3\nsay \"hi\" \\ 你好\n");
}

// The designer outlives the helper that starts it, and Calc reads the helper's output until
// its end: the started program keeps none of the starter's descriptors (a pipe's write end
// left open here must reach its end at once), has nothing on its standard streams and runs in
// a session of its own.
TEST(DesignerLaunch, StartedProgramHoldsNothingOfTheStarter) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0); // inherited by a plain fork and exec
    QTemporaryDir dir;
    const QString pidFile = dir.filePath("pid");
    // Stays open like the designer: its id, then a long sleep in the same process.
    ASSERT_TRUE(StartDetachedProgram(
        "/bin/sh",
        {"-c", "echo $$ > \"$0.part\" && mv \"$0.part\" \"$0\" && exec sleep 60", pidFile}));
    close(ends[1]);
    pollfd reader{ends[0], POLLIN, 0};
    const int ready = poll(&reader, 1, 10000);
    char byte = 0;
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(ready == 1 ? read(ends[0], &byte, 1) : -1, 0); // end of file, nothing held
    close(ends[0]);

    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(pidFile); }, 10000));
    const qint64 pid = ReadFile(pidFile).trimmed().toLongLong();
    ASSERT_GT(pid, 0);
    const QString proc = QStringLiteral("/proc/%1").arg(pid);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return QFileInfo(proc + "/exe").symLinkTarget().endsWith("/sleep"); }, 10000));
    // The program may still open and close files of its own (locale data) as it starts: what
    // it holds from the starter stays, so the listing is read until it settles.
    const QStringList nothingHeld{"0 /dev/null", "1 /dev/null", "2 /dev/null"};
    QStringList fds;
    const bool settled = QTest::qWaitFor(
        [&] {
            fds.clear();
            for (const QString& fd : QDir(proc + "/fd").entryList(QDir::Files | QDir::System))
                fds << fd + " " + QFileInfo(proc + "/fd/" + fd).symLinkTarget();
            return fds == nothingHeld;
        },
        5000);
    EXPECT_TRUE(settled);
    EXPECT_EQ(fds, nothingHeld);
    const QByteArray stat = ReadFile(proc + "/stat");
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    ASSERT_GT(fields.size(), 3);
    EXPECT_NE(fields[3].toLongLong(), static_cast<qint64>(getsid(0)));
    EXPECT_NE(fields[1].toLongLong(), static_cast<qint64>(getpgrp()));
    ::kill(static_cast<pid_t>(pid), SIGKILL);

    // A program that cannot be run is reported.
    EXPECT_FALSE(StartDetachedProgram(dir.filePath("missing"), {}));
    EXPECT_FALSE(StartDetachedProgram(dir.path(), {}));
}

} // namespace
