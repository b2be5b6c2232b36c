/*
 * Tests the data link file format and the data source manager built on it. Writing and reading are
 * checked byte for byte, against Python's reader and against hand-made files, and
 * MaskConnectionSecrets is checked for hiding passwords on screen. DataSourceModel lists the .udl
 * files of one folder and runs New, Edit, Delete and Test Connection through prompter interfaces.
 * The scripted structs answer those prompts in order, while ScriptedPrompt records the messages
 * and questions. The ODBC sandbox tests then check real connections, the connection dialog, and
 * the CDataSourceDlg buttons that drive the same commands.
 */
#include "data/ConnectionDialog.h"
#include "data/DataLinkFile.h"
#include "data/DataSourceDlg.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/data/OdbcTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>

using namespace vantrix;

namespace {

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Succeeds only when the file opens and every byte is written.
bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Copies the string's UTF-16 code units as they lie in memory, two bytes each and with no
// byte-order mark, which is UTF-16LE on a little-endian host.
QByteArray Utf16Le(const QString& text) {
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// Connection prompts answered from a script: nullopt cancels.
struct ScriptedConnections : ConnectionPrompter {
    // Both prompts take their answer from this one queue, so answers are listed in call order and
    // each call needs one waiting.
    std::deque<std::optional<QString>> answers;
    QStringList edited; // texts the edit prompt was given
    // Counts prompts of both kinds, so a test can show that a command never reached them.
    int calls = 0;
    std::optional<QString> PromptNew() override {
        ++calls;
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
    // A nullopt answer returns false and leaves text as it was; any other answer replaces text.
    bool PromptEdit(QString& text) override {
        ++calls;
        edited << text;
        auto a = answers.front();
        answers.pop_front();
        if (!a)
            return false;
        text = *a;
        return true;
    }
};

// Name prompts answered from a script; a taken name is refused as the name dialog does.
struct ScriptedNames : NamePrompter {
    std::deque<std::optional<QString>> answers;
    QStringList refused;
    // A taken name is recorded in refused and skipped for the next answer, as when the name dialog
    // asks again. A nullopt answer, or running out of answers, cancels.
    std::optional<QString> AskName(const QMap<QString, int>& taken) override {
        while (!answers.empty()) {
            auto a = answers.front();
            answers.pop_front();
            if (a && taken.contains(*a)) {
                refused << *a;
                continue;
            }
            return a;
        }
        return std::nullopt;
    }
};

// Returns row names in the model's order, for comparing listings.
QStringList Names(const DataSourceModel& model) {
    QStringList names;
    for (const auto& row : model.Rows())
        names << row.name;
    return names;
}

TEST(DataLinkFile, BytesMatchTheFormatAndPythonReadsThemBack) {
    QTemporaryDir dir;
    const QString text = QStringLiteral("Driver=SQLite3;Database=/tmp/库存.db");
    const QString path = dir.filePath(QStringLiteral("a.udl"));
    ASSERT_TRUE(WriteDataLinkFile(path, text));
    const QByteArray bytes = ReadAll(path);
    // The expected file is the FF FE byte-order mark, then "[oledb]", a comment line and the
    // connection string, each ended by CR LF, all in UTF-16LE.
    const QByteArray expected =
        QByteArray("\xFF\xFE", 2) +
        Utf16Le(QStringLiteral("[oledb]\r\n; Everything after this line is an OLE DB "
                               "initstring\r\n")) +
        Utf16Le(text) + QByteArray("\r\0\n\0", 4);
    EXPECT_EQ(bytes, expected);
    // Owner only: the string may hold a password.
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // No group or other permission bit may be set.
    EXPECT_FALSE(QFileInfo(path).permissions() & others);

    // Python decodes by the byte-order mark, and newline='' keeps the CR LF pairs so the split
    // sees the real line ends. lines[2], the third line, is the string, and the empty last item
    // shows that the file ends with CR LF.
    const auto r = testsupport::runProcess(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import sys\n"
                        "t = open(sys.argv[1], encoding='utf-16', newline='').read()\n"
                        "lines = t.split('\\r\\n')\n"
                        "assert lines[0] == '[oledb]' and lines[-1] == '', lines\n"
                        "sys.stdout.buffer.write(lines[2].encode('utf-8'))\n"),
         path});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(QString::fromUtf8(r.out), text);

    QString back;
    // Reading back gives the string without its line end.
    ASSERT_TRUE(ReadDataLinkText(path, back));
    EXPECT_EQ(back, text);
    // Rewriting replaces the whole file.
    ASSERT_TRUE(WriteDataLinkFile(path, QStringLiteral("DSN=x")));
    ASSERT_TRUE(ReadDataLinkText(path, back));
    EXPECT_EQ(back, QStringLiteral("DSN=x"));
}

// Joined reading keeps the lines after the last line that starts with ';', drops empty lines and
// concatenates the rest with no separator. Line reading keeps empty lines and ends each line with
// a newline. With no ';' line every line counts, a last line with no line end still counts, and
// bare LF line ends work too.
TEST(DataLinkFile, ReadingRules) {
    const struct {
        const char* name;
        const char* text;
        const char* joined;
        const char* lines;
    } cases[] = {
        {"standard", "[oledb]\r\n; comment\r\nDSN=a\r\n", "DSN=a", "DSN=a\n"},
        {"no comment line", "one\r\ntwo\r\n", "onetwo", "one\ntwo\n"},
        {"comment mid-file", "a\r\n;x\r\nb\r\n;y\r\nc", "c", "c\n"},
        {"empty lines", "[oledb]\r\n;\r\n\r\nDSN=a\r\n\r\nPWD=b\r\n", "DSN=aPWD=b",
         "\nDSN=a\n\nPWD=b\n"},
        {"plain line ends", "x\n;y\nz\n", "z", "z\n"},
        {"only a comment", ";only\r\n", "", ""},
    };
    // For example, [oledb], ;, an empty line, DSN=a, an empty line, PWD=b: joined reading gives
    // DSN=aPWD=b, and line reading gives \nDSN=a\n\nPWD=b\n.
    for (const auto& c : cases) {
        // Each case is stored as a written file would be, with the mark and UTF-16LE.
        const QByteArray bytes = QByteArray("\xFF\xFE", 2) + Utf16Le(QString::fromUtf8(c.text));
        EXPECT_EQ(DataLinkTextFromBytes(bytes), QString::fromUtf8(c.joined)) << c.name;
        EXPECT_EQ(DataLinkTextFromBytes(bytes, DataLinkReading::Lines), QString::fromUtf8(c.lines))
            << c.name;
    }
    // Without a byte-order mark the text is UTF-16LE all the same; an odd last byte is dropped.
    EXPECT_EQ(DataLinkTextFromBytes(Utf16Le(QStringLiteral("DSN=b")) + 'x'),
              QStringLiteral("DSN=b"));
}

TEST(DataLinkFile, SecretsAreMaskedForShowing) {
    // Only the value changes, to six asterisks whatever its length; the key, the separators and
    // the other pairs stay as they were.
    EXPECT_EQ(MaskConnectionSecrets(QStringLiteral("DSN=a;UID=u;PWD=secret;X=1")),
              QStringLiteral("DSN=a;UID=u;PWD=******;X=1"));
    // Keys match regardless of case and spaces around = are kept. A braced value is masked whole,
    // its ; included, so x=1 stays a pair of its own.
    EXPECT_EQ(MaskConnectionSecrets(QStringLiteral("password = {a;b} ;x=1")),
              QStringLiteral("password = ****** ;x=1"));
    // This PWD= sits inside the Database value rather than at the start of a pair, so nothing is
    // masked.
    EXPECT_EQ(MaskConnectionSecrets(QStringLiteral("Driver=SQLite3;Database=/a/PWD=b")),
              QStringLiteral("Driver=SQLite3;Database=/a/PWD=b"));
}

class DataSourceTest : public ::testing::Test {
protected:
    // Each test gets a fresh temporary root with an empty DataSource folder, which the test may
    // remove or replace.
    void SetUp() override {
        folder = root.filePath(QStringLiteral("DataSource"));
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    QString File(const QString& name) const { return folder + QLatin1Char('/') + name; }

    QTemporaryDir root;
    QString folder;
    testsupport::ScriptedPrompt prompt;
};

TEST_F(DataSourceTest, ListingTakesUdlFilesInAnyCaseButNoFolders) {
    ASSERT_TRUE(WriteDataLinkFile(File(QStringLiteral("a.udl")), QStringLiteral("DSN=a")));
    ASSERT_TRUE(WriteDataLinkFile(File(QStringLiteral("b.UDL")), QStringLiteral("DSN=b")));
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("x.udl")));
    ASSERT_TRUE(WriteBytes(File(QStringLiteral("c.txt")), "x"));
    // A zero-byte .udl file is still listed, with an empty connection string.
    ASSERT_TRUE(WriteBytes(File(QStringLiteral("empty.udl")), ""));
    DataSourceModel model(folder);
    model.Refresh();
    // The folder named x.udl and the .txt file are left out, and b.UDL is listed as b.
    EXPECT_EQ(Names(model), (QStringList{"a", "b", "empty"}));
    EXPECT_EQ(model.Rows()[1].connectionString, QStringLiteral("DSN=b"));
    EXPECT_EQ(model.Rows()[2].connectionString, QString());

    // b.UDL is edited and deleted under its own name.
    ScriptedConnections connections;
    connections.answers = {QStringLiteral("DSN=b2")};
    model.selection = 1;
    // The edit prompt gets the text read line by line, hence "DSN=b\n", while the row holds the
    // joined form "DSN=b".
    model.OnEdit(connections);
    EXPECT_EQ(connections.edited, QStringList{QStringLiteral("DSN=b\n")});
    QString text;
    ASSERT_TRUE(ReadDataLinkText(File(QStringLiteral("b.UDL")), text));
    EXPECT_EQ(text, QStringLiteral("DSN=b2"));
    EXPECT_EQ(model.Rows()[1].connectionString, QStringLiteral("DSN=b")); // until Refresh
    // The new text goes back into b.UDL, and no lower-case b.udl appears beside it.
    EXPECT_FALSE(QFile::exists(File(QStringLiteral("b.udl"))));

    // With no scripted answer the confirmation is accepted, as the removed file and row show.
    model.OnDelete();
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("您确定删除数据源[b]？"));
    EXPECT_FALSE(QFile::exists(File(QStringLiteral("b.UDL"))));
    EXPECT_EQ(Names(model), (QStringList{"a", "empty"}));

    // A missing folder lists nothing.
    DataSourceModel none(root.filePath(QStringLiteral("nothing")));
    none.Refresh();
    EXPECT_TRUE(none.Rows().empty());
}

TEST_F(DataSourceTest, NewWritesTheFileAndRefusesTakenNames) {
    ASSERT_TRUE(WriteDataLinkFile(File(QStringLiteral("a.udl")), QStringLiteral("DSN=a")));
    DataSourceModel model(folder);
    model.Refresh();
    ScriptedConnections connections;
    ScriptedNames names;
    connections.answers = {QStringLiteral("Driver=SQLite3;Database=/tmp/x.db")};
    // "a" is taken, so it is refused and the next answer, 新, names the new file.
    names.answers = {QStringLiteral("a"), QStringLiteral("新")};
    model.OnNew(connections, names);
    EXPECT_EQ(names.refused, QStringList{QStringLiteral("a")});
    EXPECT_EQ(Names(model), (QStringList{"a", "新"}));
    QString text;
    ASSERT_TRUE(ReadDataLinkText(File(QStringLiteral("新.udl")), text));
    EXPECT_EQ(text, QStringLiteral("Driver=SQLite3;Database=/tmp/x.db"));

    // Cancelling either prompt writes nothing.
    connections.answers = {std::nullopt, QStringLiteral("DSN=c")};
    names.answers = {std::nullopt};
    model.OnNew(connections, names);
    model.OnNew(connections, names);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);
    EXPECT_TRUE(prompt.messages.isEmpty());
}

TEST_F(DataSourceTest, NewReplacesAFileNamedDataSourceByAFolder) {
    ASSERT_TRUE(QDir(folder).removeRecursively());
    // DataSource is now a plain file at the folder's path, which listing treats as no folder.
    ASSERT_TRUE(WriteBytes(folder, "not a folder"));
    DataSourceModel model(folder);
    model.Refresh();
    EXPECT_TRUE(model.Rows().empty());
    ScriptedConnections connections;
    ScriptedNames names;
    connections.answers = {QStringLiteral("DSN=a")};
    names.answers = {QStringLiteral("a")};
    // OnNew replaces the plain file with a folder before writing a.udl, and the row appears
    // without a Refresh.
    model.OnNew(connections, names);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(QFileInfo(File(QStringLiteral("a.udl"))).isFile());
    EXPECT_EQ(Names(model), QStringList{QStringLiteral("a")});

    // A folder that cannot be made is reported and nothing is added.
    DataSourceModel deep(root.filePath(QStringLiteral("no/such/DataSource")));
    connections.answers = {QStringLiteral("DSN=a")};
    names.answers = {QStringLiteral("b")};
    deep.OnNew(connections, names);
    EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("保存失败：创建数据源目录失败！")});
    EXPECT_TRUE(deep.Rows().empty());
}

TEST_F(DataSourceTest, CommandsOnMissingFilesAndWithoutSelection) {
    ASSERT_TRUE(WriteDataLinkFile(File(QStringLiteral("a.udl")), QStringLiteral("DSN=a")));
    ASSERT_TRUE(WriteDataLinkFile(File(QStringLiteral("b.udl")), QStringLiteral("DSN=b")));
    DataSourceModel model(folder);
    model.Refresh();
    ScriptedConnections connections;

    // No row is selected after Refresh, so each command only asks for a selection, three messages
    // in all.
    model.OnEdit(connections);
    model.OnDelete();
    model.OnTestConnection();
    EXPECT_EQ(prompt.messages, QStringList(3, QStringLiteral("请选择一个数据源！")));
    prompt.messages.clear();

    ASSERT_TRUE(QFile::remove(File(QStringLiteral("a.udl"))));
    ASSERT_TRUE(QFile::remove(File(QStringLiteral("b.udl"))));
    model.selection = 0;
    // The first edit on a missing file asks whether to drop the row; No keeps the row, and the
    // connection prompt is never reached.
    prompt.answers = {UserPrompt::Answer::No};
    model.OnEdit(connections);
    EXPECT_EQ(connections.calls, 0);
    EXPECT_EQ(prompt.messages,
              QStringList{QStringLiteral("选中的数据源不存在，是否从列表中移除此项？")});
    EXPECT_EQ(Names(model), (QStringList{"a", "b"}));
    model.OnEdit(connections); // Yes removes the row
    EXPECT_EQ(Names(model), QStringList{QStringLiteral("b")});

    prompt.messages.clear();
    // Row 0 is now b, whose file is gone too. Deleting it asks only the delete confirmation, not
    // the missing-file question, and removes the row.
    model.selection = 0;
    model.OnDelete(); // one question only
    EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("您确定删除数据源[b]？")});
    EXPECT_TRUE(model.Rows().empty());
}

// Adds a suite-wide ODBC sandbox whose database holds table t, on top of the per-test DataSource
// folder.
class DataSourceOdbcTest : public DataSourceTest {
protected:
    static void SetUpTestSuite() {
        sandbox = new testsupport::OdbcSandbox;
        QString error;
        ASSERT_TRUE(sandbox->Init(error)) << error.toStdString();
        dbPath = sandbox->Path(QStringLiteral("d.db"));
        ASSERT_TRUE(sandbox->CreateDatabase(dbPath, "CREATE TABLE t(a);", error))
            << error.toStdString();
    }
    static void TearDownTestSuite() {
        delete sandbox;
        sandbox = nullptr;
    }
    static inline testsupport::OdbcSandbox* sandbox = nullptr;
    static inline QString dbPath;
};

TEST_F(DataSourceOdbcTest, TestConnectionReportsSuccessOrTheDriverManagersText) {
    ASSERT_TRUE(WriteDataLinkFile(File(QStringLiteral("good.udl")),
                                  QStringLiteral("Driver=SQLite3;Database=") + dbPath));
    ASSERT_TRUE(WriteDataLinkFile(File(QStringLiteral("none.udl")),
                                  QStringLiteral("Driver=NoSuch;Database=") + dbPath));
    // Kept to show that testing a connection leaves the file untouched.
    const QByteArray before = ReadAll(File(QStringLiteral("none.udl")));
    DataSourceModel model(folder);
    model.Refresh();
    ASSERT_EQ(Names(model), (QStringList{"good", "none"}));
    model.selection = 0;
    model.OnTestConnection();
    model.selection = 1;
    model.OnTestConnection();
    ASSERT_EQ(prompt.messages.size(), 2);
    EXPECT_EQ(prompt.messages[0], QStringLiteral("连接成功！"));
    // The failure message carries the driver manager's own text about the unknown driver.
    EXPECT_TRUE(prompt.messages[1].contains(QStringLiteral("Can't open lib")))
        << prompt.messages[1].toStdString();
    EXPECT_EQ(ReadAll(File(QStringLiteral("none.udl"))), before);
    // Testing adds no file either.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);
}

TEST_F(DataSourceOdbcTest, ConnectionDialogBuildsAndTestsConnectionStrings) {
    ConnectionDialog dialog;
    dialog.OnInitDialog();
    // The driver and data source lists are filled at init from the driver manager.
    EXPECT_TRUE(dialog.Model().drivers.contains(QStringLiteral("SQLite3")));
    EXPECT_TRUE(dialog.Model().dataSources.contains(QStringLiteral("TestDsn")));
    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("1"));
    auto* browse = dialog.findChild<QPushButton*>(QStringLiteral("browse"));
    auto* test = dialog.findChild<QPushButton*>(QStringLiteral("test"));
    auto* text = dialog.findChild<QPlainTextEdit*>(QStringLiteral("connectionString"));
    ASSERT_TRUE(ok && browse && test && text);
    // OK stays disabled while the connection string is empty.
    EXPECT_FALSE(ok->isEnabled());

    // The file prompt answers the two browse clicks in turn. A path containing ; would split the
    // connection string, so it is refused with a message and nothing is filled in.
    prompt.files = {QStringLiteral("/tmp/a;b.db"), dbPath};
    browse->click();
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("数据库文件的路径不能包含分号（;）。"));
    EXPECT_TRUE(text->toPlainText().isEmpty());
    browse->click();
    // Browsing builds the SQLite3 string with NoCreat=1 and enables OK.
    EXPECT_EQ(dialog.Model().connectionString,
              QStringLiteral("Driver=SQLite3;Database=") + dbPath + QStringLiteral(";NoCreat=1"));
    EXPECT_TRUE(ok->isEnabled());
    test->click();
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("连接成功！"));

    // A file moved away after it was chosen: the test fails with the driver's message and
    // creates no empty database in its place.
    QString error;
    // moved.db is chosen and then renamed away, so testing must fail with a SQLite message and
    // leave no file at moved.db.
    const QString moved = sandbox->Path(QStringLiteral("moved.db"));
    ASSERT_TRUE(sandbox->CreateDatabase(moved, "CREATE TABLE m(a);", error)) << error.toStdString();
    prompt.files = {moved};
    browse->click();
    ASSERT_TRUE(QFile::rename(moved, moved + QStringLiteral(".away")));
    test->click();
    EXPECT_NE(prompt.messages.last(), QStringLiteral("连接成功！"));
    EXPECT_TRUE(prompt.messages.last().contains(QStringLiteral("SQLite"), Qt::CaseInsensitive))
        << prompt.messages.last().toStdString();
    EXPECT_FALSE(QFile::exists(moved));

    // A string typed by hand, ForDriver's text followed by Database=, is tested as it stands.
    text->setPlainText(ConnectionDialogModel::ForDriver(QStringLiteral("SQLite3")) +
                       QStringLiteral("Database=") + dbPath);
    test->click();
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("连接成功！"));
    text->setPlainText(QStringLiteral("Driver=NoSuch"));
    test->click();
    EXPECT_TRUE(prompt.messages.last().contains(QStringLiteral("Can't open lib")));
}

TEST_F(DataSourceOdbcTest, DialogDrivesTheCommandsByItsButtons) {
    ASSERT_TRUE(WriteDataLinkFile(File(QStringLiteral("a.udl")),
                                  QStringLiteral("Driver=SQLite3;Database=") + dbPath +
                                      QStringLiteral(";PWD=secret")));
    ScriptedConnections connections;
    ScriptedNames names;
    // The scripted prompters are passed in, so the button clicks run the same commands as the
    // model tests above.
    CDataSourceDlg dialog(folder, nullptr, &connections, &names);
    auto* list = dialog.findChild<QTableWidget*>(QStringLiteral("15101"));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_EQ(list->item(0, 0)->text(), QStringLiteral("a"));
    // The listed string is masked, so the password does not show.
    EXPECT_FALSE(list->item(0, 1)->text().contains(QStringLiteral("secret")));

    connections.answers = {QStringLiteral("DSN=TestDsn")};
    names.answers = {QStringLiteral("b")};
    // This click adds a data source: with the scripted answers it writes b.udl and lists it as a
    // second row showing DSN=TestDsn.
    dialog.findChild<QPushButton*>(QStringLiteral("15097"))->click();
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_EQ(list->item(1, 1)->text(), QStringLiteral("DSN=TestDsn"));

    list->selectRow(0);
    // Selecting a table row sets the model's selection, and testing a succeeds through its data
    // link file even with PWD present.
    dialog.findChild<QPushButton*>(QStringLiteral("15103"))->click();
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("连接成功！"));
    list->selectRow(1);
    // Deleting b, accepted by the default answer, removes its row and its file.
    dialog.findChild<QPushButton*>(QStringLiteral("15100"))->click();
    EXPECT_EQ(list->rowCount(), 1);
    EXPECT_FALSE(QFile::exists(File(QStringLiteral("b.udl"))));
    ASSERT_TRUE(WriteDataLinkFile(File(QStringLiteral("c.udl")), QStringLiteral("DSN=c")));
    // c.udl, written outside the dialog, shows up after this click, so the list is read from the
    // folder again.
    dialog.findChild<QPushButton*>(QStringLiteral("15098"))->click();
    EXPECT_EQ(list->rowCount(), 2);
}

} // namespace
