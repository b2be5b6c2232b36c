// Routing of the drawn toolkit: event scripts against a small tree, read back as a log of
// hooks and listener calls.
#include "CanvasTestSupport.h"

#include "canvas/ui/BitmapDrawing.h"
#include "canvas/ui/UIControls.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <sstream>

using namespace vantrix;
using canvastest::FakeManager;

namespace {

// Shared by every LoggingControl and ClickLog. Tree clears it once the tree is built, so each
// script's log starts empty.
QStringList g_log;

class LoggingControl : public UIControl {
public:
    // Position and size are set directly, since no layout pass runs in the routing tests.
    LoggingControl(UIBaseManager* m, QString name, int x0, int y0, int w, int h)
        : UIControl(m), name(std::move(name)) {
        x = x0;
        y = y0;
        width = w;
        height = h;
    }
    void OnLButtonDown(const QPoint&) override { g_log << name + ".down"; }
    void OnLButtonUp(const QPoint&) override { g_log << name + ".up"; }
    void OnClick(const QPoint&) override { g_log << name + ".click"; }
    void OnGotFocus() override { g_log << name + ".focus"; }
    void OnLostFocus() override { g_log << name + ".blur"; }
    void OnMouseMove(const QPoint&) override { g_log << name + ".move"; }
    void OnMouseEnter(const QPoint&) override { g_log << name + ".enter"; }
    void OnMouseLeave(const QPoint& pt) override {
        g_log << QString("%1.leave(%2,%3)").arg(name).arg(pt.x()).arg(pt.y());
    }
    bool OnKeyDown(int vk, int) override {
        // Logs the key and returns false, reporting it unhandled.
        return g_log << QString("%1.key%2").arg(name).arg(vk), false;
    }
    void OnLButtonDblClk(const QPoint&) override { g_log << name + ".dbl"; }
    void PaintContent(QPainter*, const Rect&) override { g_log << name + ".paint"; }

    QString name;
};

class ClickLog : public OnClickListener {
public:
    void OnClick(UIControl* sender) override {
        // Only A carries this listener, so the cast holds for every sender these tests produce.
        g_log << "L.click " + static_cast<LoggingControl*>(sender)->name;
    }
};

// Root R (0,0,200,200) with A (10,10,50,50), B (100,10,50,50) and a disabled D (10,100,50,50);
// P (150,150,40,40) outside the tree, used as a popup.
struct Tree {
    FakeManager manager;
    ClickLog clicks;
    LoggingControl* R;
    LoggingControl* A;
    LoggingControl* B;
    LoggingControl* D;
    LoggingControl* P;

    Tree() {
        R = new LoggingControl(&manager, "R", 0, 0, 200, 200);
        A = new LoggingControl(&manager, "A", 10, 10, 50, 50);
        B = new LoggingControl(&manager, "B", 100, 10, 50, 50);
        D = new LoggingControl(&manager, "D", 10, 100, 50, 50);
        P = new LoggingControl(&manager, "P", 150, 150, 40, 40);
        // D stays in the tree while disabled. P is never added to R, so routing reaches it only
        // after a popup step sets it.
        D->enabled = false;
        A->clickListener = &clicks;
        R->AddChild(A);
        R->AddChild(B);
        R->AddChild(D);
        manager.root = R;
        // P is listed beside R because it is not R's child.
        manager.ownedControls = {R, P};
        g_log.clear();
    }

    // "down x,y", "up x,y", "move x,y", "dbl x,y", "key vk", "popup", "tick t", "timer t".
    void Run(const std::string& script) {
        // Steps are split on ';'. A step is a verb, a number and optionally a comma and a second
        // number. For one-number steps the comma read fails and b stays 0, and a carries the
        // value.
        std::istringstream in(script);
        std::string step;
        while (std::getline(in, step, ';')) {
            std::istringstream s(step);
            std::string verb;
            s >> verb;
            // a is long long so that a tick such as 0xFFFFFF00 = 4294967040, written out by
            // std::to_string, fits before the cast to uint32_t.
            long long a = 0;
            int b = 0;
            char comma;
            s >> a >> comma >> b;
            const QPoint pt(static_cast<int>(a), b);
            if (verb == "down")
                manager.OnLButtonDown(pt);
            else if (verb == "up")
                manager.OnLButtonUp(pt);
            else if (verb == "move")
                manager.OnMouseMove(pt);
            else if (verb == "dbl")
                manager.OnLButtonDblClk(pt);
            else if (verb == "key")
                manager.OnKeyDown(static_cast<int>(a), 0);
            else if (verb == "popup")
                manager.popup = P;
            else if (verb == "tick")
                manager.tick = static_cast<uint32_t>(a);
            else if (verb == "timer")
                manager.OnTimer(1, static_cast<uint32_t>(a));
            else
                ADD_FAILURE() << "unknown step " << step;
        }
    }
};

struct RoutingCase {
    const char* name;
    const char* script;
    const char* log;
};

TEST(ToolkitRouting, EventScriptsGiveTheHookAndListenerLog) {
    // A press on A focuses it. Moves then go to A wherever the pointer is, and the release clicks
    // A and calls the listener only if it lands on A again. Presses and double clicks on disabled
    // D fall to R, yet a move still hovers D. A press outside an open popup is used up by closing
    // it. Keys go first to the focused control, then to the children from last added to first,
    // then to R. Leaving every control sends leave at (-1,-1); moving to another control passes
    // the new point.
    const RoutingCase cases[] = {
        {"release outside gives no click", "down 20,20; up 190,190", "A.down A.focus A.up"},
        {"release back over the control clicks", "down 20,20; move 190,190; up 30,30",
         "A.down A.focus A.move A.up A.click L.click A"},
        {"moves while pressed go to the pressed control only", "down 20,20; move 110,20",
         "A.down A.focus A.move"},
        {"a press on a disabled child reaches the parent", "down 20,110", "R.down R.focus"},
        {"a move over a disabled child hovers it", "move 20,110", "D.move D.enter"},
        {"a press outside the popup only closes it", "popup; down 20,20; down 20,20",
         "A.down A.focus"},
        {"a press inside the popup goes to it", "popup; down 160,160", "P.down P.focus"},
        {"keys fan out last-added first", "key 65", "D.key65 B.key65 A.key65 R.key65"},
        {"the focused control sees a key first", "down 20,20; up 20,20; key 66",
         "A.down A.focus A.up A.click L.click A A.key66 D.key66 B.key66 A.key66 R.key66"},
        {"focus moves by a press on another focusable control", "down 20,20; down 110,20",
         "A.down A.focus B.down A.blur B.focus"},
        {"leaving every control sends leave at (-1,-1)", "move 20,20; move 300,300",
         "A.move A.enter A.leave(-1,-1)"},
        {"hover moves to another control", "move 20,20; move 110,20",
         "A.move A.enter B.move A.leave(110,20) B.enter"},
        {"a double click goes to the innermost enabled control", "dbl 20,20; dbl 20,110",
         "A.dbl R.dbl"},
    };
    for (const RoutingCase& c : cases) {
        Tree tree;
        tree.Run(c.script);
        // Each case runs on a fresh tree and compares the space-joined log.
        EXPECT_EQ(g_log.join(' ').toStdString(), c.log) << c.name;
    }
}

TEST(ToolkitRouting, PopupIsClosedByAPressOutside) {
    Tree tree;
    // The press outside closes the popup, and being used up it leaves no control pressed.
    tree.Run("popup; down 20,20");
    EXPECT_EQ(tree.manager.popup, nullptr);
    EXPECT_EQ(tree.manager.pressed, nullptr);
}

TEST(ToolkitRouting, TooltipAfter501TicksAlsoAcrossTheWrap) {
    struct Case {
        uint32_t hoverAt, timerAt;
        bool shown;
    };
    // The tooltip shows once more than 500 ticks have passed since the hover, counted in unsigned
    // 32-bit arithmetic. 1500 - 1000 = 500 is too soon, while 1501 is enough. Across the wrap,
    // 0x100 - 0xFFFFFF00 = 0x200 = 512 shows it, but 0xF0 gives 0x1F0 = 496 and does not.
    const Case cases[] = {{1000, 1500, false},
                          {1000, 1501, true},
                          {0xFFFFFF00u, 0x100, true},
                          {0xFFFFFF00u, 0xF0, false}};
    for (const Case& c : cases) {
        Tree tree;
        // The clock is set before the move, so the hover is timed from hoverAt.
        tree.Run("tick " + std::to_string(static_cast<long long>(c.hoverAt)) + "; move 20,20");
        tree.manager.OnTimer(1, c.timerAt);
        EXPECT_EQ(tree.manager.tooltipControl == tree.A, c.shown) << c.hoverAt << " " << c.timerAt;
    }
}

TEST(ToolkitRouting, TooltipOpensAwayFromTheNearEdges) {
    struct Case {
        QPoint pt;
        QPoint probeInside; // a point that must be yellow
    };
    // Root 200 x 200: near the left/top the box opens right/below, near the right/bottom
    // it opens left/above, 20 pixels from the pointer.
    const Case cases[] = {{{30, 30}, {52, 52}}, {{180, 180}, {158, 158}}, {{180, 30}, {158, 52}}};
    for (const Case& c : cases) {
        Tree tree;
        tree.A->tooltip = QStringLiteral("Tip");
        QImage image(200, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter g(&image);
        tree.A->PaintTooltip(&g, Rect{0, 0, 200, 200}, c.pt);
        g.end();
        // qRgb(245, 248, 182) is the tooltip fill, and the pointer's own pixel must stay white.
        EXPECT_EQ(image.pixel(c.probeInside), qRgb(245, 248, 182)) << c.pt.x() << "," << c.pt.y();
        EXPECT_EQ(image.pixel(c.pt), qRgb(255, 255, 255));
    }
}

TEST(ToolkitRouting, DeletedControlsAreNeverRoutedToOrPainted) {
    for (int which = 0; which < 5; ++which) {
        Tree tree;
        tree.A->tooltip = QStringLiteral("tip");
        // The move hovers A, and the timer at 3000 comes well over 500 ticks after it, opening the
        // tooltip. The press then focuses and presses A.
        tree.Run("move 20,20; tick 2000; timer 3000; down 20,20");
        ASSERT_EQ(tree.manager.hover, tree.A);
        ASSERT_EQ(tree.manager.focus, tree.A);
        ASSERT_EQ(tree.manager.tooltipControl, tree.A);
        // Case 4 also makes A the popup. Cases 0 to 3 run the same script.
        if (which == 4)
            tree.manager.popup = tree.A;
        // Delete A mid-press: focus, hover, pressed, tooltip (and popup) all point to it.
        auto& kids = tree.R->children;
        // A is unlinked from R by hand and deleted. After that the manager must hold no pointer to
        // it.
        kids.erase(std::find(kids.begin(), kids.end(), tree.A));
        delete tree.A;
        EXPECT_EQ(tree.manager.focus, nullptr);
        EXPECT_EQ(tree.manager.hover, nullptr);
        EXPECT_EQ(tree.manager.pressed, nullptr);
        EXPECT_EQ(tree.manager.tooltipControl, nullptr);
        EXPECT_EQ(tree.manager.popup, nullptr);
        g_log.clear();
        // Every kind of event, a timer and a full paint after the delete must log nothing for A.
        tree.Run("up 20,20; move 25,25; key 65; dbl 20,20; timer 9000");
        QImage image(200, 200, QImage::Format_RGB32);
        QPainter g(&image);
        const Rect all{0, 0, 200, 200};
        tree.manager.Paint(&g, &all, &all);
        EXPECT_FALSE(g_log.join(' ').contains("A.")) << g_log.join(' ').toStdString();
    }
}

TEST(ToolkitLayout, DockOrderAndMargins) {
    FakeManager manager;
    auto* root = new UIControl(&manager);
    manager.root = root;
    manager.ownedControls.push_back(root);
    auto* top = new UIControl(&manager);
    top->dock = 2;
    top->height = 30;
    auto* left = new UIControl(&manager);
    left->dock = 1;
    left->width = 40;
    left->margin.top = 5;
    auto* fixed = new UIControl(&manager);
    fixed->x = 7;
    fixed->y = 8;
    fixed->width = 20;
    fixed->height = 10;
    auto* grandchild = new UIControl(&manager);
    grandchild->dock = 5;
    fixed->AddChild(grandchild);
    auto* fill = new UIControl(&manager);
    fill->dock = 5;
    root->AddChild(top);
    root->AddChild(left);
    root->AddChild(fixed);
    root->AddChild(fill);
    // Children dock in the order added, each taking its edge from what remains. top (dock 2) takes
    // rows 0..30. left (dock 1) takes 40 columns below that, pushed 5 further down by its margin.
    // fixed keeps its own rectangle, and fill (dock 5) takes the rest, 40..300 by 30..200.
    manager.Resize(300, 200);
    // Rect holds left, top, right, bottom, as fixed's 7 + 20 = 27 and 8 + 10 = 18 show.
    EXPECT_EQ(top->HostRect(), (Rect{0, 0, 300, 30}));
    EXPECT_EQ(left->HostRect(), (Rect{0, 35, 40, 200})); // 5 shorter than the rest
    EXPECT_EQ(fixed->HostRect(), (Rect{7, 8, 27, 18}));  // kept, its child laid out
    // Dock 5 inside fixed fills fixed's rectangle, so layout also reaches the children of undocked
    // controls.
    EXPECT_EQ(grandchild->HostRect(), (Rect{7, 8, 27, 18}));
    EXPECT_EQ(fill->HostRect(), (Rect{40, 30, 300, 200}));
    EXPECT_EQ(manager.invalidations, 1); // layout's own invalidations are suppressed

    FakeManager empty;
    empty.Resize(10, 10); // no root: nothing happens
    EXPECT_EQ(empty.invalidations, 0);
}

// ---- controls ----

TEST(ToolkitControls, StateImageFallbacks) {
    // State bits as the cases use them: 0x02 hovered, 0x04 pressed, 0x08 checked, 0x10 disabled.
    // An exact entry for the whole state wins even when its id is 0. Otherwise the cases fall back
    // through disabled, then checked, then normal, skipping a fallback entry of 0. For example,
    // 0x0C with only a 0 checked entry falls to 100.
    struct Case {
        std::vector<std::pair<int, unsigned>> images;
        int state;
        unsigned expected;
    };
    const std::vector<std::pair<int, unsigned>> full = {{0, 100}, {4, 104}, {8, 108}, {0x10, 116}};
    const Case cases[] = {
        {{{0, 100}}, 0x10, 100},                        // only a normal image: shown when disabled
        {{{0, 100}}, 0x06, 100},                        // and when hovered and pressed
        {full, 0x0A, 108},                              // hovered and checked: the checked image
        {{{0, 100}, {8, 108}, {0x0A, 110}}, 0x0A, 110}, // unless 0x0A has its own
        {full, 0x18, 116},                              // disabled and checked: disabled wins
        {full, 0x02, 100},                              // hover has no fallback of its own
        {{{0, 100}, {4, 0}}, 0x04, 0},                  // an exact entry wins even when it is 0
        {{{0, 100}, {8, 0}}, 0x0C, 100},                // a 0 fallback entry does not count
        {{}, 0x04, 0},                                  // nothing registered: nothing drawn
    };
    FakeManager manager;
    for (const Case& c : cases) {
        UIImageButton button(&manager);
        for (auto [state, id] : c.images)
            button.SetStateImage(state, id);
        button.state = c.state;
        EXPECT_EQ(button.GetStateImage(), c.expected) << "state " << c.state;
    }
}

TEST(ToolkitControls, EveryResourceLoadsAtItsSize) {
    struct Case {
        unsigned id;
        int w, h;
    };
    // Expected pixel size of each bitmap resource id. The last one, 13542, is the 880 x 85
    // word-art strip of eight 110-wide slots.
    const Case bitmaps[] = {{12500, 16, 15},  {12501, 16, 15}, {12502, 16, 15}, {12503, 16, 15},
                            {12504, 16, 15},  {12505, 16, 15}, {12506, 15, 16}, {12507, 15, 16},
                            {12508, 15, 16},  {12509, 15, 16}, {12511, 15, 16}, {12512, 138, 4},
                            {12513, 7, 12},   {12514, 16, 15}, {12515, 16, 15}, {12516, 15, 16},
                            {12517, 15, 16},  {13436, 78, 30}, {13437, 78, 30}, {13438, 78, 30},
                            {13439, 78, 30},  {13440, 78, 30}, {13441, 78, 30}, {13442, 31, 30},
                            {13251, 495, 60}, {13542, 880, 85}};
    for (const Case& c : bitmaps) {
        const QImage image = LoadBitmapResource(c.id);
        EXPECT_EQ(image.size(), QSize(c.w, c.h)) << c.id;
    }
    // Three PNG resources of 256 x 256, checked for seams in the next test.
    for (unsigned id : {12518u, 12519u, 12520u}) {
        const QImage image(QStringLiteral(":/png/%1").arg(id));
        EXPECT_EQ(image.size(), QSize(256, 256)) << id;
    }
    // The word-art strip's background is pure red, the transparent colour of its list.
    const QImage strip = LoadBitmapResource(13542);
    // Pixel (1,1) of each 110-wide slot is pure red.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(strip.pixel(i * 110 + 1, 1), qRgb(255, 0, 0)) << i;
}

TEST(ToolkitControls, TilesAreSeamless) {
    for (unsigned id : {12518u, 12519u, 12520u}) {
        const QImage tile =
            QImage(QStringLiteral(":/png/%1").arg(id)).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(tile.isNull());
        // Opposite edges must join like any two neighbouring rows or columns inside: count
        // the differing pixels across the seam and across an inner line.
        auto rowsDiffer = [&tile](int a, int b) {
            int n = 0;
            for (int x = 0; x < 256; ++x)
                n += tile.pixel(x, a) != tile.pixel(x, b);
            return n;
        };
        auto columnsDiffer = [&tile](int a, int b) {
            int n = 0;
            for (int y = 0; y < 256; ++y)
                n += tile.pixel(a, y) != tile.pixel(b, y);
            return n;
        };
        // Row 255 against row 0 must differ in as many pixels as rows 127 and 128 do, and likewise
        // for columns. Tiling then shows no more change at the seam than inside.
        EXPECT_EQ(rowsDiffer(255, 0), rowsDiffer(127, 128)) << id;
        EXPECT_EQ(columnsDiffer(255, 0), columnsDiffer(127, 128)) << id;
    }
}

TEST(ToolkitControls, NineGridPiecesLandWhereTheyBelong) {
    // A 12 x 12 bitmap of nine colours cut at 4 and 8, drawn into 40 x 30 at (5, 5).
    const QRgb colours[3][3] = {{0xFF0000, 0x00FF00, 0x0000FF},
                                {0xFFFF00, 0x00FFFF, 0xFF00FF},
                                {0x800000, 0x008000, 0x000080}};
    QImage source(12, 12, QImage::Format_RGB32);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            source.setPixel(x, y, 0xFF000000 | colours[y / 4][x / 4]);
    QImage out(50, 40, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter g(&out);
    // Dest spans 5..45 by 5..35. The centre cut 4..8 leaves 4-pixel borders on each side of the
    // 12-pixel source.
    DrawImageNineGrid(g, Rect{5, 5, 45, 35}, Rect{4, 4, 8, 8}, source);
    g.end();
    // Column spans 5..9, 9..41, 41..45; row spans 5..9, 9..31, 31..35.
    const int xs[3][2] = {{5, 8}, {9, 40}, {41, 44}};
    const int ys[3][2] = {{5, 8}, {9, 30}, {31, 34}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            for (int px : {xs[c][0], xs[c][1]})
                for (int py : {ys[r][0], ys[r][1]})
                    EXPECT_EQ(out.pixel(px, py), 0xFF000000 | colours[r][c])
                        << "piece " << r << "," << c << " at " << px << "," << py;
    // Outside dest stays white: (4,4) lies before it, and (45,35) lies at the exclusive right and
    // bottom.
    EXPECT_EQ(out.pixel(4, 4), qRgb(255, 255, 255));
    EXPECT_EQ(out.pixel(45, 35), qRgb(255, 255, 255));

    // A centre equal to the whole bitmap: only the centre, stretched over dest.
    QImage whole(20, 20, QImage::Format_RGB32);
    whole.fill(Qt::white);
    QPainter w(&whole);
    // With the whole source as centre there are no border pieces, and the 12 x 12 source is scaled
    // to 20 x 20. Corners and middle keep their source colours.
    DrawImageNineGrid(w, Rect{0, 0, 20, 20}, Rect{0, 0, 12, 12}, source);
    w.end();
    EXPECT_EQ(whole.pixel(0, 0), 0xFF000000 | colours[0][0]);
    EXPECT_EQ(whole.pixel(10, 10), 0xFF000000 | colours[1][1]);
    EXPECT_EQ(whole.pixel(19, 19), 0xFF000000 | colours[2][2]);
}

class ValueLog : public OnValueChangedListener {
public:
    // Records each notified value in order, so the tests can check both values and count.
    void OnValueChanged(UIControl*, int value) override { values.push_back(value); }
    std::vector<int> values;
};

TEST(ToolkitControls, UpDownKeyboardEntry) {
    struct Case {
        int start;
        std::vector<int> keys;
        int value;
        std::vector<int> notified;
    };
    // The range is 0..100, and -1 stands for an empty field. A typed digit is appended while the
    // result stays within 100: 1, then 12, then 123 refused. Backspace drops the last digit, so 57
    // becomes 5, while 7 becomes -1 and notifies the minimum 0. Return on an empty field sets 0
    // without notifying.
    const Case cases[] = {
        {-1, {0x31, 0x32, 0x33}, 12, {1, 12}},       // 123 would exceed 100
        {-1, {0x61, 0x60, 0x60}, 100, {1, 10, 100}}, // keypad digits
        {7, {0x08}, -1, {0}},                        // Backspace empties, listener gets minimum
        {57, {0x08}, 5, {5}},
        {100, {0x35}, 100, {}}, // at the maximum digits are ignored
        {-1, {0x08}, -1, {}},   // nothing left to erase
        {-1, {0x0D}, 0, {}},    // Return clamps up to the minimum, silently
        {5, {0x41}, 5, {}},     // other keys: nothing
    };
    for (const Case& c : cases) {
        FakeManager manager;
        auto* root = new UIControl(&manager);
        auto* field = new UINumericUpDown(&manager);
        ValueLog log;
        field->valueListener = &log;
        root->AddChild(field);
        manager.root = root;
        manager.ownedControls.push_back(root);
        // Pressing and releasing inside the field focuses it, so the keys below reach it through
        // the manager.
        manager.OnLButtonDown(QPoint(5, 5)); // focus the field through its value area
        manager.OnLButtonUp(QPoint(5, 5));
        ASSERT_EQ(manager.focus, field);
        field->value = c.start;
        for (int vk : c.keys)
            EXPECT_TRUE(manager.OnKeyDown(vk, 0));
        EXPECT_EQ(field->value, c.value) << c.start;
        EXPECT_EQ(log.values, c.notified) << c.start;
    }
}

TEST(ToolkitControls, UpDownArrowsAndFocus) {
    FakeManager manager;
    auto* root = new UIControl(&manager);
    // The field's width is left unset. The test's points hit it at 40 for increment, 60 for
    // decrement and 5 for the value area, and 120 hits the other control.
    root->width = 300;
    auto* field = new UINumericUpDown(&manager);
    auto* other = new UIControl(&manager);
    other->x = 100;
    other->width = 50;
    root->AddChild(field);
    root->AddChild(other);
    manager.root = root;
    manager.ownedControls.push_back(root);
    ValueLog log;
    field->valueListener = &log;

    field->value = 100;
    manager.OnLButtonDown(QPoint(40, 10)); // increment box at the maximum: nothing
    manager.OnLButtonUp(QPoint(40, 10));
    EXPECT_EQ(field->value, 100);
    manager.OnLButtonDown(QPoint(60, 10)); // decrement
    manager.OnLButtonUp(QPoint(60, 10));
    EXPECT_EQ(field->value, 99);
    manager.OnLButtonDown(QPoint(40, 10));
    manager.OnLButtonUp(QPoint(40, 10));
    EXPECT_EQ(field->value, 100);
    // Only real changes notify, so the refused increment at 100 logs nothing.
    EXPECT_EQ(log.values, (std::vector<int>{99, 100}));

    // Keys while another control has the focus leave the field alone.
    manager.OnLButtonDown(QPoint(120, 10));
    manager.OnLButtonUp(QPoint(120, 10));
    field->value = 4;
    // 0x35 is the digit 5. With focus on the other control it leaves the field alone.
    manager.OnKeyDown(0x35, 0);
    EXPECT_EQ(field->value, 4);

    // Leaving an emptied field by pressing another focusable control sets the minimum.
    manager.OnLButtonDown(QPoint(5, 5));
    manager.OnLButtonUp(QPoint(5, 5));
    manager.OnKeyDown(0x08, 0);
    EXPECT_EQ(field->value, -1);
    // The press alone, before any release, moves focus away and fills the emptied field with the
    // minimum 0.
    manager.OnLButtonDown(QPoint(120, 10));
    EXPECT_EQ(field->value, 0);
    EXPECT_FALSE(field->focused);
}

TEST(ToolkitControls, CheckBoxesAndRadioGroup) {
    class IndexLog : public OnCheckIndexChangedListener {
    public:
        void OnCheckIndexChanged(UIControl*, int index) override { indexes.push_back(index); }
        std::vector<int> indexes;
    } log;
    FakeManager manager;
    auto* group = new UIRadioGroup(&manager);
    group->width = 300;
    group->indexListener = &log;
    UIRadioButton* buttons[3];
    for (int i = 0; i < 3; ++i) {
        buttons[i] = new UIRadioButton(&manager);
        buttons[i]->x = i * 100;
        buttons[i]->width = 50;
        group->AddChild(buttons[i]);
    }
    manager.root = group;
    manager.ownedControls.push_back(group);
    auto press = [&manager](int x) {
        manager.OnLButtonDown(QPoint(x, 10));
        manager.OnLButtonUp(QPoint(x, 10));
    };
    // Pressing a button checks it, unchecks the others and notifies its index.
    press(10);
    press(110);
    EXPECT_TRUE(buttons[1]->IsChecked());
    EXPECT_FALSE(buttons[0]->IsChecked());
    EXPECT_EQ(group->selectedIndex, 1);
    press(110); // the selected button unchecks itself, no notification
    EXPECT_FALSE(buttons[1]->IsChecked());
    // selectedIndex stays 1 even though no button is checked now.
    EXPECT_EQ(group->selectedIndex, 1);
    EXPECT_EQ(log.indexes, (std::vector<int>{0, 1}));
    // Removing the children clears the group's button list and resets the index to -1.
    group->RemoveAllChildren();
    EXPECT_TRUE(group->buttons.empty());
    EXPECT_EQ(group->selectedIndex, -1);
}

TEST(ToolkitControls, LabelAlignment) {
    FakeManager manager;
    UILabel label(&manager);
    label.SetText(QStringLiteral("MMMM"));
    label.textColor = 0;
    struct Case {
        int align;
        bool left, right, top, bottom; // where ink must be found
    };
    // align 0 puts ink at the top left, 0x24 centres it both ways, and 0x12 puts it at the right
    // and bottom. Each case checks which 20-pixel margins the ink reaches.
    const Case cases[] = {{0, true, false, true, false},
                          {0x24, false, false, false, false},
                          {0x12, false, true, false, true}};
    for (const Case& c : cases) {
        label.align = c.align;
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter g(&image);
        label.PaintContent(&g, Rect{0, 0, 200, 100});
        g.end();
        // The bounding box of every pixel darker than mid-grey, which the black text colour 0
        // produces.
        QRect ink;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    ink |= QRect(x, y, 1, 1);
        ASSERT_FALSE(ink.isEmpty()) << c.align;
        if (c.align == 0x24) { // centred both ways, within a few pixels
            EXPECT_NEAR(ink.center().x(), 100, 4);
            EXPECT_NEAR(ink.center().y(), 50, 6);
        }
        EXPECT_EQ(ink.left() < 20, c.left) << c.align;
        EXPECT_EQ(ink.right() > 180, c.right) << c.align;
        EXPECT_EQ(ink.top() < 20, c.top) << c.align;
        EXPECT_EQ(ink.bottom() > 80, c.bottom) << c.align;
    }
}

} // namespace
