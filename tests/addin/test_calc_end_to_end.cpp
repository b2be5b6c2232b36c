// The extension in a real LibreOffice Calc: installed with unopkg into a temporary profile,
// soffice started headless on it once, and a UNO client dispatching the five command URLs
// over a fixture sheet. The designer is a recording script.

#include "addin/AddinCommands.h"
#include "addin/AddinManagerModel.h"
#include "tests/addin/AddinTestSupport.h"
#include "tests/addin/LibreOfficeSupport.h"
#include "tests/common/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>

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

} // namespace
