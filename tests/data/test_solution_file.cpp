/*
 * Tests for an ini-backed store of query schemes and for the dialog model built on it. Each test
 * writes ini text with CRLF line ends whose "默认方案" section holds the data set binding, then reads
 * it back through SolutionFile or drives SolutionDialogModel with commands in dialog order,
 * starting with OnInitDialog. Results are checked both through the code's own readers and through
 * Python's configparser as an independent parser. ScriptedPrompt collects every message shown and
 * supplies yes/no answers, while ScriptedNames supplies the answers to the name question.
 */
#include "data/QuerySchemeDlg.h"
#include "data/SetEditor.h"
#include "data/SolutionFile.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/TestSupport.h"
#include "tests/data/FileTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>

using namespace vantrix;

namespace {

// Wraps the shared byte writer so cases can be given as QString text, which is stored as UTF-8.
bool WriteText(const QString& path, const QString& text) {
    return testsupport::WriteBytes(path, text.toUtf8());
}

using testsupport::ReadAll;

// The file as Python's configparser sees it: "section|key|value" lines in file order.
QStringList PythonView(const QString& path) {
    // Needs python3 on the PATH. With interpolation off, a '%' in a value is not expanded.
    // strict=False lets repeated sections and keys through, with the later value winning.
    // optionxform=str keeps the letter case of keys. Each section prints a bare "section|" line
    // before its key lines.
    const auto r = testsupport::runProcess(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import configparser,sys\n"
                        "p=configparser.ConfigParser(interpolation=None,strict=False)\n"
                        "p.optionxform=str\n"
                        "p.read(sys.argv[1],encoding='utf-8')\n"
                        "for s in p.sections():\n"
                        "  print(s+'|')\n"
                        "  for k,v in p.items(s): print(s+'|'+k+'|'+v)\n"),
         path});
    // A failing script is reported with its stderr; the lines read so far are still returned.
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // SkipEmptyParts drops the empty piece left after the final newline.
    return QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Answers are consumed in order. Any answer already in the offered map is logged in refused and
// skipped, and the next one is tried. A nullopt answer, or running out of answers, returns
// nullopt, just as a cancelled question would.
struct ScriptedNames : NamePrompter {
    std::deque<std::optional<QString>> answers;
    QStringList refused;
    QMap<QString, int> lastTaken;
    // lastTaken keeps the map from the most recent call, so a test can inspect which names were
    // offered as taken.
    std::optional<QString> AskName(const QMap<QString, int>& taken) override {
        lastTaken = taken;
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

// Each test gets a fresh temporary directory, and the QTemporaryDir member removes it when the
// fixture is destroyed. Path() always names the same ini file inside that directory.
class SolutionFileTest : public ::testing::Test {
protected:
    QString Path() const {
        return dir.filePath(QStringLiteral("{A1B2C3D4-0000-1111-2222-333344445555}.ini"));
    }
    QTemporaryDir dir;
};

TEST_F(SolutionFileTest, BindingPairs) {
    struct Case {
        const char* what;
        QString section;
        QMap<QString, QString> pairs;
    };
    // A MappingCount that is missing, 0 or -1 yields no pairs, even when pair keys are present.
    // Pairs are keyed by element name, so with ElementName0=A/FieldName0=x and
    // ElementName1=A/FieldName1=y, index 1 wins and gives A→y.
    const std::vector<Case> cases = {
        {"count missing", "DataSet=x.json\r\nElementName0=A\r\nFieldName0=x\r\n", {}},
        {"count 0", "MappingCount=0\r\nElementName0=A\r\nFieldName0=x\r\n", {}},
        {"count -1", "MappingCount=-1\r\nElementName0=A\r\nFieldName0=x\r\n", {}},
        {"two pairs",
         "MappingCount=2\r\nElementName0=A\r\nFieldName0=x\r\nElementName1=B\r\nFieldName1=y\r\n",
         {{"A", "x"}, {"B", "y"}}},
        {"a later pair of the same field wins",
         "MappingCount=3\r\nElementName0=A\r\nFieldName0=x\r\nElementName1=A\r\nFieldName1=y\r\n"
         "ElementName2=品名\r\nFieldName2=名称\r\n",
         {{"A", "y"}, {"品名", "名称"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file is rewritten for each case, so no case sees keys left by the one before it.
        ASSERT_TRUE(WriteText(Path(), QStringLiteral("[默认方案]\r\n") + c.section));
        const SolutionBinding binding = SolutionFile(Path()).ReadBinding();
        EXPECT_EQ(binding.pairs, c.pairs);
    }
}

// "默认方案" is the binding section and is never listed as a scheme; only 甲 and 乙 are.
TEST_F(SolutionFileTest, SchemesSaveReadAndDelete) {
    ASSERT_TRUE(
        WriteText(Path(), QStringLiteral("[默认方案]\r\nDataSet=/d.json\r\n[甲]\r\nCount=0\r\n"
                                         "[乙]\r\nCount=0\r\n")));
    const SolutionFile file(Path());
    EXPECT_EQ(file.SchemeNames(), (QStringList{"甲", "乙"}));

    // Each row is ("(", "age", "大于", i, ")", "与", 3), so FieldValueN equals N. This lets a
    // leftover key be traced back to its row.
    std::vector<ConditionRow> five;
    for (int i = 0; i < 5; ++i)
        five.push_back({"(", "age", "大于", QString::number(i), ")", "与", 3});
    ASSERT_EQ(file.SaveScheme(QStringLiteral("甲"), five), SolutionFile::Save::Ok);
    const std::vector<ConditionRow> three(five.begin(), five.begin() + 3);
    // Saving three rows over five writes Count=3 but leaves keys 3 and 4 in the file. ReadScheme
    // stops at Count, so it returns exactly the three rows.
    ASSERT_EQ(file.SaveScheme(QStringLiteral("甲"), three), SolutionFile::Save::Ok);
    EXPECT_EQ(file.ReadScheme(QStringLiteral("甲")), three);

    const QStringList view = PythonView(Path());
    EXPECT_TRUE(view.contains(QStringLiteral("甲|Count|3")));
    // Keys of the longer save stay behind, unread.
    EXPECT_TRUE(view.contains(QStringLiteral("甲|FieldValue3|3")));
    EXPECT_TRUE(view.contains(QStringLiteral("甲|FieldValue4|4")));
    // The seven keys of a row, in their order.
    const qsizetype first = view.indexOf(QStringLiteral("甲|PrefixLeft0|("));
    ASSERT_GE(first, 0);
    EXPECT_EQ(view.mid(first, 7),
              (QStringList{"甲|PrefixLeft0|(", "甲|FieldName0|age", "甲|CompareType0|大于",
                           "甲|FieldValue0|0", "甲|PrefixRight0|)", "甲|ConnType0|与",
                           "甲|FieldType0|3"}));

    // Deleting removes the whole section, including keys left over from earlier saves.
    ASSERT_TRUE(file.DeleteScheme(QStringLiteral("甲")));
    EXPECT_EQ(file.SchemeNames(), (QStringList{"乙"}));
    EXPECT_FALSE(PythonView(Path()).join('\n').contains(QStringLiteral("甲|")));
    EXPECT_EQ(file.ReadScheme(QStringLiteral("甲")).size(), 0u);
    // Deleting a scheme that does not exist still reports success. On a missing file it also
    // succeeds and does not create the file.
    EXPECT_TRUE(file.DeleteScheme(QStringLiteral("nosuch")));
    EXPECT_TRUE(SolutionFile(dir.filePath("missing.ini")).DeleteScheme("x"));
    EXPECT_FALSE(QFile::exists(dir.filePath("missing.ini")));
}

TEST_F(SolutionFileTest, LongValuesAndSets) {
    const QString long300(300, QLatin1Char('v'));
    ASSERT_TRUE(WriteText(Path(), QStringLiteral("[默认方案]\r\n[长]\r\nCount=1\r\nFieldValue0=") +
                                      long300 + QStringLiteral("\r\n")));
    const SolutionFile file(Path());
    ASSERT_EQ(file.ReadScheme(QStringLiteral("长")).size(), 1u);
    // A 300-character value is read back cut to its first 259 characters.
    EXPECT_EQ(file.ReadScheme(QStringLiteral("长"))[0].fieldValue, long300.left(259));

    // A value the file could not give back is refused before anything is written.
    const QByteArray before = ReadAll(Path());
    // The same 300-character value is refused on save with TooLong, and the file bytes are
    // compared to show nothing was written.
    EXPECT_EQ(file.SaveScheme(QStringLiteral("新"), {{"", "name", "等于", long300, "", "", 202}}),
              SolutionFile::Save::TooLong);
    EXPECT_EQ(ReadAll(Path()), before);

    // A set of 30 elements is wider than a styled line; it is stored on one line and read back.
    std::set<QString> elements;
    for (int i = 1; i <= 30; ++i)
        elements.insert(QStringLiteral("元素%1").arg(i, 2, 10, QLatin1Char('0')));
    const QString styled = StyledSetText(elements);
    // The styled text spans more than two lines. The Python view below finds the read-back value
    // on a single key, which shows the save flattened it to one line.
    ASSERT_GT(styled.count(QLatin1Char('\n')), 1);
    ASSERT_EQ(file.SaveScheme(QStringLiteral("集合"),
                              {{"", "name", "包含在集合内", styled, "", "", 202}}),
              SolutionFile::Save::Ok);
    const auto rows = file.ReadScheme(QStringLiteral("集合"));
    ASSERT_EQ(rows.size(), 1u);
    std::set<QString> back;
    // ParseStringSet recovers all 30 elements from the stored line.
    ASSERT_TRUE(ParseStringSet(rows[0].fieldValue, back));
    EXPECT_EQ(back, elements);
    EXPECT_TRUE(
        PythonView(Path()).contains(QStringLiteral("集合|FieldValue0|") + rows[0].fieldValue));
}

TEST_F(SolutionFileTest, DialogCommands) {
    testsupport::ScriptedPrompt prompt;
    const QString udl = dir.filePath(QStringLiteral("src.udl"));
    ASSERT_TRUE(WriteText(udl, QStringLiteral("x")));
    const QString dataSet = dir.filePath(QStringLiteral("ds.json"));
    // The data set lists four fields. "bad" gives FieldType as a string, and the model is expected
    // to drop it, leaving name, code and age at indexes 0, 1 and 2.
    ASSERT_TRUE(
        WriteText(dataSet, QStringLiteral("{\"DataSource\":\"%1\",\"SQL\":\"select 1\","
                                          "\"Fields\":[{\"FieldName\":\"name\",\"FieldType\":202},"
                                          "{\"FieldName\":\"code\",\"FieldType\":129},"
                                          "{\"FieldName\":\"bad\",\"FieldType\":\"3\"},"
                                          "{\"FieldName\":\"age\",\"FieldType\":3}]}")
                               .arg(udl)));
    ASSERT_TRUE(
        WriteText(Path(), QStringLiteral("[默认方案]\r\nDataSet=%1\r\n[方案A]\r\nCount=1\r\n"
                                         "FieldName0=age\r\nCompareType0=包含在集合内\r\n"
                                         "FieldValue0=[\"1\"]\r\nFieldType0=3\r\n")
                              .arg(dataSet)));
    SolutionDialogModel model(Path());
    model.OnInitDialog();
    // The connection string is built from the data set's DataSource path, prefixed with "File
    // Name=".
    EXPECT_EQ(model.connectionString, QStringLiteral("File Name=") + udl);
    ASSERT_EQ(model.fields.size(), 3u);
    EXPECT_EQ(model.fields[1].name, QStringLiteral("code"));
    EXPECT_EQ(model.schemes, (QStringList{"默认方案", "方案A"}));

    // The comparison list follows the field; adChar offers nothing.
    model.OnFieldChanged(1);
    // Index 1 is code, whose FieldType 129 yields an empty comparison list.
    EXPECT_TRUE(model.comparisons.isEmpty());

    // Adding: each missing input has its message and adds no row.
    model.OnFieldChanged(-1);
    // Each failed add appends one message in turn: no field (index -1), then age with no
    // comparison, then set mode with no value, then "大于" with no value.
    EXPECT_FALSE(model.OnAddCondition());
    model.OnFieldChanged(2);
    EXPECT_FALSE(model.OnAddCondition());
    model.OnCompareChanged(int(model.comparisons.indexOf("包含在集合内")));
    EXPECT_EQ(model.valueMode, SolutionDialogModel::ValueMode::Set);
    EXPECT_FALSE(model.OnAddCondition());
    model.OnCompareChanged(int(model.comparisons.indexOf("大于")));
    EXPECT_FALSE(model.OnAddCondition());
    EXPECT_EQ(prompt.messages, (QStringList{"请选择查询项目！", "请选择比较关系！",
                                            "请设置比较值！", "请输入比较值！"}));
    model.value = QStringLiteral("3");
    // join 1 is stored as "与" in the row's ConnType.
    model.join = 1;
    ASSERT_TRUE(model.OnAddCondition());
    // "为空" disables the value, so the row is added with an empty fieldValue; join is still "与"
    // from before.
    model.OnCompareChanged(int(model.comparisons.indexOf("为空")));
    EXPECT_EQ(model.valueMode, SolutionDialogModel::ValueMode::Disabled);
    ASSERT_TRUE(model.OnAddCondition());
    ASSERT_EQ(model.rows.size(), 2u);
    EXPECT_EQ(model.rows[0], (ConditionRow{"", "age", "大于", "3", "", "与", 3}));
    EXPECT_EQ(model.rows[1], (ConditionRow{"", "age", "为空", "", "", "与", 3}));

    // "默认方案" is current: saving asks for a name that is none of the listed ones.
    model.OnSchemeClick(0);
    // Choosing index 0 makes the binding section current and clears the rows.
    EXPECT_EQ(model.currentScheme, QStringLiteral("默认方案"));
    EXPECT_TRUE(model.rows.empty());
    model.OnFieldChanged(0);
    model.OnCompareChanged(0);
    model.value = QStringLiteral("甲");
    ASSERT_TRUE(model.OnAddCondition());
    ScriptedNames names;
    // ScriptedNames itself skips the first two answers because they are in the offered map, so
    // "方案B" is the name used. The current scheme stays "默认方案" after the save.
    names.answers = {QStringLiteral("默认方案"), QStringLiteral("方案A"), QStringLiteral("方案B")};
    prompt.messages.clear();
    model.OnSaveScheme(names);
    EXPECT_EQ(names.refused, (QStringList{"默认方案", "方案A"}));
    EXPECT_EQ(model.schemes, (QStringList{"默认方案", "方案A", "方案B"}));
    EXPECT_EQ(model.currentScheme, QStringLiteral("默认方案"));
    EXPECT_EQ(SolutionFile(Path()).ReadScheme(QStringLiteral("方案B")), model.rows);
    // A name that differs only in letter case would write into the other scheme's section.
    names.answers = {QStringLiteral("方案b")};
    // "方案b" passes ScriptedNames' exact-match check. The model's own check refuses it anyway, with
    // "名称已存在！", and adds no scheme.
    model.OnSaveScheme(names);
    EXPECT_EQ(prompt.messages, (QStringList{"名称已存在！"}));
    EXPECT_EQ(model.schemes.size(), 3);

    // A named scheme loads its rows and is saved over without a question.
    model.OnSchemeClick(1);
    // Clicking 方案A loads its one row from the file written at the start of the test.
    ASSERT_EQ(model.rows.size(), 1u);
    EXPECT_EQ(model.rows[0].fieldValue, QStringLiteral("[\"1\"]"));
    model.OnClearConditions();
    // The answers are used up by now, so asking for a name would yield nullopt. Count becoming 0
    // proves the save went straight into 方案A.
    model.OnSaveScheme(names);
    EXPECT_EQ(CIniFile(Path()).ReadInt(QStringLiteral("方案A"), QStringLiteral("Count"), -1), 0);
    // Index -1 leaves no scheme current.
    model.OnSchemeClick(-1);
    EXPECT_TRUE(model.currentScheme.isEmpty());

    // Deleting: never the binding; a scheme after its question.
    prompt.messages.clear();
    // The binding at index 0 can't be deleted, and asking to delete it shows no question.
    EXPECT_FALSE(model.CanDeleteScheme(0));
    model.OnDeleteScheme(0);
    EXPECT_TRUE(prompt.messages.isEmpty());
    // The first delete is answered No and keeps 方案B; the second is answered Yes and removes it.
    // Both ask with the same text.
    prompt.answers = {UserPrompt::Answer::No, UserPrompt::Answer::Yes};
    model.OnDeleteScheme(2);
    EXPECT_EQ(model.schemes.size(), 3);
    model.OnDeleteScheme(2);
    EXPECT_EQ(prompt.messages,
              (QStringList{"您确定要删除方案【方案B】？", "您确定要删除方案【方案B】？"}));
    EXPECT_EQ(model.schemes, (QStringList{"默认方案", "方案A"}));
    // The DataSet key in the binding section survives the deletion.
    EXPECT_EQ(SolutionFile(Path()).SchemeNames(), (QStringList{"方案A"}));
    QString kept;
    CIniFile(Path()).ReadString(QStringLiteral("默认方案"), QStringLiteral("DataSet"), kept);
    EXPECT_EQ(kept, dataSet);
}

// The ini file stores a section name without its blanks and finds it without regard to case:
// a scheme name that only differs so must be refused, or it writes into that section (the
// binding's FieldName0 would be overwritten).
TEST_F(SolutionFileTest, SchemeNamesAreCheckedAsStored) {
    // Every case starts from this binding text and from a model whose scheme list and rows are set
    // directly. This skips OnInitDialog, since "/none.json" does not exist.
    testsupport::ScriptedPrompt prompt;
    const QString binding = QStringLiteral("[默认方案]\r\nDataSet=/none.json\r\nMappingCount=1\r\n"
                                           "ElementName0=A\r\nFieldName0=code\r\n"
                                           "[fruit]\r\nCount=0\r\n");
    struct Case {
        QString answer;
        QString message; // "" when saved
        QString savedAs;
    };
    // Leading and trailing blanks are ignored when names are compared, including U+3000 and a tab,
    // and so is letter case. A name of only blanks is dropped without any message, and " 新方案 " is
    // saved as "新方案".
    const std::vector<Case> cases = {
        {QStringLiteral("默认方案 "), QStringLiteral("名称已存在！"), {}},
        {QStringLiteral(" 默认方案"), QStringLiteral("名称已存在！"), {}},
        {QStringLiteral("\u3000默认方案"), QStringLiteral("名称已存在！"), {}},
        {QStringLiteral(" fruit"), QStringLiteral("名称已存在！"), {}},
        {QStringLiteral("FRUIT\t"), QStringLiteral("名称已存在！"), {}},
        {QStringLiteral("   "), {}, {}},
        {QStringLiteral(" 新方案 "), {}, QStringLiteral("新方案")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        ASSERT_TRUE(WriteText(Path(), binding));
        SolutionDialogModel model(Path());
        model.schemes = {DefaultSchemeName(), QStringLiteral("fruit")};
        model.currentScheme = DefaultSchemeName();
        model.rows = {{"", "code", "等于", "9", "", "", 200}};
        ScriptedNames names;
        names.answers = {c.answer};
        prompt.messages.clear();
        model.OnSaveScheme(names);
        EXPECT_EQ(prompt.messages.join('|'), c.message);
        if (c.savedAs.isEmpty()) {
            EXPECT_EQ(model.schemes.size(), 2);
            // On every refusal the file must keep its exact bytes.
            EXPECT_EQ(QString::fromUtf8(ReadAll(Path())), binding);
            continue;
        }
        EXPECT_EQ(model.schemes.last(), c.savedAs);
        const QStringList view = PythonView(Path());
        EXPECT_TRUE(view.contains(QStringLiteral("默认方案|FieldName0|code")));
        EXPECT_TRUE(view.contains(QStringLiteral("fruit|Count|0")));
        // A successful save must leave the binding and the fruit section intact next to the new
        // one.
        EXPECT_TRUE(view.contains(c.savedAs + QStringLiteral("|FieldName0|code")));
    }
    // The file itself refuses such names too.
    const SolutionFile file(Path());
    // SolutionFile refuses these names on its own, without the model: saving returns Failed, and
    // deleting "默认方案\t" returns false and keeps the binding.
    EXPECT_EQ(file.SaveScheme(QStringLiteral("默认方案 "), {}), SolutionFile::Save::Failed);
    EXPECT_EQ(file.SaveScheme(QStringLiteral(" fruit"), {}), SolutionFile::Save::Failed);
    EXPECT_FALSE(file.DeleteScheme(QStringLiteral("默认方案\t")));
    EXPECT_TRUE(PythonView(Path()).contains(QStringLiteral("默认方案|FieldName0|code")));
}

TEST_F(SolutionFileTest, FarTooLargeFileIsNamedWhenTheDialogOpens) {
    testsupport::ScriptedPrompt prompt;
    // A header followed by kMaxFileBytes filler bytes makes the file larger than kMaxFileBytes.
    ASSERT_TRUE(testsupport::WriteBytes(Path(), "[A]\r\nCount=1\r\n" +
                                                    QByteArray(CIniFile::kMaxFileBytes, ';')));
    SolutionDialogModel model(Path());
    model.OnInitDialog();
    // Opening the dialog shows exactly one message, which contains "过大". Only the default scheme
    // is listed, and every later save fails.
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages[0].contains(QStringLiteral("过大")));
    EXPECT_EQ(model.schemes, QStringList{DefaultSchemeName()});
    EXPECT_EQ(model.File().SaveScheme(QStringLiteral("A"), {}), SolutionFile::Save::Failed);
}

TEST_F(SolutionFileTest, BindingFailures) {
    testsupport::ScriptedPrompt prompt;
    const QString dataSet = dir.filePath(QStringLiteral("ds.json"));
    ASSERT_TRUE(WriteText(Path(), QStringLiteral("[默认方案]\r\nDataSet=%1\r\n").arg(dataSet)));
    struct Case {
        const char* what;
        QString content; // empty: no data set file
        QStringList messages;
    };
    // Only a missing data source produces a message. An absent, malformed or non-string-SQL data
    // set fails to load silently. Every case leaves fields empty.
    const std::vector<Case> cases = {
        {"no data set file", QString(), {}},
        {"not JSON", QStringLiteral("{nope"), {}},
        {"SQL not a string", QStringLiteral("{\"DataSource\":\"/x.udl\",\"SQL\":1}"), {}},
        {"data source missing",
         QStringLiteral("{\"DataSource\":\"%1\",\"SQL\":\"q\"}").arg(dir.filePath("gone.udl")),
         {"注意：当前数据集所绑定的数据源不存在！"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The data set file is removed before each case, so the case with empty content really has
        // no file.
        QFile::remove(dataSet);
        if (!c.content.isEmpty()) {
            ASSERT_TRUE(WriteText(dataSet, c.content));
        }
        prompt.messages.clear();
        SolutionDialogModel model(Path());
        EXPECT_FALSE(model.LoadBinding());
        EXPECT_TRUE(model.fields.empty());
        EXPECT_EQ(prompt.messages, c.messages);
    }
    // No solution file at all: nothing read, the default scheme alone.
    SolutionDialogModel model(dir.filePath(QStringLiteral("none.ini")));
    // With no ini file at all, opening the dialog lists only the default scheme.
    model.OnInitDialog();
    EXPECT_EQ(model.schemes, (QStringList{"默认方案"}));
}

} // namespace
