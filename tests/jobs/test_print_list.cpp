// The print list: items per page and copy, thumbnails with their records bound, the scroll
// bar layout and the record pictures.
#include "PrintDialogTestSupport.h"
#include "tests/common/LargePictures.h"
#include "tests/common/ZxingOracle.h"

#include "canvas/ui/BitmapDrawing.h"
#include "canvas/ui/UIHostWidget.h"
#include "jobs/UIBasePrint.h"

#include <QFontMetrics>
#include <QPainter>
#include <gtest/gtest.h>

using namespace vantrix;
using namespace printtest;

namespace {

// Hosts one UIBasePrint as the root of a 217 x 500 host. The host owns it, and list is a plain
// pointer that is valid only while host_ lives.
class PrintList : public ::testing::Test {
protected:
    void SetUp() override {
        host_.resize(217, 500);
        auto owned = std::make_unique<UIBasePrint>(&host_.Manager());
        list = owned.get();
        host_.SetRoot(std::move(owned));
    }
    // Loads in the order the list needs. The label comes first so paper.columns and paper.rows are
    // known; then the records are grouped into pages of columns x rows cells; then copies are set.
    // Layout runs last so sizes and the scroll bar match the new item count.
    void Load(const LabelLayout& layout, const std::string& json, int copies = 1) {
        const QByteArray label = MakeLabel(layout);
        ASSERT_EQ(list->LoadLabel(0, label.constData(), static_cast<int>(label.size())), 0);
        Json::Value records;
        std::string error;
        ASSERT_TRUE(ParsePrintData(json, records, error)) << error;
        std::vector<PrintDataPage> pages;
        GroupPrintRecords(records, list->paper.columns, list->paper.rows, pages);
        list->ClearPages();
        list->AppendPages(std::move(pages));
        list->SetCopies(copies);
        list->Layout();
    }
    // Builds a JSON array of count objects, with commas only between them: Records(2, f) gives
    // [{f(0)},{f(1)}], and count 0 gives [].
    static std::string Records(int count, const std::function<std::string(int)>& member) {
        std::string json = "[";
        for (int i = 0; i < count; ++i)
            json += (i ? "," : "") + std::string("{") + member(i) + "}";
        return json + "]";
    }

    UIHostWidget host_;
    UIBasePrint* list = nullptr;
};

// The thresholds leave room for anti-aliased edges.
bool IsWhite(QRgb c) {
    return qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) > 240;
}
bool IsBlack(QRgb c) {
    return qRed(c) < 40 && qGreen(c) < 40 && qBlue(c) < 40;
}

TEST_F(PrintList, ItemsArePagesTimesCopiesWithTheirCounterAndState) {
    Load({}, Records(5, [](int i) { return "\"name\":\"N" + std::to_string(i) + "\""; }), 3);
    // 5 pages times 3 copies.
    EXPECT_EQ(list->ItemCount(), 15);
    // With 3 copies, item 4 is 4 / 3 = page 1, remainder copy 1. The state is kept in that page's
    // map under the copy number.
    list->SetItemState(4, PrintItemState::kFailed, QStringLiteral("坏"));
    ASSERT_EQ(list->pages[1].itemStates.count(1), 1u) << "item 4 is page 1, copy 1";
    EXPECT_EQ(list->pages[1].itemStates.at(1).message, QStringLiteral("坏"));
    // Indices 15 and -1 lie outside 0 to 14 and are ignored, so exactly one state exists.
    list->SetItemState(15, PrintItemState::kFailed, QStringLiteral("x")); // out of range
    list->SetItemState(-1, PrintItemState::kFailed, QStringLiteral("x"));
    size_t states = 0;
    for (const auto& page : list->pages)
        states += page.itemStates.size();
    EXPECT_EQ(states, 1u);

    // The counter "5 / 15" ends 20 pixels left of the thumbnail's right edge, its top 20 below
    // the top: its black outline lies within that box and nowhere right of it.
    const QImage thumb = list->RenderThumbnail(4, 600, 460);
    ASSERT_FALSE(thumb.isNull());
    const QFontMetrics fm(MakeUIFont(list->counterFont));
    // The counter shows item 4 plus one over the item count. Its right end is 20 pixels in from
    // the thumbnail's right edge.
    const int right = thumb.width() - 20, left = right - fm.horizontalAdvance("5 / 15");
    int inside = 0, outside = 0;
    // Scans a band from y 18, just above the counter, to two pixels below its text height,
    // starting 30 pixels to its left. Black pixels are counted inside or outside a 2-pixel margin
    // around the text.
    for (int y = 18; y < 20 + fm.height() + 2; ++y)
        for (int x = left - 30; x < thumb.width(); ++x) {
            if (!IsBlack(thumb.pixel(x, y)))
                continue;
            (x >= left - 2 && x <= right + 2 ? inside : outside)++;
        }
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);

    // Copies from 3 to 1: earlier states stay with their page and copy.
    list->SetCopies(1);
    EXPECT_EQ(list->ItemCount(), 5);
    // The state for page 1, copy 1 is still stored even though only copy 0 is shown now.
    EXPECT_EQ(list->pages[1].itemStates.at(1).state, PrintItemState::kFailed);
}

TEST_F(PrintList, TwoByTwoPaperLeavesTheFourthCellGrey) {
    LabelLayout layout;
    layout.columns = 2;
    layout.rows = 2;
    layout.columnGap = 200;
    layout.rowGap = 200;
    // Three records on a 2 x 2 page fill one page, so there is a single item.
    Load(layout, Records(3, [](int i) { return "\"name\":\"R" + std::to_string(i) + "\""; }));
    ASSERT_EQ(list->ItemCount(), 1);
    const QImage thumb = list->RenderThumbnail(0, 813, 700);
    ASSERT_FALSE(thumb.isNull());
    // s maps label units to thumbnail pixels as the smaller of 800 / page width and 688 / page
    // height.
    const double s = std::min(800.0 / list->PageWidth(), 688.0 / list->PageHeight());
    auto probe = [&](int column, int row) {
        // Lower right part of the cell, away from the text.
        const double x = ((4000 + 200) * column + 3500) * s, y = ((3000 + 200) * row + 2500) * s;
        return thumb.pixel(static_cast<int>(x), static_cast<int>(y));
    };
    EXPECT_TRUE(IsWhite(probe(0, 0)));
    EXPECT_TRUE(IsWhite(probe(1, 0)));
    EXPECT_TRUE(IsWhite(probe(0, 1)));
    // The cell with no record is filled with grey 192.
    EXPECT_EQ(probe(1, 1), qRgb(192, 192, 192));
}

TEST_F(PrintList, BoundCode128DecodesToTheRecordsValue) {
    LabelLayout layout;
    layout.code128 = true;
    Load(layout, R"([{"name":"a","code":"REC-0001"},{"name":"b","code":"REC-0002"}])");
    // Item 1 renders the second record, so its barcode must carry that record's code.
    const QImage thumb = list->RenderThumbnail(1, 1613, 1300);
    ASSERT_FALSE(thumb.isNull());
    const auto decoded =
        testsupport::DecodeImage(thumb.convertToFormat(QImage::Format_RGB32), "Code128");
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.text, "REC-0002");
}

TEST_F(PrintList, LayoutTable) {
    // Page 4000 x 3000, control 217 x 500: view 200 wide, item 152 high, track 17..483.
    struct Case {
        int items;
        int64_t offset;
        Rect thumb;
        int64_t offsetAfter;
        int first;
        int last;
    };
    // Three items (456 high) fit the 500 view, so there is no thumb and the wheel does nothing.
    // Ten items make 1520, giving a thumb 466 x 500 / 1520 = 153 high. An offset of -1100 is
    // clamped to -(1520 - 500) = -1020, showing items 1020 / 152 = 6 to 9. With 100000 items the
    // thumb is 16 high, and 5000000 / 152 = 32894 is the first visible item.
    const Case cases[] = {
        {3, 0, Rect{}, 0, 0, 2},
        {10, 0, Rect{200, 17, 217, 170}, 0, 0, 3},
        {10, -1100, Rect{200, 330, 217, 483}, -1020, 6, 9},
        {100000, -5000000, Rect{200, 165, 217, 181}, -5000000, 32894, 32898},
    };
    for (const Case& c : cases) {
        Load({}, Records(c.items, [](int) { return std::string("\"name\":\"x\""); }));
        ASSERT_EQ(list->itemHeight, 152);
        list->offset = c.offset;
        list->Layout();
        SCOPED_TRACE(c.items);
        EXPECT_EQ(list->thumb, c.thumb);
        EXPECT_EQ(list->offset, c.offsetAfter);
        EXPECT_EQ(list->FirstVisibleIndex(), c.first);
        EXPECT_EQ(list->LastVisibleIndex(), c.last);
        // The wheel reports handling only when there is a thumb to move.
        EXPECT_EQ(list->OnMouseWheel(0, -120, QPoint(50, 50)), !c.thumb.IsEmpty());
    }
    // The down arrow moves the thumb 10 pixels and the offset follows it.
    Load({}, Records(10, [](int) { return std::string("\"name\":\"x\""); }));
    // (208, 490) lies below the track's end at 483, on the down arrow.
    host_.Manager().OnLButtonDown(QPoint(208, 490));
    host_.Manager().OnLButtonUp(QPoint(208, 490));
    EXPECT_EQ(list->thumb.top, 27);
    // The offset moves by the thumb's 10 pixels times the scroll range 1520 - 500, divided by the
    // free track 466 - 153.
    EXPECT_EQ(list->offset, -MulDiv(10, 1520 - 500, 466 - 153));
}

TEST_F(PrintList, ZeroSizedPageShowsNoThumbnails) {
    LabelLayout layout;
    layout.labelWidth = 0;
    Load(layout, R"([{"name":"a"}])");
    // A zero label width leaves no content height, so no item is visible and a thumbnail is a null
    // image.
    EXPECT_EQ(list->contentHeight, 0);
    EXPECT_EQ(list->FirstVisibleIndex(), -1);
    EXPECT_TRUE(list->RenderThumbnail(0, 400, 300).isNull());
    QImage canvas(217, 500, QImage::Format_RGB32);
    QPainter g(&canvas);
    list->Paint(&g, list->HostRect(), list->HostRect()); // draws the background only
}

TEST_F(PrintList, SeventyThousandItemsShowTheirOwnPictures) {
    // With the old key (record x 65536 + item mod 65536) items 3 and 65539 collided.
    LabelLayout layout;
    layout.picture = true;
    const std::string blue = PngBase64(QColor(0, 0, 255)), green = PngBase64(QColor(0, 200, 0));
    // Only record 65539 is green; every other record is blue.
    Load(layout, Records(70000, [&](int i) {
             return "\"name\":\"n\",\"pic\":\"" + (i == 65539 ? green : blue) + "\"";
         }));
    ASSERT_EQ(list->ItemCount(), 70000);
    auto pictureColour = [&](int item) {
        const QImage thumb = list->RenderThumbnail(item, 813, 700);
        // (2750, 1750) is the centre of the picture's box on the 4000 x 3000 page.
        const double s = std::min(800.0 / 4000, 688.0 / 3000);
        return thumb.pixel(static_cast<int>(2750 * s), static_cast<int>(1750 * s));
    };
    // Item 3 is checked again after 65539, so a green picture there would mean 65539's picture was
    // shown for item 3.
    EXPECT_EQ(pictureColour(3), qRgb(0, 0, 255));
    EXPECT_EQ(pictureColour(65539), qRgb(0, 200, 0));
    EXPECT_EQ(pictureColour(3), qRgb(0, 0, 255));
}

// Bitwise CRC-32 as PNG chunks use it: reflected polynomial 0xEDB88320, with the start and final
// values inverted. 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
// polynomial is applied only on a set bit.
uint32_t Crc32(const QByteArray& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (char ch : bytes) {
        crc ^= static_cast<uint8_t>(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Builds one PNG chunk: the body's length as four big-endian bytes, the type, the body, then the
// CRC over type and body. An empty body gives a 12-byte chunk.
QByteArray Chunk(const char* type, const QByteArray& body) {
    QByteArray out;
    auto be32 = [&out](uint32_t v) {
        for (int i = 3; i >= 0; --i)
            out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    be32(static_cast<uint32_t>(body.size()));
    const QByteArray typed = QByteArray(type) + body;
    out += typed;
    be32(Crc32(typed));
    return out;
}

// A header claiming 100000 pixels a side over no data shows the designed picture; a valid
// 8000-pixel picture (above Qt's allocation limit) shows itself, reduced, as the job prints it.
TEST_F(PrintList, HugePictureHeaderDrawsTheDesignedPictureALargePictureItself) {
    // Width and height are written big-endian, 100000 each.
    QByteArray ihdr;
    for (uint32_t v : {100000u, 100000u})
        for (int i = 3; i >= 0; --i)
            ihdr.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    ihdr.append(QByteArray::fromHex("0802000000")); // 8-bit RGB
    const QByteArray png = QByteArray::fromHex("89504E470D0A1A0A") + Chunk("IHDR", ihdr) +
                           Chunk("IDAT", QByteArray::fromHex("789C030000000001")) +
                           Chunk("IEND", {});
    // DecodeRecordPicture gives no picture for this header.
    EXPECT_EQ(DecodeRecordPicture(QString::fromLatin1(png.toBase64())), nullptr);

    LabelLayout layout;
    layout.picture = true;
    const QByteArray large = testsupport::SquarePng(8000);
    Load(layout, "[{\"name\":\"n\",\"pic\":\"" + png.toBase64().toStdString() +
                     "\"},{\"name\":\"n\",\"pic\":\"" + PngBase64(Qt::blue) +
                     "\"},{\"name\":\"n\",\"pic\":\"" + large.toBase64().toStdString() + "\"}]");
    const double s = std::min(800.0 / 4000, 688.0 / 3000);
    // The picture's box is (2000, 1000) to (3500, 2500); the large picture's square covers
    // its middle half, (2375, 1375) to (3125, 2125).
    const QPoint inPicture(static_cast<int>(2750 * s), static_cast<int>(1750 * s));
    const QPoint besideSquare(static_cast<int>(2200 * s), static_cast<int>(1200 * s));
    // Record 0's unusable picture leaves the designed one, red at the centre, and record 1 shows
    // its own blue. Record 2's 8000-pixel picture is black at the centre and white beside its
    // square.
    EXPECT_EQ(list->RenderThumbnail(0, 813, 700).pixel(inPicture), qRgb(255, 0, 0));
    EXPECT_EQ(list->RenderThumbnail(1, 813, 700).pixel(inPicture), qRgb(0, 0, 255));
    const QImage largeThumb = list->RenderThumbnail(2, 813, 700);
    EXPECT_EQ(largeThumb.pixel(inPicture), qRgb(0, 0, 0));
    EXPECT_EQ(largeThumb.pixel(besideSquare), qRgb(255, 255, 255));
}

TEST_F(PrintList, FieldsAndRowsPerPage) {
    LabelLayout layout;
    layout.code128 = true;
    layout.picture = true;
    Load(layout, R"([{"name":"a"},{"name":"b"},{"name":1}])", 2);
    // Names include code and pic even though no record holds them.
    EXPECT_EQ(list->CollectFieldNames(), QStringList({"name", "code", "pic"}));
    EXPECT_EQ(list->keyFields, QStringList({"name"}));
    EXPECT_EQ(list->editableFields, QStringList({"name"}));
    // With 2 copies, item 3 is page 1 (record b) and item 5 is page 2, whose name is the number 1.
    EXPECT_EQ(list->FillItemFields(3), FieldTexts({{"name", "b"}}));
    EXPECT_EQ(list->FillItemFields(5), FieldTexts({{"name", ""}})) << "a number is no text";
    EXPECT_EQ(list->FillItemFields(6), FieldTexts({{"name", ""}})) << "out of range";
    // Index 6 is one past the last of 6 items, so nothing is applied.
    EXPECT_FALSE(list->ApplyItemFields(6, {{"name", "z"}}));

    std::vector<FieldTexts> rows = list->FillRows();
    ASSERT_EQ(rows.size(), 3u) << "one row per page, not per copy";
    // rows[1][0] is the name field of page 1, and applying the rows writes it into that page's
    // data.
    rows[1][0].second = "B2";
    EXPECT_TRUE(list->ApplyRows(rows));
    std::string text;
    EXPECT_TRUE(GetMemberText(list->pages[1].data, 0, "name", text));
    EXPECT_EQ(text, "B2");
    EXPECT_TRUE(GetMemberText(list->pages[2].data, 0, "name", text));
    EXPECT_EQ(text, "") << "the empty row text replaced the number";
}

} // namespace
