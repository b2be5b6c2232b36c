// Pictures, tables, barcodes, icon paths and word art in label files.

#include "ZlfSamples.h"
#include "model/ImageHelpers.h"
#include "tests/common/LargePictures.h"
#include "tests/print/ZlfTestBuilder.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include <functional>
#include <gtest/gtest.h>

using namespace vantrix;
using namespace zlfsamples;

namespace {

void Put32(QByteArray& b, qsizetype off, int64_t v) {
    for (int i = 0; i < 4; ++i)
        b[off + i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
}

int32_t Get32(const QByteArray& b, qsizetype off) {
    ByteReader r(b);
    r.Seek(off);
    return r.ReadI32();
}

// Whole occurrences of `needle` in `bytes`, found by its first bytes: Qt's matcher crawls
// over a long needle of zeros such as a BMP's rows.
qsizetype CountWhole(const QByteArray& bytes, const QByteArray& needle) {
    const QByteArray head = needle.left(16);
    qsizetype n = 0;
    for (qsizetype at = bytes.indexOf(head); at >= 0; at = bytes.indexOf(head, at + 1))
        n += bytes.mid(at, needle.size()) == needle ? 1 : 0;
    return n;
}

// Offset of the one record of a label without data-key text.
constexpr int kRecord = 216;

template <class T> T* Only(Decoded& d) {
    EXPECT_EQ(d.elements.size(), 1u);
    return d.elements.empty() ? nullptr : dynamic_cast<T*>(d.elements.begin()->second.get());
}

TEST(ZlfKinds, PictureRoundTripsAsPng) {
    DPaper paper;
    ElementMap map;
    auto* image = AddImage(paper, map, QString());
    const QByteArray bytes = Encode(paper, map);
    EXPECT_EQ(bytes.mid(kRecord + 100, 8), QByteArray("\x89PNG\r\n\x1a\n", 8));
    auto d = Decode(bytes);
    ASSERT_EQ(d->status, ZLFStatus::Ok);
    auto* back = Only<DImage>(*d);
    ASSERT_TRUE(back && back->picture);
    EXPECT_EQ(back->picture->size(), image->picture->size());
    EXPECT_EQ(back->picture->convertToFormat(QImage::Format_ARGB32),
              image->picture->convertToFormat(QImage::Format_ARGB32));
    ASSERT_EQ(d->images.size(), 1u);
    EXPECT_EQ(d->images[0], back->picture);
}

TEST(ZlfKinds, PictureThatDoesNotDecodeLeavesTheRest) {
    DPaper paper;
    ElementMap map;
    AddImage(paper, map, QString());
    AddLine(paper, map);
    QByteArray bytes = Encode(paper, map);
    const int record = 208 + 16;
    const int32_t n = Get32(bytes, record + 24);
    ASSERT_GT(n, 8);
    for (int i = 0; i < n; ++i)
        bytes[record + 100 + i] = 'x';
    auto d = Decode(bytes);
    ASSERT_EQ(d->status, ZLFStatus::Ok);
    ASSERT_EQ(d->elements.size(), 2u);
    auto* image = dynamic_cast<DImage*>(d->elements.at(1).get());
    ASSERT_TRUE(image && image->picture);
    EXPECT_TRUE(image->picture->isNull());
    EXPECT_NE(dynamic_cast<DLine*>(d->elements.at(2).get()), nullptr);
    // Saved again without picture bytes.
    const QByteArray again = Encode(d->paper, d->elements);
    EXPECT_EQ(Get32(again, record + 24), 0);
    EXPECT_EQ(again.size(), bytes.size() - n);
}

// Pictures too large for Qt to decode whole, as a picture and as a 2D code's logo. A PNG of
// 8000 pixels a side and a BMP of 8000 x 6000 open reduced and draw their black square, as
// the 3000-pixel control does; a GIF beyond the limit, and JPEGs whose frame header claims
// 20000 pixels a side over 64 x 64 of data or 10000 scans, are decoded within the decoder's
// budgets or not at all. Each is saved back byte for byte.
TEST(ZlfKinds, LargePictureOpensDrawsAndSavesItsBytesWhole) {
    enum class Drawn { Square, Nothing, Unchecked };
    // A small progressive JPEG whose first scan (over every block) comes 10000 times more.
    QByteArray manyScans = testsupport::ForgedJpeg(true, 2000);
    {
        const qsizetype first = manyScans.indexOf("\xFF\xDA");
        const qsizetype second = manyScans.indexOf("\xFF\xDA", first + 2);
        manyScans.insert(second, manyScans.mid(first, second - first).repeated(10000));
    }
    struct Row {
        const char* name;
        QByteArray bytes;
        QSize size; // as the file's header gives it
        ImageDecoding decoding;
        Drawn drawn;
        bool asLogo = true; // also as a 2D code's logo (the slower rows only as a picture)
    };
    const Row rows[] = {
        {"png 3000",
         testsupport::SquarePng(3000),
         {3000, 3000},
         ImageDecoding::Whole,
         Drawn::Square},
        {"png 8000",
         testsupport::SquarePng(8000),
         {8000, 8000},
         ImageDecoding::Reduced,
         Drawn::Square},
        {"bmp",
         testsupport::SquareBmp(8000, 6000),
         {8000, 6000},
         ImageDecoding::Reduced,
         Drawn::Square,
         false},
        {"gif",
         testsupport::PlainGif(8000, 6000),
         {8000, 6000},
         ImageDecoding::TooLarge,
         Drawn::Nothing},
        {"progressive jpeg",
         testsupport::ForgedJpeg(true, 20000),
         {20000, 20000},
         ImageDecoding::TooLarge,
         Drawn::Nothing},
        {"jpeg of 10000 scans", manyScans, {2000, 2000}, ImageDecoding::TooLarge, Drawn::Nothing},
        // Its data runs out after 64 rows: libjpeg makes the rest up.
        {"baseline jpeg",
         testsupport::ForgedJpeg(false, 20000),
         {20000, 20000},
         ImageDecoding::Reduced,
         Drawn::Unchecked,
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QBuffer header;
        header.setData(row.bytes);
        ASSERT_EQ(QImageReader(&header).size(), row.size);
        // Qt counts 32 bits a pixel against its limit.
        const bool beyondLimit = qint64(row.size.width()) * row.size.height() * 4 >
                                 (qint64(QImageReader::allocationLimit()) << 20);
        if (beyondLimit || row.decoding == ImageDecoding::Whole) {
            EXPECT_EQ(QImage::fromData(row.bytes).isNull(), beyondLimit)
                << "the limit decides the row";
        }
        if (QByteArray(row.name).contains("jpeg")) {
            // The decoder's own answer and accounting: refused at the header, or reduced
            // within its memory budget.
            const DecodedImage decoded = DecodeImage(row.bytes);
            EXPECT_EQ(decoded.result, row.decoding);
            EXPECT_EQ(decoded.storedSize, row.size);
            if (decoded.result != ImageDecoding::TooLarge) {
                EXPECT_LE(decoded.heldBytes, kMaxPictureDecodeBytes);
            }
            EXPECT_LE(std::max(decoded.image.width(), decoded.image.height()),
                      kMaxReducedPictureSide);
        }
        zlftest::Builder b;
        zlftest::Image picture;
        picture.w = picture.h = 1000;
        picture.picture = row.bytes;
        zlftest::Code2D code;
        code.x = 2000;
        code.text = QStringLiteral("logo");
        code.logo = row.asLogo ? row.bytes : QByteArray();
        b.Add(picture).Add(code);
        const QByteArray file = b.Build();
        auto d = Decode(file);
        ASSERT_EQ(d->status, ZLFStatus::Ok);
        ASSERT_EQ(d->elements.size(), 2u);
        auto* image = dynamic_cast<DImage*>(d->elements.begin()->second.get());
        auto* qr = dynamic_cast<DBarcode2D*>(std::next(d->elements.begin())->second.get());
        ASSERT_TRUE(image && image->picture && qr && (qr->logo || !row.asLogo));
        EXPECT_EQ(image->picture->isNull(), row.decoding == ImageDecoding::TooLarge);
        if (row.asLogo) {
            EXPECT_EQ(qr->logo->isNull(), row.decoding == ImageDecoding::TooLarge);
        }

        QImage canvas(100, 100, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        {
            QPainter g(&canvas);
            image->Draw(g, false, 0.1f);
        }
        if (row.drawn == Drawn::Square) {
            EXPECT_EQ(canvas.pixel(50, 50), qRgb(0, 0, 0)) << "the square";
            EXPECT_EQ(canvas.pixel(10, 10), qRgb(255, 255, 255)) << "outside it";
            EXPECT_EQ(canvas.pixel(90, 60), qRgb(255, 255, 255)) << "outside it";
        } else if (row.drawn == Drawn::Nothing) {
            QImage white(canvas.size(), canvas.format());
            white.fill(Qt::white);
            EXPECT_EQ(canvas, white);
        }

        const QByteArray saved = Encode(d->paper, d->elements);
        EXPECT_EQ(CountWhole(saved, row.bytes), row.asLogo ? 2 : 1)
            << "picture and logo kept byte for byte";
        auto again = Decode(saved);
        ASSERT_EQ(again->status, ZLFStatus::Ok);
        EXPECT_EQ(Encode(again->paper, again->elements), saved);
    }
}

TEST(ZlfKinds, PictureFieldNameIsCutToSeventyOneBytes) {
    DPaper paper;
    ElementMap map;
    AddImage(paper, map, QString(70, QChar('a')) + QStringLiteral("名"));
    const QByteArray bytes = Encode(paper, map);
    const int record = Get32(bytes, 208 + Get32(bytes, 176));
    const QByteArray field = bytes.mid(record + 28, 72);
    EXPECT_EQ(field.left(70), QByteArray(70, 'a'));
    EXPECT_EQ(field.mid(70), QByteArray(2, '\0'));
}

TEST(ZlfKinds, EmptyBarcodeTextsAndPointlessPathsAreDropped) {
    DPaper paper;
    ElementMap map;
    AddBarcode(paper, map, QString())->text.clear();
    AddBarcode2D(paper, map, QString())->text.clear();
    AddPath(paper, map)->path.reset();
    AddLine(paper, map);
    auto d = Decode(Encode(paper, map));
    ASSERT_EQ(d->status, ZLFStatus::Ok);
    ASSERT_EQ(d->elements.size(), 1u);
    EXPECT_EQ(d->elements.begin()->second->GetKind(), ElementKind::Line);
    EXPECT_EQ(d->elements.begin()->first, 1);
}

TEST(ZlfKinds, BarcodesAreRebuiltNotReadForTheirSize) {
    DPaper paper;
    ElementMap map;
    auto* bar = AddBarcode(paper, map, QString());
    auto* code = AddBarcode2D(paper, map, QString());
    ASSERT_GT(bar->width, 0);
    ASSERT_GT(code->width, 0);
    QByteArray bytes = Encode(paper, map);
    const int barRecord = Get32(bytes, 208);
    const int codeRecord = Get32(bytes, 216);
    Put32(bytes, barRecord + 16, 1);
    Put32(bytes, codeRecord + 12, 1);
    auto d = Decode(bytes);
    ASSERT_EQ(d->status, ZLFStatus::Ok);
    auto* bar2 = dynamic_cast<DBarcode*>(d->elements.at(1).get());
    auto* code2 = dynamic_cast<DBarcode2D*>(d->elements.at(2).get());
    ASSERT_TRUE(bar2 && code2);
    EXPECT_EQ(bar2->width, bar->width);
    EXPECT_EQ(bar2->height, bar->height);
    EXPECT_EQ(code2->width, code->width);
    EXPECT_EQ(code2->height, code->height);
    ASSERT_TRUE(code2->logo);
    EXPECT_FALSE(code2->logo->isNull());
    EXPECT_EQ(d->images.size(), 1u);
}

TEST(ZlfKinds, ModuleSizesAreBroughtIntoRange) {
    struct Case {
        int stored, loaded;
    };
    for (const Case c : {Case{0, 1}, Case{-7, 1}, Case{3, 3}, Case{100, 100}, Case{1000000, 100}}) {
        SCOPED_TRACE(c.stored);
        DPaper paper;
        ElementMap map;
        AddBarcode2D(paper, map, QString());
        AddBarcode(paper, map, QString());
        QByteArray bytes = Encode(paper, map);
        const int codeRecord = Get32(bytes, 208);
        const int barRecord = Get32(bytes, 216);
        Put32(bytes, codeRecord + 24, c.stored);
        Put32(bytes, codeRecord + 28, c.stored);
        Put32(bytes, barRecord + 24, c.stored);
        auto d = Decode(bytes);
        ASSERT_EQ(d->status, ZLFStatus::Ok);
        auto* code = dynamic_cast<DBarcode2D*>(d->elements.at(1).get());
        auto* bar = dynamic_cast<DBarcode*>(d->elements.at(2).get());
        ASSERT_TRUE(code && bar);
        EXPECT_EQ(code->moduleWidth, c.loaded);
        EXPECT_EQ(code->moduleHeight, c.loaded);
        EXPECT_EQ(bar->narrowBarWidth, c.loaded);
    }
}

TEST(ZlfKinds, TableKeepsPenDashAndMerges) {
    DPaper paper;
    ElementMap map;
    auto* t = AddTable(paper, map);
    t->penWidth = 50;
    t->dashStyle = 2;
    const QByteArray bytes = Encode(paper, map);
    EXPECT_EQ(bytes.size(), 216 + 60 + 4 * 2 + 4 * 3 + 12 * 6);
    auto d = Decode(bytes);
    ASSERT_EQ(d->status, ZLFStatus::Ok);
    auto* back = Only<DTable>(*d);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->penWidth, 50);
    EXPECT_EQ(back->dashStyle, 2);
    EXPECT_EQ(back->rowHeights, t->rowHeights);
    EXPECT_EQ(back->columnWidths, t->columnWidths);
    EXPECT_EQ(back->cells, t->cells);
}

TEST(ZlfKinds, PathPointsAreSharedThroughThePathList) {
    DPaper paper;
    ElementMap map;
    auto* p = AddPath(paper, map);
    auto d = Decode(Encode(paper, map));
    ASSERT_EQ(d->status, ZLFStatus::Ok);
    auto* back = Only<DPath>(*d);
    ASSERT_TRUE(back && back->path);
    EXPECT_EQ(*back->path, *p->path);
    ASSERT_EQ(d->paths.size(), 1u);
    EXPECT_EQ(d->paths[0], back->path);
    EXPECT_EQ(back->width, 500);
    EXPECT_EQ(back->height, 400);
}

TEST(ZlfKinds, OnlyBoundPicturesTextsAndCodesGiveDataKeys) {
    DPaper paper;
    ElementMap map;
    AddTable(paper, map);
    AddPath(paper, map);
    AddWordArt(paper, map);
    AddImage(paper, map, QString());
    EXPECT_EQ(Get32(Encode(paper, map), 176), 0);
}

// Arrays and trailing bytes of these kinds outside the buffer refuse the file.
TEST(ZlfKinds, TrailingDataBeyondTheBufferRefusesTheFile) {
    struct Case {
        const char* what;
        std::function<void(DPaper&, ElementMap&)> add;
        int field;
        int64_t value;
    };
    const std::vector<Case> cases = {
        {"table rows", [](DPaper& p, ElementMap& m) { AddTable(p, m); }, 16, 1000},
        {"table columns", [](DPaper& p, ElementMap& m) { AddTable(p, m); }, 20, 4},
        {"table rows huge", [](DPaper& p, ElementMap& m) { AddTable(p, m); }, 16, 0x7FFFFFFF},
        {"picture length", [](DPaper& p, ElementMap& m) { AddImage(p, m, QString()); }, 24,
         0x7FFFFFFF},
        {"barcode text", [](DPaper& p, ElementMap& m) { AddBarcode(p, m, QString()); }, 236,
         100000},
        {"2D content", [](DPaper& p, ElementMap& m) { AddBarcode2D(p, m, QString()); }, 144,
         100000},
        {"2D logo", [](DPaper& p, ElementMap& m) { AddBarcode2D(p, m, QString()); }, 148,
         0x7FFFFFFF},
        {"path points", [](DPaper& p, ElementMap& m) { AddPath(p, m); }, 32, 6},
        {"path points huge", [](DPaper& p, ElementMap& m) { AddPath(p, m); }, 32, 0x7FFFFFFF},
        {"word-art text", [](DPaper& p, ElementMap& m) { AddWordArt(p, m); }, 132, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DPaper paper;
        ElementMap map;
        c.add(paper, map);
        QByteArray bytes = Encode(paper, map);
        ASSERT_EQ(Get32(bytes, 176), 0);
        Put32(bytes, kRecord + c.field, c.value);
        auto d = Decode(bytes);
        EXPECT_EQ(d->status, ZLFStatus::Corrupt);
        EXPECT_TRUE(d->elements.empty());
        EXPECT_TRUE(d->images.empty());
        EXPECT_TRUE(d->paths.empty());
        EXPECT_EQ(d->paper.nextElementId, 0);
    }
}

} // namespace
