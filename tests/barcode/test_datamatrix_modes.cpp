// The encodation modes by mode string and by plan, read back by zxing-cpp.
#include "tests/barcode/DataMatrixTestUtil.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

using dmtest::Decode;
using dmtest::Encode;

namespace {

std::string Bytes(int from, int count) {
    std::string s;
    for (int i = 0; i < count; ++i)
        s.push_back(static_cast<char>(from + i * 37 % 128));
    return s;
}

int AllAsciiLength(const std::string& data) {
    return Encode(data, 0, 0, std::string(data.size(), 'A')).dataLength;
}

// The plan's count leaves out the latch into its first mode.
int LatchInto(char mode) {
    return mode == 'A' ? 0 : mode == 'B' ? 2 : 1;
}

// Whether the planned mode string fits a symbol of exactly the planned codeword count.
bool FitsPlannedCount(const std::string& data, const std::string& plan, int count) {
    std::vector<unsigned char> cw;
    return vantrix::EncodeDataMatrixCodewords(cw, count + LatchInto(plan[0]), plan,
                                              static_cast<int>(data.size()),
                                              reinterpret_cast<const unsigned char*>(data.data()),
                                              nullptr) == vantrix::DataMatrixFit::Fits;
}

} // namespace

// Inputs that each mode suits best: the plan picks that mode for most bytes, needs fewer
// codewords than all-ASCII, fits a symbol of its count, and reads back.
TEST(DataMatrixModes, PlanPicksTheCheapestMode) {
    struct Case {
        const char* name;
        std::string data;
        char mode;
    };
    std::string binary;
    for (int i = 0; i < 60; ++i)
        binary.push_back(static_cast<char>(128 + (i * 53) % 128));
    const Case cases[] = {
        {"C40", "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG", 'C'},
        {"Text", "the quick brown fox jumps over the lazy dog", 'T'},
        {"X12", "ABC*DEF>GHI\rJKL*MNO>PQR\rSTU*VWX>YZA\r", 'X'},
        {"EDIFACT", "!\"#$%&'()*+,-./:;<=>?@[\\]^!\"#$%&'()*+,-./:;<=>?@[\\]^", 'E'},
        {"Base 256", binary, 'B'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int count = 0;
        const auto plan = vantrix::PlanDataMatrixEncoding(
            static_cast<int>(c.data.size()), reinterpret_cast<const unsigned char*>(c.data.data()),
            &count, true);
        ASSERT_TRUE(plan.has_value());
        ASSERT_EQ(plan->size(), c.data.size());
        EXPECT_GT(std::count(plan->begin(), plan->end(), c.mode), 0.8 * c.data.size()) << *plan;

        const auto s = Encode(c.data);
        ASSERT_FALSE(s.grid.empty());
        EXPECT_EQ(s.encoding, plan);
        EXPECT_LE(s.dataLength, count + LatchInto((*plan)[0]) + 1);
        EXPECT_TRUE(FitsPlannedCount(c.data, *plan, count));
        EXPECT_LT(s.dataLength, AllAsciiLength(c.data));
        EXPECT_EQ(Decode(s), c.data);
    }
}

// Mode strings that end runs mid-triplet or mid-group, switch between every pair of modes,
// and use the shifts; each reads back to the same bytes.
TEST(DataMatrixModes, GivenModeStringsReadBack) {
    struct Case {
        std::string data;
        std::string modes;
    };
    const std::string b249 = Bytes(1, 249), b250 = Bytes(2, 250), b300 = Bytes(3, 300);
    const Case cases[] = {
        {"ABCDefg", "CCCCAAA"},       // C40 run ends with one value: D goes to ASCII
        {"ABCDEx", "CCCCCA"},         // two values completed with Shift 1
        {"ABCDE", "CCCCC"},           // ... at the end of the data
        {"Ab!c~\x01\x7F", "CCCCCCC"}, // C40 shifts 1, 2 and 3
        {"\xC4\xE9Z\x80", "CCCC"},    // upper shift in C40
        {"aB!\xE4x", "TTTTT"},        // Text shifts and upper shift
        {"ab!", "TTT"},               // two-value character straddles the run's end
        {"ABCD", "XXXX"},             // X12 with one left over
        {"ABCDE", "XXXXX"},           // X12 with two left over
        {"AB\r*> 09Z", "XXXXXXXXX"},  // every kind of X12 value
        {"ABCabcDEF", "CCCTTTXXX"},   // C40 -> Text -> X12 directly
        {"A", "E"},                   // EDIFACT groups of every length
        {"AB", "EE"},
        {"ABC", "EEE"},
        {"ABCD", "EEEE"},
        {"ABCDE", "EEEEE"},
        {"ABCDEFGH", "EEEEEEEE"},
        {"ABCDxyz", "EEEEAAA"},                      // full group then ASCII
        {"ABCDEFxyz", "EEEEEEAAA"},                  // partial group then ASCII
        {"ABCDabc", "EEEETTT"},                      // EDIFACT -> Text
        {"ABCabcDEFG", "CCCTTTEEEE"},                // Text -> EDIFACT
        {"AB;CD\xFF\x00x", std::string("EEEEEBBA")}, // EDIFACT -> Base 256 -> ASCII
        {"\x01\x02\x03", "BBB"},
        {b249, std::string(249, 'B')}, // longest one-codeword length
        {b250, std::string(250, 'B')}, // two-codeword length
        {b300 + "12", std::string(300, 'b') + "aa"},
        {"ABC\xC0"
         "DEF",
         "BBBBCCC"},                // Base 256 -> C40
        {"1234ABC56", "aaaacccAA"}, // lower-case letters
        {"12345", "ABBBB"},         // a digit pair takes the next byte whatever its letter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modes.substr(0, 20) + " / " + c.data.substr(0, 20));
        const auto s = Encode(c.data, 0, 0, c.modes);
        ASSERT_FALSE(s.grid.empty());
        EXPECT_EQ(Decode(s), c.data);
    }
}

// Symbols filled to the last codeword, where the end-of-symbol rules apply: no unlatch after
// a full C40 triplet, the last ASCII codeword without an unlatch, EDIFACT handing over to
// ASCII by itself when two codewords or fewer are left. Both readers must agree.
TEST(DataMatrixModes, ExactlyFilledSymbolsReadBack) {
    struct Case {
        std::string data;
        std::string modes;
        int side;
        int dataLength;
    };
    const Case cases[] = {
        {"ABCDE", "CCCCC", 12, 5},             // latch + two triplets, no unlatch
        {"ABCDEF", "CCCCCC", 12, 5},           // whole triplets fill it
        {"ABCDEFGHIJ", "CCCCCCCCCC", 14, 8},   // J in ASCII as the last codeword
        {"ABCDEFGHI12", "CCCCCCCCCAA", 14, 8}, // a last digit pair likewise
        {"abcdefghij", std::string(10, 'T'), 14, 8},
        {"ABCDEFGHIJ", std::string(10, 'X'), 14, 8},
        {"ABCDE", "EEEEE", 12, 5},       // E in ASCII after the group, no unlatch
        {"ABCDEFGH", "EEEEEEEE", 14, 7}, // one codeword left: padding in ASCII
        {"xyABCDE", "AAEEEEE", 14, 7},   // two left: E in ASCII, not a group readers skip
        {"ABCDEFGHIJK", std::string(11, 'E'), 16, 10}, // group of three with its unlatch
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modes + " / " + c.data);
        const auto s = Encode(c.data, c.side, c.side, c.modes);
        ASSERT_FALSE(s.grid.empty());
        EXPECT_EQ(s.dataLength, c.dataLength);
        EXPECT_EQ(Decode(s), c.data);
        if (testsupport::haveProgram("dmtxread")) {
            EXPECT_EQ(dmtest::RunDmtxread(s, {}), c.data) << "dmtxread";
        }
    }
}

// Random mixtures of the character classes, planned with and without a requested size,
// always read back; the planned count is enough for a symbol the data fills exactly.
TEST(DataMatrixModes, PlannedRandomInputsReadBack) {
    const std::string classes[] = {
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
        "abcdefghijklmnopqrstuvwxyz",
        "0123456789",
        " \r*>",
        "!\"#$%&'()+,-./:;<=?@[\\]^_`{|}~",
        std::string("\x80\xA0\xC4\xE9\xFF\x00\x01\x1F", 8),
    };
    std::mt19937 rng(12345);
    for (int round = 0; round < 250; ++round) {
        std::string data;
        const int runs = 1 + static_cast<int>(rng() % 6);
        for (int r = 0; r < runs; ++r) {
            const std::string& cls = classes[rng() % 6];
            const int len = 1 + static_cast<int>(rng() % 14);
            for (int i = 0; i < len; ++i)
                data.push_back(cls[rng() % cls.size()]);
        }
        SCOPED_TRACE("round " + std::to_string(round));
        int count = 0;
        const auto plan = vantrix::PlanDataMatrixEncoding(
            static_cast<int>(data.size()), reinterpret_cast<const unsigned char*>(data.data()),
            &count, true);
        ASSERT_TRUE(plan.has_value());
        const auto s = Encode(data);
        ASSERT_FALSE(s.grid.empty()) << *plan;
        EXPECT_TRUE(FitsPlannedCount(data, *plan, count))
            << *plan << " count " << count << " data " << testing::PrintToString(data);
        EXPECT_EQ(Decode(s), data) << *plan;
        // Every planned string must also fit the size it was chosen for when requested.
        const auto again = Encode(data, s.width, s.height);
        ASSERT_FALSE(again.grid.empty()) << *plan << testing::PrintToString(data);
        EXPECT_EQ(Decode(again), data) << *again.encoding;
    }
}
