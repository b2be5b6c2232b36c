#include "print/KDrawing.h"
#include "print/KElement.h"
#include "tests/common/LargePictures.h"
#include "tests/common/ZxingOracle.h"

#include <QBuffer>
#include <QPainter>
#include <gtest/gtest.h>

using namespace vantrix;

namespace {

QImage WhitePage(int w = 400, int h = 400) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

template <typename E> QImage DrawOne(E& element, int w = 400, int h = 400) {
    QImage page = WhitePage(w, h);
    QPainter painter(&page);
    element.Draw(painter);
    painter.end();
    return page;
}

bool IsDark(const QImage& image, int x, int y) {
    return qGray(image.pixel(x, y)) < 128;
}

int CountDark(const QImage& image, const QRect& area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += IsDark(image, x, y);
    return n;
}

uint32_t Crc32(const QByteArray& bytes) {
    uint32_t crc = 0xFFFFFFFF;
    for (char c : bytes) {
        crc ^= static_cast<uint8_t>(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QImage RotatedBack(const QImage& page, int rotation) {
    // zxing reads rotated codes too, but turning the page back keeps the check independent of
    // its orientation search.
    return page.transformed(QTransform().rotate(-rotation));
}

} // namespace

TEST(KElementDraw, BoxWithoutRadiusIsARectangle) {
    KBox box;
    box.x = 100;
    box.y = 100;
    box.width = 100;
    box.height = 50;
    box.penWidth = 4;
    box.lineColor = 0;
    const QImage page = DrawOne(box);
    // The four corners are covered, the inside is not.
    for (auto [x, y] : {std::pair{100, 100}, {199, 100}, {100, 149}, {199, 149}})
        EXPECT_TRUE(IsDark(page, x, y)) << x << "," << y;
    EXPECT_FALSE(IsDark(page, 150, 125));
    EXPECT_FALSE(IsDark(page, 96, 96));

    box.fillColor = 0x0000FF; // red fill inside the outline
    box.cornerRadius = 20;
    const QImage filled = DrawOne(box);
    EXPECT_EQ(filled.pixel(150, 125), qRgb(255, 0, 0));
    EXPECT_FALSE(IsDark(filled, 101, 101)); // the rounded corner leaves the tip empty
}

TEST(KElementDraw, ShapesRotateAboutTheirTopLeftCorner) {
    KEllipse ellipse;
    ellipse.x = 200;
    ellipse.y = 200;
    ellipse.width = 100;
    ellipse.height = 40;
    ellipse.fillColor = 0;
    ellipse.penWidth = 1;
    const QImage flat = DrawOne(ellipse);
    EXPECT_TRUE(IsDark(flat, 250, 220));
    ellipse.rotation = 270; // stored -90: turned counter-clockwise, now above the corner
    const QImage turned = DrawOne(ellipse);
    EXPECT_FALSE(IsDark(turned, 250, 220));
    EXPECT_TRUE(IsDark(turned, 220, 150));
}

TEST(KElementDraw, DiamondUsesIntegerHalves) {
    KDiamond diamond;
    diamond.x = 10;
    diamond.y = 10;
    diamond.width = 5;
    diamond.height = 101;
    diamond.penWidth = 1;
    const QImage page = DrawOne(diamond, 40, 140);
    // The top vertex is at x + 2 (5 / 2 truncated).
    EXPECT_TRUE(IsDark(page, 12, 10));
    EXPECT_EQ(CountDark(page, QRect(13, 9, 3, 2)), 0);
}

TEST(KElementDraw, TableSpansCountOnlyExistingColumns) {
    KTable table;
    table.x = 10;
    table.y = 10;
    table.rows = 1;
    table.columns = 2;
    table.rowHeights = {30};
    table.columnWidths = {40, 50};
    table.cells = {KTableCell{1, 5, 0}, KTableCell{1, 1, 1}};
    table.penWidth = 1;
    EXPECT_EQ(table.CellWidth(0, 0), 90);
    EXPECT_EQ(table.CellHeight(0, 0), 30);
    const QImage page = DrawOne(table, 200, 100);
    EXPECT_TRUE(IsDark(page, 100, 25)); // right edge of the merged cell
    EXPECT_FALSE(IsDark(page, 50, 25)); // no edge between the merged columns
    EXPECT_TRUE(IsDark(page, 60, 40));  // bottom edge
}

TEST(KElementDraw, InverseTextWithoutBackgroundIsWhiteOnBlack) {
    KLabel text;
    text.x = 20;
    text.y = 20;
    text.width = 300;
    text.height = 40;
    text.text = u"HELLO"_qs;
    text.font.lfHeight = 32;
    text.font.setFaceName(u"Arial");
    text.textColor = 0;
    text.backgroundColor = -1;
    text.inverse = true;
    const QImage page = DrawOne(text);
    // The measured text box is black over the element height; the glyphs are white in it.
    EXPECT_TRUE(IsDark(page, 22, 58));
    EXPECT_FALSE(IsDark(page, 310, 40)); // beyond the text's own width
    const int dark = CountDark(page, QRect(20, 20, 60, 40));
    EXPECT_GT(dark, 0);
    EXPECT_LT(dark, 60 * 40);

    text.inverse = false;
    const QImage plain = DrawOne(text);
    EXPECT_FALSE(IsDark(plain, 22, 58));
    EXPECT_GT(CountDark(plain, QRect(20, 20, 100, 40)), 20);
}

TEST(KElementDraw, PictureAndAllocationLimit) {
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(red.save(&buffer, "PNG"));
    KImage image;
    image.x = 10;
    image.y = 10;
    image.width = 40;
    image.height = 20;
    image.pictureToPrint = png;
    const QImage page = DrawOne(image, 100, 100);
    EXPECT_EQ(page.pixel(45, 25), qRgb(255, 0, 0));
    EXPECT_EQ(page.pixel(55, 25), qRgb(255, 255, 255));

    // A PNG header announcing 60000 x 60000 pixels is refused by Qt's allocation limit.
    QByteArray huge = png;
    const char dims[8] = {0, 0, '\xEA', '\x60', 0, 0, '\xEA', '\x60'};
    huge.replace(16, 8, QByteArray(dims, 8));
    const uint32_t crc = Crc32(huge.mid(12, 17)); // IHDR type and data
    for (int i = 0; i < 4; ++i)
        huge[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
    image.pictureToPrint = huge;
    const QImage untouched = DrawOne(image, 100, 100);
    EXPECT_EQ(CountDark(untouched, untouched.rect()), 0);

    // A valid picture above the limit prints reduced: its black square fills the middle of
    // the box (10..50 x 10..30), as the control's does.
    for (int side : {3000, 8000}) {
        SCOPED_TRACE(side);
        image.pictureToPrint = testsupport::SquarePng(side);
        const QImage page = DrawOne(image, 100, 100);
        EXPECT_EQ(CountDark(page, QRect(21, 16, 18, 8)), 18 * 8);
        EXPECT_EQ(CountDark(page, page.rect()), CountDark(page, QRect(19, 14, 22, 12)));
    }

    // Hostile pictures end with something bounded: a 30000-pixel bomb, a 100000-pixel header
    // over the data of a small picture, the 8000-pixel one cut in half.
    const QByteArray& big = testsupport::SquarePng(8000);
    QByteArray bomb;
    {
        QImage white(30000, 30000, QImage::Format_Mono);
        white.fill(0);
        QBuffer out(&bomb);
        out.open(QIODevice::WriteOnly);
        ASSERT_TRUE(white.save(&out, "PNG"));
    }
    QByteArray declared = testsupport::SquarePng(3000);
    const char side100k[8] = {0, 1, '\x86', '\xA0', 0, 1, '\x86', '\xA0'};
    declared.replace(16, 8, QByteArray(side100k, 8));
    const uint32_t declaredCrc = Crc32(declared.mid(12, 17));
    for (int i = 0; i < 4; ++i)
        declared[29 + i] = static_cast<char>(declaredCrc >> (24 - 8 * i));
    for (const QByteArray& hostile : {bomb, declared, big.left(big.size() / 2)}) {
        const QImage decoded = DecodePicture(hostile);
        EXPECT_LE(decoded.width(), 4096);
        EXPECT_LE(decoded.height(), 4096);
        image.pictureToPrint = hostile;
        DrawOne(image, 100, 100);
    }
}

TEST(KElementDraw, PaperWithRoundCorners) {
    KPaper paper;
    paper.labelWidth = 100;
    paper.labelHeight = 60;
    paper.backgroundColor = 0xFF0000; // blue
    paper.cornerRadius = 10;
    const QImage page = DrawOne(paper, 120, 80);
    EXPECT_EQ(page.pixel(0, 0), qRgb(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(page.pixel(50, 30), qRgb(0, 0, 255));
    EXPECT_EQ(page.pixel(110, 30), qRgb(255, 255, 255));
}

TEST(KElementDraw, PathScalesItsBoundsToTheElement) {
    KPath path;
    path.x = 10;
    path.y = 10;
    path.width = 50;
    path.height = 30;
    path.fillColor = 0;
    path.points = {{0, 0, 0}, {1, 10, 0}, {1, 10, 10}, {0x81, 0, 10}};
    const QImage page = DrawOne(path, 100, 100);
    EXPECT_TRUE(IsDark(page, 12, 12));
    EXPECT_TRUE(IsDark(page, 57, 37));
    EXPECT_FALSE(IsDark(page, 62, 20));
    EXPECT_FALSE(IsDark(page, 20, 42));
}

TEST(KElementDraw, BarcodesWithoutSettingsGiveNoBitmap) {
    KBarcode code;
    code.content = u"123"_qs;
    code.moduleWidth = 2;
    code.barHeight = 50;
    EXPECT_TRUE(code.CreateBitmap().isNull()); // no symbology
    code.symbology = u"Code 128"_qs;
    code.moduleWidth = 0;
    EXPECT_TRUE(code.CreateBitmap().isNull());
    KBarcode2D qr;
    qr.symbology = u"QR Code"_qs;
    qr.moduleWidth = qr.moduleHeight = 4;
    EXPECT_TRUE(qr.CreateBitmap().isNull()); // no content
    EXPECT_EQ(CountDark(DrawOne(qr), QRect(0, 0, 400, 400)), 0);
}

TEST(KElementDraw, BarcodesDecodeAtEveryRightAngle) {
    KBarcode code;
    code.symbology = u"Code 128"_qs;
    code.content = u"PRINT-42"_qs;
    code.moduleWidth = 2;
    code.barHeight = 60;
    code.showText = true;
    code.textAlign = 1;
    code.x = code.y = 250;
    KBarcode2D qr;
    qr.symbology = u"QR Code"_qs;
    qr.content = u"标签 label 42"_qs;
    qr.moduleWidth = qr.moduleHeight = 4;
    qr.qrErrorLevel = 1;
    qr.qrMask = -1;
    qr.x = qr.y = 250;
    ASSERT_FALSE(code.CreateBitmap().isNull());
    ASSERT_FALSE(qr.CreateBitmap().isNull());
    for (int rotation : {0, 90, 180, 270}) {
        SCOPED_TRACE(rotation);
        code.rotation = qr.rotation = rotation;
        const auto linear =
            testsupport::DecodeImage(RotatedBack(DrawOne(code, 500, 500), rotation), "Code128");
        EXPECT_TRUE(linear.ok);
        EXPECT_EQ(linear.text, "PRINT-42");
        const auto square =
            testsupport::DecodeImage(RotatedBack(DrawOne(qr, 500, 500), rotation), "QRCode");
        EXPECT_TRUE(square.ok);
        EXPECT_EQ(square.text, "标签 label 42");
    }
}

TEST(KElementDraw, FixedSizeStretchesTheBitmap) {
    KBarcode2D qr;
    qr.symbology = u"QR Code"_qs;
    qr.content = u"A"_qs;
    qr.moduleWidth = qr.moduleHeight = 2;
    qr.x = qr.y = 10;
    qr.width = qr.height = 300;
    const QImage natural = qr.CreateBitmap();
    ASSERT_FALSE(natural.isNull());
    ASSERT_LT(natural.width(), 100);
    // Without a fixed size the box is ignored.
    EXPECT_EQ(CountDark(DrawOne(qr), QRect(150, 150, 150, 150)), 0);
    qr.fixedSize = true;
    const QImage page = DrawOne(qr);
    EXPECT_GT(CountDark(page, QRect(150, 150, 150, 150)), 0);
    EXPECT_TRUE(testsupport::DecodeImage(page, "QRCode").ok);
}

TEST(KElementDraw, WordArtStyles) {
    KWordArt art;
    art.x = 20;
    art.y = 20;
    art.width = 300;
    art.height = 100;
    art.text = u"WORD"_qs;
    art.font.lfHeight = 40;
    art.font.setFaceName(u"Arial");
    art.arcAngle = 20;
    art.outlineWidth = 1;
    // Stretched to the box: ink reaches both ends and both edges of it.
    const QImage stretched = DrawOne(art);
    EXPECT_GT(CountDark(stretched, QRect(20, 20, 10, 100)), 0);
    EXPECT_GT(CountDark(stretched, QRect(310, 20, 10, 100)), 0);
    EXPECT_EQ(CountDark(stretched, QRect(0, 125, 400, 275)), 0);
    const int filled = CountDark(stretched, stretched.rect());
    // The glyphs for the encoders fill the box, relative to its corner.
    const QRectF glyphs = art.BuildGlyphs().boundingRect();
    EXPECT_NEAR(glyphs.left(), 0, 0.5);
    EXPECT_NEAR(glyphs.top(), 0, 0.5);
    EXPECT_NEAR(glyphs.width(), 300, 0.5);
    EXPECT_NEAR(glyphs.height(), 100, 0.5);
    art.hollow = true;
    const int hollow = CountDark(DrawOne(art), stretched.rect());
    EXPECT_GT(hollow, 0);
    EXPECT_LT(hollow, filled);
    art.hollow = false;
    for (int style : {1, 2, 3, 4, 5, 6, 7}) {
        SCOPED_TRACE(style);
        art.warpStyle = style;
        EXPECT_GT(CountDark(DrawOne(art), stretched.rect()), 0);
    }
    // A flat arch (height 0) has a straight curve; drawing it ends.
    art.warpStyle = 6;
    art.height = 0;
    DrawOne(art);
    art.text.clear();
    EXPECT_EQ(CountDark(DrawOne(art), stretched.rect()), 0);
}

TEST(KElementDraw, TextLayouts) {
    KLabel text;
    text.x = 50;
    text.y = 50;
    text.width = 300;
    text.height = 200;
    text.text = u"AB"_qs;
    text.font.lfHeight = 40;
    text.font.setFaceName(u"Arial");
    text.backgroundColor = -1;
    struct Case {
        bool singleLine, autoSize;
        int hAlign, vAlign;
        QRect inked, empty;
    } cases[] = {
        {true, false, 2, 2, QRect(250, 50, 100, 45), QRect(50, 50, 150, 200)}, // right, top
        {true, false, 1, 0, QRect(150, 50, 100, 45), QRect(50, 50, 80, 200)},  // centre
        {false, false, 1, 2, QRect(150, 200, 100, 50), QRect(50, 50, 300, 120)},
        {false, false, 2, 1, QRect(250, 120, 100, 60), QRect(50, 50, 150, 60)},
        {true, true, 2, 2, QRect(50, 50, 80, 45), QRect(150, 50, 200, 200)}, // auto: left, top
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.singleLine) + std::to_string(c.autoSize) +
                     std::to_string(c.hAlign) + std::to_string(c.vAlign));
        text.singleLine = c.singleLine;
        text.autoSize = c.autoSize;
        text.hAlign = c.hAlign;
        text.vAlign = c.vAlign;
        const QImage page = DrawOne(text);
        EXPECT_GT(CountDark(page, c.inked), 0);
        EXPECT_EQ(CountDark(page, c.empty), 0);
    }
    // A box text is clipped to its box; the auto-size text is not.
    text.text = u"WWWWWWWWWWWWWWWWWWWW"_qs;
    text.singleLine = true;
    text.autoSize = false;
    text.hAlign = 0;
    EXPECT_EQ(CountDark(DrawOne(text), QRect(351, 40, 49, 60)), 0);
    text.autoSize = true;
    EXPECT_GT(CountDark(DrawOne(text), QRect(351, 40, 49, 60)), 0);
}
