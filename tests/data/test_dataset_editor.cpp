#include "data/DataLinkFile.h"
#include "data/DataSetEditor.h"
#include "data/DataSetFile.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/data/FileTestSupport.h"
#include "tests/data/OdbcTestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

using namespace vantrix;
using testsupport::ReadAll;
using testsupport::WriteBytes;

namespace {

QStringList Sorted(QStringList list) {
    list.sort();
    return list;
}

// Names answered from a script; a taken name is refused as the name dialog does.
struct ScriptedNames : NamePrompter {
    std::deque<QString> answers;
    QStringList refused;
    std::optional<QString> AskName(const QMap<QString, int>& taken) override {
        while (!answers.empty()) {
            const QString a = answers.front();
            answers.pop_front();
            if (!taken.contains(a))
                return a;
            refused << a;
        }
        return std::nullopt;
    }
};

// Connection prompts answered from a script; nothing cancels.
struct ScriptedConnections : ConnectionPrompter {
    std::deque<QString> answers;
    QStringList edited;
    std::optional<QString> PromptNew() override {
        if (answers.empty())
            return std::nullopt;
        const QString a = answers.front();
        answers.pop_front();
        return a;
    }
    bool PromptEdit(QString& text) override {
        edited << text;
        if (answers.empty())
            return false;
        text = answers.front();
        answers.pop_front();
        return true;
    }
};

struct NoPreview : DataSetDialogRunner {
    QStringList previews;
    bool RunEditor(const DataSetEditorRequest&) override { return false; }
    void RunPreview(const QString& connectionString, const QString& sql) override {
        previews << connectionString + QLatin1Char('|') + sql;
    }
};

class DataSetEditorTest : public ::testing::Test {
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
        ASSERT_TRUE(dir.isValid());
        sources = dir.filePath(QStringLiteral("DataSource"));
        sets = dir.filePath(QStringLiteral("DataSet"));
        ASSERT_TRUE(QDir().mkpath(sources));
        db = dir.filePath(QStringLiteral("stock.db"));
        QString error;
        ASSERT_TRUE(sandbox->CreateDatabase(
            db,
            "CREATE TABLE t(id INTEGER, name TEXT, pic BLOB);\n"
            "INSERT INTO t VALUES(1, 'a', x'01'), (2, 'b', NULL);\n"
            "CREATE VIEW v AS SELECT id, name FROM t;\n"
            "CREATE TABLE \"order items\"(qty INTEGER, \"select\" VARCHAR(20), raw BLOB);\n",
            error))
            << error.toStdString();
        udl = sources + QStringLiteral("/库存.udl");
        ASSERT_TRUE(WriteDataLinkFile(udl, QStringLiteral("Driver=SQLite3;Database=") + db));
    }

    DataSetEditorRequest Request(const QString& path = {}, const QString& name = {}) const {
        return {sources, sets, path, name, {QStringLiteral("已有")}};
    }
    QString Count() const {
        const auto r = testsupport::runProcess(QStringLiteral("sqlite3"),
                                               {db, QStringLiteral("SELECT COUNT(*) FROM t;")});
        return QString::fromUtf8(r.out).trimmed();
    }

    static inline testsupport::OdbcSandbox* sandbox = nullptr;
    QTemporaryDir dir;
    QString sources, sets, db, udl;
    testsupport::ScriptedPrompt prompt;
};

TEST_F(DataSetEditorTest, TablesByFilterAndTheirFields) {
    DataSetEditorModel model(Request());
    model.OnInitDialog();
    ASSERT_EQ(model.dataSources.size(), 1u);
    EXPECT_EQ(model.dataSources[0].name, QStringLiteral("库存"));
    EXPECT_EQ(model.dataSourceSelection, -1);
    const QStringList all{QStringLiteral("order items"), QStringLiteral("t"), QStringLiteral("v")};

    model.OnDataSourceChanged(0);
    EXPECT_EQ(Sorted(model.tables), all);
    EXPECT_TRUE(model.SetFilter(-1)); // the driver reports no system tables
    EXPECT_TRUE(model.tables.isEmpty());
    EXPECT_TRUE(model.SetFilter(0));
    EXPECT_EQ(Sorted(model.tables), all);
    // A second click on the checked filter does not reload: a new table stays unseen.
    QString error;
    ASSERT_TRUE(sandbox->CreateDatabase(db, "CREATE TABLE late(x INTEGER);", error));
    EXPECT_FALSE(model.SetFilter(0));
    EXPECT_FALSE(model.tables.contains(QStringLiteral("late")));
    EXPECT_TRUE(model.SetFilter(1));
    EXPECT_TRUE(model.tables.contains(QStringLiteral("late")));

    // "*" first, the BLOB column left out; a name that needs quoting works.
    model.OnTableChanged(int(model.tables.indexOf(QStringLiteral("t"))));
    EXPECT_EQ(model.fields,
              QStringList({QStringLiteral("*"), QStringLiteral("id"), QStringLiteral("name")}));
    model.OnTableChanged(int(model.tables.indexOf(QStringLiteral("order items"))));
    EXPECT_EQ(model.fields,
              QStringList({QStringLiteral("*"), QStringLiteral("qty"), QStringLiteral("select")}));
    // A reserved word with a quote in it.
    ASSERT_TRUE(sandbox->CreateDatabase(db, "CREATE TABLE \"from\"\"x\"(k INTEGER);", error));
    model.LoadFields(QStringLiteral("File Name=") + udl, QStringLiteral("from\"x"));
    EXPECT_EQ(model.fields, QStringList({QStringLiteral("*"), QStringLiteral("k")}));
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.join('\n').toStdString();

    // Without a data source selected: the message, and the fields stay.
    model.dataSourceSelection = -1;
    model.OnTableChanged(0);
    EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("请选择一个数据源！")});
    EXPECT_EQ(model.fields.size(), 2); // as LoadFields left them
}

TEST_F(DataSetEditorTest, SaveAsDescribesTheQueryAndWritesTheFile) {
    DataSetEditorModel model(Request());
    model.OnInitDialog();
    model.dataSourceSelection = 0;
    model.sql = QStringLiteral("SELECT id, name AS 名称,\npic FROM t");
    ScriptedNames names;
    names.answers = {QStringLiteral("已有"), QStringLiteral("新集")};
    ASSERT_TRUE(model.OnSaveAs(names)) << prompt.messages.join('\n').toStdString();
    EXPECT_EQ(names.refused, QStringList{QStringLiteral("已有")});
    EXPECT_EQ(model.currentName, QStringLiteral("新集"));
    const QByteArray expected = QStringLiteral("{\n"
                                               "   \"DataSource\" : \"%1\",\n"
                                               "   \"Fields\" : [\n"
                                               "      {\n"
                                               "         \"FieldName\" : \"id\",\n"
                                               "         \"FieldType\" : 3\n"
                                               "      },\n"
                                               "      {\n"
                                               "         \"FieldName\" : \"名称\",\n"
                                               "         \"FieldType\" : 201\n"
                                               "      }\n"
                                               "   ],\n"
                                               "   \"SQL\" : \"SELECT id, name AS 名称,\\r\\npic "
                                               "FROM t\"\n"
                                               "}\n")
                                    .arg(udl)
                                    .toUtf8();
    EXPECT_EQ(ReadAll(sets + QStringLiteral("/新集.json")), expected);

    // A cancelled name writes nothing and keeps the editor open.
    DataSetEditorModel other(Request());
    other.OnInitDialog();
    other.dataSourceSelection = 0;
    other.sql = QStringLiteral("SELECT 1");
    ScriptedNames none;
    EXPECT_FALSE(other.OnSaveAs(none));
    EXPECT_EQ(QDir(sets).entryList(QDir::Files).size(), 1);

    // A query the driver refuses shows its description and saves nothing.
    other.sql = QStringLiteral("SELECT nope FROM t");
    names.answers = {QStringLiteral("坏")};
    EXPECT_FALSE(other.OnSaveAs(names));
    EXPECT_TRUE(prompt.messages.last().contains(QStringLiteral("nope")))
        << prompt.messages.last().toStdString();
    EXPECT_FALSE(QFile::exists(sets + QStringLiteral("/坏.json")));
}

TEST_F(DataSetEditorTest, SavingNeverRunsTheStatement) {
    ASSERT_EQ(Count(), QStringLiteral("2"));
    DataSetEditorModel model(Request({}, QStringLiteral("删除")));
    model.OnInitDialog();
    model.dataSourceSelection = 0;
    ScriptedNames names;
    // An empty box: the message and nothing written.
    EXPECT_FALSE(model.OnSave(names));
    EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("SQL不能为空！")});
    EXPECT_FALSE(QFile::exists(sets));

    model.sql = QStringLiteral("DELETE FROM t");
    EXPECT_FALSE(model.OnSave(names)); // "保存" keeps the editor open
    EXPECT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(Count(), QStringLiteral("2"));
    DataSetContent content;
    ASSERT_EQ(ReadDataSetFile(sets + QStringLiteral("/删除.json"), content), DataSetRead::Ok);
    EXPECT_EQ(content.sql.value_or(QString()), QStringLiteral("DELETE FROM t"));
    EXPECT_FALSE(ReadAll(sets + QStringLiteral("/删除.json")).contains("Fields"));
}

TEST_F(DataSetEditorTest, OpeningAnExistingDataSet) {
    ASSERT_TRUE(QDir().mkpath(sets));
    // Its data source file is gone: the message, and the SQL all the same.
    const QString gone = sets + QStringLiteral("/gone.json");
    ASSERT_TRUE(WriteBytes(gone, EncodeDataSetFile(sources + QStringLiteral("/gone.udl"),
                                                   QStringLiteral("SELECT 1\r\nFROM t"), {})));
    {
        DataSetEditorModel model(Request(gone, QStringLiteral("gone")));
        model.OnInitDialog();
        EXPECT_EQ(prompt.messages,
                  QStringList{QStringLiteral("注意：当前数据集所绑定的数据源不存在！")});
        EXPECT_EQ(model.sql, QStringLiteral("SELECT 1\nFROM t"));
        EXPECT_EQ(model.currentName, QStringLiteral("gone"));
        EXPECT_TRUE(model.tables.isEmpty());
    }
    // Its data source exists: the tables load, yet nothing is selected, so "保存" asks for one.
    prompt.messages.clear();
    const QString upper = sets + QStringLiteral("/X.JSON");
    ASSERT_TRUE(WriteBytes(upper, EncodeDataSetFile(udl, QStringLiteral("SELECT id FROM t"), {})));
    DataSetEditorModel model(Request(upper, QStringLiteral("X")));
    model.OnInitDialog();
    EXPECT_TRUE(prompt.messages.isEmpty());
    EXPECT_EQ(model.tables.size(), 3);
    EXPECT_EQ(model.dataSourceSelection, -1);
    ScriptedNames names;
    EXPECT_FALSE(model.OnSave(names));
    EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("请选择一个数据源！")});
    // Once chosen, "保存" rewrites the real file rather than making an x.json beside it.
    model.OnDataSourceChanged(0);
    EXPECT_FALSE(model.OnSave(names));
    EXPECT_EQ(QDir(sets).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name),
              QStringList({QStringLiteral("X.JSON"), QStringLiteral("gone.json")}));
    EXPECT_TRUE(ReadAll(upper).contains("\"FieldType\" : 3"));

    // A file that does not parse loads nothing and says nothing.
    prompt.messages.clear();
    ASSERT_TRUE(WriteBytes(gone, "{ broken"));
    DataSetEditorModel broken(Request(gone, QStringLiteral("gone")));
    broken.OnInitDialog();
    EXPECT_TRUE(prompt.messages.isEmpty());
    EXPECT_TRUE(broken.sql.isEmpty());
}

TEST_F(DataSetEditorTest, NewAndEditedDataSources) {
    DataSetEditorModel model(Request());
    model.OnInitDialog();
    ScriptedConnections connections;
    ScriptedNames names;
    connections.answers = {QStringLiteral("Driver=SQLite3;Database=/y.db")};
    names.answers = {QStringLiteral("库存"), QStringLiteral("新源")};
    model.OnNewDataSource(connections, names);
    EXPECT_EQ(names.refused, QStringList{QStringLiteral("库存")});
    ASSERT_EQ(model.dataSources.size(), 2u);
    EXPECT_EQ(model.dataSources[1].name, QStringLiteral("新源"));
    EXPECT_EQ(model.dataSourceSelection, -1);
    QString text;
    ASSERT_TRUE(ReadDataLinkText(sources + QStringLiteral("/新源.udl"), text));
    EXPECT_EQ(text, QStringLiteral("Driver=SQLite3;Database=/y.db"));

    model.OnEditDataSource(connections);
    EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("请选择一个数据源！")});
    model.dataSourceSelection = 1;
    connections.answers = {QStringLiteral("Driver=SQLite3;Database=/z.db")};
    model.OnEditDataSource(connections);
    EXPECT_EQ(connections.edited, QStringList{QStringLiteral("Driver=SQLite3;Database=/y.db\n")});
    ASSERT_TRUE(ReadDataLinkText(sources + QStringLiteral("/新源.udl"), text));
    EXPECT_EQ(text, QStringLiteral("Driver=SQLite3;Database=/z.db"));

    // Its file removed meanwhile: the question, and Yes takes the entry off the list.
    ASSERT_TRUE(QFile::remove(sources + QStringLiteral("/新源.udl")));
    model.OnEditDataSource(connections);
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("选中的数据源不存在，是否从列表中移除此项？"));
    EXPECT_EQ(model.dataSources.size(), 1u);
    EXPECT_EQ(model.dataSourceSelection, -1);
}

TEST_F(DataSetEditorTest, DialogInsertsOverTheSelection) {
    NoPreview runner;
    ScriptedConnections connections;
    ScriptedNames names;
    CDataSetEditorDlg dialog(Request(), nullptr, &runner, &connections, &names);
    dialog.OnInitDialog();
    auto* sources = dialog.findChild<QComboBox*>(QStringLiteral("15052"));
    auto* tables = dialog.findChild<QListWidget*>(QStringLiteral("15036"));
    auto* fields = dialog.findChild<QListWidget*>(QStringLiteral("15037"));
    auto* sql = dialog.findChild<QPlainTextEdit*>(QStringLiteral("14024"));
    ASSERT_TRUE(sources && tables && fields && sql);
    EXPECT_EQ(sources->currentIndex(), -1);
    EXPECT_TRUE(dialog.findChild<QRadioButton*>(QStringLiteral("14127"))->isChecked());
    EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("15065"))->isVisibleTo(&dialog));

    sources->setCurrentIndex(0);
    ASSERT_EQ(tables->count(), 3);
    const auto t = tables->findItems(QStringLiteral("t"), Qt::MatchExactly);
    ASSERT_EQ(t.size(), 1);
    tables->setCurrentItem(t[0]);
    ASSERT_EQ(fields->count(), 3);

    sql->setPlainText(QStringLiteral("SELECT XXX FROM t"));
    QTextCursor cursor = sql->textCursor();
    cursor.setPosition(7);
    cursor.setPosition(10, QTextCursor::KeepAnchor);
    sql->setTextCursor(cursor);
    for (int i = 0; i < 3; ++i)
        fields->item(i)->setSelected(true);
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("15057")), Qt::LeftButton);
    EXPECT_EQ(sql->toPlainText(), QStringLiteral("SELECT *,id,name FROM t"));

    // Keywords at the caret, the table name as it is.
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("14132")), Qt::LeftButton);
    EXPECT_EQ(sql->toPlainText(), QStringLiteral("SELECT *,id,name LEFT JOIN  ON  FROM t"));
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("15056")), Qt::LeftButton);
    EXPECT_EQ(sql->toPlainText(), QStringLiteral("SELECT *,id,name LEFT JOIN  ON t FROM t"));
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("14128")), Qt::LeftButton);
    EXPECT_TRUE(sql->toPlainText().isEmpty());

    // The filter radio buttons reload the table list.
    dialog.findChild<QRadioButton*>(QStringLiteral("14125"))->click();
    EXPECT_EQ(tables->count(), 0);
    EXPECT_EQ(fields->count(), 0);

    // "预览" hands the text with CR LF line breaks; "保存" without a name acts as "另存为".
    sql->setPlainText(QStringLiteral("SELECT id\nFROM t"));
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("13232")), Qt::LeftButton);
    EXPECT_EQ(runner.previews, QStringList{QStringLiteral("File Name=") + udl +
                                           QStringLiteral("|SELECT id\r\nFROM t")});
    names.answers = {QStringLiteral("集一")};
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("15060")), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("15093"))->text(), QStringLiteral("集一"));
    EXPECT_TRUE(QFile::exists(sets + QStringLiteral("/集一.json")));
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.join('\n').toStdString();
}

TEST(DataSetEditorTexts, KeywordTable) {
    const struct {
        int id;
        const char* text;
    } cases[] = {
        {14129, " SELECT "},
        {14143, " * "},
        {14130, " FROM "},
        {14131, " WHERE "},
        {14132, " LEFT JOIN  ON "},
        {14133, " RIGHT JOIN  ON "},
        {14134, " INNER JOIN  ON "},
        {14139, " IN () "},
        {14140, " NOT IN () "},
        {14141, " IS NULL "},
        {14142, " IS NOT NULL "},
        {14135, " ORDER BY "},
        {14137, " ASC "},
        {14138, " DESC "},
        {14136, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DataSetEditorModel::KeywordText(c.id), QString::fromLatin1(c.text)) << c.id;

    DataSetEditorModel model({});
    model.fields = {QStringLiteral("*"), QStringLiteral("id"), QStringLiteral("name")};
    model.selectedFields = {2, 0};
    EXPECT_EQ(model.FieldInsertText(), QStringLiteral("*,name"));
    model.selectedFields.clear();
    EXPECT_TRUE(model.FieldInsertText().isEmpty());
    EXPECT_TRUE(model.TableInsertText().isEmpty());
}

} // namespace
