#include "model/BasicTypes.h"
#include "model/ByteIO.h"

#include <gtest/gtest.h>

using namespace vantrix;

TEST(Rounding, HalfAwayFromZero) {
    struct Case {
        double in;
        int out;
    } cases[] = {{0.5, 1}, {-0.5, -1}, {1.49, 1}, {2.5, 3}, {-2.5, -3}, {-2.49, -2}, {0.0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundHalfAwayFromZero(c.in), c.out) << c.in;
}

TEST(Rounding, MulDivMatchesWindows) {
    struct Case {
        int32_t a, b, c, out;
    } cases[] = {
        {10, 203, 2540, 1},     // 0.799 -> 1
        {5, 1, 2, 3},           // 2.5 -> 3
        {-5, 1, 2, -3},         // -2.5 -> -3
        {5, -1, 2, -3},         // sign from the numerator
        {5, 1, -2, -3},         // sign from the denominator
        {-5, -1, -2, -3},       // three negatives
        {12, 2540, 72, 423},    // a 12-point font in hundredths of a millimetre
        {1, 1, 0, -1},          // division by zero
        {2147483647, 2, 1, -1}, // overflow
        {-2147483647 - 1, 1, 1, -2147483647 - 1},
        {2147483647, 2147483647, 2147483647, 2147483647},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.out) << c.a << "*" << c.b << "/" << c.c;
}

TEST(Rect, WindowsSemantics) {
    Rect r{10, 20, 30, 60};
    EXPECT_EQ(r.Width(), 20);
    EXPECT_EQ(r.Height(), 40);
    EXPECT_TRUE(r.Contains(10, 20));
    EXPECT_FALSE(r.Contains(30, 20)) << "right edge is exclusive";
    EXPECT_FALSE(r.Contains(10, 60)) << "bottom edge is exclusive";
    EXPECT_TRUE((Rect{5, 5, 5, 9}).IsEmpty());
    EXPECT_EQ((Rect{30, 60, 10, 20}).Normalized(), r);
    EXPECT_EQ(UnionRect(r, Rect{}), r);
    EXPECT_EQ(UnionRect(r, Rect{0, 0, 15, 25}), (Rect{0, 0, 30, 60}));
    EXPECT_EQ(IntersectRect(r, Rect{30, 20, 40, 60}), Rect{}) << "touching edges do not overlap";
    EXPECT_EQ(IntersectRect(r, Rect{25, 0, 40, 30}), (Rect{25, 20, 30, 30}));
}

TEST(ColorRef, ByteOrderIsBGR) {
    ColorRef c = MakeColorRef(0x12, 0x34, 0x56);
    EXPECT_EQ(c, 0x00563412u);
    QColor q = ColorRefToQColor(c | 0xFF000000u);
    EXPECT_EQ(q.red(), 0x12);
    EXPECT_EQ(q.green(), 0x34);
    EXPECT_EQ(q.blue(), 0x56);
    EXPECT_EQ(q.alpha(), 255);
}

TEST(LogFont, RoundTripsThe92ByteLayout) {
    LogFontW f;
    f.lfHeight = -12;
    f.lfWeight = FW_BOLD;
    f.lfItalic = 1;
    f.lfPitchAndFamily = 0x22;
    f.setFaceName(u"宋体");
    uint8_t bytes[92];
    f.toBytes(bytes);
    EXPECT_EQ(bytes[0], 0xF4);
    EXPECT_EQ(bytes[3], 0xFF);
    EXPECT_EQ(bytes[16], 0xBC); // 700 = 0x02BC
    EXPECT_EQ(bytes[20], 1);
    EXPECT_EQ(bytes[27], 0x22);
    EXPECT_EQ(bytes[28], 0x8B); // U+5B8B little-endian
    EXPECT_EQ(bytes[29], 0x5B);
    LogFontW back = LogFontW::fromBytes(bytes);
    EXPECT_EQ(back.faceName(), u"宋体");
    EXPECT_EQ(back.lfHeight, -12);
    EXPECT_EQ(back.lfWeight, FW_BOLD);

    std::u16string longName(40, u'x');
    f.setFaceName(longName);
    EXPECT_EQ(f.faceName().size(), 31u) << "face name keeps its terminating zero";
}

TEST(ByteReader, RefusesReadsPastTheEnd) {
    const uint8_t data[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
    ByteReader r(data, sizeof data);
    EXPECT_EQ(r.ReadU16(), 0x0201);
    EXPECT_EQ(r.ReadU32(), 0x06050403u);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.ReadU8(), 0);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.position(), 6u);

    ByteReader s(data, sizeof data);
    EXPECT_FALSE(s.HasRange(4, 3));
    EXPECT_FALSE(s.HasRange(UINT64_MAX, 2)) << "no wrap-around in the range check";
    EXPECT_FALSE(s.Seek(7));
    EXPECT_FALSE(s.ok()) << "errors are sticky";
    EXPECT_EQ(s.ReadU8(), 0);

    ByteReader t(data, sizeof data);
    uint8_t buf[8] = {};
    EXPECT_FALSE(t.ReadBytes(buf, 8));
    EXPECT_EQ(buf[0], 0) << "a failed read copies nothing";
}

TEST(ByteWriter, LittleEndianRoundTrip) {
    ByteWriter w;
    w.WriteI16(-2);
    w.WriteU32(0xDEADBEEF);
    w.WriteI64(-3);
    w.WriteF64(1.5);
    w.WriteU32(0);
    w.PatchU32(w.size() - 4, 42);
    ByteReader r(w.bytes());
    EXPECT_EQ(r.ReadI16(), -2);
    EXPECT_EQ(r.ReadU32(), 0xDEADBEEFu);
    EXPECT_EQ(r.ReadI64(), -3);
    EXPECT_EQ(r.ReadF64(), 1.5);
    EXPECT_EQ(r.ReadU32(), 42u);
    EXPECT_EQ(r.remaining(), 0u);
    EXPECT_EQ(static_cast<uint8_t>(w.bytes()[0]), 0xFE);
}
