// The canvas model: selection numbers, undo history, modified state, deletion and cut.
#include "CanvasTestSupport.h"

#include <gtest/gtest.h>

using namespace vantrix;
using canvastest::CanvasFixture;

namespace {

// Records every notification the canvas sends: the selection counts, the number of data-source
// changes, and the tool indexes.
class ListenerLog : public OnSelectItemsChangedListener,
                    public OnDataSourceChangedListener,
                    public OnCheckIndexChangedListener {
public:
    void OnSelectItemsChanged(UIBaseCanvas*, int count) override { selected.push_back(count); }
    void OnDataSourceChanged(UIBaseCanvas*) override { ++dataSource; }
    void OnCheckIndexChanged(UIControl*, int index) override { toolIndexes.push_back(index); }
    std::vector<int> selected;
    int dataSource = 0;
    std::vector<int> toolIndexes;
};

// Inserts a 500 x 500 box straight into elements, keyed by its id. This skips AddElement, so no
// selection, undo step or listener call takes place.
DBox* AddBox(UIBaseCanvas& canvas, int x) {
    auto box = std::make_unique<DBox>(&canvas.paper, QPoint(x, 100), QPoint(x + 500, 600));
    DBox* raw = box.get();
    canvas.elements[raw->GetId()] = std::move(box);
    return raw;
}

// Gives the x of the element with the lowest id.
int FirstX(const UIBaseCanvas& canvas) {
    return canvas.elements.begin()->second->x;
}

TEST(CanvasModel, NewCanvasIsHiddenAndDisabledUntilResetView) {
    canvastest::FakeManager manager;
    canvastest::RecordingCanvas canvas(&manager);
    EXPECT_FALSE(canvas.visible);
    EXPECT_FALSE(canvas.enabled);
    manager.root = &canvas;
    // Before ResetView the canvas is hidden and disabled, so a click through the manager presses
    // no control.
    manager.OnLButtonDown(QPoint(5, 5));
    EXPECT_EQ(manager.pressed, nullptr);
    canvas.ResetView();
    EXPECT_TRUE(canvas.visible);
    EXPECT_TRUE(canvas.enabled);
    // The canvas is declared after the manager and destroyed before it, so root is cleared here
    // rather than left pointing at a destroyed canvas.
    manager.root = nullptr;
}

TEST(CanvasModel, SelectionNumbersOnlyGrow) {
    CanvasFixture f(800, 600, 5000, 3000);
    UIBaseCanvas& c = *f.canvas;
    DBox* a = AddBox(c, 100);
    DBox* b = AddBox(c, 1000);
    c.SelectOnly(a);
    // Selection numbers come from selectionCounter, which is never reset: a gets 1, b gets 2,
    // reselecting a gives 3, and SelectAll gives 4 and 5.
    EXPECT_EQ(a->selection, 1);
    // Adding B with Ctrl: the next number, then the map is rebuilt.
    b->selection = ++c.selectionCounter;
    c.RebuildSelection();
    EXPECT_EQ(b->selection, 2);
    EXPECT_EQ(c.SelectedCount(), 2);
    EXPECT_EQ(c.selectionMap.begin()->second, a); // selection order
    c.SelectOnly(a);
    EXPECT_EQ(a->selection, 3);
    EXPECT_EQ(b->selection, 0);
    EXPECT_EQ(c.SelectedCount(), 1);
    c.SelectOnly(nullptr);
    EXPECT_EQ(c.SelectedCount(), 0);
    EXPECT_EQ(a->selection, 0);
    c.SelectAll();
    EXPECT_EQ(a->selection, 4);
    EXPECT_EQ(b->selection, 5);
}

TEST(CanvasModel, UndoHistoryKeepsTheLastHundredStates) {
    CanvasFixture f(800, 600, 5000, 3000);
    UIBaseCanvas& c = *f.canvas;
    ListenerLog log;
    c.dataSourceListener = &log;
    AddBox(c, 0);
    // Baseline entry first, then 150 edits. Each PushUndo notifies the data-source listener, which
    // makes 151 calls.
    c.PushUndo(0);
    for (int edit = 1; edit <= 150; ++edit) {
        c.elements.begin()->second->x = edit;
        c.PushUndo(3);
    }
    EXPECT_EQ(log.dataSource, 151);
    // Only 101 entries are kept, the baseline of x = 50 plus 100 edits. The oldest are dropped and
    // the remaining positions renumbered from 0.
    ASSERT_EQ(c.undoHistory.size(), 101u);
    EXPECT_EQ(c.undoPosition, 100);
    for (size_t i = 0; i < c.undoHistory.size(); ++i)
        EXPECT_EQ(c.undoHistory[i]->position, static_cast<int>(i));

    // Undo from position 100 restores the entry at position 99, where x = 149.
    ASSERT_TRUE(c.Undo());
    EXPECT_EQ(FirstX(c), 149); // the state before the last edit
    for (int i = 1; i < 100; ++i)
        ASSERT_TRUE(c.Undo());
    EXPECT_EQ(FirstX(c), 50); // 100 edits back
    EXPECT_FALSE(c.Undo());   // and no further
    EXPECT_EQ(FirstX(c), 50);

    ASSERT_TRUE(c.Redo());
    EXPECT_EQ(FirstX(c), 51);
    // A new edit after an undo drops the redo branch.
    c.elements.begin()->second->x = 999;
    // Pushing at position 1 drops everything after it, leaving entries for 50, 51 and 999.
    c.PushUndo(4);
    EXPECT_FALSE(c.Redo());
    EXPECT_EQ(c.undoHistory.size(), 3u);
    ASSERT_TRUE(c.Undo());
    EXPECT_EQ(FirstX(c), 51);
}

TEST(CanvasModel, UndoBringsTheSelectionBack) {
    CanvasFixture f(800, 600, 5000, 3000);
    UIBaseCanvas& c = *f.canvas;
    c.PushUndo(0);
    auto box = std::make_unique<DBox>(&c.paper, QPoint(0, 0), QPoint(500, 500));
    // AddElement selects the new box. Undo restores the baseline, with no elements and no
    // selection, and Redo brings both back.
    c.AddElement(std::move(box));
    EXPECT_EQ(c.SelectedCount(), 1);
    ASSERT_TRUE(c.Undo());
    EXPECT_TRUE(c.elements.empty());
    EXPECT_EQ(c.SelectedCount(), 0);
    ASSERT_TRUE(c.Redo());
    EXPECT_EQ(c.elements.size(), 1u);
    EXPECT_EQ(c.SelectedCount(), 1);
}

TEST(CanvasModel, ModifiedFollowsTheSavedSnapshot) {
    // Each case saves after a number of edits, then plays a script of undo, redo and edit.
    // IsModified must be true exactly when the current state differs from the saved snapshot, even
    // after positions have shifted on a full history.
    struct Case {
        const char* name;
        int editsBeforeSave;
        const char* after; // u undo, r redo, e edit
        bool modified;
    };
    const Case cases[] = {
        {"nothing after the save", 3, "", false},
        {"an edit", 3, "e", true},
        {"an edit undone", 3, "eu", false},
        {"undo then redo", 3, "ur", false},
        {"an edit on a full history (positions shift)", 150, "e", true},
        {"undo, then an edit kills the saved branch", 3, "ue", true},
        {"back to the save point after two edits undone", 3, "eeuu", false},
        {"undo past the save point", 3, "u", true},
    };
    for (const Case& tc : cases) {
        CanvasFixture f(800, 600, 5000, 3000);
        UIBaseCanvas& c = *f.canvas;
        AddBox(c, 0);
        c.PushUndo(0);
        int x = 0;
        for (int i = 0; i < tc.editsBeforeSave; ++i) {
            c.elements.begin()->second->x = ++x;
            c.PushUndo(3);
        }
        c.MarkSaved();
        EXPECT_FALSE(c.IsModified()) << tc.name;
        for (const char* p = tc.after; *p; ++p) {
            if (*p == 'u')
                c.Undo();
            else if (*p == 'r')
                c.Redo();
            else {
                c.elements.begin()->second->x = ++x;
                c.PushUndo(3);
            }
        }
        EXPECT_EQ(c.IsModified(), tc.modified) << tc.name;
    }
}

TEST(CanvasModel, DeleteSelection) {
    CanvasFixture f(800, 600, 5000, 3000);
    UIBaseCanvas& c = *f.canvas;
    ListenerLog log;
    c.selectItemsListener = &log;
    c.dataSourceListener = &log;
    DBox* a = AddBox(c, 0);
    AddBox(c, 1000);
    c.PushUndo(0);
    // The log is cleared after the baseline PushUndo, which notified the data-source listener, so
    // that only calls made by DeleteSelection are counted.
    log = ListenerLog();
    c.selectItemsListener = &log;
    c.dataSourceListener = &log;

    EXPECT_EQ(c.DeleteSelection(), 0); // nothing selected: no step, no listener
    EXPECT_EQ(c.undoHistory.size(), 1u);
    EXPECT_TRUE(log.selected.empty());
    EXPECT_EQ(log.dataSource, 0);

    c.SelectOnly(a);
    EXPECT_EQ(c.DeleteSelection(), 1);
    EXPECT_EQ(c.elements.size(), 1u);
    EXPECT_EQ(c.undoHistory.size(), 2u);
    // Deleting records action code 6 and reports an empty selection and one data change.
    EXPECT_EQ(c.undoHistory.back()->actionCode, 6);
    EXPECT_EQ(log.selected, (std::vector<int>{0}));
    EXPECT_EQ(log.dataSource, 1);
}

TEST(CanvasModel, CutNeedsACopyAndASelection) {
    CanvasFixture f(800, 600, 5000, 3000);
    auto& c = *f.canvas;
    DBox* a = AddBox(c, 0);
    c.PushUndo(0);
    EXPECT_FALSE(c.Cut()); // nothing selected
    EXPECT_EQ(c.elements.size(), 1u);
    c.SelectOnly(a);
    c.copyResult = false;
    EXPECT_FALSE(c.Cut()); // failed copy deletes nothing
    EXPECT_EQ(c.elements.size(), 1u);
    c.copyResult = true;
    EXPECT_TRUE(c.Cut());
    EXPECT_TRUE(c.elements.empty());
    // Copy is called by each of the three Cut attempts, even the one with nothing selected. Only a
    // successful copy with a selection removes the element.
    EXPECT_EQ(c.calls, (QStringList{"Copy", "Copy", "Copy"}));
}

TEST(CanvasModel, ClearKeywordFlagsOnlyTouchesBoundFields) {
    CanvasFixture f(800, 600, 5000, 3000);
    UIBaseCanvas& c = *f.canvas;
    // Sets the keyword flag and inserts the element under its id, with no undo step.
    auto put = [&c](auto element) {
        auto* raw = element.get();
        raw->keyword = true;
        c.elements[raw->GetId()] = std::move(element);
        return raw;
    };
    DLabel* bound = put(std::make_unique<DLabelSingleline>(&c.paper));
    bound->dataFieldName = QStringLiteral("name");
    DLabel* unbound = put(std::make_unique<DLabelMultiline>(&c.paper));
    DBarcode2D* code = put(std::make_unique<DBarcode2D>(&c.paper));
    code->dataFieldName = QStringLiteral("id");
    DBarcode* bar = put(std::make_unique<DBarcode>(&c.paper));
    bar->dataFieldName = QStringLiteral("id");
    auto picture = std::make_unique<DImage>(&c.paper, QPoint());
    picture->dataFieldName = QStringLiteral("photo");
    c.elements[picture->GetId()] = std::move(picture);
    const size_t before = c.undoHistory.size();
    // Flags are cleared only on elements that have a data field. The unbound multiline text keeps
    // its flag, and no undo step is pushed.
    c.ClearKeywordFlags();
    EXPECT_FALSE(bound->keyword);
    EXPECT_TRUE(unbound->keyword);
    EXPECT_FALSE(code->keyword);
    EXPECT_FALSE(bar->keyword);
    EXPECT_EQ(c.undoHistory.size(), before);
}

TEST(CanvasModel, ResetViewPutsTheToolBackAndReports) {
    CanvasFixture f(800, 600, 5000, 3000);
    UIBaseCanvas& c = *f.canvas;
    ListenerLog log;
    c.checkIndexListener = &log;
    c.selectItemsListener = &log;
    // Switching to the ellipse tool and clearing the document leaves the canvas hidden. ResetView
    // must then restore the select tool and show the canvas.
    c.SetTool(kToolEllipse);
    c.ClearDocument();
    EXPECT_FALSE(c.visible);
    c.ResetView();
    EXPECT_EQ(c.tool, kToolSelect);
    // The tool listener hears index 0 and the selection listener hears a count of 0. An undo
    // position of -1 means the history is empty.
    EXPECT_EQ(log.toolIndexes, (std::vector<int>{0}));
    EXPECT_EQ(log.selected, (std::vector<int>{0}));
    EXPECT_EQ(c.undoPosition, -1);
    EXPECT_TRUE(c.rulersShown);
}

TEST(CanvasModel, PixelConversions) {
    CanvasFixture f(800, 600, 5000, 3000, 254);
    UIBaseCanvas& c = *f.canvas;
    // 254 x 2 / 2540 = 0.2 pixels per unit, so 20 px is 100 units and -21 px is -105. The sign is
    // kept.
    c.SetZoom(2.0f); // 254 dpi x 2: 0.2 pixels per unit
    QPoint size(20, -21);
    c.PixelSizeToUnits(size);
    EXPECT_EQ(size, QPoint(100, -105));
    QPoint p(c.paperRect.left + 20, c.paperRect.top + 3);
    QPoint out;
    // Client points are measured from the paper's top-left corner: the offset (20, 3) px becomes
    // (100, 15) units.
    c.ClientPointToUnits(out, p);
    EXPECT_EQ(out, QPoint(100, 15));
}

} // namespace
