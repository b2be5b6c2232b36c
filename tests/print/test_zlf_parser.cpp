#include "print/ZLFParser.h"
#include "tests/print/ZlfTestBuilder.h"

#include <functional>
#include <gtest/gtest.h>

using namespace vantrix;
using namespace zlftest;

namespace {

int ParseBytes(ZLFParser& parser, const QByteArray& bytes) {
    return parser.Parse(bytes.constData(), static_cast<int>(bytes.size()));
}

template <typename T> const T& As(const ZLFParser& parser, size_t index) {
    return dynamic_cast<const T&>(*parser.elements.at(index));
}

// Offset of record i in a file built with n records and no data-key text.
int RecordOffset(const QByteArray& bytes, int i) {
    const auto* d = reinterpret_cast<const uint8_t*>(bytes.constData()) + 208 + 8 * i;
    return d[0] | d[1] << 8 | d[2] << 16 | d[3] << 24;
}

} // namespace

TEST(ZLFParser, UnitsRoundingAndRotation) {
    EXPECT_EQ(TenthsFromHmm(1000), 100);
    EXPECT_EQ(DotsFromHmm(203, 1000), 80); // 79.92
    EXPECT_EQ(TenthsFromHmm(-15), -2);     // half away from zero
    EXPECT_EQ(TenthsFromHmm(15), 2);
    EXPECT_EQ(DotsFromHmm(203, -15), -1);
    EXPECT_EQ(DotsFromHmm(254, -25), -3);
    EXPECT_EQ(PaperDotsFromHmm(203, 5000), 400);
    EXPECT_EQ(PaperDotsFromHmm(INT32_MAX, INT32_MAX), INT32_MAX); // clamped, no overflow
    EXPECT_EQ(DotsFromHmm(INT32_MIN, INT32_MAX), INT32_MIN);
    for (auto [stored, normal] : std::vector<std::pair<int, int>>{{450, 90},
                                                                  {-90, 270},
                                                                  {-360, 0},
                                                                  {360, 0},
                                                                  {359, 359},
                                                                  {-1, 359},
                                                                  {0, 0},
                                                                  {INT32_MIN, 232}})
        EXPECT_EQ(NormalizeRotation(stored), normal) << stored;
}

TEST(ZLFParser, PaperBlock) {
    Builder b;
    b.paper = Paper{100, 200, 300,      400, 5000, 3000, 3,  2,          150,
                    250, 203, 0x123456, 80,  2,    -100, 50, u"ID-1"_qs, u"PPLA"_qs};
    ZLFParser parser;
    ASSERT_EQ(ParseBytes(parser, b.Build()), 0);
    const KPaper& p = parser.paper;
    EXPECT_EQ(p.dpi, 203);
    EXPECT_DOUBLE_EQ(p.dotsPerHmmX, 203 / 2540.0);
    EXPECT_DOUBLE_EQ(p.dotsPerPoint, 203 / 72.0);
    EXPECT_EQ((std::vector<int>{p.leftMarginTenths, p.topMarginTenths, p.rightMarginTenths,
                                p.bottomMarginTenths, p.labelWidthTenths, p.labelHeightTenths,
                                p.rowGapTenths, p.columnGapTenths}),
              (std::vector<int>{10, 20, 30, 40, 500, 300, 15, 25}));
    // Paper dots: integer product first, then rounded.
    EXPECT_EQ((std::vector<int>{p.leftMargin, p.topMargin, p.rightMargin, p.bottomMargin,
                                p.labelWidth, p.labelHeight, p.rowGap, p.columnGap}),
              (std::vector<int>{8, 16, 24, 32, 400, 240, 12, 20}));
    EXPECT_EQ(p.rows, 3);
    EXPECT_EQ(p.columns, 2);
    EXPECT_EQ(p.backgroundColor, 0x123456);
    EXPECT_EQ(p.cornerRadius, 80);
    EXPECT_EQ(p.backgroundPattern, 2);
    EXPECT_EQ(p.printOffsetX, -8);
    EXPECT_EQ(p.printOffsetY, 4);
    EXPECT_EQ(p.labelId, u"ID-1"_qs);
    EXPECT_EQ(p.printerLanguage, u"PPLA"_qs);
    EXPECT_TRUE(parser.elements.empty());

    // A newer version loads as an empty label and keeps the paper it had.
    Builder v7;
    v7.version = 7;
    v7.paper.dpi = 300;
    v7.Add(Line{});
    ASSERT_EQ(ParseBytes(parser, v7.Build()), 0);
    EXPECT_EQ(parser.paper.dpi, 203);
    EXPECT_TRUE(parser.elements.empty());
}

TEST(ZLFParser, ElementFields) {
    Builder b; // 203 DPI
    Line line;
    line.x1 = 1000;
    line.y1 = 500;
    line.x2 = -15;
    line.y2 = 100;
    line.pen = 30;
    line.color = 0xFF;
    line.dash = 2;
    Box box;
    box.x = 1000;
    box.rotation = 450;
    box.radius = 200;
    box.fill = 0x00FF00;
    Shape ellipse;
    ellipse.rotation = -90;
    Text text;
    text.x = 1000;
    text.y = 2000;
    text.font = Font(318, u"宋体");
    text.text = u"ab"_qs;
    text.dataKey = u"名字"_qs;
    text.hAlign = 2;
    text.rotation = -450;
    text.inverse = text.areaInverse = text.autoSize = true;
    text.singleLine = false;
    Barcode code;
    code.module = 3;
    code.barHeight = 1000;
    code.ratio = 2.5f;
    code.font = Font(12);
    code.symbology = u"EAN 13"_qs;
    code.text = u"123456789012"_qs;
    code.asGraphic = true;
    Code2D qr;
    qr.module = 5;
    qr.moduleHeight = 6;
    qr.level = 3;
    qr.version = 7;
    qr.mask = 2;
    qr.symbology = u"Data Matrix"_qs;
    qr.text = u"内容"_qs;
    qr.logo = QByteArray(10, 'L');
    Table table;
    table.x = 100;
    table.rowHeights = {500, 1000};
    table.columnWidths = {1000, 2000, 3000};
    table.cells = {{1, 2, 0}, {1, 1, 1}, {2, 1, 0}, {1, 1, 0}, {1, 1, 0}, {1, 1, 1}};
    Image image;
    image.picture = "PNGDATA";
    image.dataKey = u"pic"_qs;
    PathRec path;
    path.rotation = 720;
    WordArt art;
    art.style = 6;
    art.outline = 100;
    art.font = Font(500);
    b.Add(line).Add(box).AddShape(2, ellipse).Add(text).Add(code).Add(qr).Add(table);
    b.Add(image).Add(path).Add(art);
    ZLFParser parser;
    ASSERT_EQ(ParseBytes(parser, b.Build()), 0);
    ASSERT_EQ(parser.elements.size(), 10u);

    const auto& l = As<KLine>(parser, 0);
    EXPECT_EQ((std::vector<int>{l.x1Tenths, l.y1Tenths, l.x2Tenths, l.y2Tenths, l.penWidthTenths}),
              (std::vector<int>{100, 50, -2, 10, 3}));
    EXPECT_EQ((std::vector<int>{l.x1, l.y1, l.x2, l.y2, l.penWidth}),
              (std::vector<int>{80, 40, -1, 8, 2}));
    EXPECT_EQ(l.dashStyle, 2);
    Rect r;
    l.GetBounds(r);
    EXPECT_EQ(r, (Rect{-1, 8, 80, 40}));
    l.GetOriginalBounds(r);
    EXPECT_EQ(r, (Rect{-2, 10, 100, 50}));

    const auto& bx = As<KBox>(parser, 1);
    EXPECT_EQ(bx.rotation, 90);
    EXPECT_EQ(bx.cornerRadius, 16);
    EXPECT_EQ(bx.cornerRadiusTenths, 20);
    EXPECT_EQ(bx.fillColor, 0x00FF00);
    EXPECT_EQ(As<KEllipse>(parser, 2).rotation, 270);
    EXPECT_EQ(As<KEllipse>(parser, 2).GetType(), kTypeEllipse);

    const auto& t = As<KLabel>(parser, 3);
    EXPECT_EQ(t.x, 80);
    EXPECT_EQ(t.y, 160);
    EXPECT_EQ(t.font.lfHeight, 25); // 318 hundredths in dots
    EXPECT_EQ(t.fontHeightTenths, 32);
    EXPECT_EQ(t.font.faceName(), u"宋体");
    EXPECT_EQ(t.text, u"ab"_qs);
    EXPECT_EQ(t.designedText, u"ab"_qs);
    EXPECT_EQ(t.dataKey, u"名字"_qs);
    EXPECT_EQ(t.hAlign, 2);
    EXPECT_EQ(t.rotation, 270);
    EXPECT_TRUE(t.inverse && t.areaInverse && t.autoSize && !t.singleLine && !t.formatString);

    const auto& c = As<KBarcode>(parser, 4);
    EXPECT_EQ(c.moduleWidth, 3); // dots, as stored
    EXPECT_EQ(c.barHeight, 80);
    EXPECT_FLOAT_EQ(c.wideRatio, 2.5f);
    EXPECT_EQ(c.textFont.lfHeight, 12); // the size step, unchanged
    EXPECT_EQ(c.symbology, u"EAN 13"_qs);
    EXPECT_EQ(c.content, u"123456789012"_qs);
    EXPECT_TRUE(c.printAsGraphic && c.showText && !c.customFont);
    EXPECT_EQ(c.textAlign, 1);

    const auto& q = As<KBarcode2D>(parser, 5);
    EXPECT_EQ(
        (std::vector<int>{q.moduleWidth, q.moduleHeight, q.qrErrorLevel, q.qrVersion, q.qrMask}),
        (std::vector<int>{5, 6, 3, 7, 2}));
    EXPECT_EQ(q.symbology, u"Data Matrix"_qs);
    EXPECT_EQ(q.content, u"内容"_qs);
    EXPECT_TRUE(q.qrAutoExtent);

    const auto& tb = As<KTable>(parser, 6);
    EXPECT_EQ(tb.rows, 2);
    EXPECT_EQ(tb.columns, 3);
    EXPECT_EQ(tb.rowHeights, (std::vector<int>{40, 80}));
    EXPECT_EQ(tb.columnWidths, (std::vector<int>{80, 160, 240}));
    EXPECT_EQ(tb.columnWidthsTenths, (std::vector<int>{100, 200, 300}));
    tb.GetBounds(r);
    EXPECT_EQ(r, (Rect{8, 0, 488, 120}));
    tb.GetOriginalBounds(r);
    EXPECT_EQ(r, (Rect{10, 0, 610, 150}));
    EXPECT_EQ(tb.CellWidth(0, 0), 240);
    EXPECT_EQ(tb.CellHeight(0, 2), 120);
    EXPECT_TRUE(tb.cells[1].hidden);

    const auto& im = As<KImage>(parser, 7);
    EXPECT_EQ(im.designedPicture, QByteArray("PNGDATA"));
    EXPECT_EQ(im.pictureToPrint, QByteArray("PNGDATA"));
    EXPECT_EQ(im.dataKey, u"pic"_qs);

    const auto& p = As<KPath>(parser, 8);
    EXPECT_EQ(p.rotation, 0);
    ASSERT_EQ(p.points.size(), 4u);
    EXPECT_EQ(p.points[3].type, 0x81);
    EXPECT_FLOAT_EQ(p.points[1].x, 10.0f);

    const auto& w = As<KWordArt>(parser, 9);
    EXPECT_EQ(w.warpStyle, 6);
    EXPECT_EQ(w.outlineWidth, 8);
    EXPECT_EQ(w.font.lfHeight, 40);
    EXPECT_EQ(w.text, u"ART"_qs);
}

TEST(ZLFParser, OffsetMovesDotsOnly) {
    Builder b;
    b.Add(Line{}).Add(Table{}).Add(Text{});
    ZLFParser parser;
    ASSERT_EQ(ParseBytes(parser, b.Build()), 0);
    for (auto& e : parser.elements) {
        Rect before, after, original;
        e->GetBounds(before);
        e->GetOriginalBounds(original);
        e->Offset(7, -3);
        e->GetBounds(after);
        Rect expected = before;
        expected.Offset(7, -3);
        EXPECT_EQ(after, expected);
        Rect originalAfter;
        e->GetOriginalBounds(originalAfter);
        EXPECT_EQ(originalAfter, original);
        // Moving back restores the position, even across the int range.
        e->Offset(INT32_MAX, INT32_MIN);
        e->Offset(-INT32_MAX, INT32_MIN);
        e->Offset(-7, 3);
        e->GetBounds(after);
        EXPECT_EQ(after, before);
    }
}

TEST(ZLFParser, FileSizes) {
    Builder empty;
    EXPECT_EQ(empty.Build().size(), 208);
    ZLFParser parser;
    EXPECT_EQ(ParseBytes(parser, empty.Build()), 0);
    Builder one;
    one.Add(Line{});
    const QByteArray bytes = one.Build();
    EXPECT_EQ(bytes.size(), 272);
    EXPECT_EQ(RecordOffset(bytes, 0), 216);
    EXPECT_EQ(ParseBytes(parser, bytes), 0);
    EXPECT_EQ(parser.elements.size(), 1u);
    // A data-key text is skipped by its length.
    Builder keyed;
    keyed.dataKeyText = QByteArray("[ \"a\" ]\n", 9);
    keyed.Add(Line{});
    EXPECT_EQ(ParseBytes(parser, keyed.Build()), 0);
    EXPECT_EQ(parser.elements.size(), 1u);
}

// Each mutation of a valid label and the result Parse must give; a refused label leaves nothing.
TEST(ZLFParser, CorruptLabels) {
    Builder base;
    Text text;
    text.text = u"hello"_qs;
    base.Add(Line{}).Add(text).Add(Table{}).Add(PathRec{});
    Image image;
    image.picture = "abc";
    base.Add(image);
    Code2D qr;
    qr.text = u"x"_qs;
    base.Add(qr);
    const QByteArray good = base.Build();
    const int txt = RecordOffset(good, 1), tbl = RecordOffset(good, 2), pth = RecordOffset(good, 3),
              img = RecordOffset(good, 4), code = RecordOffset(good, 5);
    auto set32 = [](QByteArray& b, int at, int32_t v) { Put32(b, at, v); };

    struct Case {
        const char* name;
        std::function<void(QByteArray&)> mutate;
        int result;
        size_t elements;
    } cases[] = {
        {"valid", [](QByteArray&) {}, 0, 6},
        {"short", [](QByteArray& b) { b.truncate(100); }, -1, 0},
        {"short header with matching size",
         [&](QByteArray& b) {
             b.truncate(150);
             set32(b, 4, 150);
         },
         -1, 0},
        {"tag", [](QByteArray& b) { b[2] = 'G'; }, -1, 0},
        {"size field", [&](QByteArray& b) { set32(b, 4, b.size() + 1); }, -1, 0},
        {"one byte more", [](QByteArray& b) { b.append('\0'); }, -1, 0},
        {"version 5", [&](QByteArray& b) { set32(b, 8, 5); }, -2, 0},
        {"version 7", [&](QByteArray& b) { set32(b, 8, 7); }, 0, 0},
        {"negative count", [&](QByteArray& b) { set32(b, 172, -5); }, 0, 0},
        {"count past the end", [&](QByteArray& b) { set32(b, 172, 0x7FFFFFFF); }, -1, 0},
        {"data key past the end", [&](QByteArray& b) { set32(b, 176, 0x7FFFFFF0); }, -1, 0},
        {"negative data key length", [&](QByteArray& b) { set32(b, 176, -8); }, 0, 6},
        {"record offset past the end", [&](QByteArray& b) { set32(b, 208, b.size() - 10); }, -1, 0},
        {"record offset wraps", [&](QByteArray& b) { set32(b, 208, -4); }, -1, 0},
        {"unknown type", [&](QByteArray& b) { set32(b, 212, 12); }, 0, 5},
        {"unknown type, wild offset",
         [&](QByteArray& b) {
             set32(b, 212, 0);
             set32(b, 208, -1);
         },
         0, 5},
        {"text length past the end", [&](QByteArray& b) { set32(b, txt + 188, 0x7FFFFFFF); }, -1,
         0},
        {"negative text length", [&](QByteArray& b) { set32(b, txt + 188, -1); }, -1, 0},
        {"text without its NUL", [&](QByteArray& b) { set32(b, txt + 188, 5); }, 0, 6},
        {"negative rows", [&](QByteArray& b) { set32(b, tbl + 16, -2); }, -1, 0},
        {"huge table", [&](QByteArray& b) { set32(b, tbl + 16, 0x10000); }, -1, 0},
        {"rows times columns wraps 32 bits",
         [&](QByteArray& b) {
             set32(b, tbl + 16, 0x10000);
             set32(b, tbl + 20, 0x10000);
         },
         -1, 0},
        {"path points past the end", [&](QByteArray& b) { set32(b, pth + 32, 0x7FFFFFFF); }, -1, 0},
        {"path without points", [&](QByteArray& b) { set32(b, pth + 32, 0); }, 0, 5},
        {"negative point count", [&](QByteArray& b) { set32(b, pth + 32, -3); }, 0, 5},
        {"picture past the end", [&](QByteArray& b) { set32(b, img + 24, 0x7FFFFFFF); }, -1, 0},
        {"negative picture size", [&](QByteArray& b) { set32(b, img + 24, INT32_MIN); }, -1, 0},
        {"2D content past the end", [&](QByteArray& b) { set32(b, code + 144, 1000); }, -1, 0},
        {"logo size is not read", [&](QByteArray& b) { set32(b, code + 148, -1); }, 0, 6},
        {"last record cut",
         [&](QByteArray& b) {
             b.truncate(b.size() - 1);
             set32(b, 4, b.size());
         },
         -1, 0},
        {"fixed field without NUL",
         [&](QByteArray& b) {
             for (int i = 0; i < 52; ++i)
                 b[txt + 136 + i] = 'k';
         },
         0, 6},
        {"invalid UTF-8",
         [&](QByteArray& b) {
             b[txt + 212] = '\xFF';
             b[txt + 213] = '\xC0';
         },
         0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = good;
        c.mutate(bytes);
        ZLFParser parser;
        ASSERT_EQ(ParseBytes(parser, good), 0); // a loaded label that a bad one must clear
        EXPECT_EQ(ParseBytes(parser, bytes), c.result);
        EXPECT_EQ(parser.elements.size(), c.elements);
        if (c.result != 0) {
            EXPECT_TRUE(parser.keyFields.empty());
        }
    }
}

TEST(ZLFParser, EntriesSharingOneLargeRecordAreRefused) {
    // A small file whose table points many times at one big record must not multiply it in
    // memory.
    Builder b;
    Table big;
    big.rowHeights.assign(100, 10);
    big.columnWidths.assign(100, 10);
    b.Add(big);
    for (int i = 0; i < 200; ++i)
        b.Add(Line{});
    QByteArray bytes = b.Build();
    const int tableRecord = RecordOffset(bytes, 0);
    for (int i = 1; i <= 200; ++i)
        Put32(bytes, 208 + 8 * i, tableRecord), Put32(bytes, 212 + 8 * i, 5);
    ZLFParser parser;
    EXPECT_EQ(ParseBytes(parser, bytes), -1);
    EXPECT_TRUE(parser.elements.empty());
}
