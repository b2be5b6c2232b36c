#pragma once

#include "print/RasterImage.h"

#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <unordered_map>

namespace vantrix {

// Pictures decoded from their bytes and kept for the print job: a designed picture is the
// same on every label, and a bound picture often comes back record after record. Pictures are
// keyed by their bytes (hash, then the bytes compared whole), so two different pictures never
// share an entry. What is kept is bounded by the bytes it holds (pixels and picture bytes);
// the least recently used goes first (a decoded picture counts as used before what was made
// from it), and a picture larger than the whole budget is handed out without being kept. Every
// answer is exactly what decoding afresh gives. Safe to use from several threads.
class PictureCache {
public:
    static constexpr int64_t kDefaultBudgetBytes = int64_t{128} << 20;

    explicit PictureCache(int64_t budgetBytes = kDefaultBudgetBytes);
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // The picture as DecodePicture gives it; null when the bytes do not decode.
    QImage Decoded(const QByteArray& bytes);
    // The decoded picture stretched to width x height as ScaleBitmap stretches it (the
    // printer-language graphics); null when it does not decode or the size is below 1 x 1.
    QImage Scaled(const QByteArray& bytes, int width, int height);
    // A picture made from the decoded one by `make` (called on a miss, outside the lock) and
    // kept under the bytes and `variant`, which names everything else `make` depends on. Null
    // when the bytes do not decode.
    QImage Derived(const QByteArray& bytes, const QByteArray& variant,
                   const std::function<QImage(const QImage& decoded)>& make);

    // Drops every picture and zeroes the counts.
    void Clear();
    // A new budget; pictures beyond it go at once.
    void SetBudget(int64_t bytes);

    struct Counts {
        int64_t decodes = 0; // pictures decoded from bytes
        int64_t derived = 0; // pictures made from decoded ones (stretched, drawn)
        int64_t hits = 0;    // answers from kept pictures
        int64_t keptBytes = 0;
        int64_t entries = 0;
    };
    Counts counts() const;

private:
    // An empty variant: the picture as decoded.
    struct Key {
        QByteArray bytes;
        size_t hash = 0;
        QByteArray variant;
    };
    struct KeyHash {
        size_t operator()(const Key& key) const;
    };
    struct KeyEqual {
        bool operator()(const Key& a, const Key& b) const;
    };
    struct Entry {
        Key key;
        QImage image;
        int64_t cost = 0;
    };
    using Lru = std::list<Entry>; // most recently used first
    // A byte array's hash, known while a kept entry holds that very array.
    struct KnownHash {
        qsizetype size = 0;
        size_t hash = 0;
        int holders = 0;
    };

    Key MakeKey(const QByteArray& bytes, const QByteArray& variant) const;
    bool Find(const Key& key, QImage& image);
    void Keep(Key key, const QImage& image);
    void EvictTo(int64_t budget);
    void Forget(Lru::iterator entry);
    QImage DecodedFor(const Key& key);

    mutable std::mutex mutex_;
    int64_t budget_;
    Lru lru_;
    std::unordered_map<Key, Lru::iterator, KeyHash, KeyEqual> index_;
    std::unordered_map<const char*, KnownHash> knownHashes_;
    Counts counts_;
};

// The picture through the cache when there is one, else decoded afresh.
QImage DecodedPicture(PictureCache* cache, const QByteArray& bytes);
// The picture stretched to width x height through the cache when there is one, else decoded
// and stretched afresh; null when it does not decode or the size is below 1 x 1.
RasterBitmap ScaledPicture(PictureCache* cache, const QByteArray& bytes, int width, int height);

} // namespace vantrix
