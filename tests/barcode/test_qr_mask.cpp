#include "barcode/QrEncoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using vantrix::QrEncoder;

namespace {

// Finder-like patterns 1011101 with light (or the edge) on both sides and four on one side.
int FinderCount(const std::string& line) {
    int count = 0;
    const std::string padded = "0000" + line + "0000";
    for (size_t p = padded.find("1011101"); p != std::string::npos;
         p = padded.find("1011101", p + 1))
        if (padded[p - 1] == '0' && padded[p + 7] == '0' &&
            (padded.compare(p - 4, 3, "000") == 0 || padded.compare(p + 8, 3, "000") == 0))
            ++count;
    return count;
}

// Straightforward penalty over '0'/'1' row strings, written from the rules independently of
// the encoder's own scoring.
int ReferencePenalty(const std::vector<std::string>& rows) {
    const size_t n = rows.size();
    std::vector<std::string> lines = rows;
    for (size_t x = 0; x < n; ++x) {
        std::string column;
        for (size_t y = 0; y < n; ++y)
            column += rows[y][x];
        lines.push_back(column);
    }
    int score = 0;
    for (const std::string& line : lines) {
        for (size_t start = 0; start < n;) {
            size_t end = start;
            while (end < n && line[end] == line[start])
                ++end;
            if (end - start >= 5)
                score += static_cast<int>(end - start) - 2;
            start = end;
        }
        score += 40 * FinderCount(line);
    }
    for (size_t y = 0; y + 1 < n; ++y)
        for (size_t x = 0; x + 1 < n; ++x) {
            const char c = rows[y][x];
            if (rows[y][x + 1] == c && rows[y + 1][x] == c && rows[y + 1][x + 1] == c)
                score += 3;
        }
    int light = 0;
    for (const std::string& row : rows)
        for (char c : row)
            light += c == '0';
    const int percent = light * 100 / static_cast<int>(n * n);
    score += 10 * (std::abs(50 - percent) / 5);
    return score;
}

std::vector<std::string> Rows(const QrEncoder& qr) {
    std::vector<std::string> rows(static_cast<size_t>(qr.symbolSize));
    for (int y = 0; y < qr.symbolSize; ++y)
        for (int x = 0; x < qr.symbolSize; ++x)
            rows[y] += qr.modules[x][y] ? '1' : '0';
    return rows;
}

void SetRows(QrEncoder& qr, const std::vector<std::string>& rows) {
    qr.symbolSize = static_cast<int>(rows.size());
    qr.modules.assign(rows.size(), std::vector<unsigned char>(rows.size()));
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows.size(); ++x)
            qr.modules[x][y] = rows[y][x] == '1';
}

} // namespace

TEST(QrMask, PenaltyOfHandMadeMatrices) {
    QrEncoder qr;
    // All light, 21 x 21: 42 runs of 21 (19 each), 400 blocks, 100 % light.
    SetRows(qr, std::vector<std::string>(21, std::string(21, '0')));
    EXPECT_EQ(qr.MaskPenalty(), 42 * 19 + 400 * 3 + 100);

    // Finder-like rows: only the rows differ between the cases, so compare the increments.
    const struct {
        const char* row;
        int finders;
    } cases[] = {
        {"1011101000000000000000", 1}, // at the edge, light after
        {"0000101110100000000000", 1}, // four light on both sides
        {"1000010111010100000000", 1}, // four light before, one after
        {"1010111010000000000000", 1}, // one light before, four after
        {"1101011101011000000000", 0}, // one light on each side only
        {"0000101110110000000000", 0}, // dark directly after
        {"1011101000010111010000", 2}, // two patterns
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        std::vector<std::string> rows(22, std::string(22, '0'));
        for (size_t y = 0; y < rows.size(); y += 2)
            for (size_t x = y % 4; x < rows.size(); x += 4)
                rows[y][x] = '1';
        EXPECT_EQ(FinderCount(c.row), c.finders);
        rows[11] = c.row;
        SetRows(qr, rows);
        EXPECT_EQ(qr.MaskPenalty(), ReferencePenalty(rows));
    }
}

TEST(QrMask, PenaltyMatchesReferenceOnSymbols) {
    for (int version : {1, 2, 7, 20, 40})
        for (int mask = 0; mask < 8; ++mask) {
            SCOPED_TRACE("version " + std::to_string(version) + " mask " + std::to_string(mask));
            QrEncoder qr;
            ASSERT_EQ(qr.EncodeData(mask % 4, version, false, mask, "QR 0123", 0), 1);
            EXPECT_EQ(qr.MaskPenalty(), ReferencePenalty(Rows(qr)));
        }
}

// The automatic mask is the lowest penalty; on a tie the lower mask number stays.
TEST(QrMask, AutomaticMaskIsFirstLowestPenalty) {
    int ties = 0;
    for (int i = 0; i < 300; ++i) {
        const std::string text = "mask choice " + std::to_string(i * 7919);
        SCOPED_TRACE(text);
        const int level = i % 4;
        int best = -1;
        int bestScore = 0;
        std::vector<int> scores;
        std::vector<std::vector<std::vector<unsigned char>>> fixed;
        for (int mask = 0; mask < 8; ++mask) {
            QrEncoder qr;
            ASSERT_EQ(qr.EncodeData(level, 0, true, mask, text.c_str(), 0), 1);
            const int score = ReferencePenalty(Rows(qr));
            scores.push_back(score);
            fixed.push_back(qr.modules);
            if (best < 0 || score < bestScore) {
                best = mask;
                bestScore = score;
            }
        }
        int atBest = 0;
        for (int s : scores)
            atBest += s == bestScore;
        ties += atBest > 1;
        QrEncoder automatic;
        ASSERT_EQ(automatic.EncodeData(level, 0, true, -1, text.c_str(), 0), 1);
        EXPECT_EQ(automatic.maskPattern, best);
        EXPECT_TRUE(automatic.modules == fixed[best]);
    }
    EXPECT_GT(ties, 0) << "no input with two masks at the lowest penalty";
}
