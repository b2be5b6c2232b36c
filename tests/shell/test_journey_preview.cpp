// Preview mode as the add-in starts it: the built designer run as a second process with
// "preview <label> <print data>". Its quick-print window is answered by the driver plugin as
// a person would answer it; the labels go to a device port the test reads.
#include "EntryJourneySupport.h"
#include "tests/common/TestSupport.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>

using namespace vantrix;
using namespace journey;

namespace {

class PreviewJourney : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QFileInfo(BuiltDesigner()).isExecutable()) << BuiltDesigner().toStdString();
        ASSERT_FALSE(port.path().isEmpty()) << "no pseudo-terminal";
        port.SelectIn(folders.program() + "/QVRStandard.ini");
        label = folders.program() + "/Files/UserLabels/价签.zlf";
        shelltest::WriteBytes(label, JourneyLabel());
    }

    // A print-data file as the add-in makes it: ZLF*.tmp in the designer's temporary folder.
    QString DataFile(const QByteArray& bytes) const {
        QTemporaryFile file(folders.temp() + "/ZLFXXXXXX.tmp");
        file.setAutoRemove(false);
        EXPECT_TRUE(file.open());
        file.write(bytes);
        return file.fileName();
    }

    struct Run {
        bool finished = false;
        int exitCode = -1;
        QStringList events;
    };
    Run Designer(const QStringList& args) const {
        QFile::remove(folders.driverLog());
        QProcess designer;
        designer.setProcessEnvironment(folders.DriverEnvironment(PrintButtonCentre()));
        designer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        designer.start(BuiltDesigner(), args);
        Run run;
        run.finished = designer.waitForFinished(60000);
        if (!run.finished) {
            designer.kill();
            designer.waitForFinished(5000);
        }
        run.exitCode = designer.exitStatus() == QProcess::NormalExit ? designer.exitCode() : -1;
        run.events = folders.DriverEvents();
        return run;
    }

    ChildFolders folders;
    DevicePort port;
    QString label;
};

TEST_F(PreviewJourney, PrintsEveryRowAndEnds) {
    const QByteArray rows = R"([{"编号":"A-1001","名称":"苹果"},)"
                            R"({"编号":"A-1002","名称":"香梨","$打印份数$":"2"},)"
                            R"({"编号":"A-1003","名称":"红枣"}])";
    const QString data = DataFile(rows);
    const Run run = Designer({"preview", label, data});
    ASSERT_TRUE(run.finished) << run.events.join('|').toStdString();
    EXPECT_EQ(run.exitCode, 0);
    // Only the quick-print window came up, and the one click printed and closed it.
    EXPECT_EQ(run.events, QStringList{"dialog 打印预览"});

    const LabelFields fields = ReadLabelFields(port.WaitFor("^XZ", 6));
    EXPECT_EQ(fields.code128, (QStringList{"A-1001", "A-1002", "A-1003"}));
    EXPECT_EQ(fields.qr, (QStringList{"苹果", "香梨", "红枣"}));
    EXPECT_EQ(fields.copies, (QList<int>{1, 2, 1}));
    // The print log holds one entry a label with its page text (no key field: empty keys).
    const auto log = testsupport::runProcess(
        "sqlite3", {folders.program() + "/Files/Logs/4A0D6E21-7C3B-4F5A-9E12-3B8C5D6E7F80.db",
                    "SELECT FKey || '|' || json_extract(FData, '$.\"编号\"') FROM b_LogDetail "
                    "ORDER BY FID"});
    EXPECT_EQ(log.exitCode, 0) << log.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(log.out).split('\n', Qt::SkipEmptyParts),
              (QStringList{"|A-1001", "|A-1002", "|A-1003"}));
    // The add-in's data file is gone, the label is untouched, and the run kept its options.
    EXPECT_FALSE(QFileInfo::exists(data));
    EXPECT_EQ(shelltest::ReadBytes(label), JourneyLabel());
    CIniFile ini(folders.program() + "/QVRStandard.ini");
    QString autoClose;
    ini.ReadString(QStringLiteral("DEFAULT"), QStringLiteral("AutoClose"), autoClose);
    EXPECT_EQ(autoClose, "1");
}

TEST_F(PreviewJourney, RequestsThatCannotPrintSayWhyAndFail) {
    const QByteArray rows = R"([{"编号":"B-1","名称":"桃"}])";
    const QString emptyLabel = folders.program() + "/Files/UserLabels/空.zlf";
    shelltest::WriteBytes(emptyLabel, {});
    struct Case {
        const char* name;
        QString label;
        QByteArray data; // null: no data file
        QString message;
        bool dataKept;
    };
    const Case cases[] = {
        {"missing label", folders.program() + "/none.zlf", rows, "标签文件不存在", true},
        {"missing data", label, {}, "打印数据不存在", false},
        {"empty label", emptyLabel, rows, "标签文件已损坏！", true},
        {"empty data", label, "", "打印数据文件已损坏！", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString data =
            c.data.isNull() ? folders.temp() + "/ZLFmissing.tmp" : DataFile(c.data);
        const Run run = Designer({"preview", c.label, data});
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.events, QStringList{"message " + c.message});
        EXPECT_EQ(QFileInfo::exists(data), !c.data.isNull() && c.dataKept);
        QFile::remove(data);
    }
    EXPECT_TRUE(port.bytes().isEmpty());
}

} // namespace
