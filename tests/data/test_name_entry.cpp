/*
 * Tests the name entry used for file and section names. CFileNameEdit drops refused characters as
 * they are typed or pasted, and the test's ScriptedPrompt records every tip balloon it shows.
 * FileNameDialogModel::Check judges a whole name against the taken map; for section names it first
 * trims the name and compares without letter case. CFileNameDlg puts the edit and the model
 * together: a refused name keeps the dialog open, and an accepted name is stored in Model().name.
 */
#include "data/NameEntry.h"
#include "tests/common/ScriptedPrompt.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vantrix;

namespace {

// The tip for refused characters; in section-name mode the edit appends " [ ]" to it (see the
// paste test).
const QString kTip = QStringLiteral("文件名不能包含任何下列字符:\r\n\\ / : * ? \" < > |");

// Each refused keystroke raises its own tip, so "x*y?z" gives two. Blanks and brackets pass in
// file-name mode.
TEST(NameEntry, TypedRefusedCharactersAreDroppedWithOneTip) {
    const struct {
        const char* typed;
        const char* text;
        int tips;
    } cases[] = {
        {"a.b", "ab", 1},      {"a:", "a", 1},    {"x*y?z", "xyz", 2},
        {" a b ", " a b ", 0}, {"[s]", "[s]", 0},
    };
    for (const auto& c : cases) {
        // Each case gets a new prompt, so balloons counts only that case's tips.
        testsupport::ScriptedPrompt prompt;
        CFileNameEdit edit;
        QTest::keyClicks(&edit, QString::fromUtf8(c.typed));
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.text)) << c.typed;
        EXPECT_EQ(prompt.balloons.size(), c.tips) << c.typed;
        if (c.tips > 0) {
            EXPECT_EQ(prompt.balloons.first(), kTip);
        }
    }
}

TEST(NameEntry, PastedTextIsFilteredToo) {
    testsupport::ScriptedPrompt prompt;
    CFileNameEdit edit;
    // The dots, slash and tab are all dropped, yet the paste raises a single tip.
    QApplication::clipboard()->setText(QStringLiteral("../x\t"));
    edit.paste();
    EXPECT_EQ(edit.text(), QStringLiteral("x"));
    EXPECT_EQ(prompt.balloons, QStringList{kTip});

    CFileNameEdit section;
    // Section-name mode also refuses '[' and ']', and its tip names them.
    section.SetSectionName(true);
    QApplication::clipboard()->setText(QStringLiteral("[a]b"));
    section.paste();
    EXPECT_EQ(section.text(), QStringLiteral("ab"));
    // Both edits share one prompt, so the section edit's tip is the last entry.
    EXPECT_EQ(prompt.balloons.last(), kTip + QStringLiteral(" [ ]"));
}

TEST(NameEntry, DialogRefusesEmptyAndTakenNames) {
    testsupport::ScriptedPrompt prompt;
    CFileNameDlg dlg;
    dlg.Model().taken.insert(QStringLiteral("Orders"), 0);
    dlg.OnInitDialog();
    // The widgets are found by object name; the test needs both.
    auto* edit = dlg.findChild<QLineEdit*>(QStringLiteral("15063"));
    auto* ok = dlg.findChild<QPushButton*>(QStringLiteral("1"));
    ASSERT_TRUE(edit && ok);
    dlg.show();

    // An empty name raises a balloon, and result() stays 0, so the dialog is not accepted.
    ok->click();
    EXPECT_EQ(prompt.balloons, QStringList{QStringLiteral("名称不能为空！")});
    EXPECT_EQ(dlg.result(), 0);

    QTest::keyClicks(edit, QStringLiteral("Orders"));
    // Return on a taken name is refused the same way as OK, and the dialog stays shown.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(prompt.balloons.last(), QStringLiteral("名称已存在！"));
    EXPECT_TRUE(dlg.isVisible());

    // Letter case counts, and blanks are kept as typed.
    edit->setText(QStringLiteral(" orders "));
    ok->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.Model().name, QStringLiteral(" orders "));
}

// Check looks at the whole string, so text the edit would have filtered, such as a newline, is
// refused here.
TEST(NameEntry, ModelRechecksTheWholeName) {
    FileNameDialogModel model;
    model.taken.insert(QStringLiteral("a"), 1);
    using V = FileNameDialogModel::Verdict;
    EXPECT_EQ(model.Check(QStringLiteral("../x")), V::RefusedChars);
    EXPECT_EQ(model.Check(QStringLiteral("x\ny")), V::RefusedChars);
    EXPECT_EQ(model.Check(QStringLiteral("a")), V::Taken);
    EXPECT_EQ(model.Check(QStringLiteral("[s]")), V::Accepted);
    model.sectionName = true;
    EXPECT_EQ(model.Check(QStringLiteral("[s]")), V::RefusedChars);
    EXPECT_EQ(model.Check(QStringLiteral("b")), V::Accepted);
    // name holds the text of the last accepted Check.
    EXPECT_EQ(model.name, QStringLiteral("b"));
}

// A section name is checked as the ini file stores it (trimmed) and finds it (without case).
TEST(NameEntry, SectionNamesAreCheckedAsStored) {
    using V = FileNameDialogModel::Verdict;
    struct Case {
        QString text;
        V verdict;
        QString name;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("默认方案 "), V::Taken, {}},
        {QStringLiteral(" 默认方案"), V::Taken, {}},
        {QStringLiteral("\u3000fruit"), V::Taken, {}},
        {QStringLiteral("FRUIT"), V::Taken, {}},
        {QStringLiteral(" \t "), V::Empty, {}},
        {QStringLiteral(" 苹果 "), V::Accepted, QStringLiteral("苹果")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        FileNameDialogModel model;
        model.sectionName = true;
        model.taken.insert(QStringLiteral("默认方案"), 0);
        model.taken.insert(QStringLiteral("fruit"), 1);
        EXPECT_EQ(model.Check(c.text), c.verdict);
        EXPECT_EQ(model.name, c.name);
    }
    // File names keep their text as typed.
    FileNameDialogModel files;
    files.taken.insert(QStringLiteral("fruit"), 1);
    // File names compare with letter case, so "FRUIT" does not clash with "fruit".
    EXPECT_EQ(files.Check(QStringLiteral("FRUIT")), V::Accepted);
}

TEST(NameEntry, PresetNameIsShownAndEscapeCancels) {
    testsupport::ScriptedPrompt prompt;
    CFileNameDlg dlg;
    dlg.Model().name = QStringLiteral("库存");
    // A zero timer fires inside exec()'s event loop once the dialog is up. By then the preset name
    // is in the edit, and Escape makes exec() return Rejected.
    QTimer::singleShot(0, &dlg, [&dlg] {
        EXPECT_EQ(dlg.Edit()->text(), QStringLiteral("库存"));
        QTest::keyClick(dlg.Edit(), Qt::Key_Escape);
    });
    EXPECT_EQ(dlg.exec(), QDialog::Rejected);
}

} // namespace
