// Formatting, alignment, spacing, centring and order commands: result, element fields, format
// state, undo steps and listeners.
#include "CanvasCommandSupport.h"

#include <gtest/gtest.h>

using namespace vantrix;
using canvastest::CommandFixture;
using Log = std::vector<std::string>;

namespace {

// One text, one word art and one box are selected. The font commands change only the two
// font-bearing elements, while currentFont takes the value as given.
TEST(CanvasFormat, FontCommands) {
    CommandFixture f;
    DLabelSingleline* text = f.AddText(500, 500, QStringLiteral("文本"));
    auto* art = f.Add(std::make_unique<DWordArt>(&f.c().paper));
    DBox* box = f.AddBox(4000, 4000, 500, 500);
    f.Select({text, art, box});

    EXPECT_TRUE(f.c().SetFontSize(-12));
    EXPECT_EQ(f.c().currentFont.lfHeight, -12);
    // A size of 12 becomes 12 x 2540 / 72 = 423.3 units, stored as 423. The sign of the argument
    // makes no difference, as the next check shows.
    EXPECT_EQ(text->font.lfHeight, 423);
    EXPECT_EQ(art->font.lfHeight, 423);
    // Action code 3 marks a property edit. The listeners hear a data change followed by a
    // properties refresh.
    EXPECT_EQ(f.LastAction(), 3);
    EXPECT_EQ(f.log.Take(), (Log{"data", "props"}));
    EXPECT_FALSE(f.c().SetFontSize(12)) << "the same height";
    EXPECT_EQ(f.c().SetFontSize(9), true);
    // 9 x 2540 / 72 = 317.5, stored as 318.
    EXPECT_EQ(text->font.lfHeight, 318);

    EXPECT_TRUE(f.c().SetBold(true));
    EXPECT_EQ(text->font.lfWeight, 700);
    EXPECT_TRUE(f.c().SetItalic(true));
    EXPECT_TRUE(f.c().SetUnderline(true));
    EXPECT_EQ(art->font.lfUnderline, 1);

    // Faces longer than the record's 31 units are cut, never overflow.
    const QString longFace(40, QChar(u'字'));
    EXPECT_TRUE(f.c().SetFontName(longFace));
    // faceName() yields UTF-16 units, so the 40 CJK characters are cut to their first 31.
    EXPECT_EQ(QString::fromStdU16String(text->font.faceName()), longFace.left(31));
    // An empty face name is refused.
    EXPECT_FALSE(f.c().SetFontName(QString()));

    // Only a line and a box: nothing changes, but the format state takes the value.
    f.Select({box});
    // The undo count and the listener log are taken now, to prove that the no-op below adds
    // neither a step nor a notification.
    const size_t undo = f.UndoCount();
    f.log.Take();
    EXPECT_FALSE(f.c().SetBold(false));
    EXPECT_EQ(f.c().currentFont.lfWeight, 400);
    EXPECT_EQ(f.UndoCount(), undo);
    EXPECT_TRUE(f.log.Take().empty());
}

TEST(CanvasFormat, AlignmentAndInverse) {
    CommandFixture f;
    DLabelSingleline* a = f.AddText(500, 500, QStringLiteral("A"));
    DLabelSingleline* b = f.AddText(500, 1500, QStringLiteral("B"));
    b->inverse = true;
    f.Select({a});
    // Horizontal alignment 1 is written to the text. Sending the same value again is not a change
    // and returns false.
    EXPECT_TRUE(f.c().SetTextAlignH(1));
    EXPECT_EQ(a->horizontalAlignment, 1);
    EXPECT_FALSE(f.c().SetTextAlignH(1));

    // One text selected: its flag flips and the format state stays.
    EXPECT_TRUE(f.c().ToggleInverse());
    EXPECT_TRUE(a->inverse);
    EXPECT_FALSE(f.c().currentInverse);
    // Two: the format state flips and every text takes it.
    f.Select({a, b});
    // currentInverse flips from false to true. Both texts are inverse already (a flipped above, b
    // set directly), so no element changes and no step is recorded.
    EXPECT_FALSE(f.c().ToggleInverse()) << "state false -> true: both are inverse already";
    EXPECT_TRUE(f.c().currentInverse);
    f.log.Take();
    // The state flips back to false, and both texts take it.
    EXPECT_TRUE(f.c().ToggleInverse());
    EXPECT_FALSE(a->inverse);
    EXPECT_FALSE(b->inverse);
    EXPECT_EQ(f.log.Take(), (Log{"data", "props"}));
    // None: only the state.
    f.Select({});
    EXPECT_FALSE(f.c().ToggleInverse());
    EXPECT_TRUE(f.c().currentInverse);
}

TEST(CanvasFormat, ColourWidthAndDashKeepTheStateWhenTheyChangeSomething) {
    CommandFixture f;
    auto* line = f.Add(std::make_unique<DLine>(&f.c().paper, QPoint(0, 0), QPoint(1000, 0)));
    const ColorRef red = MakeColorRef(255, 0, 0);
    line->lineColor = red;
    f.Select({line});
    // The line already has this colour, so nothing changes and the call returns false. The format
    // state still takes the colour, and the history keeps only its baseline entry.
    EXPECT_FALSE(f.c().SetLineColor(red));
    EXPECT_EQ(f.c().currentLineColor, red);
    EXPECT_EQ(f.UndoCount(), 1u);

    // Both the state and the line are reset to 0, so the next call really changes the line.
    f.c().currentLineColor = 0;
    line->lineColor = 0;
    EXPECT_TRUE(f.c().SetLineColor(red));
    EXPECT_EQ(line->lineColor, red);
    // When an element changes, currentLineColor keeps its old value.
    EXPECT_EQ(f.c().currentLineColor, 0u);
    EXPECT_EQ(f.log.Take(), (Log{"data"})) << "no properties notification";

    // A line has no fill to change, so the call returns false while currentFillColor records the
    // value.
    EXPECT_FALSE(f.c().SetFillColor(0x123456)) << "a line has no fill";
    EXPECT_EQ(f.c().currentFillColor, 0x123456u);
    EXPECT_TRUE(f.c().SetLineWidth(55));
    EXPECT_EQ(line->penWidth, 55);
    EXPECT_TRUE(f.c().SetLineStyle(2));
    EXPECT_EQ(line->dashStyle, 2);
}

TEST(CanvasFormat, RotationWrapsIntoZeroTo359) {
    CommandFixture f;
    DBox* box = f.AddBox(1000, 1000, 500, 500);
    EXPECT_FALSE(f.c().RotateSelection(90)) << "empty selection";
    f.Select({box});
    // Each pair is (delta, expected rotation), applied in sequence: 0-90 -> 270, 270+90 -> 0, 0-1
    // -> 359, 359+1 -> 0, 0+720 -> 0, 0+0 -> 0.
    const std::pair<int, int> steps[] = {{-90, 270}, {90, 0}, {-1, 359}, {1, 0}, {720, 0}, {0, 0}};
    for (auto [d, expected] : steps) {
        EXPECT_TRUE(f.c().RotateSelection(d));
        EXPECT_EQ(box->rotation, expected) << d;
    }
    // Every call returns true and pushes a step, even the zero turn that leaves the rotation
    // unchanged. That gives the baseline plus 6.
    EXPECT_EQ(f.UndoCount(), 7u);
}

TEST(CanvasFormat, AlignAgainstTheFirstSelected) {
    // Types 0 to 2 align tops, middles and bottoms; types 3 to 5 align lefts, centres and rights,
    // all against the first selected box (1000, 1000, 400 x 400). For example, type 1 centres at y
    // = 1200: the 200-unit box moves to 1100 and the 100-unit box to 1150.
    struct Case {
        int type;
        QPoint a, b; // resulting top-left corners of the other two
    } cases[] = {
        {0, {3000, 1000}, {5000, 1000}}, {1, {3000, 1100}, {5000, 1150}},
        {2, {3000, 1200}, {5000, 1300}}, {3, {1000, 2000}, {1000, 3000}},
        {4, {1100, 2000}, {1150, 3000}}, {5, {1200, 2000}, {1300, 3000}},
    };
    for (const Case& c : cases) {
        CommandFixture f;
        DBox* ref = f.AddBox(1000, 1000, 400, 400);
        DBox* a = f.AddBox(3000, 2000, 200, 200);
        DBox* b = f.AddBox(5000, 3000, 100, 100);
        f.Select({ref, a, b});
        EXPECT_TRUE(f.c().AlignSelection(c.type));
        EXPECT_EQ(QPoint(a->x, a->y), c.a) << c.type;
        EXPECT_EQ(QPoint(b->x, b->y), c.b) << c.type;
        EXPECT_EQ(QPoint(ref->x, ref->y), QPoint(1000, 1000));
        EXPECT_EQ(f.LastAction(), 4);
        EXPECT_EQ(f.log.Take(), (Log{"data", "props"}));
        EXPECT_FALSE(f.c().AlignSelection(c.type)) << "already aligned: no step";
        // The history holds the baseline and the single alignment step.
        EXPECT_EQ(f.UndoCount(), 2u);
    }
}

// The span runs from the leftmost edge (0) to the rightmost edge (b, at 600). The widths total
// 300, leaving two 150-unit gaps, which are laid out in selection order a, b, c: a at 0, b at 250,
// c at 500.
TEST(CanvasFormat, SpaceEvenlyInSelectionOrder) {
    CommandFixture f;
    DBox* a = f.AddBox(0, 100, 100, 100);
    DBox* b = f.AddBox(500, 300, 100, 100);
    DBox* c = f.AddBox(200, 500, 100, 100);
    f.Select({a, b, c});
    EXPECT_TRUE(f.c().SpaceEvenlyHorizontal());
    EXPECT_EQ(a->x, 0);
    EXPECT_EQ(b->x, 250);
    EXPECT_EQ(c->x, 500);
    EXPECT_EQ(f.LastAction(), 3);
    EXPECT_FALSE(f.c().SpaceEvenlyHorizontal());

    // Wider than the span: packed edge to edge.
    CommandFixture g;
    // The widths total 1800 against a span of 0 to 800. The gap cannot be negative, so the boxes
    // end up edge to edge at 0, 600 and 1200.
    DBox* p = g.AddBox(0, 0, 600, 100);
    DBox* q = g.AddBox(100, 200, 600, 100);
    DBox* r = g.AddBox(200, 400, 600, 100);
    g.Select({p, q, r});
    EXPECT_TRUE(g.c().SpaceEvenlyHorizontal());
    EXPECT_EQ(q->x, 600);
    EXPECT_EQ(r->x, 1200);
    g.Select({p, q});
    EXPECT_FALSE(g.c().SpaceEvenlyHorizontal()) << "needs three";
}

TEST(CanvasFormat, CentreOnTheWholeLabel) {
    CommandFixture f(6500, 4500);
    DBox* a = f.AddBox(1000, 1000, 400, 400);
    DBox* b = f.AddBox(1600, 1200, 400, 400);
    f.Select({a, b});
    // The group spans 1000 to 2000, which is 1000 wide, so on a 6500 label its left edge goes to
    // (6500 - 1000) / 2 = 2750. b keeps its 600-unit offset.
    EXPECT_TRUE(f.c().CenterHorizontallyOnPaper());
    EXPECT_EQ(a->x, 2750);
    EXPECT_EQ(b->x, 3350);
    EXPECT_FALSE(f.c().CenterHorizontallyOnPaper());
    EXPECT_TRUE(f.c().CenterVerticallyOnPaper());
    // The group spans y 1000 to 1600, which is 600 high, so its top goes to (4500 - 600) / 2 =
    // 1950.
    EXPECT_EQ(a->y, (4500 + 1000 - 1600) / 2);
}

TEST(CanvasFormat, BringToFrontAndSendToBackRenumber) {
    CommandFixture f;
    DBox* a = f.AddBox(0, 0, 100, 100);
    DBox* b = f.AddBox(0, 0, 100, 100);
    DBox* c = f.AddBox(0, 0, 100, 100);
    f.Select({c});
    EXPECT_FALSE(f.c().BringToFront()) << "already on top";
    f.Select({a, b, c});
    EXPECT_FALSE(f.c().BringToFront()) << "everything selected";

    // Selected in the order b, a. After the move all three elements carry fresh ids from
    // nextElementId. The unselected c comes first, and the selected boxes follow in their earlier
    // stacking order, a before b.
    f.Select({b, a});
    const int next = f.c().paper.nextElementId;
    EXPECT_TRUE(f.c().BringToFront());
    auto order = [&f] {
        std::vector<DElement*> v;
        for (auto& [id, e] : f.c().elements)
            v.push_back(e.get());
        return v;
    };
    EXPECT_EQ(order(), (std::vector<DElement*>{c, a, b}));
    EXPECT_EQ(f.Ids(), (std::vector<int>{next + 1, next + 2, next + 3}));
    const int numberB = b->selection;
    EXPECT_EQ(f.c().selectionMap.begin()->second, b);
    // The elements get new ids but keep their selection numbers, so selectionMap still begins with
    // b. The listeners report the data change and a selection of 2.
    EXPECT_EQ(numberB, f.c().selectionMap.begin()->first) << "selection numbers stay";
    EXPECT_EQ(f.LastAction(), 3);
    EXPECT_EQ(f.log.Take(), (Log{"data", "sel 2"}));

    f.Select({c, a});
    // SendToBack is a no-op when the selection, taken in selection order, already forms the bottom
    // of the stack.
    EXPECT_FALSE(f.c().SendToBack()) << "C and A are already the bottom two, in that order";
    f.Select({a, c});
    // Selected as a then c, the two go to the bottom in that order.
    EXPECT_TRUE(f.c().SendToBack());
    EXPECT_EQ(order(), (std::vector<DElement*>{a, c, b}));
    f.Select({a});
    EXPECT_FALSE(f.c().SendToBack());
}

} // namespace
