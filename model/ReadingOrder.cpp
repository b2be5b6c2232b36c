#include "model/ReadingOrder.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <fribidi.h>
#include <limits>
#include <memory>
#include <numeric>
#include <unicode/ubrk.h>
#include <vector>

namespace vantrix {

namespace {

// Unicode's Default_Ignorable_Code_Point: characters a line shows as nothing (directional marks
// and controls, zero-width spaces and joiners, variation selectors, the soft hyphen, tags).
bool DefaultIgnorable(char32_t c) {
    static constexpr std::pair<char32_t, char32_t> kRanges[] = {
        {0x00AD, 0x00AD},   {0x034F, 0x034F}, {0x061C, 0x061C},   {0x115F, 0x1160},
        {0x17B4, 0x17B5},   {0x180B, 0x180F}, {0x200B, 0x200F},   {0x202A, 0x202E},
        {0x2060, 0x206F},   {0x3164, 0x3164}, {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},
        {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFF8}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
        {0xE0000, 0xE0FFF},
    };
    return std::any_of(std::begin(kRanges), std::end(kRanges),
                       [c](const auto& r) { return c >= r.first && c <= r.second; });
}

// FriBidi 1.0.8 reads and writes outside its memory where explicit controls nest past Unicode's
// depth of 125 levels, and pairs brackets by a recursion a pair deep. What it is handed, from
// the bidi types `fribidi_get_bidi_types` gives and the bracket types: a control that passes that
// depth (and the terminator matching it) acts as the algorithm makes it act (an embedding as
// nothing: a boundary neutral; an isolate and its PDI as a neutral that a line's end takes back
// to the paragraph: white space), first-strong isolates turned to the direction they take, and
// the paragraph's direction fixed as FriBidi finds it in the text given; brackets past the
// first few thousand are brackets no more. A text none of whose controls could pass that depth
// is left as it is, so FriBidi orders it itself.
class FriBidiInput {
public:
    // `direction`: the paragraph's, or FRIBIDI_PAR_ON to find it as FriBidi does.
    static void Bound(std::vector<FriBidiCharType>& types,
                      std::vector<FriBidiBracketType>& brackets, FriBidiParType& direction) {
        size_t kept = 0;
        for (FriBidiBracketType& bracket : brackets)
            if (bracket != FRIBIDI_NO_BRACKET && ++kept > kMaxBrackets)
                bracket = FRIBIDI_NO_BRACKET;
        FriBidiInput input(types, direction);
        // An isolate that first-strong resolution could make either way is taken at the deeper
        // level: when nothing passes the depth then, nothing passes it either way.
        if (!input.Overflows(FsiAs::Deeper))
            return;
        input.MatchIsolates();
        input.Overflows(FsiAs::Content);
        const FriBidiParType paragraph = input.Direction();
        for (size_t i = 0; i < types.size(); ++i) {
            const FriBidiCharType t = types[i];
            if (input.overflowed_[i])
                types[i] = IsIsolateInitiator(t) || t == FRIBIDI_TYPE_PDI ? FRIBIDI_TYPE_WS
                                                                          : FRIBIDI_TYPE_BN;
            else if (t == FRIBIDI_TYPE_FSI)
                types[i] = input.fsiRtl_[i] ? FRIBIDI_TYPE_RLI : FRIBIDI_TYPE_LRI;
        }
        direction = paragraph == FRIBIDI_PAR_RTL ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
    }

    // The direction of the first strong letter outside isolates, as FriBidi finds a paragraph's
    // (left to right where there is none). Separators end nothing here.
    static FriBidiParType FirstStrongDirection(const std::vector<FriBidiCharType>& types) {
        return FriBidiInput(types, FRIBIDI_PAR_ON).Direction();
    }

private:
    FriBidiInput(const std::vector<FriBidiCharType>& types, FriBidiParType direction)
        : types_(types), given_(direction) {}

    FriBidiParType Direction() const {
        if (given_ == FRIBIDI_PAR_LTR || given_ == FRIBIDI_PAR_RTL)
            return given_;
        return FirstStrong(0, false) == FRIBIDI_PAR_RTL ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
    }

    static constexpr size_t kMaxBrackets = 4096;
    static constexpr size_t kNone = std::numeric_limits<size_t>::max();

    enum class FsiAs { Deeper, Content };

    static bool IsIsolateInitiator(FriBidiCharType t) {
        return t == FRIBIDI_TYPE_LRI || t == FRIBIDI_TYPE_RLI || t == FRIBIDI_TYPE_FSI;
    }
    static bool IsEmbedding(FriBidiCharType t) {
        return t == FRIBIDI_TYPE_LRE || t == FRIBIDI_TYPE_RLE || t == FRIBIDI_TYPE_LRO ||
               t == FRIBIDI_TYPE_RLO;
    }

    // Each isolate initiator's matching PDI.
    void MatchIsolates() {
        matching_.assign(types_.size(), kNone);
        std::vector<size_t> open;
        for (size_t i = 0; i < types_.size(); ++i) {
            const FriBidiCharType t = types_[i];
            if (IsIsolateInitiator(t)) {
                open.push_back(i);
            } else if (t == FRIBIDI_TYPE_PDI && !open.empty()) {
                matching_[open.back()] = i;
                open.pop_back();
            }
        }
    }

    // The direction of the first strong letter from `from` on outside isolates: as FriBidi finds
    // a paragraph's (on to the text's end), or within a first-strong isolate (to its PDI).
    FriBidiParType FirstStrong(size_t from, bool isolate) const {
        int depth = 0;
        for (size_t i = from; i < types_.size(); ++i) {
            const FriBidiCharType t = types_[i];
            if (isolate && t == FRIBIDI_TYPE_PDI)
                break;
            if (isolate && IsIsolateInitiator(t)) {
                // Past the nested isolate at once, so the time stays in proportion to the text.
                if (matching_[i] == kNone)
                    break;
                i = matching_[i];
            } else if (t == FRIBIDI_TYPE_PDI) {
                depth -= depth > 0 ? 1 : 0;
            } else if (IsIsolateInitiator(t)) {
                ++depth;
            } else if (depth == 0 && FRIBIDI_IS_LETTER(t)) {
                return FRIBIDI_IS_RTL(t) ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
            }
        }
        return FRIBIDI_PAR_ON;
    }

    // The explicit levels as the algorithm sets them, marking the controls that pass the depth
    // and those that match them.
    bool Overflows(FsiAs fsiAs) {
        overflowed_.assign(types_.size(), false);
        if (fsiAs == FsiAs::Content)
            fsiRtl_.assign(types_.size(), false);
        struct Entry {
            int level;
            bool isolate;
        };
        std::vector<Entry> stack{{Direction() == FRIBIDI_PAR_RTL ? 1 : 0, false}};
        int overflowIsolates = 0, overflowEmbeddings = 0, validIsolates = 0;
        bool any = false;
        for (size_t i = 0; i < types_.size(); ++i) {
            const FriBidiCharType t = types_[i];
            const int level = stack.back().level;
            if (IsEmbedding(t) || IsIsolateInitiator(t)) {
                bool rtl = t == FRIBIDI_TYPE_RLE || t == FRIBIDI_TYPE_RLO || t == FRIBIDI_TYPE_RLI;
                int next = 0;
                if (t == FRIBIDI_TYPE_FSI && fsiAs == FsiAs::Deeper) {
                    next = level + 2;
                } else {
                    if (t == FRIBIDI_TYPE_FSI)
                        rtl = fsiRtl_[i] = FirstStrong(i + 1, true) == FRIBIDI_PAR_RTL;
                    next = rtl ? (level + 1) | 1 : (level + 2) & ~1;
                }
                const bool isolate = IsIsolateInitiator(t);
                if (next <= FRIBIDI_BIDI_MAX_EXPLICIT_LEVEL && overflowIsolates == 0 &&
                    overflowEmbeddings == 0) {
                    stack.push_back({next, isolate});
                    validIsolates += isolate ? 1 : 0;
                    continue;
                }
                overflowed_[i] = any = true;
                if (isolate)
                    ++overflowIsolates;
                else if (overflowIsolates == 0)
                    ++overflowEmbeddings;
            } else if (t == FRIBIDI_TYPE_PDI) {
                if (overflowIsolates > 0) {
                    --overflowIsolates;
                    overflowed_[i] = true;
                } else if (validIsolates > 0) {
                    overflowEmbeddings = 0;
                    while (!stack.back().isolate)
                        stack.pop_back();
                    stack.pop_back();
                    --validIsolates;
                }
            } else if (t == FRIBIDI_TYPE_PDF) {
                if (overflowIsolates > 0) {
                    overflowed_[i] = true;
                } else if (overflowEmbeddings > 0) {
                    --overflowEmbeddings;
                    overflowed_[i] = true;
                } else if (!stack.back().isolate && stack.size() >= 2) {
                    stack.pop_back();
                }
            }
        }
        return any;
    }

    const std::vector<FriBidiCharType>& types_;
    const FriBidiParType given_;
    std::vector<bool> overflowed_;
    std::vector<bool> fsiRtl_;
    std::vector<size_t> matching_;
};

// The explicit levels of the paragraph [from, to) of `points` into `levels`, from `types` (a
// control past the depth turned as FriBidiInput says, there too), in `direction` (FRIBIDI_PAR_ON:
// its first strong character's, which it is then set to).
bool LevelParagraph(const std::vector<FriBidiChar>& points, std::vector<FriBidiCharType>& types,
                    size_t from, size_t to, FriBidiParType& direction,
                    std::vector<FriBidiLevel>& levels) {
    const auto n = static_cast<FriBidiStrIndex>(to - from);
    const auto begin = types.begin() + static_cast<std::ptrdiff_t>(from);
    std::vector<FriBidiCharType> paragraph(begin, begin + n);
    std::vector<FriBidiBracketType> brackets(paragraph.size());
    fribidi_get_bracket_types(points.data() + from, n, paragraph.data(), brackets.data());
    FriBidiInput::Bound(paragraph, brackets, direction);
    if (fribidi_get_par_embedding_levels_ex(paragraph.data(), brackets.data(), n, &direction,
                                            levels.data() + from) == 0)
        return false;
    std::copy(paragraph.begin(), paragraph.end(), begin);
    return true;
}

// Orders `points` into `map` (visual place to logical index) as one line, by the bidirectional
// algorithm, and marks the characters that a right-to-left run shows as their mirrors in
// `turned`. As Qt lays out a text on one line: a paragraph break ends the explicit embeddings and
// isolates open there, but the line has one direction, its first strong character's (else left
// to right), and the break stands where that direction puts it. FriBidi orders one paragraph at a
// time and is never given a separator (with an isolate open there, it frees and reads again what
// it holds); the whole line is then reordered at once. A mark goes after its letter, as a
// right-to-left run's glyphs are.
bool OrderLine(const std::vector<FriBidiChar>& points, std::vector<FriBidiCharType> types,
               std::vector<FriBidiStrIndex>& map, std::vector<bool>& turned) {
    // Qt ends a paragraph at U+2029 alone; it takes a line feed, a carriage return and the other
    // separators as the algorithm takes a tab. A line separator reads as a line feed, as the
    // straight styles draw it.
    for (size_t i = 0; i < types.size(); ++i)
        if ((types[i] == FRIBIDI_TYPE_BS && points[i] != QChar::ParagraphSeparator) ||
            points[i] == QChar::LineSeparator)
            types[i] = FRIBIDI_TYPE_SS;
    const auto isBreak = [](FriBidiCharType t) { return t == FRIBIDI_TYPE_BS; };
    const bool broken = std::any_of(types.begin(), types.end(), isBreak);
    FriBidiParType line =
        broken ? FriBidiInput::FirstStrongDirection(types) : FriBidiParType{FRIBIDI_PAR_ON};
    std::vector<FriBidiLevel> levels(types.size());
    for (size_t from = 0; from <= types.size();) {
        const size_t to = static_cast<size_t>(
            std::find_if(types.begin() + static_cast<std::ptrdiff_t>(from), types.end(), isBreak) -
            types.begin());
        if (to > from && !LevelParagraph(points, types, from, to, line, levels))
            return false;
        if (to < types.size()) {
            // The break, and the white space and controls before it, at the line's level.
            for (size_t i = to; i > from && (FRIBIDI_IS_EXPLICIT_OR_BN_OR_WS(types[i - 1]) ||
                                             FRIBIDI_IS_ISOLATE(types[i - 1]));
                 --i)
                levels[i - 1] = FRIBIDI_DIR_TO_LEVEL(line);
            levels[to] = FRIBIDI_DIR_TO_LEVEL(line);
            types[to] = FRIBIDI_TYPE_SS;
        }
        from = to + 1;
    }
    map.resize(types.size());
    std::iota(map.begin(), map.end(), 0);
    if (fribidi_reorder_line(FRIBIDI_FLAG_REORDER_NSM, types.data(),
                             static_cast<FriBidiStrIndex>(types.size()), 0, line, levels.data(),
                             nullptr, map.data()) == 0)
        return false;
    for (size_t i = 0; i < points.size(); ++i) {
        const FriBidiChar c = points[i];
        turned[i] =
            FRIBIDI_LEVEL_IS_RTL(levels[i]) && QChar::mirroredChar(static_cast<char32_t>(c)) != c;
    }
    return true;
}

// Where `text`'s places may begin (by UTF-16 index, the end included): where both Qt's grapheme
// finder and ICU's character breaks (Unicode's extended grapheme clusters) have a boundary. Qt
// keeps an Indic, Khmer or Kannada conjunct whole that ICU splits. But it splits what ICU keeps:
// a Myanmar letter from its medials, vowel signs and asat; and after Thai or Indic text, a mark
// from the digit or bracket it is typed on, a keycap, an emoji from its skin tone or the rest of
// its ZWJ sequence, a flag's two halves; and there a boundary even falls inside a surrogate pair.
std::vector<bool> ClusterBoundaries(const QString& text) {
    std::vector<bool> boundary(static_cast<size_t>(text.size()) + 1, false);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = finder.toNextBoundary(); at >= 0 && at <= text.size();
         at = finder.toNextBoundary())
        boundary[static_cast<size_t>(at)] = true;
    if (text.size() > std::numeric_limits<int32_t>::max())
        return boundary;
    UErrorCode error = U_ZERO_ERROR;
    const std::unique_ptr<UBreakIterator, decltype(&ubrk_close)> icu(
        ubrk_open(UBRK_CHARACTER, "", reinterpret_cast<const UChar*>(text.utf16()),
                  static_cast<int32_t>(text.size()), &error),
        &ubrk_close);
    if (U_FAILURE(error) || !icu)
        return boundary;
    std::vector<bool> icuBoundary(boundary.size(), false);
    for (int32_t at = ubrk_first(icu.get()); at != UBRK_DONE; at = ubrk_next(icu.get()))
        if (at >= 0 && at <= text.size())
            icuBoundary[static_cast<size_t>(at)] = true;
    for (size_t at = 0; at < boundary.size(); ++at)
        boundary[at] = boundary[at] && icuBoundary[at];
    return boundary;
}

} // namespace

QStringList VisualOrder(const QString& text) {
    // The text's code points, each with the UTF-16 units it takes (a lone surrogate alone).
    std::vector<FriBidiChar> points;
    std::vector<qsizetype> starts;
    points.reserve(static_cast<size_t>(text.size()));
    starts.reserve(static_cast<size_t>(text.size()) + 1);
    for (qsizetype i = 0; i < text.size();) {
        starts.push_back(i);
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            points.push_back(QChar::surrogateToUcs4(c, text.at(i + 1)));
            i += 2;
        } else {
            points.push_back(c.unicode());
            i += 1;
        }
    }
    starts.push_back(text.size());
    // The grapheme clusters, in stored order: each code point's, and each one's first code point.
    std::vector<size_t> clusterOf(points.size());
    std::vector<size_t> clusterStart;
    {
        const std::vector<bool> boundary = ClusterBoundaries(text);
        for (size_t k = 0; k < points.size(); ++k) {
            if (k == 0 || boundary[static_cast<size_t>(starts[k])])
                clusterStart.push_back(k);
            clusterOf[k] = clusterStart.size() - 1;
        }
        clusterStart.push_back(points.size());
    }
    // A character with a mirror form shows it in a right-to-left run.
    std::vector<bool> turned(points.size(), false);
    const auto placeOf = [&](size_t cluster) {
        QString place;
        bool shown = false;
        for (size_t k = clusterStart[cluster]; k < clusterStart[cluster + 1]; ++k) {
            const auto c = static_cast<char32_t>(points[k]);
            shown = shown || !DefaultIgnorable(c);
            if (turned[k]) {
                const char32_t mirror = QChar::mirroredChar(c);
                place.append(QString::fromUcs4(&mirror, 1));
            } else {
                place.append(text.mid(starts[k], starts[k + 1] - starts[k]));
            }
        }
        return shown ? place : QString();
    };
    QStringList places;
    places.reserve(static_cast<qsizetype>(clusterStart.size()) - 1);
    // Only a right-to-left character, an Arabic digit or a right-to-left control can take a
    // character out of its place or turn it.
    const bool stays = std::none_of(points.begin(), points.end(), [](FriBidiChar c) {
        const QChar::Direction d = QChar::direction(static_cast<char32_t>(c));
        return d == QChar::DirR || d == QChar::DirAL || d == QChar::DirAN || d == QChar::DirRLE ||
               d == QChar::DirRLO || d == QChar::DirRLI;
    });
    std::vector<FriBidiStrIndex> map;
    if (!stays &&
        points.size() <= static_cast<size_t>(std::numeric_limits<FriBidiStrIndex>::max())) {
        std::vector<FriBidiCharType> types(points.size());
        fribidi_get_bidi_types(points.data(), static_cast<FriBidiStrIndex>(points.size()),
                               types.data());
        if (!OrderLine(points, std::move(types), map, turned))
            map.clear();
    }
    // Each cluster where the first of its characters shows; one that shows nothing takes no place.
    std::vector<bool> placed(clusterStart.size() - 1, false);
    for (size_t i = 0; i < points.size(); ++i) {
        const size_t cluster = clusterOf[map.empty() ? i : static_cast<size_t>(map[i])];
        if (placed[cluster])
            continue;
        placed[cluster] = true;
        if (QString place = placeOf(cluster); !place.isEmpty())
            places.append(std::move(place));
    }
    return places;
}

} // namespace vantrix
