// Geometry of the 1D drawing families, from hand-made patterns.
#include "barcode/BarcodeDrawing.h"

#include <gtest/gtest.h>

#include <QRectF>
#include <cmath>
#include <limits>
#include <vector>

using namespace vantrix;

namespace {

// The subpaths of `path` that are axis-aligned rectangles (bars and modules).
std::vector<QRect> Rects(const QPainterPath& path) {
    std::vector<QRect> rects;
    for (const QPolygonF& poly : path.toSubpathPolygons()) {
        if (poly.size() != 5 || poly.first() != poly.last())
            continue;
        const QRectF r = poly.boundingRect();
        bool corners = true;
        for (int i = 0; i < 4; ++i)
            corners = corners && (poly[i].x() == r.left() || poly[i].x() == r.right()) &&
                      (poly[i].y() == r.top() || poly[i].y() == r.bottom());
        if (corners)
            rects.push_back(r.toRect());
    }
    return rects;
}

LogFontW FontWithStep(int step) {
    LogFontW f;
    f.lfHeight = step;
    f.lfWeight = FW_NORMAL;
    f.setFaceName(u"Arial");
    return f;
}

const QString kModulePattern = QStringLiteral("11010010000110011011001");

} // namespace

TEST(ModuleBars, SizeBarsAndTextBand) {
    struct Case {
        int a, b;
        bool showText, above;
        int step; // 0: no descriptor
        int wantF;
    };
    const Case cases[] = {
        {2, 50, true, false, 0, 18}, // default font: F = 9a
        {2, 50, true, true, 0, 18},  // text above moves the bars down by F
        {1, 5, false, false, 0, 9},  // bars never lower than the font height
        {1, 5, true, false, 0, 9},     {2, 10, false, false, 21, 18}, // step 21 counts as 9
        {2, 10, false, false, 7, 14},  {2, 10, false, false, 20, 40},
        {3, 100, false, false, 6, 27}, // step 6 counts as 9
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "a=" << c.a << " b=" << c.b << " step=" << c.step
                                        << " text=" << c.showText << " above=" << c.above);
        LogFontW font = FontWithStep(c.step);
        QPainterPath path;
        QSize size;
        // An all-light pattern of the same length isolates the text; the bars are checked here.
        ASSERT_TRUE(BuildModuleBars(path, size, "ABC", kModulePattern, c.a, c.b, 1, c.showText,
                                    c.above, c.step ? &font : nullptr));
        const int h = std::max(c.b, c.wantF);
        EXPECT_EQ(size.width(), c.a * kModulePattern.size());
        EXPECT_EQ(size.height(), c.showText ? h + c.wantF : h);
        const int barTop = c.showText && c.above ? c.wantF : 0;
        std::vector<QRect> want;
        for (int i = 0; i < kModulePattern.size(); ++i)
            if (kModulePattern[i] == u'1')
                want.push_back(QRect(c.a * i, barTop, c.a, h));
        std::vector<QRect> bars;
        for (const QRect& r : Rects(path))
            if (r.height() == h)
                bars.push_back(r);
        EXPECT_EQ(bars, want);
        EXPECT_EQ(path.fillRule(), Qt::OddEvenFill);
    }
}

TEST(WideNarrowBars, WideRatioRoundsHalfAwayFromZero) {
    // Elements: bar wide, space narrow, bar narrow, space wide, bar wide.
    const QString pattern = QStringLiteral("10011");
    struct Case {
        int a;
        float ratio;
        int wide;
    };
    const Case cases[] = {{1, 2.5f, 3}, {1, 2.0f, 2}, {1, 3.0f, 3}, {2, 2.25f, 5},
                          {3, 2.5f, 8}, {2, 1.0f, 2}, {1, 2.49f, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "a=" << c.a << " ratio=" << c.ratio);
        QPainterPath path;
        QSize size;
        ASSERT_TRUE(BuildWideNarrowBars(path, size, "", pattern, c.a, 40, 0, false, false, nullptr,
                                        c.ratio));
        const int w = c.wide, n = c.a;
        EXPECT_EQ(size, QSize(w + n + n + w + w, 40));
        const std::vector<QRect> want{QRect(0, 0, w, 40), QRect(w + n, 0, n, 40),
                                      QRect(w + n + n + w, 0, w, 40)};
        EXPECT_EQ(Rects(path), want);
    }
}

TEST(WideNarrowBars, TextBandAsForModuleBars) {
    QPainterPath path;
    QSize size;
    ASSERT_TRUE(BuildWideNarrowBars(path, size, "", "0000000", 2, 30, 0, true, true, nullptr, 2));
    EXPECT_EQ(size, QSize(14, 48));
    EXPECT_EQ(Rects(path), (std::vector<QRect>{QRect(0, 18, 2, 30), QRect(4, 18, 2, 30),
                                               QRect(8, 18, 2, 30), QRect(12, 18, 2, 30)}));
}

namespace {

// An EAN/UPC-like pattern of n modules, all dark, so that every module's height shows.
QString AllDark(int n) {
    return QString(n, u'1');
}

struct EanCase {
    const char* name;
    bool (*build)(QPainterPath&, QSize&, const QString&, const QString&, int, int, bool,
                  const LogFontW*);
    int n;
    int x0WithText;    // modules
    int extraWithText; // modules
    std::vector<std::pair<int, int>> guards;
};

const EanCase kEanCases[] = {
    {"EAN 8", BuildEAN8Bars, 67, 0, 0, {{0, 2}, {31, 35}, {64, 66}}},
    {"EAN 13", BuildEAN13Bars, 95, 7, 7, {{0, 2}, {45, 49}, {92, 94}}},
    {"UPC A", BuildUPCABars, 95, 7, 14, {{0, 9}, {45, 49}, {85, 94}}},
    {"UPC E", BuildUPCEBars, 51, 7, 14, {{0, 2}, {45, 50}}},
};

} // namespace

TEST(EanUpcBars, GuardBarsWidthsAndHeights) {
    for (const EanCase& c : kEanCases)
        for (int a : {1, 2, 3})
            for (bool showText : {false, true}) {
                SCOPED_TRACE(testing::Message() << c.name << " a=" << a << " text=" << showText);
                QPainterPath path;
                QSize size;
                const int b = 60 * a;
                ASSERT_TRUE(c.build(path, size, "", AllDark(c.n), a, b, showText, nullptr));
                const int f = 9 * a;
                const int g = (f + 1) / 2; // F / 2 half away from zero
                const int h = std::max(b, f);
                const int x0 = showText ? c.x0WithText * a : 0;
                EXPECT_EQ(size.width(), a * c.n + (showText ? c.extraWithText * a : 0));
                EXPECT_EQ(size.height(), showText ? h + g : h);
                const std::vector<QRect> rects = Rects(path);
                ASSERT_EQ(rects.size(), size_t(c.n));
                for (int i = 0; i < c.n; ++i) {
                    bool guard = false;
                    for (auto [first, last] : c.guards)
                        guard = guard || (i >= first && i <= last);
                    EXPECT_EQ(rects[i], QRect(x0 + a * i, 0, a, guard ? h : h - g))
                        << "module " << i;
                }
            }
}

TEST(EanUpcBars, OddFontHeightRoundsGuardExtensionUp) {
    // Step 7 with a = 1: F = 7, g = 3.5 -> 4.
    LogFontW font = FontWithStep(7);
    QPainterPath path;
    QSize size;
    ASSERT_TRUE(BuildEAN13Bars(path, size, "", AllDark(95), 1, 40, true, &font));
    EXPECT_EQ(size, QSize(102, 44));
    const std::vector<QRect> rects = Rects(path);
    ASSERT_EQ(rects.size(), 95u);
    EXPECT_EQ(rects[3].height(), 36);
    EXPECT_EQ(rects[0].height(), 40);
}

TEST(PostNetBars, TallAndShortBarsAtDoublePitch) {
    // "12345" with its check digit 5, standard POSTNET digit patterns, framed.
    const QString digits[] = {"00011", "00101", "00110", "01001", "01010", "01010"};
    QString pattern = "1";
    for (const QString& d : digits)
        pattern += d;
    pattern += "1";
    ASSERT_EQ(pattern.size(), 32);
    for (int a : {1, 2, 3}) {
        SCOPED_TRACE(a);
        QPainterPath path;
        QSize size;
        ASSERT_TRUE(BuildPostNetBars(path, size, pattern, a));
        EXPECT_EQ(size, QSize(63 * a, 9 * a));
        const std::vector<QRect> rects = Rects(path);
        ASSERT_EQ(rects.size(), 32u);
        for (int k = 0; k < 32; ++k)
            EXPECT_EQ(rects[k], pattern[k] == u'1' ? QRect(2 * a * k, 0, a, 9 * a)
                                                   : QRect(2 * a * k, 5 * a, a, 4 * a))
                << "bar " << k;
    }
}

TEST(LinearLimits, RefusalLeavesPathAndSizeUntouched) {
    struct Case {
        const char* what;
        bool (*run)();
    };
    static QPainterPath path;
    static QSize size;
    static QString pattern = "1011";
    const Case cases[] = {
        {"module width 0",
         [] { return BuildModuleBars(path, size, "", pattern, 0, 10, 0, false, false, nullptr); }},
        {"module width -3",
         [] { return BuildModuleBars(path, size, "", pattern, -3, 10, 0, false, false, nullptr); }},
        {"module width 101",
         [] {
             return BuildModuleBars(path, size, "", pattern, 101, 10, 0, false, false, nullptr);
         }},
        {"bar height 0",
         [] { return BuildModuleBars(path, size, "", pattern, 1, 0, 0, false, false, nullptr); }},
        {"bar height huge",
         [] {
             return BuildModuleBars(path, size, "", pattern, 1, 2000000000, 0, true, false,
                                    nullptr);
         }},
        {"too wide",
         [] {
             return BuildModuleBars(path, size, "", QString(kMaxBarcodeExtent + 1, u'1'), 1, 10, 0,
                                    false, false, nullptr);
         }},
        {"ratio NaN",
         [] {
             return BuildWideNarrowBars(path, size, "", pattern, 1, 10, 0, false, false, nullptr,
                                        std::numeric_limits<float>::quiet_NaN());
         }},
        {"ratio inf",
         [] {
             return BuildWideNarrowBars(path, size, "", pattern, 1, 10, 0, false, false, nullptr,
                                        std::numeric_limits<float>::infinity());
         }},
        {"ratio 0.5",
         [] {
             return BuildWideNarrowBars(path, size, "", pattern, 1, 10, 0, false, false, nullptr,
                                        0.5f);
         }},
        {"ratio huge",
         [] {
             return BuildWideNarrowBars(path, size, "", pattern, 100, 10, 0, false, false, nullptr,
                                        3e38f);
         }},
        {"EAN width 0",
         [] { return BuildEAN13Bars(path, size, "", pattern, 0, 10, true, nullptr); }},
        {"EAN height 0",
         [] { return BuildUPCABars(path, size, "", pattern, 1, 0, true, nullptr); }},
        {"PostNet width 101", [] { return BuildPostNetBars(path, size, pattern, 101); }},
        {"PostNet too wide",
         [] { return BuildPostNetBars(path, size, QString(kMaxBarcodeExtent, u'1'), 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        path = QPainterPath();
        path.addRect(1, 2, 3, 4);
        size = QSize(7, 8);
        EXPECT_FALSE(c.run());
        EXPECT_EQ(size, QSize(7, 8));
        EXPECT_EQ(path.elementCount(), 5);
        EXPECT_EQ(path.boundingRect(), QRectF(1, 2, 3, 4));
    }
    // The largest drawings inside the limits are still made.
    EXPECT_TRUE(BuildModuleBars(path, size, "", QString(kMaxBarcodeExtent / 100, u'1'), 100,
                                kMaxBarcodeExtent, 0, false, false, nullptr));
    EXPECT_EQ(size, QSize(kMaxBarcodeExtent, kMaxBarcodeExtent));
}
