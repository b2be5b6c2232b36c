// The extension in a real LibreOffice Calc: installed with unopkg into a temporary profile,
// soffice started headless on it once, and a UNO client dispatching the five command URLs
// over a fixture sheet. The designer is a recording script.

#include "addin/AddinCommands.h"
#include "addin/AddinManagerModel.h"
#include "tests/addin/AddinTestSupport.h"
#include "tests/addin/LibreOfficeSupport.h"
#include "tests/common/TestSupport.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <csignal>
#include <set>

using namespace addintest;

namespace {

QJsonArray ReadRows(const QString& path) {
    // Python's json is the reader of record; Qt only compares what it printed.
    const auto python = testsupport::runProcess(
        "python3", {"-c",
                    "import json,sys; print(json.dumps(json.load(open(sys.argv[1], "
                    "encoding='utf-8')), ensure_ascii=False))",
                    path});
    EXPECT_EQ(python.exitCode, 0) << python.err.toStdString();
    return QJsonDocument::fromJson(python.out).array();
}

// True while the process `pid` runs (a zombie has ended).
bool Alive(qint64 pid) {
    const QByteArray stat = ReadFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype close = stat.lastIndexOf(')');
    return close > 0 && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

std::string Compact(const QJsonArray& rows) {
    return QJsonDocument(rows).toJson(QJsonDocument::Compact).toStdString();
}

QJsonObject Row(const QString& name, const QString& qty, const QString& day) {
    return QJsonObject{{"name", name}, {"qty", qty}, {"day", day}};
}

TEST(CalcEndToEnd, CommandsRunInsideSoffice) {
    const QString oxt = BuiltProgramFolder() + "/QVRStandardAddin.oxt";
    const QString helper = QCoreApplication::applicationDirPath() + "/scripted/QVRStandardAddin";
    ASSERT_TRUE(QFileInfo::exists(oxt)) << oxt.toStdString();
    ASSERT_TRUE(QFileInfo::exists(helper)) << helper.toStdString();
    ASSERT_TRUE(testsupport::haveProgram("soffice"));
    ASSERT_TRUE(testsupport::haveProgram("unopkg"));

    // A program folder away from the build: the package and the helper copied there, the
    // package installed as the add-in manager installs it. Its glue finds that folder's helper.
    ProgramFolder folder;
    ASSERT_TRUE(QFile::copy(oxt, folder.path() + "/QVRStandardAddin.oxt"));
    ASSERT_TRUE(QFile::copy(helper, folder.path() + "/QVRStandardAddin"));
    const QString label =
        folder.AddLabel("Shop/Price.zlf", LabelWithFields({"name", "qty", "day"}));
    folder.SetLabel(label);
    folder.AddRecordingDesigner();
    LibreOfficeProfile profile;
    const QString install = profile.dir.path() + "/QVRStandardAddin.oxt";
    QString error;
    ASSERT_TRUE(
        MakeInstallPackage(folder.path() + "/QVRStandardAddin.oxt", folder.path(), install, error))
        << error.toStdString();

    const auto added = testsupport::runProcess("unopkg", profile.UnopkgArgs("add", {install}));
    ASSERT_EQ(added.exitCode, 0) << added.err.toStdString() << added.out.toStdString();

    const QString pipe = QStringLiteral("qvraddin%1").arg(QCoreApplication::applicationPid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QVR_PROGRAM_DIR");
    env.remove("QVR_ADDIN_HELPER");
    env.insert("QVR_TEST_SETTING_LABEL", label);
    env.insert("QVR_TEST_SETTING_TEMPLATE", "1");
    env.insert("QVR_TEST_MESSAGES", folder.path() + "/messages.txt");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QVR_TEST_STALL", folder.path() + "/stall");
    env.insert("QVR_ADDIN_TIME_LIMIT", "20");
    QProcess soffice;
    soffice.setProcessEnvironment(env);
    soffice.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    soffice.start("soffice", QStringList{"--headless", "--invisible", "--norestore", "--nologo",
                                         "--nodefault", "--accept=pipe,name=" + pipe + ";urp;"} +
                                 profile.EnvArgs());
    ASSERT_TRUE(soffice.waitForStarted(20000));

    QProcess client;
    client.start(UnoPython(), {QString(QVR_TEST_DATA_DIR "/../calc_client.py"), pipe,
                               QString(QVR_TEST_DATA_DIR "/rows.fods"), folder.path() + "/calls"});
    const bool clientDone = client.waitForFinished(180000);
    if (!clientDone)
        client.kill();
    // The client ends soffice; make sure it is gone either way.
    if (!soffice.waitForFinished(30000)) {
        KillProcessTree(soffice.processId());
        soffice.waitForFinished(10000);
    }
    ASSERT_TRUE(clientDone);
    const QByteArray clientErr = client.readAllStandardError();
    ASSERT_EQ(client.exitCode(), 0) << clientErr.toStdString();
    const QJsonObject out = QJsonDocument::fromJson(client.readAllStandardOutput()).object();

    EXPECT_EQ(out["menu"].toString(), "Lumetta标准版");
    // The only message: the template refused on the protected sheet.
    EXPECT_EQ(QString::fromUtf8(ReadFile(folder.path() + "/messages.txt")),
              kMsgSheetProtected + '\n');

    const QString calls = folder.path() + "/calls/";
    const QString day = QLocale::system().toString(QDate(2023, 3, 15), QLocale::ShortFormat);
    const QJsonObject apple = Row("苹果", "2", day);
    const QJsonObject pear = Row("pear", "2.5", "#N/A");
    const QJsonObject plum = Row("plum", "7", "");
    // Areas selected out of order, row 2 in two of them: Calc hands them over merged and in
    // sheet order, and the rows go out in that order, each once.
    const QJsonObject byRow[] = {{}, {}, apple, pear, plum};
    QJsonArray fromCalcAreas;
    for (const QJsonValue& area : out["calcAreas"].toArray())
        for (int row = area[0].toInt(); row <= area[1].toInt() && row <= 4; ++row)
            fromCalcAreas.append(byRow[row]);
    EXPECT_EQ(Compact(fromCalcAreas), Compact({apple, plum}));
    const std::vector<QJsonArray> expected = {
        {pear},              // PrintLine on B3
        {apple, pear, plum}, // PrintPage: rows 2-4, row 5 empty
        {apple, plum},       // PrintSelect: A2 and B4:C4
        fromCalcAreas,       // PrintSelect: A4:C4, B2:C2, A2:B2
    };
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        const QStringList argv =
            QString::fromUtf8(ReadFile(calls + QString::number(n) + ".argv")).split('\n');
        ASSERT_EQ(ReadFile(calls + QString::number(n) + ".argc").trimmed(), "3");
        EXPECT_EQ(argv[0], "preview");
        EXPECT_EQ(argv[1], label);
        EXPECT_TRUE(QFileInfo(argv[2]).fileName().startsWith("ZLF"));
        EXPECT_EQ(ReadFile(calls + QString::number(n) + ".mode").trimmed(), "600");
        EXPECT_EQ(Compact(ReadRows(calls + QString::number(n) + ".data")), Compact(expected[n]));
        QFile::remove(argv[2]);
    }
    EXPECT_EQ(ReadFile(calls + "4.argc").trimmed(), "0"); // DesignLabel

    // PrintConfig with the template: A1:C6 emptied, the label's fields in row 1.
    EXPECT_EQ(out["callCount"].toInt(), 5);
    EXPECT_EQ(out["row1"].toArray(), (QJsonArray{"name", "qty", "day", "$打印份数$", ""}));
    EXPECT_EQ(out["A2"].toString(), "");
    EXPECT_EQ(out["A6"].toString(), "");
    EXPECT_EQ(out["J1000000"].toString(), "");
    EXPECT_EQ(out["protectedRow1"].toArray(), (QJsonArray{"name", "qty", "day", "$打印份数$", ""}));
    EXPECT_EQ(out["protectedA2"].toString(), "kept");
    EXPECT_TRUE(out["stallStarted"].toBool());
    EXPECT_FALSE(out["stallFinished"].toBool());
    EXPECT_FALSE(QFileInfo::exists(folder.path() + "/stall.finished"));
}

// The processes whose program is `exe`.
std::vector<qint64> ProcessesOf(const QString& exe) {
    std::vector<qint64> found;
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 id = pid.toLongLong(&number);
        if (number && QFileInfo("/proc/" + pid + "/exe").symLinkTarget() == exe && Alive(id))
            found.push_back(id);
    }
    return found;
}

// The targets of the open descriptors of `pid`, by descriptor.
std::map<int, QString> Descriptors(qint64 pid) {
    std::map<int, QString> targets;
    const QString folder = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString& fd : QDir(folder).entryList(QDir::Files | QDir::System))
        targets[fd.toInt()] = QFileInfo(folder + "/" + fd).symLinkTarget();
    return targets;
}

// `pid` and every process below it.
std::vector<qint64> ProcessTree(qint64 pid) {
    std::vector<qint64> all{pid};
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        for (const QByteArray& child : ReadFile(tasks.filePath(task + "/children")).split(' ')) {
            if (!child.trimmed().isEmpty()) {
                const auto below = ProcessTree(child.trimmed().toLongLong());
                all.insert(all.end(), below.begin(), below.end());
            }
        }
    }
    return all;
}

// The session of `pid` (the sixth field of its stat line).
qint64 SessionOf(qint64 pid) {
    const QByteArray stat = ReadFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 3 ? fields[3].toLongLong() : -1;
}

// Ends the designers started during a test, whatever its outcome.
struct DesignerReaper {
    QString exe;
    ~DesignerReaper() {
        for (int signal : {SIGTERM, SIGKILL}) {
            for (qint64 pid : ProcessesOf(exe))
                ::kill(static_cast<pid_t>(pid), signal);
            if (QTest::qWaitFor([this] { return ProcessesOf(exe).empty(); }, 5000))
                return;
        }
    }
};

// The real helper and the real designer in real headless Calc: each of the four commands that
// start the designer returns while the designer it started stays open, and the designer holds
// none of the helper's pipes (Calc reads those until their end).
TEST(CalcEndToEnd, CommandsReturnWhileTheDesignerStaysOpen) {
    ASSERT_TRUE(testsupport::haveProgram("soffice"));
    ASSERT_TRUE(testsupport::haveProgram("unopkg"));
    ProgramFolder folder;
    for (const char* name : {"QVRStandardAddin.oxt", "QVRStandardAddin", "QVRStandard"}) {
        ASSERT_TRUE(QFile::copy(BuiltProgramFolder() + "/" + name, folder.path() + "/" + name))
            << name;
    }
    const QString designer = folder.designer();
    DesignerReaper reaper{designer};
    const QString label =
        folder.AddLabel("Shop/Price.zlf", LabelWithFields({"name", "qty", "day"}));
    folder.SetLabel(label);
    LibreOfficeProfile profile;
    const QString install = profile.dir.path() + "/QVRStandardAddin.oxt";
    QString error;
    ASSERT_TRUE(
        MakeInstallPackage(folder.path() + "/QVRStandardAddin.oxt", folder.path(), install, error))
        << error.toStdString();
    const auto added = testsupport::runProcess("unopkg", profile.UnopkgArgs("add", {install}));
    ASSERT_EQ(added.exitCode, 0) << added.err.toStdString() << added.out.toStdString();

    QTemporaryDir home;
    const QString temp = home.path() + "/tmp";
    QDir().mkpath(temp);
    const QString pipe = QStringLiteral("qvrnowait%1").arg(QCoreApplication::applicationPid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QVR_PROGRAM_DIR", "QVR_ADDIN_HELPER", "QVR_TEST_STALL"})
        env.remove(name);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("TMPDIR", temp);
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    env.insert("XDG_DATA_HOME", home.path() + "/data");
    env.insert("XDG_CACHE_HOME", home.path() + "/cache");
    // A command held by the designer ends here, not after ten minutes.
    env.insert("QVR_ADDIN_TIME_LIMIT", "30");
    QProcess soffice;
    soffice.setProcessEnvironment(env);
    soffice.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    soffice.start("soffice", QStringList{"--headless", "--invisible", "--norestore", "--nologo",
                                         "--nodefault", "--accept=pipe,name=" + pipe + ";urp;"} +
                                 profile.EnvArgs());
    ASSERT_TRUE(soffice.waitForStarted(20000));
    const auto endSoffice = [&soffice] {
        if (!soffice.waitForFinished(30000)) {
            KillProcessTree(soffice.processId());
            soffice.waitForFinished(10000);
        }
    };

    // A copy: Calc locks the file it opens, and another test may have the fixture open.
    const QString sheet = home.path() + "/rows.fods";
    ASSERT_TRUE(QFile::copy(QVR_TEST_DATA_DIR "/rows.fods", sheet));
    QProcess client;
    client.start(UnoPython(), {QString(QVR_TEST_DATA_DIR "/../calc_no_wait.py"), pipe, sheet});
    const bool answered = QTest::qWaitFor(
        [&client] { return client.canReadLine() || client.state() == QProcess::NotRunning; },
        240000);
    const QJsonArray timings = QJsonDocument::fromJson(client.readLine()).array();
    if (!answered || timings.isEmpty()) {
        client.kill();
        client.waitForFinished();
        endSoffice();
        FAIL() << "no timings: " << client.readAllStandardError().toStdString();
    }

    ASSERT_EQ(timings.size(), 4);
    for (const QJsonValue& timing : timings) {
        SCOPED_TRACE(timing["command"].toString().toStdString());
        EXPECT_LT(timing["seconds"].toDouble(), 5.0);
    }
    // Four designers, each open, none holding a pipe or socket Calc holds, each in a session
    // of its own with nothing on its standard streams.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ProcessesOf(designer).size() == 4; }, 10000));
    std::set<QString> officeEnds;
    for (qint64 pid : ProcessTree(soffice.processId())) {
        for (const auto& [fd, target] : Descriptors(pid)) {
            if (target.startsWith("pipe:") || target.startsWith("socket:"))
                officeEnds.insert(target);
        }
    }
    const std::vector<qint64> designers = ProcessesOf(designer);
    ASSERT_EQ(designers.size(), 4u);
    for (qint64 pid : designers) {
        SCOPED_TRACE(pid);
        const auto fds = Descriptors(pid);
        for (int fd : {0, 1, 2}) {
            ASSERT_TRUE(fds.count(fd)) << fd;
            EXPECT_EQ(fds.at(fd).toStdString(), "/dev/null") << fd;
        }
        for (const auto& [fd, target] : fds)
            EXPECT_FALSE(officeEnds.count(target)) << fd << " " << target.toStdString();
        EXPECT_NE(SessionOf(pid), SessionOf(soffice.processId()));
        EXPECT_NE(SessionOf(pid), SessionOf(QCoreApplication::applicationPid()));
    }
    // The data reached the designers: each read its file and deleted it.
    const auto dataFiles = [&temp] {
        QStringList left;
        for (QDirIterator it(temp, {"ZLF*"}, QDir::Files); it.hasNext();)
            left << it.next();
        return left;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return dataFiles().isEmpty(); }, 30000))
        << dataFiles().join(' ').toStdString();

    client.write("end\n");
    client.closeWriteChannel();
    EXPECT_TRUE(client.waitForFinished(60000));
    endSoffice();
    EXPECT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
    // Calc has ended; the designers stay open until they are closed.
    for (qint64 pid : designers)
        EXPECT_TRUE(Alive(pid)) << pid;
}

} // namespace
