// PPLA graphics: every PCX download is cut out of the set-up part by walking its own
// run-length data, decoded with pcxtoppm, and barcodes in it read back with zxing-cpp.

#include "print/PPLAEncoder.h"
#include "print/PPLBEncoder.h"
#include "tests/common/ZxingOracle.h"
#include "tests/print/PplTestUtil.h"

#include <cmath>
#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>
#include <memory>

using namespace vantrix;
using ppltest::ToString;

namespace {

constexpr int kLabelHeight = 400;

struct Download {
    std::string name;
    std::string pcx;
};

struct Page {
    bool ok = false;
    std::vector<Download> downloads;
    std::vector<std::string> body; // records before the quantity
};

// Splits a PPLA page into its downloads and body records.
Page ParsePage(const std::string& s) {
    Page page;
    const std::string head = "\x02xAG*\r\n\x02qB\r\n";
    size_t at = s.find(head);
    if (at == std::string::npos)
        return page;
    at += head.size();
    while (s.compare(at, 4, "\x02IAP") == 0) {
        const size_t cr = s.find('\r', at);
        if (cr == std::string::npos)
            return page;
        Download d;
        d.name = s.substr(at + 4, cr - at - 4);
        const size_t length = ppltest::PcxLength(s, cr + 1);
        if (length == 0)
            return page;
        d.pcx = s.substr(cr + 1, length);
        page.downloads.push_back(d);
        at = cr + 1 + length;
    }
    const std::string middle = "\x01"
                               "D\r\n\x02L\r\nH08\r\nD11\r\n";
    if (s.compare(at, middle.size(), middle) != 0)
        return page;
    page.body = ppltest::SplitCrLf(s.substr(at + middle.size()));
    if (page.body.size() < 3)
        return page;
    page.body.resize(page.body.size() - 3);
    page.ok = true;
    return page;
}

std::unique_ptr<KPaper> Paper() {
    auto paper = std::make_unique<KPaper>();
    paper->labelWidthTenths = 800;
    paper->labelHeightTenths = kLabelHeight;
    paper->dpi = 203;
    return paper;
}

template <typename Encode> Page EncodePage(Encode&& encode) {
    PPLAEncoder encoder(1);
    encoder.BeginLabel(*Paper());
    encode(encoder);
    encoder.EndLabel();
    std::vector<char> out;
    encoder.GetOutput(out);
    return ParsePage(ToString(out));
}

LogFontW Font(int height) {
    LogFontW font;
    font.lfHeight = height;
    font.lfWeight = FW_NORMAL;
    font.setFaceName(u"Arial");
    return font;
}

QByteArray PngOf(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(width / 4, height / 4, width / 2, height / 2, Qt::black);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

std::string FirstPcx(const Page& page) {
    return page.downloads.empty() ? std::string() : page.downloads.front().pcx;
}

} // namespace

TEST(PplaGraphics, EveryDownloadDecodesAndIsPlacedByName) {
    auto text = std::make_unique<KLabel>();
    text->xTenths = 20;
    text->yTenths = 20;
    text->widthTenths = 300;
    text->heightTenths = 60;
    text->fontHeightTenths = 50;
    text->font = Font(40);
    text->text = "PPLA text";
    auto rounded = std::make_unique<KBox>();
    rounded->xTenths = 400;
    rounded->yTenths = 20;
    rounded->widthTenths = 200;
    rounded->heightTenths = 100;
    rounded->penWidthTenths = 4;
    rounded->cornerRadiusTenths = 20;
    auto ellipse = std::make_unique<KEllipse>();
    ellipse->xTenths = 20;
    ellipse->yTenths = 120;
    ellipse->widthTenths = 150;
    ellipse->heightTenths = 80;
    ellipse->penWidthTenths = 3;
    ellipse->fillColor = 0;
    auto diamond = std::make_unique<KDiamond>();
    diamond->xTenths = 200;
    diamond->yTenths = 120;
    diamond->widthTenths = 101;
    diamond->heightTenths = 61;
    diamond->penWidthTenths = 2;
    diamond->dashStyle = 1;
    auto path = std::make_unique<KPath>();
    path->xTenths = 320;
    path->yTenths = 120;
    path->widthTenths = 80;
    path->heightTenths = 80;
    path->points = {{0, 0, 0}, {1, 100, 0}, {1 | 0x80, 50, 100}};
    auto image = std::make_unique<KImage>();
    image->xTenths = 420;
    image->yTenths = 120;
    image->widthTenths = 90;
    image->heightTenths = 70;
    image->pictureToPrint = PngOf(30, 20);
    auto art = std::make_unique<KWordArt>();
    art->xTenths = 20;
    art->yTenths = 220;
    art->widthTenths = 300;
    art->heightTenths = 80;
    art->fontHeightTenths = 60;
    art->font = Font(48);
    art->text = "ART";
    art->warpStyle = 6;
    auto slanted = std::make_unique<KLine>();
    slanted->x1Tenths = 600;
    slanted->y1Tenths = 200;
    slanted->x2Tenths = 700;
    slanted->y2Tenths = 300;
    slanted->penWidthTenths = 3;
    slanted->x1 = 480;
    slanted->y1 = 160;
    slanted->x2 = 560;
    slanted->y2 = 240;
    slanted->penWidth = 2;
    auto dashed = std::make_unique<KLine>();
    dashed->x1Tenths = dashed->x2Tenths = 750;
    dashed->y1Tenths = 50;
    dashed->y2Tenths = 350;
    dashed->penWidthTenths = 4;
    dashed->dashStyle = 3;

    const Page page = EncodePage([&](PPLAEncoder& e) {
        e.EncodeText(text.get());
        e.EncodeBox(rounded.get());
        e.EncodeEllipse(ellipse.get());
        e.EncodeDiamond(diamond.get());
        e.EncodePath(path.get());
        e.EncodeImage(image.get());
        e.EncodeWordArt(art.get());
        e.EncodeLine(slanted.get());
        e.EncodeLine(dashed.get());
    });
    ASSERT_TRUE(page.ok);
    ASSERT_EQ(page.downloads.size(), 9u);
    ASSERT_EQ(page.body.size(), 9u);
    struct Place {
        int column, rowAboveHeight; // row = H - rowAboveHeight - graphic height
    };
    const Place places[] = {{20, 20},   {400, 20},  {20, 120}, {200, 120},
                            {320, 120}, {420, 120}, {20, 220}};
    for (size_t i = 0; i < page.downloads.size(); ++i) {
        const Download& d = page.downloads[i];
        const std::string name = "IMG" + std::to_string(i + 1);
        EXPECT_EQ(d.name, name);
        const ppltest::PcxInfo info = ppltest::PcxHeader(d.pcx);
        const QImage decoded = ppltest::DecodePcx(d.pcx);
        ASSERT_FALSE(decoded.isNull()) << name;
        EXPECT_EQ(decoded.size(), QSize(info.width, info.height)) << name;
        EXPECT_GT(ppltest::CountDark(decoded), 0) << name;
        EXPECT_LT(ppltest::CountDark(decoded), info.width * info.height) << name;
        char expected[64];
        if (i < std::size(places)) {
            std::snprintf(expected, sizeof expected, "1Y11000%04d%04d%s",
                          kLabelHeight - places[i].rowAboveHeight - info.height, places[i].column,
                          name.c_str());
            EXPECT_EQ(page.body[i], expected);
        }
    }
    // Shapes and text are drawn one pixel a tenth, in their box.
    for (size_t i : {0, 1, 2, 3, 4, 5, 6}) {
        const ppltest::PcxInfo info = ppltest::PcxHeader(page.downloads[i].pcx);
        const int sizes[][2] = {{300, 60}, {200, 100}, {150, 80}, {101, 61},
                                {80, 80},  {90, 70},   {300, 80}};
        EXPECT_EQ(info.width, sizes[i][0]) << i;
        EXPECT_EQ(info.height, sizes[i][1]) << i;
    }
    // The slanted line: a box of its extent in dots, at its lowest tenths point.
    EXPECT_EQ(ppltest::PcxHeader(page.downloads[7].pcx).width, 80);
    EXPECT_EQ(page.body[7], "1Y1100001000600IMG8");
    // The dashed vertical line: thickness x length, at the line's bottom end.
    const ppltest::PcxInfo dash = ppltest::PcxHeader(page.downloads[8].pcx);
    EXPECT_EQ(dash.width, 4);
    EXPECT_EQ(dash.height, 300);
    EXPECT_EQ(page.body[8], "1Y1100000500750IMG9");
}

TEST(PplaGraphics, RotationOffsetMovesThePlacement) {
    struct Case {
        int rotation;
        int width, height;  // of the turned graphic
        const char* record; // column = 250 + ox, row = 400 - 200 - height - oy
    };
    // Placed so that every turn stays inside the label.
    for (const Case& c :
         {Case{90, 100, 200, "1Y1100000000150IMG1"}, Case{180, 200, 100, "1Y1100002000050IMG1"},
          Case{270, 100, 200, "1Y1100002000250IMG1"}}) {
        KBox box;
        box.xTenths = 250;
        box.yTenths = 200;
        box.widthTenths = 200;
        box.heightTenths = 100;
        box.penWidthTenths = 5;
        box.rotation = c.rotation;
        const Page page = EncodePage([&](PPLAEncoder& e) { e.EncodeBox(&box); });
        ASSERT_TRUE(page.ok);
        ASSERT_EQ(page.downloads.size(), 1u);
        const ppltest::PcxInfo info = ppltest::PcxHeader(FirstPcx(page));
        EXPECT_EQ(info.width, c.width) << c.rotation;
        EXPECT_EQ(info.height, c.height) << c.rotation;
        EXPECT_EQ(page.body, std::vector<std::string>{c.record}) << c.rotation;
        EXPECT_FALSE(ppltest::DecodePcx(FirstPcx(page)).isNull());
    }
}

TEST(PplaGraphics, GraphicBarcodesReadBack) {
    struct Case {
        const char* what;
        bool printAsGraphic;
        int rotation;
    };
    for (const Case& c : {Case{"as graphic", true, 0}, Case{"as graphic, turned", true, 90},
                          Case{"slanted", false, 30}}) {
        auto code = std::make_unique<KBarcode>();
        code->xTenths = 100;
        code->yTenths = 50;
        code->moduleWidth = 2;
        code->barHeight = 60;
        code->barHeightTenths = 75;
        code->symbology = "Code 128";
        code->content = "PPLA-128";
        code->printAsGraphic = c.printAsGraphic;
        code->rotation = c.rotation;
        const Page page = EncodePage([&](PPLAEncoder& e) { e.EncodeBarcode(code.get()); });
        ASSERT_TRUE(page.ok) << c.what;
        ASSERT_EQ(page.downloads.size(), 1u) << c.what;
        const QImage decoded = ppltest::DecodePcx(FirstPcx(page));
        ASSERT_FALSE(decoded.isNull()) << c.what;
        if (c.rotation % 90 == 0) {
            const testsupport::Decoded read = testsupport::DecodeImage(decoded, "Code128");
            EXPECT_TRUE(read.ok) << c.what;
            EXPECT_EQ(read.text, "PPLA-128") << c.what;
        }
        ASSERT_EQ(page.body.size(), 1u);
        EXPECT_EQ(page.body[0].substr(0, 7), "1Y11000");
    }

    auto qr = std::make_unique<KBarcode2D>();
    qr->xTenths = 300;
    qr->yTenths = 100;
    qr->moduleWidth = 4;
    qr->moduleHeight = 4;
    qr->qrErrorLevel = 1;
    qr->qrAutoExtent = true;
    qr->symbology = "QR Code";
    qr->content = QString::fromUtf8("标签 PPLA");
    for (int rotation : {45, 0}) {
        qr->rotation = rotation;
        qr->printAsGraphic = rotation == 0;
        const Page page = EncodePage([&](PPLAEncoder& e) { e.EncodeBarcode2D(qr.get()); });
        ASSERT_TRUE(page.ok);
        ASSERT_EQ(page.downloads.size(), 1u);
        const QImage decoded = ppltest::DecodePcx(FirstPcx(page));
        const testsupport::Decoded read = testsupport::DecodeImage(decoded, "QRCode");
        EXPECT_TRUE(read.ok) << rotation;
        EXPECT_EQ(read.text, "标签 PPLA") << rotation;
        const ppltest::PcxInfo info = ppltest::PcxHeader(FirstPcx(page));
        if (rotation == 0) {
            // The graphic is in dots at 203 dpi; rows are tenths.
            char expected[64];
            std::snprintf(expected, sizeof expected, "1Y11000%04d0300IMG1",
                          kLabelHeight - 100 -
                              static_cast<int>(std::lround(info.height * 254.0 / 203)));
            EXPECT_EQ(page.body, std::vector<std::string>{expected});
        }
    }
}

TEST(PplaGraphics, TextAndWordArtUseTheirHeightInTenths) {
    // Drawn at one pixel a tenth, PPLA text and word art match PPLB graphics whose dot sizes
    // are those tenths, and not the element's own font height in dots.
    auto art = std::make_unique<KWordArt>();
    art->widthTenths = 400;
    art->heightTenths = 200;
    art->outlineWidthTenths = 3;
    art->fontHeightTenths = 70;
    art->font = Font(56);
    art->text = "WAVE";
    art->warpStyle = 1;
    art->arcAngle = 20;
    art->hollow = true;
    auto artDots = std::make_unique<KWordArt>();
    artDots->width = 400;
    artDots->height = 200;
    artDots->outlineWidth = 3;
    artDots->font = Font(70);
    artDots->text = "WAVE";
    artDots->warpStyle = 1;
    artDots->arcAngle = 20;
    artDots->hollow = true;

    auto text = std::make_unique<KLabel>();
    text->widthTenths = 300;
    text->heightTenths = 90;
    text->fontHeightTenths = 60;
    text->font = Font(48);
    text->text = "Tenths";
    text->hAlign = 1;
    auto textDots = std::make_unique<KLabel>();
    textDots->width = 300;
    textDots->height = 90;
    textDots->font = Font(60);
    textDots->text = "Tenths";
    textDots->hAlign = 1;

    const Page page = EncodePage([&](PPLAEncoder& e) {
        e.EncodeWordArt(art.get());
        e.EncodeText(text.get());
    });
    ASSERT_TRUE(page.ok);
    ASSERT_EQ(page.downloads.size(), 2u);

    PPLBEncoder pplb(1);
    pplb.BeginLabel(*Paper());
    pplb.EncodeWordArt(artDots.get());
    pplb.EncodeText(textDots.get());
    std::vector<char> out;
    pplb.GetOutput(out);
    const std::string stream = ToString(out);
    const std::string artPcx = page.downloads[0].pcx, textPcx = page.downloads[1].pcx;
    EXPECT_NE(stream.find("GM\"IMG1\"" + std::to_string(artPcx.size()) + "\n" + artPcx),
              std::string::npos);
    EXPECT_NE(stream.find("GM\"IMG2\"" + std::to_string(textPcx.size()) + "\n" + textPcx),
              std::string::npos);
}

TEST(PplaGraphics, NothingToDrawWritesNothing) {
    KEllipse empty; // zero size
    KImage noPicture;
    noPicture.widthTenths = 10;
    noPicture.heightTenths = 10;
    KImage badPicture;
    badPicture.widthTenths = 10;
    badPicture.heightTenths = 10;
    badPicture.pictureToPrint = "not a picture";
    KLine dot; // both ends equal
    KBarcode noContent;
    noContent.symbology = "Code 128";
    noContent.printAsGraphic = true;
    noContent.moduleWidth = 2;
    noContent.barHeight = 50;
    const Page page = EncodePage([&](PPLAEncoder& e) {
        e.EncodeEllipse(&empty);
        e.EncodeImage(&noPicture);
        e.EncodeImage(&badPicture);
        e.EncodeLine(&dot);
        e.EncodeBarcode(&noContent);
        e.EncodeText(nullptr);
    });
    ASSERT_TRUE(page.ok);
    EXPECT_TRUE(page.downloads.empty());
    EXPECT_TRUE(page.body.empty());
}
