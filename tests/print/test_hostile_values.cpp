// Extreme values a hostile label can hold, each once the source of undefined behaviour (run
// under the sanitizer build): nothing may overflow, whatever comes out.

#include "print/KElement.h"
#include "print/PPLBEncoder.h"
#include "print/RasterImage.h"
#include "print/RasterRenderers.h"

#include <QPainter>
#include <climits>
#include <gtest/gtest.h>

using namespace vantrix;

TEST(HostileValues, RasterSizeGuardDoesNotWrap) {
    // stride * height beyond 64 bits once wrapped negative and passed the guard.
    EXPECT_EQ(NewRasterBitmap(INT_MAX, INT_MAX, QImage::Format_ARGB32), nullptr);
    EXPECT_EQ(NewRasterBitmap(INT_MAX, 2), nullptr);
    EXPECT_NE(NewRasterBitmap(8, 8), nullptr);
}

TEST(HostileValues, FarAwayPathPoints) {
    const std::vector<PathPoint> far{{kPathPointStart, -1e38f, -1e38f},
                                     {kPathPointLine, 1e38f, 1e38f},
                                     {kPathPointLine | kPathPointCloseSubpath, 1e38f, -1e38f}};
    RenderPathBitmap(16, 16, far);
    RenderPolylineBitmap(16, 16, 1, 0, 0, {QPoint(INT_MIN, INT_MIN), QPoint(INT_MAX, INT_MAX)});
    KPath path;
    path.width = path.height = 16;
    path.points = far;
    QImage target(16, 16, QImage::Format_RGB32);
    QPainter painter(&target);
    path.Draw(painter);
}

TEST(HostileValues, HugeWordArtFont) {
    KWordArt art;
    art.text = QStringLiteral("AB");
    art.font.lfHeight = 102325933;
    art.width = art.height = 100;
    for (int warp : {0, 1, 6})
        art.warpStyle = warp, art.BuildGlyphs();
}

TEST(HostileValues, PplbBarcodeAtTheEdgesOfTheCoordinateRange) {
    KBarcode code;
    code.symbology = QStringLiteral("Code 128");
    code.content = QStringLiteral("A1");
    code.moduleWidth = 1;
    code.barHeight = 10;
    // Bounds from INT_MIN to INT_MAX (the right edge wraps): wider than an int holds.
    code.x = INT_MIN;
    code.y = INT_MIN;
    code.width = -1;
    code.height = -1;
    for (int rotation : {0, 90, 180, 270}) {
        code.rotation = rotation;
        PPLBEncoder encoder(1);
        encoder.EncodeBarcode(&code);
        std::vector<char> out;
        encoder.GetOutput(out);
        EXPECT_FALSE(out.empty());
    }
}
