#include "canvas/dialogs/ColorButton.h"
#include "canvas/dialogs/DialogFont.h"
#include "canvas/dialogs/FloatEdit.h"
#include "canvas/dialogs/PenStyleComboBox.h"
#include "canvas/dialogs/ShapeEditors.h"
#include "canvas/dialogs/TextDialogs.h"
#include "tests/canvas/test_dialog_support.h"

#include <QAbstractItemDelegate>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QSpinBox>

using namespace vantrix;
using namespace testsupport;

TEST(PenStyleList, ClampsTheDashStyleAndStoresTheIndex) {
    const struct {
        int dash;
        int index;
    } cases[] = {{0, 0}, {3, 3}, {4, 4}, {7, 4}, {-2, 0}};
    for (const auto& c : cases) {
        CLineEditor dialog(LineEditorValues{100, 0, c.dash});
        auto* list = Control<CPenStyleComboBox>(&dialog, "14054");
        ASSERT_TRUE(list);
        EXPECT_EQ(list->count(), 5);
        EXPECT_EQ(list->currentIndex(), c.index) << c.dash;
        dialog.ClickOK();
        EXPECT_EQ(dialog.Values().dashStyle, c.index) << c.dash;
    }
}

TEST(PenStyleList, DrawsTwoPixelLinesOnTheSelectionColour) {
    CPenStyleComboBox list;
    list.AddPenStyles();
    EXPECT_EQ(list.itemText(4), QStringLiteral("双点虚线"));
    auto* delegate = list.itemDelegate();
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 120, 16);
    option.palette.setColor(QPalette::Base, Qt::white);
    EXPECT_EQ(delegate->sizeHint(option, list.model()->index(0, 0)), QSize(120, 16));

    auto draw = [&](int row, bool selected) {
        QImage image(120, 16, QImage::Format_RGB32);
        image.fill(Qt::green);
        QPainter painter(&image);
        option.state = selected ? QStyle::State_Selected : QStyle::State_None;
        delegate->paint(&painter, option, list.model()->index(row, 0));
        return image;
    };
    const QImage solid = draw(0, true);
    EXPECT_EQ(solid.pixelColor(0, 0), QColor(180, 201, 233));
    EXPECT_EQ(solid.pixelColor(119, 15), QColor(180, 201, 233));
    for (int x = 2; x < 118; ++x) {
        EXPECT_EQ(solid.pixelColor(x, 8), QColor(Qt::black)) << x;
        EXPECT_EQ(solid.pixelColor(x, 9), QColor(Qt::black)) << x;
    }
    EXPECT_NE(solid.pixelColor(1, 8), QColor(Qt::black));
    EXPECT_NE(solid.pixelColor(60, 7), QColor(Qt::black));
    EXPECT_NE(solid.pixelColor(60, 10), QColor(Qt::black));

    const QImage dashed = draw(1, false);
    EXPECT_EQ(dashed.pixelColor(0, 0), QColor(Qt::white));
    int black = 0;
    for (int x = 2; x < 118; ++x)
        black += dashed.pixelColor(x, 8) == QColor(Qt::black);
    EXPECT_GT(black, 10);
    EXPECT_LT(black, 116); // gaps
}

TEST(ColorButton, AutomaticPaletteAndOtherEntries) {
    ScriptedPickers pickers;
    CColorButton none(CColorButton::Automatic::NoColor);
    none.SetColor(0x123456);
    none.ChooseAutomatic();
    EXPECT_EQ(none.GetColor(), -1);
    EXPECT_EQ(none.text(), QStringLiteral("无"));

    CColorButton line(CColorButton::Automatic::Default);
    line.SetColor(0xFF);
    QAction* automatic = line.menu()->findChild<QAction*>(QStringLiteral("automatic"));
    ASSERT_TRUE(automatic);
    EXPECT_EQ(automatic->text(), QStringLiteral("默认"));
    automatic->trigger();
    EXPECT_EQ(line.GetColor(), 0);

    CColorButton plain;
    EXPECT_EQ(plain.menu()->findChild<QAction*>(QStringLiteral("automatic")), nullptr);
    QAction* other = plain.menu()->findChild<QAction*>(QStringLiteral("other"));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->text(), QStringLiteral("其他..."));
    pickers.color = MakeColorRef(10, 20, 30);
    other->trigger();
    EXPECT_EQ(plain.GetColor(), 0x1E140A);
    pickers.color.reset(); // cancelled colour dialog
    other->trigger();
    EXPECT_EQ(plain.GetColor(), 0x1E140A);
    plain.ChoosePalette(MakeColorRef(255, 0, 0));
    EXPECT_EQ(plain.GetColor(), 0xFF);
}

TEST(StepperArrows, StayAtTheFieldBounds) {
    for (int start : {100000, 0}) {
        CLineEditor dialog(LineEditorValues{start, 0, 0});
        Show(dialog);
        Click(Control<QWidget>(&dialog, "13223"), start ? "up" : "down");
        EXPECT_EQ(Control<QLineEdit>(&dialog, "13213")->text(),
                  start ? QStringLiteral("1000.00") : QStringLiteral("0.00"));
        Click(&dialog, "1");
        EXPECT_EQ(dialog.Values().penWidth, start);
    }
}

TEST(RotationGroup, PresetsAndRange) {
    CEllipseEditor dialog(ShapeEditorValues{45, 10, 0, 0, -1, 0});
    Show(dialog);
    auto* spin = Control<QSpinBox>(&dialog, "15006");
    EXPECT_EQ(spin->value(), 45);
    EXPECT_EQ(spin->minimum(), -360);
    EXPECT_EQ(spin->maximum(), 360);
    const struct {
        const char* id;
        int angle;
    } presets[] = {{"15009", 90}, {"15010", 180}, {"15011", 270}, {"15008", 0}};
    for (const auto& p : presets) {
        Click(&dialog, p.id);
        EXPECT_EQ(spin->value(), p.angle) << p.id;
    }
    spin->setValue(-90);
    Click(&dialog, "1");
    EXPECT_EQ(dialog.Values().rotation, -90);
}

TEST(FontPicker, PointsAndModelUnits) {
    EXPECT_EQ(FontUnitsFromPoints(9), 318);
    EXPECT_EQ(FontUnitsFromPoints(12), 423);
    EXPECT_EQ(FontPointsFromUnits(423), 12);
    EXPECT_EQ(FontPointsFromUnits(400), 11);
    EXPECT_EQ(FontPointsFromUnits(0), 0);
    LogFontW font = NewElementFont();
    EXPECT_EQ(font.lfHeight, 423);
    EXPECT_EQ(font.lfWeight, 400);
    EXPECT_EQ(FontDescription(font), QStringLiteral("宋体(12pt)"));
    font.lfHeight = -5;
    EXPECT_EQ(FontDescription(font), QString());
}

TEST(FontPicker, PickedPointsBecomeModelUnits) {
    ScriptedPickers pickers;
    TextDialogValues values;
    values.font.lfHeight = 423;
    values.font.lfItalic = 1;
    values.font.lfCharSet = 134;
    CLabelWizard dialog({}, values);
    Show(dialog);
    auto* description = Control<QLineEdit>(&dialog, "13205");
    EXPECT_FALSE(description->isEnabled());
    EXPECT_EQ(description->text(), QStringLiteral("宋体(12pt)"));

    QFont picked(QStringLiteral("宋体"));
    picked.setPointSize(9);
    picked.setWeight(QFont::Bold);
    pickers.font = picked;
    Click(&dialog, "13206");
    ASSERT_EQ(pickers.fontsSeen.size(), 1);
    EXPECT_EQ(pickers.fontsSeen[0].pointSize(), 12);
    EXPECT_TRUE(pickers.fontsSeen[0].italic());
    EXPECT_EQ(description->text(), QStringLiteral("宋体(9pt)"));
    Click(&dialog, "1");
    ASSERT_TRUE(ClosedWithOK(dialog));
    EXPECT_EQ(dialog.Values().font.lfHeight, 318);
    EXPECT_EQ(dialog.Values().font.lfWeight, 700);
    EXPECT_EQ(dialog.Values().font.lfItalic, 0);
    EXPECT_EQ(dialog.Values().font.lfCharSet, 134); // fields the picker has no say in stay
}

TEST(FontPicker, AnUntouchedOrCancelledFontGoesBackAsItCame) {
    ScriptedPickers pickers;
    TextDialogValues values;
    values.font.lfHeight = 400;
    CLabelWizard dialog({}, values);
    Show(dialog);
    EXPECT_EQ(Control<QLineEdit>(&dialog, "13205")->text(), QStringLiteral("宋体(11pt)"));
    Click(&dialog, "13206"); // cancelled
    Click(&dialog, "1");
    EXPECT_EQ(dialog.Values().font.lfHeight, 400);
}

TEST(DataSourceGroup, ClearingTheBoxEmptiesTheName) {
    ScriptedPickers pickers;
    TextDialogValues values;
    values.dataFieldName = QStringLiteral("Price");
    values.text = QStringLiteral("1.00");
    CLabelWizard dialog({QStringLiteral("Price")}, values);
    Show(dialog);
    auto* box = Control<QCheckBox>(&dialog, "13203");
    EXPECT_TRUE(box->isChecked());
    for (const char* id : {"13202", "14046", "13212", "15211", "15220"})
        EXPECT_TRUE(Control<QWidget>(&dialog, id)->isEnabled()) << id;
    Click(&dialog, "13203");
    for (const char* id : {"13202", "14046", "13212", "15211", "15220"})
        EXPECT_FALSE(Control<QWidget>(&dialog, id)->isEnabled()) << id;
    Click(&dialog, "1");
    ASSERT_TRUE(ClosedWithOK(dialog));
    EXPECT_TRUE(dialog.Values().dataFieldName.isEmpty());
}
