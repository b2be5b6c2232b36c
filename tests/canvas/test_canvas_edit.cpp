// Mouse and keyboard editing through the manager's entry points: results, undo steps and the
// listener log.
#include "CanvasCommandSupport.h"

#include <gtest/gtest.h>

using namespace vantrix;
using canvastest::CommandFixture;
using Log = std::vector<std::string>;

namespace {

TEST(CanvasEdit, PressSelectsThenTheNextPressMoves) {
    CommandFixture f;
    f.c().notifyWhileDragging = false; // as the designer sets it
    DBox* box = f.AddBox(1000, 1000, 1000, 500);

    // The press at (1500, 1200) falls inside the box at (1000, 1000) sized 1000 by 500.
    f.Drag({1500, 1200}, {1800, 1400});
    EXPECT_EQ(box->selection, 1);
    EXPECT_EQ(box->x, 1000) << "the first press only selects";
    EXPECT_EQ(f.log.Take(), (Log{"sel 1"}));
    EXPECT_EQ(f.UndoCount(), 1u);

    // Now that the box is selected, the same drag moves it by (300, 200), to (1300, 1200).
    f.Drag({1500, 1200}, {1800, 1400});
    EXPECT_EQ(box->x, 1300);
    EXPECT_EQ(box->y, 1200);
    EXPECT_EQ(f.log.Take(), (Log{"props", "data"})) << "one notification, at the release";
    EXPECT_EQ(f.UndoCount(), 2u);
    // A move is recorded as one undo step with action code 4.
    EXPECT_EQ(f.LastAction(), 4);

    // Notifying while dragging: once per move, none at the release.
    f.c().notifyWhileDragging = true;
    f.Drag({1500, 1300}, {1600, 1300});
    EXPECT_EQ(f.log.Take(), (Log{"props", "props", "data"}));
}

// The point (1000, 1000) lies in a and (3500, 1000) lies in b.
TEST(CanvasEdit, CtrlClickTogglesWithTheNextNumber) {
    CommandFixture f;
    DBox* a = f.AddBox(500, 500, 1000, 1000);
    DBox* b = f.AddBox(3000, 500, 1000, 1000);
    f.Click(1000, 1000);
    // Ctrl stays held for every click that follows.
    f.Keys(true);
    f.Click(3500, 1000);
    EXPECT_EQ(a->selection, 1);
    EXPECT_EQ(b->selection, 2);
    // Ctrl+clicking a selected element deselects it. Clicking it again gives it 3, the next
    // number, not its old 1.
    f.Click(1000, 1000);
    EXPECT_EQ(a->selection, 0);
    EXPECT_EQ(f.c().SelectedCount(), 1);
    f.Click(1000, 1000);
    EXPECT_EQ(a->selection, 3);
    // Each selection change is logged with the count then selected.
    EXPECT_EQ(f.log.Take(), (Log{"sel 1", "sel 2", "sel 1", "sel 2"}));
    EXPECT_EQ(f.UndoCount(), 1u) << "selecting records nothing";
}

TEST(CanvasEdit, CtrlAltDragDuplicatesWithTheNextIds) {
    CommandFixture f;
    DBox* a = f.AddBox(500, 500, 1000, 1000);
    DBox* b = f.AddBox(3000, 500, 1000, 1000);
    f.Select({b, a}); // selection order b, a
    const int next = f.c().paper.nextElementId;
    // Ctrl and Alt are held, so the drag copies instead of moving.
    f.Keys(true, true);
    // The drag starts inside a and moves 300 units to the right.
    f.Drag({1000, 1000}, {1300, 1000});
    ASSERT_EQ(f.c().elements.size(), 4u);
    EXPECT_EQ(a->x, 500);
    EXPECT_EQ(b->x, 3000);
    EXPECT_EQ(a->selection, 0);
    EXPECT_EQ(b->selection, 0);
    // The copies take the next ids in selection order and the originals' numbers.
    DElement* copyB = f.c().elements.at(next + 1).get();
    DElement* copyA = f.c().elements.at(next + 2).get();
    // The copies are shifted by the 300 drag: b's copy from 3000 to 3300, a's from 500 to 800.
    EXPECT_EQ(copyB->x, 3300);
    EXPECT_EQ(copyA->x, 800);
    EXPECT_EQ(copyB->selection, 1);
    EXPECT_EQ(copyA->selection, 2);
    // The selection map begins with the copy of b, which holds number 1.
    EXPECT_EQ(f.c().selectionMap.begin()->second, copyB);
    EXPECT_EQ(f.UndoCount(), 2u);
    // Duplicating is recorded like a paste, as one step with code 2.
    EXPECT_EQ(f.LastAction(), 2);
    // The copies are the selection now: the host hears of it, so its panes show them.
    EXPECT_EQ(f.log.Take(), (Log{"data", "sel 2"}));
}

TEST(CanvasEdit, RubberBandRules) {
    CommandFixture f;
    auto* line =
        f.Add(std::make_unique<DLine>(&f.c().paper, QPoint(1000, 3000), QPoint(5000, 3000)));
    // The line runs from (1000, 3000) to (5000, 3000), with its middle at (3000, 3000). The box
    // covers 6000 to 7000 across and 1000 to 2000 down.
    DBox* box = f.AddBox(6000, 1000, 1000, 1000);
    struct Case {
        QPoint from, to;
        bool line, box;
    } cases[] = {
        {{1500, 2500}, {2500, 3500}, false, false}, // crosses the line, no end nor middle
        {{2500, 2500}, {3500, 3500}, true, false},  // holds the middle (3000, 3000)
        {{4500, 2900}, {5100, 3100}, true, false},  // holds the end
        {{5500, 1900}, {6010, 2500}, false, true},  // touches a corner of the box's area
        {{100, 100}, {7900, 5900}, true, true},
    };
    // Each band replaces the previous selection. The fourth case shows this by selecting the box
    // alone after the line had been held.
    for (const Case& c : cases) {
        f.Drag(c.from, c.to);
        EXPECT_EQ(line->selection > 0, c.line) << c.from.x() << "," << c.from.y();
        EXPECT_EQ(box->selection > 0, c.box) << c.from.x() << "," << c.from.y();
    }
    // Rubber-band selection records no undo step.
    EXPECT_EQ(f.UndoCount(), 1u);
}

TEST(CanvasEdit, ShapeToolsDrawOnceAndReturnToSelect) {
    struct Case {
        int tool;
        bool shift;
        QPoint to;
        ElementKind kind;
        QPoint end; // lines only
    } cases[] = {
        {kToolLine, true, {1500, 1200}, ElementKind::Line, {1500, 1000}},
        {kToolLine, true, {1200, 1500}, ElementKind::Line, {1000, 1500}},
        {kToolLine, false, {1200, 1500}, ElementKind::Line, {1200, 1500}},
        {kToolEllipse, false, {2000, 1800}, ElementKind::Ellipse, {}},
        {kToolRectangle, false, {2000, 1800}, ElementKind::Box, {}},
        {kToolDiamond, false, {2000, 1800}, ElementKind::Diamond, {}},
    };
    // With Shift a line snaps to its larger displacement. A drag to (1500, 1200) moves 500 across
    // and 200 down, so the end becomes (1500, 1000).
    for (const Case& c : cases) {
        CommandFixture f;
        f.c().SetTool(c.tool);
        f.Keys(false, false, c.shift);
        f.Drag({1000, 1000}, c.to);
        ASSERT_EQ(f.c().elements.size(), 1u) << c.tool;
        DElement& e = *f.c().elements.begin()->second;
        EXPECT_EQ(e.GetKind(), c.kind);
        EXPECT_EQ(e.selection > 0, true);
        if (c.kind == ElementKind::Line) {
            const auto& line = static_cast<DLine&>(e);
            EXPECT_EQ(QPoint(line.x, line.y), QPoint(1000, 1000));
            EXPECT_EQ(QPoint(line.endX, line.endY), c.end) << c.to.x() << "," << c.to.y();
        } else {
            // Rect reads left, top, right, bottom, so the shape spans exactly the two drag
            // corners.
            EXPECT_EQ(e.GetRect(), (Rect{1000, 1000, 2000, 1800}));
        }
        // Drawing selects the new shape, ends the tool and records it as code 2.
        EXPECT_EQ(f.c().tool, kToolSelect);
        EXPECT_EQ(f.LastAction(), 2);
        EXPECT_EQ(f.log.Take(), (Log{"data", "sel 1", "tool 0"}));
    }
    // A click without movement draws nothing and keeps the tool.
    CommandFixture f;
    f.c().SetTool(kToolEllipse);
    f.Click(1000, 1000);
    EXPECT_TRUE(f.c().elements.empty());
    EXPECT_EQ(f.c().tool, kToolEllipse);
    EXPECT_EQ(f.UndoCount(), 1u);
}

TEST(CanvasEdit, DialogToolsInsertAtThePointAndAlwaysEndTheTool) {
    CommandFixture f;
    f.c().SetTool(kToolSingleLineText);
    f.Click(2000, 1500); // cancelled
    // Ending the tool does not depend on the dialog; a cancelled one ends it too.
    EXPECT_EQ(f.c().tool, kToolSelect);
    EXPECT_TRUE(f.c().elements.empty());
    EXPECT_EQ(f.log.Take(), (Log{"tool 0"}));

    f.dialogs.text = [](const TextDialogValues& v) {
        auto r = v;
        r.text = QStringLiteral("标签");
        return std::optional(r);
    };
    f.c().SetTool(kToolMultiLineText);
    // The multiline tool opens the text wizard and then the multiline dialog. The log shows two
    // "sel 1" entries, one per selection notice.
    f.Click(2000, 1500);
    ASSERT_EQ(f.c().elements.size(), 1u);
    const DElement& e = *f.c().elements.begin()->second;
    EXPECT_EQ(e.GetKind(), ElementKind::MultiLineText);
    EXPECT_EQ(QPoint(e.x, e.y), QPoint(2000, 1500));
    EXPECT_EQ(f.log.Take(), (Log{"data", "sel 1", "sel 1", "tool 0"}));
    EXPECT_EQ(f.dialogs.calls, (QStringList{"CLabelWizard", "CLabelMultiline"}));

    // The barcode tool's result is not looked at: no second notification.
    f.dialogs.barcode = [](const BarcodeWizardValues& v) {
        auto r = v;
        r.text = QStringLiteral("123");
        return std::optional(r);
    };
    // The barcode tool inserts through its wizard answer and ends the tool, logging a single "sel
    // 1".
    f.c().SetTool(kToolBarcode);
    f.Click(500, 4000);
    EXPECT_EQ(f.log.Take(), (Log{"data", "sel 1", "tool 0"}));
}

TEST(CanvasEdit, DoubleClickOpensTheEditorOfTheKindOrThePaper) {
    CommandFixture f;
    DBox* box = f.AddBox(1000, 1000, 1000, 1000);
    // One double-click lands on the box and one on empty paper. Without scripted answers both
    // editors cancel.
    f.DoubleClick(1500, 1500);
    f.DoubleClick(5000, 5000);
    EXPECT_EQ(f.dialogs.calls, (QStringList{"BoxEditor", "PaperWizard 1"}));
    EXPECT_EQ(f.UndoCount(), 1u) << "cancelled editors record nothing";

    f.dialogs.shape = [](const ShapeEditorValues& v) {
        auto r = v;
        r.penWidth = 55;
        return std::optional(r);
    };
    f.log.Take();
    f.DoubleClick(1500, 1500);
    EXPECT_EQ(box->penWidth, 55);
    // A confirmed element editor is recorded as code 3.
    EXPECT_EQ(f.LastAction(), 3);
    EXPECT_EQ(f.log.Take(), (Log{"sel 1", "data", "props"})) << "the first click selects";

    f.dialogs.paper = [](const DPaper& p) {
        DPaper r = p;
        r.labelWidth = 7000;
        return std::optional(r);
    };
    f.DoubleClick(5000, 5000);
    EXPECT_EQ(f.c().paper.labelWidth, 7000);
    // A confirmed paper edit is also recorded as code 3.
    EXPECT_EQ(f.LastAction(), 3);
}

TEST(CanvasEdit, ArrowKeysNudgeByAPixelOrTheRulerStep) {
    CommandFixture f(6500, 4500, 203); // zoom 1: one pixel is 12.51 units
    DBox* box = f.AddBox(1000, 1000, 500, 500);
    EXPECT_EQ(f.c().horizontalStep, 1) << "1 unit until the rulers are painted";
    // Painting once sets the ruler steps that Ctrl+arrow uses.
    QImage screen(1200, 900, QImage::Format_RGB32);
    {
        QPainter g(&screen);
        const Rect client{0, 0, 1200, 900};
        f.manager.Paint(&g, &client, &client);
    }
    struct Case {
        int vk;
        bool ctrl;
        QPoint moved;
    } cases[] = {
        {0x27, false, {13, 0}},
        {0x25, false, {-13, 0}},
        {0x28, false, {0, 13}},
        {0x26, false, {0, -13}},
        {0x27, true, {f.c().horizontalStep, 0}},
        {0x28, true, {0, f.c().verticalStep}},
    };
    // Nothing selected: handled, nothing recorded.
    EXPECT_TRUE(f.manager.OnKeyDown(0x27, 0));
    // With nothing selected the key is still reported as handled, yet no step is pushed.
    EXPECT_EQ(f.UndoCount(), 1u);
    f.Select({box});
    f.log.Take();
    // 0x27 moves right, 0x25 left, 0x28 down and 0x26 up. Without Ctrl a key moves one screen
    // pixel, 12.51 units rounded to 13; with Ctrl it moves one ruler step.
    for (const Case& c : cases) {
        const QPoint before(box->x, box->y);
        f.Keys(c.ctrl);
        EXPECT_TRUE(f.manager.OnKeyDown(c.vk, 0));
        EXPECT_EQ(QPoint(box->x, box->y) - before, c.moved) << c.vk << " " << c.ctrl;
        // Each nudge is recorded as a move with code 4.
        EXPECT_EQ(f.LastAction(), 4);
        // The properties pane hears of the new place.
        EXPECT_EQ(f.log.Take(), (Log{"data", "props"})) << c.vk;
    }
    // Six nudges on top of the starting step make 7.
    EXPECT_EQ(f.UndoCount(), 7u);
    EXPECT_EQ(f.c().horizontalStep % 100, 0) << "whole millimetres";
}

TEST(CanvasEdit, KeyCommands) {
    CommandFixture f;
    auto* slanted =
        f.Add(std::make_unique<DLine>(&f.c().paper, QPoint(1000, 1200), QPoint(3000, 1000)));
    DBox* box = f.AddBox(4000, 1000, 500, 500);
    // Ctrl+A selects all; 'A' without Ctrl is left unhandled.
    f.Keys(true);
    EXPECT_TRUE(f.manager.OnKeyDown('A', 0));
    EXPECT_EQ(f.c().SelectedCount(), 2);
    f.Keys(false);
    EXPECT_FALSE(f.manager.OnKeyDown('A', 0));

    // Shift+H levels the selected slanted line at y 1000 and is recorded as a move.
    f.Keys(false, false, true);
    f.manager.OnKeyDown('H', 0);
    EXPECT_EQ(slanted->y, 1000);
    EXPECT_EQ(slanted->endY, 1000);
    EXPECT_EQ(f.LastAction(), 4);
    const size_t undo = f.UndoCount();
    f.manager.OnKeyDown('H', 0); // already straight
    // A key that changes nothing pushes no step.
    EXPECT_EQ(f.UndoCount(), undo);
    f.manager.OnKeyDown('V', 0);
    // Shift+V stands the line upright at x 1000, while the box keeps its place.
    EXPECT_EQ(slanted->x, 1000);
    EXPECT_EQ(slanted->endX, 1000);
    EXPECT_EQ(box->x, 4000);

    f.Keys(false);
    // Key 0x2E deletes the selection, recorded as code 6.
    EXPECT_TRUE(f.manager.OnKeyDown(0x2E, 0));
    EXPECT_TRUE(f.c().elements.empty());
    EXPECT_EQ(f.LastAction(), 6);
}

TEST(CanvasEdit, FormatPainterCopiesTheFirstTextsLook) {
    CommandFixture f;
    DLabelSingleline* source = f.AddText(500, 500, QStringLiteral("源"));
    source->rotation = 90;
    source->textColor = 0x0000FF;
    source->backgroundColor = 0x00FF00;
    source->font = MakeLogFont(600, 700, u"黑体");
    DLabelSingleline* target = f.AddText(500, 3000, QStringLiteral("目标"));
    DBox* box = f.AddBox(4000, 3000, 500, 500);
    // The box comes first in the selection. The source, being the first text, still supplies the
    // look.
    f.Select({box, source});
    // Arming the painter clears the selection.
    EXPECT_TRUE(f.c().ToggleFormatPainter());
    EXPECT_EQ(f.c().SelectedCount(), 0);
    f.log.Take();

    f.Drag({300, 2800}, {5000, 3800}); // the band reaches the text and the box
    // One application disarms the painter. The box is not a text, so its rotation stays 0. The
    // change is recorded as code 3.
    EXPECT_FALSE(f.c().formatPainterOn);
    EXPECT_EQ(target->rotation, 90);
    EXPECT_EQ(target->textColor, 0x0000FFu);
    EXPECT_EQ(target->backgroundColor, 0x00FF00);
    EXPECT_TRUE(SameFontRecord(target->font, source->font));
    EXPECT_EQ(box->rotation, 0);
    EXPECT_EQ(f.c().SelectedCount(), 0);
    EXPECT_EQ(f.LastAction(), 3);
    EXPECT_EQ(f.log.Take(), (Log{"sel 0", "data", "format"}));

    // Pressing the command again while armed disarms it.
    f.Select({source});
    f.c().ToggleFormatPainter();
    // Toggling again while armed returns true and disarms.
    EXPECT_TRUE(f.c().ToggleFormatPainter());
    EXPECT_FALSE(f.c().formatPainterOn);
    // No text selected: nothing to take.
    f.Select({box});
    // Without a text in the selection there is no look to take, so arming fails.
    EXPECT_FALSE(f.c().ToggleFormatPainter());
}

TEST(CanvasEdit, PointerOutsideTheViewStopsFollowingUntilItReturns) {
    CommandFixture f;
    DBox* box = f.AddBox(1000, 1000, 1000, 1000);
    f.Select({box});
    f.Down(1500, 1500);
    f.Move(1600, 1500);
    // The far move is ignored. The box keeps the 100 units moved so far, and the next move inside
    // continues from the press: 1700 - 1500 = 200, giving x 1200.
    f.manager.OnMouseMove(QPoint(5000, 5000)); // far outside the canvas
    EXPECT_EQ(box->x, 1100);
    f.Move(1700, 1500);
    EXPECT_EQ(box->x, 1200);
    // A release outside the view still ends the drag and records the move.
    f.manager.OnLButtonUp(QPoint(5000, 5000));
    EXPECT_EQ(f.c().dragState, 0);
    EXPECT_EQ(f.LastAction(), 4);
}

TEST(CanvasEdit, HoverOverAHandleSetsItsCursor) {
    CommandFixture f;
    DBox* box = f.AddBox(1000, 1000, 2000, 1000);
    f.Select({box});
    // The box spans 1000 to 3000 across and 1000 to 2000 down. (1000, 1000) is its top-left handle
    // and (2000, 1000) its top-middle one.
    f.Move(1000, 1000);
    EXPECT_EQ(f.c().CurrentCursor(), Qt::SizeFDiagCursor);
    f.Move(2000, 1000);
    EXPECT_EQ(f.c().CurrentCursor(), Qt::SizeVerCursor);
    f.Move(5000, 5000);
    EXPECT_EQ(f.c().CurrentCursor(), Qt::ArrowCursor);

    // Resizing by the bottom-right handle: one undo step, code 5.
    f.Drag({3000, 2000}, {3500, 2500});
    // The press at (3000, 2000) grabs the bottom-right handle, so right and bottom follow the
    // pointer to 3500 and 2500. The resize is recorded as code 5.
    EXPECT_EQ(box->GetRect(), (Rect{1000, 1000, 3500, 2500}));
    EXPECT_EQ(f.LastAction(), 5);
}

} // namespace
