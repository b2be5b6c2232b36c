// The document commands through the main frame: font size, zoom, undo and redo, the layout
// commands, the line boxes and the font flags.
#include "FrameTestSupport.h"

#include "canvas/dialogs/PenStyleComboBox.h"
#include "shell/DocumentCommands.h"
#include "shell/ToolbarControls.h"

#include <QComboBox>
#include <QFocusEvent>
#include <gtest/gtest.h>

using namespace vantrix;
using namespace frametest;

// Accepted texts are ASCII digits with at most one leading '+' and a value from 1 to 1000, and
// leading zeros are allowed ("007" is 7). Units, spaces, a minus sign, zero, out-of-range or
// overflowing numbers and full-width digits all fail. A failure leaves the output at the -1 it was
// given.
TEST(FontSizeText, OnlyOneToAThousandAfterAnOptionalPlus) {
    const std::pair<const char*, int> accepted[] = {
        {"12", 12}, {"+12", 12}, {"1", 1}, {"1000", 1000}, {"007", 7}};
    for (const auto& [text, size] : accepted) {
        int parsed = -1;
        EXPECT_TRUE(ParseFontSizeText(QString::fromUtf8(text), parsed)) << text;
        EXPECT_EQ(parsed, size) << text;
    }
    for (const char* text :
         {"12pt", "", "a1", "+", "0", "+0", "99999999999", "1001", "-12", " 12", "1 2", "１２"}) {
        int parsed = -1;
        EXPECT_FALSE(ParseFontSizeText(QString::fromUtf8(text), parsed)) << text;
        EXPECT_EQ(parsed, -1) << text;
    }
}

// Each test starts from a new document. control<T> finds the child whose object name is the
// decimal id, and the tests also run that same id as a command.
class Commands : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(f.frame.NewDocument(), nullptr); }
    UIBaseCanvas& canvas() { return f.Canvas(); }
    template <class T> T* control(int id) { return f.frame.findChild<T*>(QString::number(id)); }
    FrameFixture f;
};

// The same id names both the size combo box and the command that reads its text.
TEST_F(Commands, FontSizeBoxSetsAndShowsPoints) {
    DLabel& text = Add(canvas(), Text(canvas(), 500, 500));
    auto& box = Add(canvas(), Box(canvas(), 100, 100, 900, 900));
    Select(canvas(), {&text});
    const int32_t before = text.font.lfHeight;
    auto* size = control<QComboBox>(32851);
    ASSERT_NE(size, nullptr);
    // Each rejected text runs the command without changing the text's height.
    for (const char* bad : {"12pt", "", "a1", "+", "0", "99999999999"}) {
        size->setEditText(QString::fromUtf8(bad));
        f.frame.RunCommand(32851);
        EXPECT_EQ(text.font.lfHeight, before) << bad;
    }
    for (const char* good : {"12", "+12"}) {
        text.font.lfHeight = before;
        size->setEditText(QString::fromUtf8(good));
        f.frame.RunCommand(32851);
        // Points are converted at 2540 units per 72 points, so 12 points give MulDiv(12, 2540, 72)
        // = 423; "+12" gives the same.
        EXPECT_EQ(text.font.lfHeight, MulDiv(12, 2540, 72)) << good;
    }
    // Text typed while only the box is selected is not applied. Reselecting the text refills the
    // combo box with the text's size, 12, and drops the typed 30.
    Select(canvas(), {&box});
    size->setEditText(QStringLiteral("30"));
    Select(canvas(), {&text});
    EXPECT_EQ(size->currentText(), QStringLiteral("12"));
}

TEST_F(Commands, SizeBoxAppliesOnFocusLossOnlyWhenTheTextChanged) {
    DLabel& text = Add(canvas(), Text(canvas(), 500, 500));
    Select(canvas(), {&text});
    auto* size = control<QComboBox>(32851);
    const int undoBefore = canvas().undoPosition;
    // The same focus-out event is sent each time. The first one arrives with the shown text
    // unchanged and adds no undo step.
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(size, &out);
    EXPECT_EQ(canvas().undoPosition, undoBefore); // unchanged text: nothing
    size->setEditText(QStringLiteral("14"));
    QCoreApplication::sendEvent(size, &out);
    EXPECT_EQ(text.font.lfHeight, MulDiv(14, 2540, 72));
    EXPECT_EQ(canvas().undoPosition, undoBefore + 1);
    // A second focus-out with the same text adds nothing, so only a changed text is applied.
    QCoreApplication::sendEvent(size, &out);
    EXPECT_EQ(canvas().undoPosition, undoBefore + 1);
}

// Twenty-five runs push past both ends. The index stops at 20 (32 times the fit zoom) and at 0
// (the fit zoom divided by 32). The third command goes back to index 10, which is the fit zoom.
TEST_F(Commands, ZoomClampsAndActualSize) {
    for (int i = 0; i < 25; ++i)
        f.frame.RunCommand(32809);
    EXPECT_EQ(canvas().zoomIndex, 20);
    EXPECT_FLOAT_EQ(canvas().zoom, 32.0f * canvas().fitZoom);
    for (int i = 0; i < 25; ++i)
        f.frame.RunCommand(32810);
    EXPECT_EQ(canvas().zoomIndex, 0);
    EXPECT_FLOAT_EQ(canvas().zoom, canvas().fitZoom / 32.0f);
    f.frame.RunCommand(32811);
    EXPECT_EQ(canvas().zoomIndex, 10);
    EXPECT_FLOAT_EQ(canvas().zoom, canvas().fitZoom);
}

// Undo on a fresh label must neither move the undo position nor mark the document modified.
TEST_F(Commands, UndoOnANewLabelAndRedoAfterAnEditDoNothing) {
    const int start = canvas().undoPosition;
    f.frame.RunCommand(32807);
    EXPECT_EQ(canvas().undoPosition, start);
    EXPECT_FALSE(f.frame.ActiveView()->GetDocument()->IsModified());

    canvas().AddElement(Box(canvas(), 100, 100, 900, 900));
    const int edited = canvas().undoPosition;
    f.frame.RunCommand(32808);
    EXPECT_EQ(canvas().undoPosition, edited);
    EXPECT_EQ(canvas().elements.size(), 1u);
    // Undo removes the box, and the document's element counter drops back to 0 with it. Redo then
    // restores the box.
    f.frame.RunCommand(32807);
    EXPECT_EQ(canvas().undoPosition, start);
    EXPECT_TRUE(canvas().elements.empty());
    EXPECT_EQ(f.frame.ActiveView()->GetDocument()->Counters()[CQVRStandardDoc::kElements], 0);
    f.frame.RunCommand(32808);
    EXPECT_EQ(canvas().elements.size(), 1u);
}

TEST_F(Commands, RightAlignmentUsesTheRotatedReference) {
    // The reference line runs from (1000, 3000) up to (2000, 1000); turned by 90° its
    // top-left corner (1000, 1000) goes to (3000, 3000), so its right edge is 3000.
    auto line = std::make_unique<DLine>(&canvas().paper, QPoint(1000, 3000), QPoint(2000, 1000));
    line->rotation = 90;
    DLine& reference = Add(canvas(), std::move(line));
    // Narrow spans x 500 to 1500, so moving its right edge to 3000 puts x at 2000 and keeps its
    // width. Flush already ends at 3000. The reference itself stays where it is.
    DBox& narrow = Add(canvas(), Box(canvas(), 500, 4000, 1500, 4500));
    DBox& flush = Add(canvas(), Box(canvas(), 2000, 5000, 3000, 5500));
    Select(canvas(), {&reference, &narrow, &flush});
    const int undo = canvas().undoPosition;
    f.frame.RunCommand(32825);
    EXPECT_EQ(narrow.x, 2000);
    EXPECT_EQ(narrow.width, 1000);
    EXPECT_EQ(flush.x, 2000);
    EXPECT_EQ(reference.x, 1000);
    EXPECT_EQ(canvas().undoPosition, undo + 1);
    // The whole alignment is recorded as a single undo step with action code 4.
    EXPECT_EQ(canvas().undoHistory.back()->actionCode, 4);
    // Already aligned: nothing moves, no undo step.
    f.frame.RunCommand(32825);
    EXPECT_EQ(canvas().undoPosition, undo + 1);
}

// The first selected box is the reference, 2000 wide and 800 high, and the other box is 500 by
// 2000. Equal width sets 2000 and leaves x and height alone. Equal height then sets 800 and leaves
// y alone. The reference keeps its size throughout.
TEST_F(Commands, EqualWidthAndHeight) {
    DBox& reference = Add(canvas(), Box(canvas(), 1000, 1000, 3000, 1800));
    DBox& other = Add(canvas(), Box(canvas(), 4000, 4000, 4500, 6000));
    Select(canvas(), {&reference, &other});
    f.frame.RunCommand(32826);
    EXPECT_EQ(other.x, 4000);
    EXPECT_EQ(other.width, 2000);
    EXPECT_EQ(other.height, 2000);
    f.frame.RunCommand(32827);
    EXPECT_EQ(other.y, 4000);
    EXPECT_EQ(other.height, 800);
    EXPECT_EQ(reference.width, 2000);
    EXPECT_EQ(reference.height, 800);
    EXPECT_EQ(canvas().undoHistory.back()->actionCode, 3);
}

TEST_F(Commands, LineWidthAndStyleBoxes) {
    auto& line = Add(canvas(),
                     std::make_unique<DLine>(&canvas().paper, QPoint(100, 100), QPoint(2000, 100)));
    Select(canvas(), {&line});
    auto* width = control<QComboBox>(32869);
    ASSERT_NE(width, nullptr);
    // The width list has five entries. Index 4 sets a pen width of 50, and index 2, shown as "3
    // pt", sets 30.
    ASSERT_EQ(width->count(), 5);
    EXPECT_EQ(width->itemText(2), QStringLiteral("3 pt"));
    width->setCurrentIndex(4);
    f.frame.RunCommand(32869);
    EXPECT_EQ(line.penWidth, 50);
    width->setCurrentIndex(2);
    Q_EMIT width->activated(2); // a choice from the list sends the command
    EXPECT_EQ(line.penWidth, 30);

    auto* style = control<CPenStyleComboBox>(32870);
    ASSERT_NE(style, nullptr);
    line.dashStyle = 3;
    const int undo = canvas().undoPosition;
    // With no style chosen (index -1), the command leaves the dash style unchanged and adds no
    // undo step.
    style->setCurrentIndex(-1);
    f.frame.RunCommand(32870);
    EXPECT_EQ(line.dashStyle, 3);
    EXPECT_EQ(canvas().undoPosition, undo);
    style->setCurrentIndex(1);
    f.frame.RunCommand(32870);
    EXPECT_EQ(line.dashStyle, 1);
}

TEST_F(Commands, BoldOnOneTextSeveralAndNone) {
    DLabel& a = Add(canvas(), Text(canvas(), 500, 500));
    DLabel& b = Add(canvas(), Text(canvas(), 500, 1500));
    a.font.lfWeight = 400;
    b.font.lfWeight = 400;
    Select(canvas(), {&a});
    // On a single text, bold toggles the weight between 700 and 400, and the action's check mark
    // follows it.
    f.frame.RunCommand(32852);
    EXPECT_EQ(a.font.lfWeight, 700);
    EXPECT_TRUE(f.frame.Action(32852)->isChecked());
    f.frame.RunCommand(32852);
    EXPECT_EQ(a.font.lfWeight, 400);

    // Weights drawn regular, as the unchecked button shows them, turn bold.
    for (const int32_t weight : {400, 600, 0}) {
        Select(canvas(), {&a, &b});
        a.font.lfWeight = b.font.lfWeight = 400;
        canvas().currentFont.lfWeight = weight;
        f.frame.RunCommand(32852);
        EXPECT_EQ(a.font.lfWeight, 700) << weight;
        EXPECT_EQ(b.font.lfWeight, 700) << weight;
    }

    // Without a selection, the command changes the current font, which is the default for new
    // text.
    Select(canvas(), {});
    canvas().currentFont.lfWeight = 400;
    f.frame.RunCommand(32852);
    EXPECT_EQ(canvas().currentFont.lfWeight, 700);
    EXPECT_TRUE(f.frame.Action(32852)->isChecked());
}

TEST_F(Commands, FontColourGoesToTextsOrBecomesTheDefault) {
    DLabel& text = Add(canvas(), Text(canvas(), 500, 500));
    auto* colour = control<CColorMenuButton>(32856);
    ASSERT_NE(colour, nullptr);
    Select(canvas(), {&text});
    // With a text selected, the colour goes to that text. With nothing selected, it becomes
    // currentTextColor, and the existing text stays red.
    colour->Choose(static_cast<int32_t>(MakeColorRef(255, 0, 0)));
    EXPECT_EQ(text.textColor, MakeColorRef(255, 0, 0));
    Select(canvas(), {});
    colour->Choose(static_cast<int32_t>(MakeColorRef(0, 0, 255)));
    EXPECT_EQ(canvas().currentTextColor, MakeColorRef(0, 0, 255));
    EXPECT_EQ(text.textColor, MakeColorRef(255, 0, 0));
}

TEST_F(Commands, ToolsAndTheFormatPainter) {
    // Running one command id checks a different action, 32837, and choosing the rectangle tool
    // unchecks it again.
    f.frame.RunCommand(32913);
    EXPECT_EQ(canvas().tool, kToolSingleLineText);
    EXPECT_TRUE(f.frame.Action(32837)->isChecked());
    f.frame.RunCommand(32832);
    EXPECT_EQ(canvas().tool, kToolRectangle);
    EXPECT_FALSE(f.frame.Action(32837)->isChecked());
    EXPECT_TRUE(f.frame.Action(32832)->isChecked());

    DLabel& text = Add(canvas(), Text(canvas(), 500, 500));
    text.textColor = MakeColorRef(0, 128, 0);
    Select(canvas(), {&text});
    // The painter takes the selected text's colour and clears the selection; running it a second
    // time turns it off.
    f.frame.RunCommand(32812);
    EXPECT_TRUE(canvas().formatPainterOn);
    EXPECT_EQ(canvas().formatTextColor, MakeColorRef(0, 128, 0));
    EXPECT_TRUE(canvas().selectionMap.empty());
    EXPECT_TRUE(f.frame.Action(32812)->isChecked());
    f.frame.RunCommand(32812);
    EXPECT_FALSE(canvas().formatPainterOn);
}
