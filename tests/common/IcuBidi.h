#pragma once

// ICU's bidirectional algorithm, another implementation than the one the designer uses, and
// ICU's grapheme clusters.

#include <QString>
#include <QStringList>
#include <unicode/ubidi.h>
#include <unicode/ubrk.h>
#include <vector>

namespace testsupport {

// The letters of `text`, one paragraph, in the order ICU shows them from the left.
inline QString IcuLettersInVisualOrder(const QString& text) {
    UErrorCode error = U_ZERO_ERROR;
    UBiDi* bidi = ubidi_openSized(static_cast<int32_t>(text.size()), 0, &error);
    ubidi_setPara(bidi, reinterpret_cast<const UChar*>(text.utf16()),
                  static_cast<int32_t>(text.size()), UBIDI_DEFAULT_LTR, nullptr, &error);
    QString letters;
    if (U_SUCCESS(error)) {
        std::vector<int32_t> map(static_cast<size_t>(ubidi_getLength(bidi)));
        ubidi_getVisualMap(bidi, map.data(), &error);
        for (const int32_t logical : map)
            if (U_SUCCESS(error) && text.at(logical).isLetter())
                letters.append(text.at(logical));
    }
    ubidi_close(bidi);
    return U_SUCCESS(error) ? letters : QStringLiteral("(ICU failed)");
}

// `text`'s extended grapheme clusters as ICU's character break iterator finds them.
inline QStringList IcuClusters(const QString& text) {
    UErrorCode error = U_ZERO_ERROR;
    UBreakIterator* breaks =
        ubrk_open(UBRK_CHARACTER, "", reinterpret_cast<const UChar*>(text.utf16()),
                  static_cast<int32_t>(text.size()), &error);
    QStringList clusters;
    int32_t from = 0;
    for (int32_t at = U_SUCCESS(error) ? ubrk_next(breaks) : UBRK_DONE; at != UBRK_DONE;
         at = ubrk_next(breaks)) {
        clusters.append(text.mid(from, at - from));
        from = at;
    }
    ubrk_close(breaks);
    return U_SUCCESS(error) ? clusters : QStringList{QStringLiteral("(ICU failed)")};
}

} // namespace testsupport
