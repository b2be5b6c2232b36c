// The cluster tables: structure of every pattern, and every pattern read back by zxing-cpp.
#include "barcode/Pdf417.h"
#include "tests/barcode/Pdf417TestSupport.h"

#include <gtest/gtest.h>

#include <set>

using namespace vantrix;
using namespace pdf417test;

namespace {

// Element widths of a pattern of `modules` modules, leftmost first; empty when it does not
// start with a bar.
std::vector<int> Widths(uint32_t pattern, int modules) {
    std::vector<int> widths;
    if (!((pattern >> (modules - 1)) & 1u))
        return widths;
    int previous = -1;
    for (int b = modules - 1; b >= 0; --b) {
        const int bit = static_cast<int>((pattern >> b) & 1u);
        if (bit == previous)
            ++widths.back();
        else
            widths.push_back(1);
        previous = bit;
    }
    return widths;
}

} // namespace

TEST(Pdf417Tables, EveryPatternHasTheClusterShape) {
    const Pdf417ClusterTable& table = Pdf417CodewordPatterns();
    for (int cluster = 0; cluster < 3; ++cluster) {
        std::set<uint32_t> seen;
        for (int cw = 0; cw < 929; ++cw) {
            const uint32_t pattern = table[static_cast<size_t>(cluster)][static_cast<size_t>(cw)];
            SCOPED_TRACE("cluster " + std::to_string(3 * cluster) + " codeword " +
                         std::to_string(cw));
            ASSERT_LT(pattern, 1u << 17);
            const std::vector<int> w = Widths(pattern, 17);
            ASSERT_EQ(w.size(), 8u) << "4 bars and 4 spaces, starting with a bar";
            int sum = 0;
            for (int x : w) {
                EXPECT_GE(x, 1);
                EXPECT_LE(x, 6);
                sum += x;
            }
            EXPECT_EQ(sum, 17);
            EXPECT_EQ((w[0] - w[2] + w[4] - w[6] + 9) % 9, 3 * cluster);
            EXPECT_TRUE(seen.insert(pattern).second) << "pattern used twice in the cluster";
        }
        EXPECT_EQ(seen.size(), 929u);
    }
}

TEST(Pdf417Tables, StartAndStopPatterns) {
    EXPECT_EQ(Widths(kPdf417StartPattern, 17), (std::vector<int>{8, 1, 1, 1, 1, 1, 1, 3}));
    EXPECT_EQ(Widths(kPdf417StopPattern, 18), (std::vector<int>{7, 1, 1, 3, 1, 1, 1, 2, 1}));
}

// Level 0 leaves two error correction codewords, so zxing-cpp corrects at most one wrong
// symbol character: a value placed at least twice in each cluster must read back exactly.
TEST(Pdf417Tables, ZxingReadsEveryCodewordBelow900InEveryCluster) {
    int failures = 0;
    for (int v = 0; v < 900 && failures < 10; ++v) {
        // One column: row = codeword position, cluster = position mod 3. Positions 3-6 and
        // 8-11 hold v: clusters 0, 3, 6, 0, 6, 0, 3, 6.
        const std::vector<int> data = {12, 924, 0, v, v, v, v, 0, v, v, v, v};
        Pdf417Params p = RawSymbol(data, 1, 14);
        ASSERT_EQ(p.errorCode, kPdf417Ok);
        ASSERT_EQ(p.eccLevel, 0);
        const testsupport::Decoded d = DecodeSymbol(p);
        const std::string expected = GroupBytes({0, v, v, v, v}) + GroupBytes({0, v, v, v, v});
        if (!d.ok || d.bytes != expected) {
            ADD_FAILURE() << "codeword " << v << " not read back";
            ++failures;
        }
    }
}

namespace {

int Inverse929(int a) {
    for (int x = 1; x < 929; ++x)
        if (a * x % 929 == 1)
            return x;
    return 0;
}

int Mod929(long long v) {
    return static_cast<int>(((v % 929) + 929) % 929);
}

} // namespace

// Codewords 900-928 cannot be placed as byte data, so the data is chosen to make both error
// correction codewords of the last row equal the value under test (error correction is linear
// in the data, so two free data codewords are solved for).
TEST(Pdf417Tables, ZxingReadsCodewords900To928InEveryCluster) {
    for (int rows : {5, 6, 7}) { // last row in clusters 3, 6, 0
        const int n = 2 * rows - 2;
        for (int x = 900; x <= 928; ++x) {
            SCOPED_TRACE("cluster " + std::to_string(3 * ((rows - 1) % 3)) + " codeword " +
                         std::to_string(x));
            std::vector<int> base = {n, 924, 0, 11, 0, 0, 0};
            base.resize(static_cast<size_t>(n), 900);
            auto ecc = [&](int b, int c, int d) {
                std::vector<int> v = base;
                v[4] = b;
                v[5] = c;
                v[6] = d;
                Pdf417Params p = RawSymbol(v, 2, rows);
                return std::pair<int, int>(p.codewords[static_cast<size_t>(n)],
                                           p.codewords[static_cast<size_t>(n + 1)]);
            };
            bool placed = false;
            for (int b = 0; b < 900 && !placed; ++b) {
                const auto z = ecc(b, 0, 0), dc = ecc(b, 1, 0), dd = ecc(b, 0, 1);
                const int a11 = Mod929(dc.first - z.first), a12 = Mod929(dd.first - z.first);
                const int a21 = Mod929(dc.second - z.second), a22 = Mod929(dd.second - z.second);
                const int r1 = Mod929(x - z.first), r2 = Mod929(x - z.second);
                const int det = Mod929(1LL * a11 * a22 - 1LL * a12 * a21);
                if (det == 0)
                    continue;
                const int inv = Inverse929(det);
                const int c = Mod929(1LL * Mod929(1LL * r1 * a22 - 1LL * a12 * r2) * inv);
                const int d = Mod929(1LL * Mod929(1LL * a11 * r2 - 1LL * a21 * r1) * inv);
                if (c >= 900 || d >= 900)
                    continue;
                std::vector<int> v = base;
                v[4] = b;
                v[5] = c;
                v[6] = d;
                Pdf417Params p = RawSymbol(v, 2, rows);
                ASSERT_EQ(p.eccLevel, 0);
                ASSERT_EQ(p.codewords[static_cast<size_t>(n)], x);
                ASSERT_EQ(p.codewords[static_cast<size_t>(n + 1)], x);
                const testsupport::Decoded decoded = DecodeSymbol(p);
                EXPECT_TRUE(decoded.ok);
                EXPECT_EQ(decoded.bytes, GroupBytes({0, 11, b, c, d}));
                placed = true;
            }
            EXPECT_TRUE(placed);
        }
    }
}
