// Label file bytes against fixtures laid out by hand from the format's tables, and the
// refusals of the reader.

#include "ZlfSamples.h"
#include "model/ZLFFormat.h"

#include <functional>
#include <gtest/gtest.h>

using namespace vantrix;
using namespace zlfsamples;

namespace {

// A byte buffer filled field by field at the offsets of the format's tables.
struct Fixture {
    QByteArray b;
    explicit Fixture(int size) : b(size, '\0') {}
    void u8(int off, uint8_t v) { b[off] = static_cast<char>(v); }
    void i16(int off, int16_t v) {
        for (int i = 0; i < 2; ++i)
            b[off + i] = static_cast<char>((static_cast<uint16_t>(v) >> (8 * i)) & 0xFF);
    }
    void i32(int off, int64_t v) {
        for (int i = 0; i < 4; ++i)
            b[off + i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    }
    void text(int off, const QByteArray& utf8) {
        for (int i = 0; i < utf8.size(); ++i)
            b[off + i] = utf8[i];
    }
    void header(int total, int count, int keyLength) {
        text(0, "ZLF");
        i32(4, total);
        i32(8, 6);
        // Paper block of FillPaper, file offsets.
        i32(12, 11);
        i32(16, 12);
        i32(20, 13);
        i32(24, 14);
        i32(28, 6500);
        i32(32, 4500);
        i32(36, 2);
        i32(40, 3);
        i32(44, 150);
        i32(48, 250);
        i32(52, 300);
        i32(56, 0xFFFFFF);
        i32(60, 75); // corner radius before the pattern
        i32(64, 2);
        i16(68, -12);
        i16(70, 34);
        text(72, "0123ABCD-4567-89EF-0123-456789ABCDEF");
        text(122, "PPLB");
        i32(172, count);
        i32(176, keyLength);
    }
};

void ExpectSameBytes(const QByteArray& actual, const QByteArray& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (int i = 0; i < actual.size(); ++i)
        ASSERT_EQ(static_cast<uint8_t>(actual[i]), static_cast<uint8_t>(expected[i]))
            << "byte " << i;
}

TEST(ZlfGolden, EmptyLabelIsTheHeaderAlone) {
    DPaper paper;
    FillPaper(paper);
    ElementMap map;
    Fixture f(208);
    f.header(208, 0, 0);
    ExpectSameBytes(Encode(paper, map), f.b);

    auto d = Decode(f.b);
    ASSERT_EQ(d->status, ZLFStatus::Ok);
    EXPECT_TRUE(d->elements.empty());
    EXPECT_EQ(d->paper.rowGap, 150);
    EXPECT_EQ(d->paper.cornerRadius, 75);
    EXPECT_EQ(d->paper.backgroundPattern, 2);
    EXPECT_EQ(d->paper.horizontalOffset, -12);
    EXPECT_EQ(d->paper.labelId, paper.labelId);
    EXPECT_EQ(d->paper.printerLanguage, "PPLB");
    EXPECT_EQ(d->paper.nextElementId, 0);
}

Fixture OneLineFixture() {
    Fixture f(272);
    f.header(272, 1, 0);
    f.i32(208, 216);
    f.i32(212, 1);
    f.u8(216, 0); // not printable
    f.i32(220, 100);
    f.i32(224, 200);
    f.i32(228, 3000);
    f.i32(232, -400);
    f.i32(236, 0);
    f.i32(240, 35);
    f.i32(244, 0x00112233);
    f.i32(248, 3);
    return f;
}

TEST(ZlfGolden, OneLine) {
    DPaper paper;
    FillPaper(paper);
    ElementMap map;
    AddLine(paper, map);
    const Fixture f = OneLineFixture();
    ExpectSameBytes(Encode(paper, map), f.b);

    auto d = Decode(f.b);
    ASSERT_EQ(d->status, ZLFStatus::Ok);
    ASSERT_EQ(d->elements.size(), 1u);
    auto* line = dynamic_cast<DLine*>(d->elements.at(1).get());
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->printable);
    EXPECT_EQ(line->x, 100);
    EXPECT_EQ(line->endY, -400);
    EXPECT_EQ(line->penWidth, 35);
    EXPECT_EQ(line->lineColor, 0x00112233u);
    EXPECT_EQ(line->dashStyle, 3);
}

TEST(ZlfGolden, OneBoundTextWithDataKey) {
    DPaper paper;
    FillPaper(paper);
    ElementMap map;
    auto* t = AddText<DLabelMultiline>(paper, map, QStringLiteral("ab"), QStringLiteral("名称"));
    t->font.lfHeight = 318;

    const QByteArray key = QStringLiteral("[ \"名称\" ]\n").toUtf8();
    const int k = key.size() + 1;
    const int record = 208 + k + 8;
    const int total = record + 212 + 3;
    Fixture f(total);
    f.header(total, 1, k);
    f.text(208, key);
    f.i32(208 + k, record);
    f.i32(208 + k + 4, 7);
    const int r = record;
    f.u8(r + 0, 1);
    f.u8(r + 1, 1); // format string
    f.u8(r + 2, 0);
    f.u8(r + 3, 0);
    f.u8(r + 4, 0); // multi-line
    f.i32(r + 8, 500);
    f.i32(r + 12, 600);
    f.i32(r + 16, 2000);
    f.i32(r + 20, 400);
    f.i32(r + 24, 270);
    f.i32(r + 28, 0xFF);
    f.i32(r + 32, 0x00FFEEDD);
    f.i32(r + 36, 1);
    f.i32(r + 40, 2);
    // LOGFONTW at 44: height, width, escapement, orientation, weight, four flag bytes,
    // four precision bytes, 32 UTF-16 face units.
    f.i32(r + 44, 318);
    f.i32(r + 60, 700);
    f.u8(r + 64, 1);
    f.u8(r + 67, t->font.lfCharSet);
    f.u8(r + 68, t->font.lfOutPrecision);
    f.u8(r + 69, t->font.lfClipPrecision);
    f.u8(r + 70, t->font.lfQuality);
    f.u8(r + 71, t->font.lfPitchAndFamily);
    f.text(r + 72, QByteArray("A\0r\0i\0a\0l\0", 10));
    f.text(r + 136, QStringLiteral("名称").toUtf8());
    f.i32(r + 188, 3);
    f.u8(r + 192, 1); // area inverse
    f.u8(r + 193, 1); // editable in preview
    f.u8(r + 194, 0);
    f.text(r + 212, QByteArray("ab\0", 3));
    ExpectSameBytes(Encode(paper, map), f.b);

    auto d = Decode(f.b);
    ASSERT_EQ(d->status, ZLFStatus::Ok);
    auto* back = dynamic_cast<DLabelMultiline*>(d->elements.at(1).get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->text, "ab");
    EXPECT_EQ(back->dataFieldName, QStringLiteral("名称"));
    EXPECT_EQ(back->width, 2000);
    EXPECT_EQ(back->height, 400);
}

TEST(ZlfGolden, EmptyTextHasLengthZeroAndNoTrailingBytes) {
    DPaper paper;
    ElementMap map;
    AddText<DLabelSingleline>(paper, map, QString(), QString());
    const QByteArray bytes = Encode(paper, map);
    ASSERT_EQ(bytes.size(), 208 + 8 + 212);
    ByteReader r(bytes);
    r.Seek(216 + 188);
    EXPECT_EQ(r.ReadI32(), 0);
    r.Seek(216 + 4);
    EXPECT_EQ(r.ReadU8(), 1); // single-line byte
}

TEST(ZlfGolden, TwoElementsBoundToOneNameListItTwiceShapesNever) {
    DPaper paper;
    ElementMap map;
    AddShape<DBox>(paper, map, 0);
    AddText<DLabelSingleline>(paper, map, QStringLiteral("x"), QStringLiteral("f"));
    AddText<DLabelMultiline>(paper, map, QStringLiteral("y"), QStringLiteral("f"));
    const QByteArray bytes = Encode(paper, map);
    ByteReader r(bytes);
    r.Seek(176);
    const int32_t k = r.ReadI32();
    EXPECT_EQ(bytes.mid(208, k), QByteArray("[ \"f\", \"f\" ]\n", 14));
}

// Fixed-width fields: 49 bytes at most, never a split character.
TEST(ZlfFields, NamesAreCutAtCharacterBoundaries) {
    struct Case {
        QString name;
        QByteArray stored;
    };
    const QString a49(49, QChar('a'));
    const QString a48(48, QChar('a'));
    const QString a47(47, QChar('a'));
    const Case cases[] = {
        {a49, a49.toUtf8()},
        {a49 + "b", a49.toUtf8()},
        {a48 + QStringLiteral("名"), a48.toUtf8()}, // 48 + 3 bytes: the character goes
        {a47 + QStringLiteral("é"), (a47 + QStringLiteral("é")).toUtf8()}, // 47 + 2 = 49
        {a48 + QStringLiteral("é"), a48.toUtf8()},                         // 48 + 2: cut before it
        {a47 + QStringLiteral("😀"), a47.toUtf8()},                         // 4-byte character
    };
    for (const Case& c : cases) {
        DPaper paper;
        paper.printerLanguage = c.name;
        const QByteArray bytes = Encode(paper, ElementMap{});
        const QByteArray field = bytes.mid(122, 50);
        EXPECT_EQ(field.left(c.stored.size()), c.stored);
        EXPECT_EQ(field.mid(c.stored.size()), QByteArray(50 - c.stored.size(), '\0'));
        auto d = Decode(bytes);
        ASSERT_EQ(d->status, ZLFStatus::Ok);
        EXPECT_EQ(d->paper.printerLanguage, QString::fromUtf8(c.stored));
    }
}

TEST(ZlfFields, NegativeFontHeightIsStoredAsTheCellHeight) {
    // Arial (Liberation Sans): ascent 1854 + descent 434 font units on a 2048-unit em.
    struct Case {
        int height;
        int stored;
    };
    for (const Case c : {Case{-2048, 2288}, Case{-1024, 1144}, Case{318, 318}}) {
        DPaper paper;
        ElementMap map;
        auto* t = AddText<DLabelSingleline>(paper, map, QStringLiteral("x"), QString());
        t->font.lfHeight = c.height;
        const QByteArray bytes = Encode(paper, map);
        ByteReader r(bytes);
        r.Seek(216 + 44);
        EXPECT_EQ(r.ReadI32(), c.stored) << c.height;
        EXPECT_EQ(t->font.lfHeight, c.height); // the element keeps its value
    }
}

// What the paper dialog can set (DPI 1..10000, rows and columns 1..1000) reads back as it
// stands and saves byte for byte; only a value outside its range reads as the default.
TEST(ZlfFields, PaperDpiRowsAndColumnsKeepTheDialogsRange) {
    enum Field { kDpi = 52, kRows = 36, kColumns = 40 };
    struct Case {
        Field field;
        int stored, loaded;
    } cases[] = {
        {kDpi, 1, 1},         {kDpi, 50, 50},         {kDpi, 203, 203},  {kDpi, 2400, 2400},
        {kDpi, 10000, 10000}, {kDpi, 0, 203},         {kDpi, -5, 203},   {kDpi, 10001, 203},
        {kRows, 1, 1},        {kRows, 1000, 1000},    {kRows, 0, 1},     {kRows, 1001, 1},
        {kColumns, 7, 7},     {kColumns, 1000, 1000}, {kColumns, -1, 1}, {kColumns, 5000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << " " << c.stored);
        Fixture f = OneLineFixture();
        f.i32(c.field, c.stored);
        auto d = Decode(f.b);
        ASSERT_EQ(d->status, ZLFStatus::Ok);
        const int loaded = c.field == kDpi    ? d->paper.dpi
                           : c.field == kRows ? d->paper.rows
                                              : d->paper.columns;
        EXPECT_EQ(loaded, c.loaded);
        if (c.stored == c.loaded)
            ExpectSameBytes(Encode(d->paper, d->elements), f.b);
    }
}

// ---- Refusals ----

struct Refusal {
    const char* what;
    std::function<void(QByteArray&)> damage;
    ZLFStatus status;
};

// A label of a line and a text "ab": the second record ends the file.
QByteArray TwoRecordLabel() {
    DPaper paper;
    FillPaper(paper);
    ElementMap map;
    AddLine(paper, map);
    AddText<DLabelSingleline>(paper, map, QStringLiteral("ab"), QString());
    return Encode(paper, map);
}

void Put32(QByteArray& b, int off, int64_t v) {
    for (int i = 0; i < 4; ++i)
        b[off + i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
}

void SetSize(QByteArray& b) {
    Put32(b, 4, b.size());
}

TEST(ZlfRefusal, BrokenBuffersLeaveTheModelAsItWas) {
    // Layout: header 208, table at 208 (line at 224, text at 280), text bytes at 492..494.
    const std::vector<Refusal> cases = {
        {"intact", [](QByteArray&) {}, ZLFStatus::Ok},
        {"tag", [](QByteArray& b) { b[1] = 'X'; }, ZLFStatus::Corrupt},
        {"lower-case tag", [](QByteArray& b) { b[2] = 'f'; }, ZLFStatus::Corrupt},
        {"size one more", [](QByteArray& b) { Put32(b, 4, b.size() + 1); }, ZLFStatus::Corrupt},
        {"size one less", [](QByteArray& b) { Put32(b, 4, b.size() - 1); }, ZLFStatus::Corrupt},
        {"byte appended", [](QByteArray& b) { b.append('\0'); }, ZLFStatus::Corrupt},
        {"version 5", [](QByteArray& b) { Put32(b, 8, 5); }, ZLFStatus::IncompatibleVersion},
        {"version 0", [](QByteArray& b) { Put32(b, 8, 0); }, ZLFStatus::IncompatibleVersion},
        {"version 7", [](QByteArray& b) { Put32(b, 8, 7); }, ZLFStatus::Ok},
        {"207 bytes",
         [](QByteArray& b) {
             b.truncate(207);
             SetSize(b);
         },
         ZLFStatus::Corrupt},
        {"empty", [](QByteArray& b) { b.clear(); }, ZLFStatus::Corrupt},
        {"text cut short",
         [](QByteArray& b) {
             b.chop(1);
             SetSize(b);
         },
         ZLFStatus::Corrupt},
        {"record cut short",
         [](QByteArray& b) {
             b.truncate(300);
             SetSize(b);
         },
         ZLFStatus::Corrupt},
        {"table cut short",
         [](QByteArray& b) {
             b.truncate(212);
             SetSize(b);
         },
         ZLFStatus::Corrupt},
        {"count beyond the buffer", [](QByteArray& b) { Put32(b, 172, 1000); }, ZLFStatus::Corrupt},
        {"count 2^31-1", [](QByteArray& b) { Put32(b, 172, 0x7FFFFFFF); }, ZLFStatus::Corrupt},
        {"negative count reads nothing", [](QByteArray& b) { Put32(b, 172, -3); }, ZLFStatus::Ok},
        {"data key beyond the buffer", [](QByteArray& b) { Put32(b, 176, 0x7FFFFFF0); },
         ZLFStatus::Corrupt},
        {"negative data key", [](QByteArray& b) { Put32(b, 176, -8); }, ZLFStatus::Corrupt},
        {"offset beyond the buffer", [](QByteArray& b) { Put32(b, 216, 0xFFFFFFF0); },
         ZLFStatus::Corrupt},
        {"offset at the last byte", [](QByteArray& b) { Put32(b, 216, b.size() - 1); },
         ZLFStatus::Corrupt},
        {"text length beyond the buffer", [](QByteArray& b) { Put32(b, 280 + 188, 0x7FFFFFFF); },
         ZLFStatus::Corrupt},
        {"text length one more", [](QByteArray& b) { Put32(b, 280 + 188, 4); }, ZLFStatus::Corrupt},
        {"negative text length reads no text", [](QByteArray& b) { Put32(b, 280 + 188, -1); },
         ZLFStatus::Ok},
        {"unknown type skipped", [](QByteArray& b) { Put32(b, 212, 99); }, ZLFStatus::Ok},
    };
    const QByteArray good = TwoRecordLabel();
    ASSERT_EQ(good.size(), 208 + 16 + 56 + 212 + 3);
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bytes = good;
        c.damage(bytes);

        DPaper paper;
        paper.labelWidth = 1234;
        paper.labelId = QStringLiteral("kept");
        ElementMap map;
        AddShape<DEllipse>(paper, map, 0); // id 1, counter 1
        std::vector<std::shared_ptr<const QImage>> images;
        std::vector<std::shared_ptr<const PathPointList>> paths;
        const ZLFStatus status =
            DecodeZLFLabel(bytes.constData(), bytes.size(), &paper, map, images, paths, true);
        EXPECT_EQ(status, c.status);
        if (status == ZLFStatus::Ok) {
            EXPECT_EQ(paper.labelWidth, 6500);
            continue;
        }
        EXPECT_FALSE(ZLFStatusText(status).isEmpty());
        EXPECT_EQ(paper.labelWidth, 1234);
        EXPECT_EQ(paper.labelId, "kept");
        EXPECT_EQ(paper.dpi, 203);
        EXPECT_EQ(paper.nextElementId, 1);
        EXPECT_EQ(map.size(), 1u);
        EXPECT_TRUE(images.empty());
    }
}

TEST(ZlfRefusal, StatusTexts) {
    EXPECT_EQ(ZLFStatusText(ZLFStatus::Corrupt), QStringLiteral("标签文件已损坏！"));
    EXPECT_EQ(ZLFStatusText(ZLFStatus::IncompatibleVersion), QStringLiteral("标签版本不兼容！"));
    EXPECT_TRUE(ZLFStatusText(ZLFStatus::Ok).isEmpty());
}

TEST(ZlfRefusal, Version7LoadsAsVersion6) {
    QByteArray bytes = TwoRecordLabel();
    Put32(bytes, 8, 7);
    auto d = Decode(bytes);
    ASSERT_EQ(d->status, ZLFStatus::Ok);
    EXPECT_EQ(d->elements.size(), 2u);
}

} // namespace
