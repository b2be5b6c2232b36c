/*
 * Checks the shape editors and the image editor. Each test builds a dialog from a values struct,
 * changes controls the way a user would, presses OK and reads the result back through Values().
 * ScriptedPickers and ScriptedPrompt stand in for the nested colour and file pickers and message
 * boxes, so the results can be checked. The cases cover captions and header bands, the rule that
 * the automatic colour stores -1 for a fill but 0 for a line, and how the image editor keeps or
 * replaces its picture.
 */
#include "canvas/dialogs/ColorButton.h"
#include "canvas/dialogs/ShapeEditors.h"
#include "tests/canvas/test_dialog_support.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace vantrix;
using namespace testsupport;

namespace {

// The header band is found by its object name "band".
HeaderBand* Band(QWidget* dialog) {
    return Control<HeaderBand>(dialog, "band");
}

} // namespace

// The subtitle is built from the band title, so both must match for each dialog. The diamond is
// expected to reuse the ellipse's title.
TEST(ShapeEditors, CaptionsAndBands) {
    const ShapeEditorValues v{};
    CBoxEditor box(v);
    CEllipseEditor ellipse(v);
    CDiamondEditor diamond(v);
    CLineEditor line(LineEditorValues{});
    CPathEditor path(PathEditorValues{});
    const struct {
        QDialog* dialog;
        const char* id;
        const char* caption;
        const char* title;
    } cases[] = {{&box, "13255", "矩形向导", "矩形对象"},
                 {&ellipse, "13256", "椭圆", "椭圆对象"},
                 {&diamond, "14040", "菱形", "椭圆对象"},
                 {&line, "13257", "直线", "直线对象"},
                 {&path, "13016", "符号向导", "符号对象"}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.dialog->objectName(), QString::fromLatin1(c.id));
        EXPECT_EQ(c.dialog->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(Band(c.dialog)->Title(), QString::fromUtf8(c.title)) << c.id;
        EXPECT_EQ(Band(c.dialog)->Subtitle(),
                  QStringLiteral("定义%1的内容和样式。").arg(QString::fromUtf8(c.title)));
    }
    // Only the rectangle has a radius; the line has no rotation.
    EXPECT_NE(box.findChild<QWidget*>(QStringLiteral("14052")), nullptr);
    EXPECT_EQ(ellipse.findChild<QWidget*>(QStringLiteral("14052")), nullptr);
    EXPECT_EQ(line.findChild<QWidget*>(QStringLiteral("15006")), nullptr);
    EXPECT_EQ(line.findChild<QWidget*>(QStringLiteral("13219")), nullptr);
}

TEST(ShapeEditors, BoxReadsEveryFieldBack) {
    ScriptedPickers pickers;
    CBoxEditor dialog(ShapeEditorValues{30, 25, 100, 0xFF, 0xFF00, 1});
    Show(dialog);
    EXPECT_EQ(Control<QLineEdit>(&dialog, "13213")->text(), QStringLiteral("0.25"));
    EXPECT_EQ(Control<QLineEdit>(&dialog, "14052")->text(), QStringLiteral("1.00"));
    auto* radius = Control<QLineEdit>(&dialog, "14052");
    radius->selectAll();
    QTest::keyClicks(radius, QStringLiteral("5"));
    Click(Control<QWidget>(&dialog, "14053"), "up");
    EXPECT_EQ(radius->text(), QStringLiteral("5.10"));
    // The colour is set before ChooseOther so that the scripted picker answers with grey.
    pickers.color = 0x808080;
    Control<CColorButton>(&dialog, "13218")->ChooseOther();
    Click(&dialog, "1");
    const auto& v = dialog.Values();
    EXPECT_EQ(v.rotation, 30);
    EXPECT_EQ(v.penWidth, 25);
    EXPECT_EQ(v.cornerRadius, 510);
    EXPECT_EQ(v.lineColor, 0x808080u);
    EXPECT_EQ(v.fillColor, 0xFF00);
    EXPECT_EQ(v.dashStyle, 1);
}

TEST(ShapeEditors, NoFillStoresMinusOne) {
    // Runs the same check on the ellipse and the diamond through the ShapeEditor base. In both,
    // the automatic fill replaces white with -1, meaning no fill.
    for (bool diamond : {false, true}) {
        const ShapeEditorValues values{0, 10, 0, 0, 0xFFFFFF, 0};
        std::unique_ptr<ShapeEditor> dialog;
        if (diamond)
            dialog = std::make_unique<CDiamondEditor>(values);
        else
            dialog = std::make_unique<CEllipseEditor>(values);
        Control<CColorButton>(dialog.get(), "13219")->ChooseAutomatic();
        dialog->ClickOK();
        EXPECT_EQ(dialog->Values().fillColor, -1);
    }
}

// The automatic choice stores 0 for a line colour, while the pen width and dash style pass through
// unchanged.
TEST(ShapeEditors, LineDefaultColourIsBlack) {
    CLineEditor dialog(LineEditorValues{40, 0xFF, 3});
    Control<CColorButton>(&dialog, "13218")->ChooseAutomatic();
    dialog.ClickOK();
    EXPECT_EQ(dialog.Values().lineColor, 0u);
    EXPECT_EQ(dialog.Values().penWidth, 40);
    EXPECT_EQ(dialog.Values().dashStyle, 3);
}

// The fill colour is left untouched while the background is set to automatic, which stores -1.
TEST(ShapeEditors, PathColoursAndRotation) {
    CPathEditor dialog(PathEditorValues{180, 0xFF, 0x00FF00});
    auto* background = Control<CColorButton>(&dialog, "13219");
    EXPECT_EQ(background->GetColor(), 0x00FF00);
    background->ChooseAutomatic();
    dialog.ClickOK();
    EXPECT_EQ(dialog.Values().rotation, 180);
    EXPECT_EQ(dialog.Values().fillColor, 0xFFu);
    EXPECT_EQ(dialog.Values().backgroundColor, -1);
}

// Because the data field name is set, its check box starts ticked, and "13210" is expected ticked
// for notPrinted. Pressing OK without loading a file leaves newPicture null, so the element keeps
// its own picture.
TEST(ImageEditor, WithoutANewPictureKeepsTheElementsPicture) {
    ImageEditorValues values;
    values.dataFieldName = QStringLiteral("Photo");
    values.rotation = 90;
    values.notPrinted = true;
    CImageEditor dialog({QStringLiteral("Photo")}, values);
    Show(dialog);
    EXPECT_EQ(Band(&dialog)->Subtitle(), QStringLiteral("定义图片对象数据源。"));
    EXPECT_TRUE(Control<QCheckBox>(&dialog, "13220")->isChecked());
    EXPECT_EQ(Control<QLineEdit>(&dialog, "13222")->text(), QStringLiteral("Photo"));
    EXPECT_TRUE(Control<QCheckBox>(&dialog, "13210")->isChecked());
    Click(&dialog, "1");
    ASSERT_TRUE(ClosedWithOK(dialog));
    EXPECT_EQ(dialog.Values().newPicture, nullptr);
    EXPECT_EQ(dialog.Values().dataFieldName, QStringLiteral("Photo"));
    EXPECT_EQ(dialog.Values().rotation, 90);
    EXPECT_TRUE(dialog.Values().notPrinted);
}

// Three picker runs: a valid 30x20 PNG is loaded, a text file saved as .png gives the load-failure
// message and keeps the earlier picture, and an empty queue cancels without any message. The file
// filter is expected to include *.gif.
TEST(ImageEditor, LoadsANewPictureOrSaysItCannot) {
    ScriptedPrompt prompt;
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("a.png"));
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(good));
    const QString bad = dir.filePath(QStringLiteral("b.png"));
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }

    CImageEditor dialog({}, ImageEditorValues{});
    Show(dialog);
    prompt.files = {good, bad};
    Click(&dialog, "13257");
    ASSERT_NE(dialog.Values().newPicture, nullptr);
    EXPECT_EQ(dialog.Values().newPicture->size(), QSize(30, 20));
    EXPECT_TRUE(prompt.fileFilters.front().contains(QStringLiteral("*.gif")));
    Click(&dialog, "13257");
    EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("图片加载失败！")});
    EXPECT_EQ(dialog.Values().newPicture->size(), QSize(30, 20)); // the earlier one stays
    Click(&dialog, "13257");                                      // cancelled picker
    EXPECT_EQ(prompt.messages.size(), 1);

    // Ticked source with an empty name keeps the dialog open.
    Click(&dialog, "13220");
    Click(&dialog, "1");
    EXPECT_FALSE(ClosedWithOK(dialog));
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("数据源名称不能为空！"));
    Click(&dialog, "13220");
    Click(&dialog, "1");
    ASSERT_TRUE(ClosedWithOK(dialog));
    EXPECT_TRUE(dialog.Values().dataFieldName.isEmpty());
    EXPECT_NE(dialog.Values().newPicture, nullptr);
}
