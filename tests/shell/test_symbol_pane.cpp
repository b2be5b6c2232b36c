// The symbol pane: glyph fonts made at test time with python3-fonttools in a temporary
// SysFonts, one QRawFont per file (no fallback to other fonts), and the icon drag data.
#include "ShellTestSupport.h"
#include "tests/common/TestSupport.h"

#include "shell/DesignView.h"
#include "shell/IconDragList.h"
#include "shell/SymbolPane.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QMimeData>
#include <QWheelEvent>

using namespace vantrix;
using namespace shelltest;

namespace {

// Writes a TrueType font: one rectangle glyph per code (sizes vary), an empty glyph at
// emptyCode and a glyph outside the private range at outsideCode.
const char* kFontScript = R"(
import sys
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
path, family = sys.argv[1], sys.argv[2]
codes = [int(c, 16) for c in sys.argv[3].split(',')]
empty_code, outside_code = int(sys.argv[4], 16), int(sys.argv[5], 16)
def rect(i):
    pen = TTGlyphPen(None)
    w, h = 100 + (i % 7) * 40, 100 + (i % 5) * 60
    pen.moveTo((0, 0)); pen.lineTo((0, h)); pen.lineTo((w, h)); pen.lineTo((w, 0)); pen.closePath()
    return pen.glyph()
names = ['.notdef']; glyphs = {'.notdef': rect(0)}; cmap = {}
for i, c in enumerate(codes):
    n = 'g%d' % i; names.append(n); glyphs[n] = rect(i + 1); cmap[c] = n
names += ['empty', 'outside']
glyphs['empty'] = TTGlyphPen(None).glyph(); cmap[empty_code] = 'empty'
glyphs['outside'] = rect(3); cmap[outside_code] = 'outside'
fb = FontBuilder(1000, isTTF=True)
fb.setupGlyphOrder(names); fb.setupCharacterMap(cmap); fb.setupGlyf(glyphs)
fb.setupHorizontalMetrics({n: (600, 0) for n in names})
fb.setupHorizontalHeader(ascent=800, descent=-200)
fb.setupNameTable({'familyName': family, 'styleName': 'Regular'})
fb.setupOS2(); fb.setupPost(); fb.save(path)
)";

void MakeFont(const QString& path, const QString& family, const QList<int>& codes, int emptyCode,
              int outsideCode) {
    QStringList hex;
    for (int c : codes)
        hex << QString::number(c, 16);
    const auto run = testsupport::runProcess(
        "/usr/bin/python3", {"-c", kFontScript, path, family, hex.join(','),
                             QString::number(emptyCode, 16), QString::number(outsideCode, 16)});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
}

constexpr int kOnlyInSecond = 0xF0AA; // Font Awesome has it too

QList<int> ScatteredCodes() {
    QList<int> codes;
    for (int i = 0; codes.size() < 40; ++i) {
        const int code = 0xF000 + (i * 37) % 256;
        if (code != kOnlyInSecond && code != 0xF0FE)
            codes << code;
    }
    return codes;
}

class SymbolPaneTest : public ::testing::Test {
protected:
    void SetUp() override {
        fonts = program.path("Files/SysFonts");
        ASSERT_TRUE(QDir().mkpath(fonts));
        MakeFont(fonts + "/a_glyphs.ttf", "Glyphs One", ScatteredCodes(), 0xF0FE, 0xF100);
        MakeFont(fonts + "/b_other.ttf", "Glyphs Two", {kOnlyInSecond, 0xF001}, 0xF0FD, 0xE000);
        ASSERT_TRUE(QDir(fonts).mkdir("folder.ttf"));
        WriteBytes(fonts + "/broken.ttf", "not a font");
        WriteBytes(fonts + "/readme.txt", "x");
    }
    ProgramFolder program;
    RecordingPrompt prompt;
    QString fonts;
};

TEST_F(SymbolPaneTest, OneListItemPerGlyphOfTheChosenFontOnly) {
    // Registered with the application too, so a text path would fall back to it.
    const int registered = QFontDatabase::addApplicationFont(fonts + "/b_other.ttf");
    ASSERT_GE(registered, 0);
    CSysImageViewStandard pane;
    EXPECT_EQ(pane.objectName(), "136");
    EXPECT_EQ(pane.windowTitle(), "预置图标");
    QComboBox* box = pane.findChild<QComboBox*>("186");
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->count(), 2);
    EXPECT_EQ(box->itemText(0), "Glyphs One");
    EXPECT_EQ(box->itemText(1), "Glyphs Two");

    // 40 glyphs at scattered codes: items 1 to 40; the empty glyph, the code outside the
    // range and the code only the second font has give no item.
    QStringList expected;
    for (int i = 1; i <= 40; ++i)
        expected << QString::number(i);
    QStringList texts;
    for (int i = 0; i < pane.List()->count(); ++i)
        texts << pane.List()->item(i)->text();
    EXPECT_EQ(texts, expected);
    for (const QPainterPath& outline : pane.Outlines()) {
        const QRectF bounds = outline.boundingRect();
        EXPECT_NEAR(bounds.left(), 0, 1e-6);
        EXPECT_NEAR(bounds.top(), 0, 1e-6);
        EXPECT_NEAR(std::max(bounds.width(), bounds.height()), 60, 1e-6);
    }
    const QImage thumb = MakeGlyphThumbnail(pane.Outlines().front());
    EXPECT_EQ(thumb.size(), QSize(60, 60));
    EXPECT_EQ(thumb.pixelColor(30, 30), QColor(Qt::black));

    box->setCurrentIndex(1);
    ASSERT_EQ(pane.List()->count(), 2);
    EXPECT_EQ(pane.List()->item(1)->text(), "2");

    // The wheel does not change the font while the list is closed.
    QWheelEvent wheel(QPointF(5, 5), box->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(box, &wheel);
    EXPECT_EQ(box->currentIndex(), 1);
    QFontDatabase::removeApplicationFont(registered);
}

TEST_F(SymbolPaneTest, DragDataIsTheOutlineAsPathPoints) {
    CSysImageViewStandard pane;
    std::unique_ptr<QMimeData> data(pane.DragDataFor(0));
    ASSERT_NE(data, nullptr);
    PathPointList points;
    ASSERT_TRUE(DecodeIconDrag(data->data(kIconMimeType), points));
    ASSERT_EQ(points.size(), 5u); // one closed rectangle: start, three lines, back to start
    EXPECT_EQ(points.front().type, kPathPointStart);
    EXPECT_TRUE(points.back().type & kPathPointCloseSubpath);
    EXPECT_EQ(BuildPainterPath(points).boundingRect(), pane.Outlines().front().boundingRect());
    EXPECT_EQ(pane.DragDataFor(40), nullptr);

    // Two figures with a curve: each figure closes, curves keep their three points.
    QPainterPath two;
    two.moveTo(0, 0);
    two.cubicTo(10, 0, 10, 10, 0, 10);
    two.moveTo(20, 20);
    two.lineTo(30, 20);
    const PathPointList converted = PathPointsFromPainterPath(two);
    ASSERT_EQ(converted.size(), 6u);
    const uint8_t types[] = {0, 3, 3, 3 | 0x80, 0, 1 | 0x80};
    for (size_t i = 0; i < converted.size(); ++i)
        EXPECT_EQ(converted[i].type, types[i]) << i;
}

TEST(SymbolFonts, FontAwesomeAndEmptyFolders) {
    ProgramFolder program;
    const auto none = LoadSymbolFontFiles(program.path("Files/SysFonts"));
    EXPECT_TRUE(none.empty());
    CSysImageViewStandard pane;
    EXPECT_EQ(pane.List()->count(), 0);

    // Debian's Font Awesome, as the build puts it into SysFonts.
    const QString awesome = "/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf";
    ASSERT_TRUE(QFile::exists(awesome)) << "fonts-font-awesome is needed";
    QRawFont font(awesome, 100);
    ASSERT_TRUE(font.isValid());
    const auto outlines = BuildGlyphOutlines(font);
    EXPECT_GT(outlines.size(), 200u);
    EXPECT_LE(outlines.size(), 256u);
}

} // namespace
