// PPLB graphics: every PCX download is cut out of the stream by the byte count of its "GM"
// command, decoded with pcxtoppm, and barcodes in it read back with zxing-cpp.

#include "print/PPLBEncoder.h"
#include "tests/common/ZxingOracle.h"
#include "tests/print/PplTestUtil.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>
#include <memory>

using namespace vantrix;
using ppltest::ToString;

namespace {

struct Download {
    std::string name;
    std::string pcx;
};

struct Page {
    bool ok = false;
    std::vector<Download> downloads;
    std::vector<std::string> body; // quantity left off
};

Page ParsePage(const std::string& s) {
    Page page;
    const std::string head = "N\r\nD8\r\nGK*\r\n";
    size_t at = s.find(head);
    if (at == std::string::npos)
        return page;
    at += head.size();
    while (s.compare(at, 3, "GM\"") == 0) {
        const size_t close = s.find('"', at + 3);
        const size_t lf = s.find('\n', at);
        if (close == std::string::npos || lf == std::string::npos || lf < close)
            return page;
        Download d;
        d.name = s.substr(at + 3, close - at - 3);
        const std::string count = s.substr(close + 1, lf - close - 1);
        if (count.empty() || count.find_first_not_of("0123456789") != std::string::npos)
            return page;
        const size_t length = std::stoul(count);
        if (lf + 1 + length > s.size())
            return page;
        d.pcx = s.substr(lf + 1, length);
        // The count covers exactly one whole image.
        if (ppltest::PcxLength(d.pcx, 0) != length)
            return page;
        page.downloads.push_back(d);
        at = lf + 1 + length;
    }
    page.body = ppltest::SplitCrLf(s.substr(at));
    if (page.body.empty())
        return page;
    page.body.pop_back();
    page.ok = true;
    return page;
}

std::unique_ptr<KPaper> Paper() {
    auto paper = std::make_unique<KPaper>();
    paper->labelWidth = 800;
    paper->labelHeight = 400;
    paper->dpi = 203;
    return paper;
}

template <typename Encode> Page EncodePage(Encode&& encode) {
    PPLBEncoder encoder(1);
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
    font.lfWeight = FW_BOLD;
    font.setFaceName(u"宋体");
    return font;
}

std::unique_ptr<KLine> Line(int x1, int y1, int x2, int y2) {
    auto line = std::make_unique<KLine>();
    line->x1 = x1;
    line->y1 = y1;
    line->x2 = x2;
    line->y2 = y2;
    line->penWidth = 2;
    return line;
}

QByteArray PngOf(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height, Qt::black);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

TEST(PplbGraphics, EveryDownloadDecodesAndIsPlacedByName) {
    auto text = std::make_unique<KLabel>();
    text->x = 16;
    text->y = 24;
    text->width = 240;
    text->height = 48;
    text->font = Font(40);
    text->text = QString::fromUtf8("标签 PPLB");
    text->inverse = true;
    text->areaInverse = true;
    auto rounded = std::make_unique<KBox>();
    rounded->x = 300;
    rounded->y = 20;
    rounded->width = 160;
    rounded->height = 80;
    rounded->penWidth = 3;
    rounded->cornerRadius = 12;
    rounded->fillColor = 0;
    auto ellipse = std::make_unique<KEllipse>();
    ellipse->x = 500;
    ellipse->y = 20;
    ellipse->width = 120;
    ellipse->height = 60;
    ellipse->penWidth = 2;
    ellipse->dashStyle = 2;
    auto diamond = std::make_unique<KDiamond>();
    diamond->x = 16;
    diamond->y = 120;
    diamond->width = 81;
    diamond->height = 41;
    diamond->penWidth = 2;
    auto path = std::make_unique<KPath>();
    path->x = 120;
    path->y = 120;
    path->width = 64;
    path->height = 64;
    path->points = {{0, 0, 0}, {1, 10, 0}, {1 | 0x80, 0, 10}};
    auto image = std::make_unique<KImage>();
    image->x = 200;
    image->y = 120;
    image->width = 72;
    image->height = 56;
    image->pictureToPrint = PngOf(36, 28);
    auto art = std::make_unique<KWordArt>();
    art->x = 300;
    art->y = 120;
    art->width = 240;
    art->height = 64;
    art->font = Font(48);
    art->text = "ARC";
    art->warpStyle = 7;
    auto slanted = Line(600, 200, 700, 150);
    auto dashed = Line(20, 300, 420, 300);
    dashed->penWidth = 3;
    dashed->dashStyle = 1;

    const Page page = EncodePage([&](PPLBEncoder& e) {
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
    const char* places[] = {"16,24",   "300,20",  "500,20",  "16,120", "120,120",
                            "200,120", "300,120", "600,150", "20,300"};
    const QSize sizes[] = {{240, 48}, {160, 80}, {120, 60}, {81, 41}, {64, 64},
                           {72, 56},  {240, 64}, {100, 50}, {400, 3}};
    ASSERT_EQ(page.body.size(), 9u);
    for (size_t i = 0; i < page.downloads.size(); ++i) {
        const std::string name = "IMG" + std::to_string(i + 1);
        EXPECT_EQ(page.downloads[i].name, name);
        EXPECT_EQ(page.body[i], "GG" + std::string(places[i]) + ",\"" + name + "\"");
        const QImage decoded = ppltest::DecodePcx(page.downloads[i].pcx);
        ASSERT_FALSE(decoded.isNull()) << name;
        EXPECT_EQ(decoded.size(), sizes[i]) << name;
        const int dark = ppltest::CountDark(decoded);
        EXPECT_GT(dark, 0) << name;
        EXPECT_LT(dark, decoded.width() * decoded.height()) << name;
    }
    // Area-inverse text prints its whole box black around white glyphs.
    const QImage inverse = ppltest::DecodePcx(page.downloads[0].pcx);
    EXPECT_GT(ppltest::CountDark(inverse), inverse.width() * inverse.height() / 2);
}

TEST(PplbGraphics, RotationOffsetMovesThePlacement) {
    struct Case {
        int rotation;
        QSize size;
        const char* place; // (200, 150) plus the offset
    };
    // Placed so that every turn stays inside the label.
    for (const Case& c :
         {Case{90, {60, 120}, "GG140,150,\"IMG1\""}, Case{180, {120, 60}, "GG80,90,\"IMG1\""},
          Case{270, {60, 120}, "GG200,30,\"IMG1\""}}) {
        KEllipse ellipse;
        ellipse.x = 200;
        ellipse.y = 150;
        ellipse.width = 120;
        ellipse.height = 60;
        ellipse.penWidth = 4;
        ellipse.rotation = c.rotation;
        const Page page = EncodePage([&](PPLBEncoder& e) { e.EncodeEllipse(&ellipse); });
        ASSERT_TRUE(page.ok);
        ASSERT_EQ(page.downloads.size(), 1u);
        EXPECT_EQ(ppltest::DecodePcx(page.downloads[0].pcx).size(), c.size) << c.rotation;
        EXPECT_EQ(page.body, std::vector<std::string>{c.place}) << c.rotation;
    }
}

TEST(PplbGraphics, GraphicBarcodesReadBack) {
    struct Case {
        const char* symbology;
        const char* content;
        const char* format;
        const char* read;
        bool printAsGraphic;
        int rotation;
        bool native; // a native command instead
    };
    const Case cases[] = {
        {"Code 128", "PPLB-128", "Code128", "PPLB-128", true, 0, false},
        {"EAN 13", "690123456789", "EAN13", "6901234567892", true, 270, false},
        {"Code 11", "123-45", nullptr, nullptr, true, 0, false},
        {"Code 39", "SLANT", nullptr, nullptr, false, 45, false},
        {"Code 39", "NATIVE", nullptr, nullptr, false, 180, true},
    };
    for (const Case& c : cases) {
        auto code = std::make_unique<KBarcode>();
        // Turned by 180 degrees the code lies left of and above its corner, by 270 above it:
        // room there.
        code->x = c.rotation == 180 ? 380 : 40;
        code->y = c.rotation == 270 || c.rotation == 180 ? 380 : 60;
        code->width = 300;
        code->height = 100;
        code->moduleWidth = 2;
        code->barHeight = 80;
        code->symbology = c.symbology;
        code->content = c.content;
        code->printAsGraphic = c.printAsGraphic;
        code->rotation = c.rotation;
        code->showText = true;
        const Page page = EncodePage([&](PPLBEncoder& e) { e.EncodeBarcode(code.get()); });
        ASSERT_TRUE(page.ok) << c.symbology;
        if (c.native) {
            EXPECT_TRUE(page.downloads.empty());
            ASSERT_EQ(page.body.size(), 1u);
            EXPECT_EQ(page.body[0].substr(0, 1), "B");
            continue;
        }
        ASSERT_EQ(page.downloads.size(), 1u) << c.symbology;
        const QImage decoded = ppltest::DecodePcx(page.downloads[0].pcx);
        ASSERT_FALSE(decoded.isNull()) << c.symbology;
        if (c.format) {
            const testsupport::Decoded read = testsupport::DecodeImage(decoded, c.format);
            EXPECT_TRUE(read.ok) << c.symbology;
            EXPECT_EQ(read.text, c.read) << c.symbology;
        }
        if (c.rotation == 0) {
            EXPECT_EQ(page.body, std::vector<std::string>{"GG40,60,\"IMG1\""});
        }
    }

    for (int rotation : {0, 90, 30}) {
        auto qr = std::make_unique<KBarcode2D>();
        qr->x = 500;
        qr->y = 100;
        qr->moduleWidth = 3;
        qr->moduleHeight = 3;
        qr->qrErrorLevel = 2;
        qr->qrAutoExtent = true;
        qr->symbology = "QR Code";
        qr->content = "https://example.com/\"q\"?a=\\1";
        qr->rotation = rotation;
        qr->printAsGraphic = rotation == 0;
        const Page page = EncodePage([&](PPLBEncoder& e) { e.EncodeBarcode2D(qr.get()); });
        ASSERT_TRUE(page.ok);
        ASSERT_EQ(page.downloads.size(), 1u) << rotation;
        const testsupport::Decoded read =
            testsupport::DecodeImage(ppltest::DecodePcx(page.downloads[0].pcx), "QRCode");
        EXPECT_TRUE(read.ok) << rotation;
        EXPECT_EQ(read.text, "https://example.com/\"q\"?a=\\1") << rotation;
    }
}

TEST(PplbGraphics, NamesRestartWithEveryPage) {
    PPLBEncoder encoder(2);
    KEllipse ellipse;
    ellipse.width = 20;
    ellipse.height = 20;
    ellipse.penWidth = 2;
    std::vector<char> out;
    for (int page = 0; page < 2; ++page) {
        encoder.BeginLabel(*Paper());
        encoder.EncodeEllipse(&ellipse);
        encoder.EncodeEllipse(&ellipse);
        encoder.EndLabel();
        encoder.GetOutput(out);
    }
    const Page page = ParsePage(ToString(out));
    ASSERT_TRUE(page.ok);
    ASSERT_EQ(page.downloads.size(), 2u);
    EXPECT_EQ(page.downloads[0].name, "IMG1");
    EXPECT_EQ(page.downloads[1].name, "IMG2");
    EXPECT_EQ(page.body, (std::vector<std::string>{"GG0,0,\"IMG1\"", "GG0,0,\"IMG2\""}));
    EXPECT_EQ(ToString(out).substr(out.size() - 4), "P2\r\n");
}
