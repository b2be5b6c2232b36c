// Size choice, codeword counts and the messages written to standard error.
#include "tests/barcode/DataMatrixTestUtil.h"

#include <gtest/gtest.h>

using dmtest::Encode;

namespace {

struct Case {
    const char* name;
    std::string data;
    std::optional<std::string> modes; // nullopt: planned
    int width, height;                // requested size, 0 x 0 automatic
    std::string message;              // exact standard error output
    int side = 0, rows = 0;           // size chosen on success (0: failure expected)
    int dataLength = 0, capacity = 0, eccLength = 0;
};

std::string Modes(size_t n, char letter = 'A') {
    return std::string(n, letter);
}

} // namespace

TEST(DataMatrixErrors, SizesCountsAndMessages) {
    const std::string tenDigits = "0123456789";
    const std::string tooManyDigits(3118, '5');
    const Case cases[] = {
        {"ten digits fill 12x12", tenDigits, Modes(10), 0, 0, "", 12, 12, 5, 5, 7},
        {"byte above 127 in 10x10", "\xE9", Modes(1), 0, 0, "", 10, 10, 2, 3, 5},
        {"one more codeword than 144x144 holds", tooManyDigits, Modes(3118), 0, 0,
         "Cannot find suitable size, barcode too long\n"},
        {"size not in the table", "A", Modes(1), 10, 12, "Invalid size 10x12\n"},
        {"mode string too short", "ABCD", std::string("AAA"), 0, 0, "Encoding string too short\n"},
        {"mode string ends at a NUL", "ABCD", std::string("AA\0A", 4), 0, 0,
         "Encoding string too short\n"},
        {"unknown mode letter", "ABCD", std::string("AAZA"), 0, 0, "Unknown encoding Z\n"},
        {"lower case in X12", "AbC", std::string("XXX"), 0, 0, "Cannot encode char 0x62 in X12\n"},
        {"lower case in EDIFACT", "ABCd", std::string("EEEE"), 0, 0,
         "Cannot encode 0x64 in EDIFACT\n"},
        {"too long for any plan", std::string(3117, 'A'), std::nullopt, 0, 0,
         "Barcode too long, could not find encoding\n"},
        {"planned, explicit size too small", std::string(20, 'x'), std::nullopt, 10, 10,
         "Cannot make barcode fit 10x10\n"},
        {"given modes, explicit size too small", std::string(4, 'x'), Modes(4), 10, 10,
         "Barcode too long for 10x10\n"},
        {"rectangle requested explicitly", "ABCDE", Modes(5), 18, 8, "", 18, 8, 5, 5, 7},
        {"144x144 holds 3116 digits", std::string(3116, '5'), Modes(3116), 144, 144, "", 144, 144,
         1558, 1558, 620},
        {"empty data", "", std::nullopt, 0, 0, "", 10, 10, 0, 3, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool planned = !c.modes.has_value();
        testing::internal::CaptureStderr();
        const auto s = Encode(c.data, c.width, c.height, c.modes);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, c.message);
        if (c.side == 0) {
            EXPECT_TRUE(s.grid.empty());
            if (planned) {
                EXPECT_FALSE(s.encoding.has_value()) << "a failed plan is not handed back";
            }
            continue;
        }
        ASSERT_EQ(s.grid.size(), static_cast<size_t>(c.side) * c.rows);
        EXPECT_EQ(s.width, c.side);
        EXPECT_EQ(s.height, c.rows);
        EXPECT_EQ(s.dataLength, c.dataLength);
        EXPECT_EQ(s.capacity, c.capacity);
        EXPECT_EQ(s.eccLength, c.eccLength);
        if (planned) {
            EXPECT_EQ(s.encoding, std::string(c.data.size(), 'A'));
        }
    }
}

// The codewords themselves: digit pairs, the upper shift and the pad sequence.
TEST(DataMatrixErrors, AsciiCodewordsAndPadding) {
    struct CwCase {
        std::string data;
        int capacity;
        std::vector<unsigned char> codewords;
    };
    const CwCase cases[] = {
        {"0123456789", 5, {131, 153, 175, 197, 219}},
        {"\xE9", 3, {235, 106, 129}},
        // 129 first, then 129 + ((149 p) mod 253) + 1 at position p, less 254 above 254.
        {"A", 5, {66, 129, 70, 220, 115}},
        {"123", 3, {142, 52, 129}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        std::vector<unsigned char> cw;
        ASSERT_EQ(vantrix::EncodeDataMatrixCodewords(
                      cw, c.capacity, std::string(c.data.size(), 'A'),
                      static_cast<int>(c.data.size()),
                      reinterpret_cast<const unsigned char*>(c.data.data()), nullptr),
                  vantrix::DataMatrixFit::Fits);
        EXPECT_EQ(cw, c.codewords);
    }
}

// Null outputs are skipped; a null mode string is planned and not handed back.
TEST(DataMatrixErrors, NullOutputsAreSkipped) {
    const unsigned char data[] = {'A', 'B', 'C'};
    const auto grid =
        vantrix::EncodeDataMatrix(nullptr, nullptr, nullptr, 3, data, nullptr, nullptr, nullptr);
    EXPECT_EQ(grid.size(), 100u);
}

// The planner on its own: empty input, the length limit, and its codeword count.
TEST(DataMatrixErrors, PlannerLimits) {
    int count = -1;
    EXPECT_EQ(vantrix::PlanDataMatrixEncoding(0, nullptr, &count, true), std::string());
    const std::string big(3117, 'A');
    EXPECT_FALSE(vantrix::PlanDataMatrixEncoding(
                     3117, reinterpret_cast<const unsigned char*>(big.data()), &count, true)
                     .has_value());
    const std::string digits(3116, '1');
    const auto plan = vantrix::PlanDataMatrixEncoding(
        3116, reinterpret_cast<const unsigned char*>(digits.data()), &count, true);
    ASSERT_TRUE(plan.has_value());
    EXPECT_EQ(*plan, std::string(3116, 'A'));
    EXPECT_EQ(count, 1558);
}
