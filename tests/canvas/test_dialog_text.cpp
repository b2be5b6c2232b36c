/*
 * Drives the single-line and multi-line text wizards through their widgets, which are found by
 * object name. Each test checks what a dialog shows and what Values() holds after the button named
 * "1" accepts it. ScriptedPrompt gathers the messages a dialog raises, and ScriptedPickers answers
 * the field picker. A refused OK therefore shows up as one message plus a dialog that is still
 * visible. The last test calls ApplyTextSource directly and pins down each of its outcomes; it
 * yields the same two messages the dialogs raise on OK.
 */
#include "canvas/dialogs/ColorButton.h"
#include "canvas/dialogs/TextDialogs.h"
#include "tests/canvas/test_dialog_support.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTimer>

using namespace vantrix;
using namespace testsupport;

namespace {

// The three horizontal and three vertical alignment radios. AlignmentsShowAndReadBack pairs 13249,
// 13251 and 13250 with values 0, 1 and 2, and pairs 13255, 13257 and 13256 with the same values.
const char* const kAlignmentIds[] = {"13249", "13250", "13251", "13255", "13256", "13257"};

// Values with a data field name set, so the label counts as bound and the format-string box 13212
// can be ticked. The unbound case in ClearingFormatStringStoresFalseUnboundKeepsIt shows the
// contrast.
TextDialogValues Bound(const QString& text, bool formatString) {
    TextDialogValues values;
    values.dataFieldName = QStringLiteral("Weight");
    values.text = text;
    values.formatString = formatString;
    return values;
}

} // namespace

TEST(TextDialogs, NewTextConfirmedAtOnce) {
    ScriptedPrompt prompt;
    // Both wizards go through one loop. With no values passed, OK must close at once and store the
    // defaults checked below.
    for (bool multiline : {false, true}) {
        std::unique_ptr<TextDialog> dialog;
        if (multiline)
            dialog = std::make_unique<CLabelMultiline>(QStringList{});
        else
            dialog = std::make_unique<CLabelWizard>(QStringList{});
        Show(*dialog);
        EXPECT_EQ(dialog->objectName(),
                  multiline ? QStringLiteral("15016") : QStringLiteral("13250"));
        EXPECT_EQ(dialog->windowTitle(),
                  multiline ? QStringLiteral("多行文本向导") : QStringLiteral("单行文本向导"));
        EXPECT_EQ(Control<QLineEdit>(dialog.get(), "13205")->text(), QStringLiteral("宋体(12pt)"));
        EXPECT_TRUE(Control<QCheckBox>(dialog.get(), "13209")->isChecked());
        // Auto size starts ticked, so the area-inverse box 13213 is disabled along with the
        // alignment radios. The name edit 13202 also starts disabled.
        EXPECT_FALSE(Control<QWidget>(dialog.get(), "13213")->isEnabled());
        EXPECT_FALSE(Control<QWidget>(dialog.get(), "13202")->isEnabled());
        EXPECT_TRUE(Control<QRadioButton>(dialog.get(), "13249")->isChecked());
        EXPECT_FALSE(Control<QRadioButton>(dialog.get(), "13249")->isEnabled());
        // The button named "1" accepts the dialog. ClosedWithOK reports whether the dialog ended
        // that way.
        Click(dialog.get(), "1");
        ASSERT_TRUE(ClosedWithOK(*dialog));
        const TextDialogValues& v = dialog->Values();
        EXPECT_TRUE(v.printable);
        EXPECT_TRUE(v.autoSize);
        EXPECT_FALSE(v.inverse || v.areaInverse || v.formatString || v.keyword ||
                     v.editableInPreview);
        EXPECT_TRUE(v.text.isEmpty());
        EXPECT_TRUE(v.dataFieldName.isEmpty());
        // The default font comes back in its stored form: height 423, weight 400 and the face name
        // shown in the edit 13205.
        EXPECT_EQ(v.font.lfHeight, 423);
        EXPECT_EQ(v.font.lfWeight, 400);
        EXPECT_EQ(QString::fromStdU16String(v.font.faceName()), QStringLiteral("宋体"));
        EXPECT_EQ(v.textColor, 0u);
        EXPECT_EQ(v.backgroundColor, -1);
        EXPECT_EQ(v.horizontalAlignment, 0);
        EXPECT_EQ(v.verticalAlignment, 0);
        EXPECT_EQ(v.rotation, 0);
    }
    // One prompt spans both iterations, so an empty list proves that neither wizard raised a
    // message.
    EXPECT_TRUE(prompt.messages.isEmpty());
}

TEST(TextDialogs, AutoSizeAndInverseDriveTheAlignmentAndAreaInverse) {
    CLabelMultiline dialog({});
    Show(dialog);
    // Reads a widget's enabled state by object name. 13213 is enabled only while auto size (13209)
    // is off and inverse (13211) is on. The six alignment radios are enabled only while auto size
    // is off.
    auto enabled = [&](const char* id) { return Control<QWidget>(&dialog, id)->isEnabled(); };
    Click(&dialog, "13209"); // auto size off
    for (const char* id : kAlignmentIds)
        EXPECT_TRUE(enabled(id)) << id;
    EXPECT_FALSE(enabled("13213"));
    Click(&dialog, "13211"); // inverse on
    EXPECT_TRUE(enabled("13213"));
    Click(&dialog, "13209"); // auto size on
    for (const char* id : kAlignmentIds)
        EXPECT_FALSE(enabled(id)) << id;
    EXPECT_FALSE(enabled("13213"));
    Click(&dialog, "13209"); // off again, inverse still ticked
    // Inverse kept its tick while 13213 was disabled, so turning auto size off again brings 13213
    // back.
    EXPECT_TRUE(enabled("13213"));
    Click(&dialog, "13211");
    EXPECT_FALSE(enabled("13213"));
}

TEST(TextDialogs, AlignmentsShowAndReadBack) {
    // Each case puts one value into both alignments. 9 lies outside 0..2: it checks the first
    // radio of each group and reads back as 0.
    const struct {
        int value;
        const char* horizontal;
        const char* vertical;
    } cases[] = {
        {0, "13249", "13255"}, {1, "13251", "13257"}, {2, "13250", "13256"}, {9, "13249", "13255"}};
    for (const auto& c : cases) {
        TextDialogValues values;
        // Auto size is off so that the alignment radios are enabled, as the previous test shows.
        values.autoSize = false;
        values.horizontalAlignment = c.value;
        values.verticalAlignment = c.value;
        CLabelMultiline dialog({}, values);
        Show(dialog);
        EXPECT_TRUE(Control<QRadioButton>(&dialog, c.horizontal)->isChecked()) << c.value;
        EXPECT_TRUE(Control<QRadioButton>(&dialog, c.vertical)->isChecked()) << c.value;
        Click(&dialog, "1");
        // Example: value 1 checks 13251 and 13257 and reads back 1, while value 9 checks 13249 and
        // 13255 and reads back 0.
        EXPECT_EQ(dialog.Values().horizontalAlignment, c.value == 9 ? 0 : c.value);
        EXPECT_EQ(dialog.Values().verticalAlignment, c.value == 9 ? 0 : c.value);
    }
}

TEST(TextDialogs, SingleLineAlwaysHoldsVerticalAlignmentZero) {
    TextDialogValues values;
    values.verticalAlignment = 2;
    values.horizontalAlignment = 2;
    values.autoSize = false;
    // The single-line wizard has no vertical radios (13255 is not found). It stores vertical 0
    // whatever came in, while horizontal 2 passes through.
    CLabelWizard dialog({}, values);
    Show(dialog);
    EXPECT_EQ(dialog.findChild<QWidget*>(QStringLiteral("13255")), nullptr);
    Click(&dialog, "1");
    EXPECT_EQ(dialog.Values().verticalAlignment, 0);
    EXPECT_EQ(dialog.Values().horizontalAlignment, 2);
}

TEST(TextDialogs, FormatStringNeedsAPlaceholder) {
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {{"{0}公斤", true}, {"重量{ 0 }", true}, {"{\"Name\"}号", true},
                 {"公斤", false},   {"{1}公斤", false},  {"", false}};
    for (const auto& c : cases) {
        // A fresh prompt per case, so each case's messages are counted on their own.
        ScriptedPrompt prompt;
        CLabelWizard dialog({}, Bound(QString::fromUtf8(c.text), true));
        Show(dialog);
        // Bound with the flag set, the box 13212 starts ticked.
        EXPECT_TRUE(Control<QCheckBox>(&dialog, "13212")->isChecked());
        Click(&dialog, "1");
        EXPECT_EQ(ClosedWithOK(dialog), c.accepted) << c.text;
        if (c.accepted) {
            EXPECT_TRUE(dialog.Values().formatString);
            EXPECT_TRUE(prompt.messages.isEmpty());
        } else {
            // A refused OK leaves the dialog open with exactly one message.
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("格式串格式不正确！")});
        }
    }
}

TEST(TextDialogs, ClearingFormatStringStoresFalseUnboundKeepsIt) {
    // On a bound label, unticking 13212 stores false and keeps the data field name Weight.
    CLabelWizard bound({}, Bound(QStringLiteral("{0}"), true));
    Show(bound);
    Click(&bound, "13212");
    Click(&bound, "1");
    ASSERT_TRUE(ClosedWithOK(bound));
    EXPECT_FALSE(bound.Values().formatString);
    EXPECT_EQ(bound.Values().dataFieldName, QStringLiteral("Weight"));

    // Not bound: the flag stays as it came, the box shows unticked and disabled.
    TextDialogValues values;
    values.formatString = true;
    CLabelWizard unbound({}, values);
    Show(unbound);
    EXPECT_FALSE(Control<QCheckBox>(&unbound, "13212")->isChecked());
    EXPECT_FALSE(Control<QCheckBox>(&unbound, "13212")->isEnabled());
    Click(&unbound, "1");
    // OK passes the incoming flag through unchanged rather than storing the box's unticked state.
    EXPECT_TRUE(unbound.Values().formatString);
}

TEST(TextDialogs, TickedDataSourceNeedsAName) {
    ScriptedPrompt prompt;
    CLabelMultiline dialog({});
    Show(dialog);
    // Ticking the data-source box 13203 with an empty name edit makes OK refuse with a message and
    // keep the tick. Once a name is typed into 13202, OK stores it.
    Click(&dialog, "13203");
    Click(&dialog, "1");
    EXPECT_FALSE(ClosedWithOK(dialog));
    EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("数据源名称不能为空！")});
    EXPECT_TRUE(Control<QCheckBox>(&dialog, "13203")->isChecked());

    QTest::keyClicks(Control<QLineEdit>(&dialog, "13202"), QStringLiteral("Code"));
    Click(&dialog, "1");
    ASSERT_TRUE(ClosedWithOK(dialog));
    EXPECT_EQ(dialog.Values().dataFieldName, QStringLiteral("Code"));
}

TEST(TextDialogs, FieldPickerFillsTheNameEdit) {
    ScriptedPickers pickers;
    const QStringList names = {QStringLiteral("Code"), QStringLiteral("Name")};
    CLabelWizard dialog(names, Bound(QStringLiteral("x"), false));
    Show(dialog);
    // ScriptedPickers answers the next picker opened by 14046. The picker receives the names given
    // to the constructor and the current name from the values.
    pickers.field = QStringLiteral("Name");
    Click(&dialog, "14046");
    EXPECT_EQ(pickers.fieldNamesSeen, names);
    EXPECT_EQ(pickers.fieldCurrentSeen, QStringLiteral("Weight"));
    EXPECT_EQ(Control<QLineEdit>(&dialog, "13202")->text(), QStringLiteral("Name"));
    pickers.field.reset(); // Cancel leaves the edit
    Click(&dialog, "14046");
    EXPECT_EQ(Control<QLineEdit>(&dialog, "13202")->text(), QStringLiteral("Name"));
}

TEST(TextDialogs, EveryFieldRoundTrips) {
    // Every field is set away from its default, to show it survives both loading into the widgets
    // and the read-back on OK.
    TextDialogValues values;
    values.printable = false;
    values.inverse = true;
    values.autoSize = false;
    values.areaInverse = true;
    values.editableInPreview = true;
    values.keyword = true;
    values.rotation = 270;
    values.textColor = 0x0000FF;
    values.backgroundColor = 0x00FF00;
    values.text = QStringLiteral("第一行\n第二行");
    values.dataFieldName = QStringLiteral("F");
    values.font.lfHeight = 600;
    CLabelMultiline dialog({}, values);
    Show(dialog);
    EXPECT_EQ(Control<QPlainTextEdit>(&dialog, "13208")->toPlainText(), values.text);
    EXPECT_TRUE(Control<QCheckBox>(&dialog, "13210")->isChecked());
    // Enabled because auto size is off and inverse is on, the same rule
    // AutoSizeAndInverseDriveTheAlignmentAndAreaInverse checks.
    EXPECT_TRUE(Control<QWidget>(&dialog, "13213")->isEnabled());
    // The background colour button shows the stored colour before anything is read back.
    EXPECT_EQ(Control<CColorButton>(&dialog, "13219")->GetColor(), 0x00FF00);
    Click(&dialog, "1");
    const TextDialogValues& v = dialog.Values();
    EXPECT_FALSE(v.printable);
    EXPECT_TRUE(v.inverse && v.areaInverse && v.editableInPreview && v.keyword);
    EXPECT_FALSE(v.autoSize);
    EXPECT_EQ(v.rotation, 270);
    EXPECT_EQ(v.textColor, 0x0000FFu);
    EXPECT_EQ(v.backgroundColor, 0x00FF00);
    EXPECT_EQ(v.text, values.text);
    EXPECT_EQ(v.dataFieldName, QStringLiteral("F"));
    EXPECT_EQ(v.font.lfHeight, 600);
}

TEST(TextDialogs, MultiLineEditTakesEnterAsALineBreak) {
    CLabelMultiline dialog({});
    Show(dialog);
    auto* edit = Control<QPlainTextEdit>(&dialog, "13208");
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("A"));
    // Return in the multi-line edit 13208 inserts a line break instead of accepting. The dialog
    // stays visible, and the stored text is A, newline, B.
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClicks(edit, QStringLiteral("B"));
    EXPECT_TRUE(dialog.isVisible());
    Click(&dialog, "1");
    EXPECT_EQ(dialog.Values().text, QStringLiteral("A\nB"));
}

TEST(TextDialogs, RunReturnsTheValuesOrNothing) {
    for (const char* button : {"1", "2"}) {
        CLabelWizard dialog({});
        // Run starts its own event loop and returns only when the dialog closes. The typing and
        // the click are therefore queued on a zero-delay timer that fires inside that loop.
        QTimer::singleShot(0, &dialog, [&] {
            QTest::keyClicks(Control<QLineEdit>(&dialog, "13204"), QStringLiteral("Hi"));
            Click(&dialog, button);
        });
        const auto result = dialog.Run();
        // Only button "1" yields values; "2" closes with an empty optional.
        EXPECT_EQ(result.has_value(), button[0] == '1');
        if (result) {
            EXPECT_EQ(result->text, QStringLiteral("Hi"));
        }
    }
}

TEST(TextDialogs, DataSourceRuleOfOK) {
    // Each row gives, in order: whether the data-source box is ticked, the typed name, the format
    // box, the label text and the flag held before, then the expected error, stored name and
    // stored flag. Unticked, the name becomes empty and the flag keeps its earlier value. Ticked,
    // an empty name is reported before the format string is checked; the fourth row shows this
    // with a valid {0} text.
    const struct {
        bool ticked;
        const char* name;
        bool format;
        const char* text;
        bool formatBefore;
        const char* error;
        const char* storedName;
        bool storedFormat;
    } cases[] = {
        {false, "F", true, "abc", true, "", "", true}, // not ticked: flag stays
        {false, "", false, "abc", false, "", "", false},
        {true, "", false, "abc", false, "数据源名称不能为空！", "Old", false},
        {true, "", true, "{0}", false, "数据源名称不能为空！", "Old", false},
        {true, "F", true, "abc", false, "格式串格式不正确！", "Old", false},
        {true, "F", true, "{0}kg", false, "", "F", true},
        {true, "F", false, "abc", true, "", "F", false},
    };
    for (const auto& c : cases) {
        TextDialogValues values;
        // Every case starts from the name Old, so a refused case shows up as Old surviving.
        values.dataFieldName = QStringLiteral("Old");
        values.formatString = c.formatBefore;
        values.text = QString::fromUtf8(c.text);
        const QString error =
            ApplyTextSource(c.ticked, QString::fromUtf8(c.name), c.format, values);
        EXPECT_EQ(error, QString::fromUtf8(c.error)) << c.name << c.text;
        if (error.isEmpty()) {
            EXPECT_EQ(values.dataFieldName, QString::fromUtf8(c.storedName));
        } else {
            EXPECT_EQ(values.dataFieldName, QStringLiteral("Old")); // nothing stored
        }
        // A refusal leaves formatBefore. An acceptance with the box ticked stores the format box.
        EXPECT_EQ(values.formatString, c.storedFormat) << c.name << c.text;
    }
}
