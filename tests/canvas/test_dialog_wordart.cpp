/*
 * Exercises the word-art wizard, the style list dialog and WordArtStylePictures, which cuts the
 * style strip into one picture per style. ScriptedPickers chooses the wizard's style when button
 * 13208 is clicked, and ScriptedPrompt gathers the balloons and messages a refused OK raises. The
 * cutting test paints its own strip, so each cut picture can be traced to the slot it came from by
 * its grey level.
 */
#include "canvas/dialogs/WordArtDialogs.h"
#include "tests/canvas/test_dialog_support.h"

#include <QBitmap>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QSpinBox>

using namespace vantrix;
using namespace testsupport;

// With no values passed, the name edit 13207 shows the name of style 0 and cannot be edited. The
// angle 15016, thickness 13213 and spinner 13223 start disabled, and typing a text is enough for
// OK.
TEST(WordArtWizard, NewWordArtWithAText) {
    ScriptedPrompt prompt;
    CLabelArtWizard dialog;
    Show(dialog);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("艺术字向导"));
    EXPECT_EQ(Control<QLineEdit>(&dialog, "13207")->text(), QStringLiteral("自由拉伸"));
    EXPECT_FALSE(Control<QWidget>(&dialog, "13207")->isEnabled());
    for (const char* id : {"15016", "13213", "13223"})
        EXPECT_FALSE(Control<QWidget>(&dialog, id)->isEnabled()) << id;
    QTest::keyClicks(Control<QLineEdit>(&dialog, "13204"), QStringLiteral("Art"));
    Click(&dialog, "1");
    ASSERT_TRUE(ClosedWithOK(dialog));
    const auto& v = dialog.Values();
    // Defaults stored on OK: style 0, angle 20, outline thickness 10, printable, not hollow.
    EXPECT_EQ(v.warpStyle, 0);
    EXPECT_EQ(v.textAngle, 20);
    EXPECT_EQ(v.outlineThickness, 10);
    EXPECT_TRUE(v.printable);
    EXPECT_FALSE(v.hollow);
    EXPECT_EQ(v.text, QStringLiteral("Art"));
    EXPECT_EQ(v.font.lfHeight, 423);
    EXPECT_TRUE(prompt.balloons.isEmpty());
}

TEST(WordArtWizard, AnEmptyTextGetsABalloon) {
    ScriptedPrompt prompt;
    CLabelArtWizard dialog;
    Show(dialog);
    // An empty text is refused with a balloon instead of a message box, and the wizard stays open.
    Click(&dialog, "1");
    EXPECT_FALSE(ClosedWithOK(dialog));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(prompt.balloons, QStringList{QStringLiteral("内容不能为空！")});
    EXPECT_TRUE(prompt.messages.isEmpty());
}

TEST(WordArtWizard, TheCircleStyleEnablesTheAngle) {
    ScriptedPickers pickers;
    WordArtDialogValues values;
    values.text = QStringLiteral("A");
    CLabelArtWizard dialog(values);
    Show(dialog);
    auto* angle = Control<QSpinBox>(&dialog, "15016");
    auto* name = Control<QLineEdit>(&dialog, "13207");
    // Style 1 enables the angle box. A cancelled picker keeps style, name and angle state, and
    // style 6 disables the angle again.
    pickers.style = 1;
    Click(&dialog, "13208");
    EXPECT_TRUE(angle->isEnabled());
    EXPECT_EQ(name->text(), QStringLiteral("圆形环绕"));
    angle->setValue(45);
    pickers.style.reset(); // Cancel keeps the style
    Click(&dialog, "13208");
    EXPECT_TRUE(angle->isEnabled());
    EXPECT_EQ(name->text(), QStringLiteral("圆形环绕"));
    pickers.style = 6;
    Click(&dialog, "13208");
    EXPECT_FALSE(angle->isEnabled());
    EXPECT_EQ(name->text(), QStringLiteral("向上弧形"));
    Click(&dialog, "1");
    EXPECT_EQ(dialog.Values().warpStyle, 6);
    // The angle entered under style 1 is still stored after switching to style 6, though its box
    // is then disabled.
    EXPECT_EQ(dialog.Values().textAngle, 45);
}

// Thickness is edited in hundredths: the stored 5 shows as 0.05, and one press on the spinner's
// down part lands on 0.01, stored as 1.
TEST(WordArtWizard, HollowTextThicknessStopsAtOneHundredth) {
    WordArtDialogValues values;
    values.text = QStringLiteral("A");
    values.outlineThickness = 5;
    values.warpStyle = 1;
    values.textAngle = 30;
    values.rotation = -45;
    values.printable = false;
    CLabelArtWizard dialog(values);
    Show(dialog);
    // The stored style 1 enables the angle box, which shows the stored 30.
    EXPECT_TRUE(Control<QWidget>(&dialog, "15016")->isEnabled());
    EXPECT_EQ(Control<QSpinBox>(&dialog, "15016")->value(), 30);
    EXPECT_TRUE(Control<QCheckBox>(&dialog, "13210")->isChecked());
    // Clicking 15220 turns hollow on, which enables the thickness edit.
    Click(&dialog, "15220");
    EXPECT_TRUE(Control<QWidget>(&dialog, "13213")->isEnabled());
    EXPECT_EQ(Control<QLineEdit>(&dialog, "13213")->text(), QStringLiteral("0.05"));
    Click(Control<QWidget>(&dialog, "13223"), "down");
    EXPECT_EQ(Control<QLineEdit>(&dialog, "13213")->text(), QStringLiteral("0.01"));
    Click(&dialog, "1");
    const auto& v = dialog.Values();
    EXPECT_TRUE(v.hollow);
    EXPECT_FALSE(v.printable);
    EXPECT_EQ(v.outlineThickness, 1);
    EXPECT_EQ(v.rotation, -45);
    EXPECT_EQ(v.warpStyle, 1);
}

TEST(WordArtStyles, PicturesAreCutInStyleOrderWithRedMasked) {
    // A strip whose picture k is filled with grey level 10 * (k + 1), with a red border.
    QImage strip(880, 85, QImage::Format_RGB32);
    // The strip is eight 110 x 85 slots side by side. Slot k is grey 10 * (k + 1) inside a
    // 10-pixel red frame.
    strip.fill(QColor(255, 0, 0));
    QPainter painter(&strip);
    for (int k = 0; k < 8; ++k)
        painter.fillRect(k * 110 + 10, 10, 90, 65,
                         QColor(10 * (k + 1), 10 * (k + 1), 10 * (k + 1)));
    painter.end();
    const auto pictures = WordArtStylePictures(QPixmap::fromImage(strip));
    ASSERT_EQ(pictures.size(), 8u);
    // The strip slot each style is cut from. Style 0 comes from slot 4, so its centre is grey 50;
    // style 3 comes from slot 0, grey 10.
    const int stripIndex[8] = {4, 5, 1, 0, 3, 2, 6, 7};
    for (int style = 0; style < 8; ++style) {
        ASSERT_EQ(pictures[style].size(), QSize(110, 85));
        const QImage image = pictures[style].toImage().convertToFormat(QImage::Format_ARGB32);
        // Red at (2,2) becomes fully transparent, while the grey centre stays opaque.
        EXPECT_EQ(qAlpha(image.pixel(2, 2)), 0) << style;
        EXPECT_EQ(qRed(image.pixel(50, 40)), 10 * (stripIndex[style] + 1)) << style;
        EXPECT_EQ(qAlpha(image.pixel(50, 40)), 255) << style;
    }
}

TEST(WordArtStyles, OKNeedsASelection) {
    CWordArtStyleDlg dialog;
    Show(dialog);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("15210"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("艺术字样式"));
    auto* list = Control<QListWidget>(&dialog, "15223");
    ASSERT_EQ(list->count(), 8);
    const char* names[] = {"自由拉伸", "圆形环绕", "向左倾斜", "向右倾斜",
                           "由近及远", "由远及近", "向上弧形", "向下弧形"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(list->item(i)->text(), QString::fromUtf8(names[i]));
    EXPECT_EQ(list->viewMode(), QListView::IconMode);
    // OK with no item selected keeps the dialog open and PickedStyle 0. After item 4 is selected,
    // OK closes it and reports 4.
    Click(&dialog, "1");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.PickedStyle(), 0);
    list->item(4)->setSelected(true);
    Click(&dialog, "1");
    ASSERT_TRUE(ClosedWithOK(dialog));
    EXPECT_EQ(dialog.PickedStyle(), 4);
}
