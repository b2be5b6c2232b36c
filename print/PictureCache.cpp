#include "print/PictureCache.h"

#include "print/KDrawing.h"

#include <QHashFunctions>

namespace vantrix {

namespace {

// The decoded picture stretched as the printer-language graphics take it.
QImage Stretch(const QImage& decoded, int width, int height) {
    if (decoded.isNull())
        return {};
    RasterBitmap scaled = ScaleBitmap(std::make_unique<QImage>(decoded), width, height);
    return scaled ? std::move(*scaled) : QImage();
}

} // namespace

size_t PictureCache::KeyHash::operator()(const Key& key) const {
    return key.hash ^ qHash(key.variant);
}

bool PictureCache::KeyEqual::operator()(const Key& a, const Key& b) const {
    if (a.hash != b.hash || a.variant != b.variant || a.bytes.size() != b.bytes.size())
        return false;
    return a.bytes.constData() == b.bytes.constData() || a.bytes == b.bytes;
}

PictureCache::PictureCache(int64_t budgetBytes) : budget_(budgetBytes) {}

PictureCache::Key PictureCache::MakeKey(const QByteArray& bytes, const QByteArray& variant) const {
    Key key{bytes, 0, variant};
    auto known = knownHashes_.find(bytes.constData());
    if (known != knownHashes_.end() && known->second.size == bytes.size())
        key.hash = known->second.hash;
    else
        key.hash = qHash(bytes);
    return key;
}

bool PictureCache::Find(const Key& key, QImage& image) {
    auto it = index_.find(key);
    if (it == index_.end())
        return false;
    lru_.splice(lru_.begin(), lru_, it->second);
    image = it->second->image;
    ++counts_.hits;
    return true;
}

void PictureCache::Forget(Lru::iterator entry) {
    auto known = knownHashes_.find(entry->key.bytes.constData());
    if (known != knownHashes_.end() && --known->second.holders == 0)
        knownHashes_.erase(known);
    counts_.keptBytes -= entry->cost;
    index_.erase(entry->key);
    lru_.erase(entry);
}

void PictureCache::EvictTo(int64_t budget) {
    while (!lru_.empty() && counts_.keptBytes > budget)
        Forget(std::prev(lru_.end()));
}

void PictureCache::Keep(Key key, const QImage& image) {
    if (index_.count(key))
        return; // kept meanwhile by another thread
    // Bytes that merely point at someone else's memory are copied: they may change.
    if (!key.bytes.data_ptr().isMutable())
        key.bytes = QByteArray(key.bytes.constData(), key.bytes.size());
    const int64_t cost =
        static_cast<int64_t>(image.sizeInBytes()) + key.bytes.size() + key.variant.size();
    if (cost > budget_)
        return;
    EvictTo(budget_ - cost);
    KnownHash& known = knownHashes_[key.bytes.constData()];
    known.size = key.bytes.size();
    known.hash = key.hash;
    ++known.holders;
    lru_.push_front(Entry{key, image, cost});
    index_.emplace(std::move(key), lru_.begin());
    counts_.keptBytes += cost;
}

QImage PictureCache::DecodedFor(const Key& pictureKey) {
    QImage image;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (Find(pictureKey, image))
            return image;
        ++counts_.decodes;
    }
    image = DecodePicture(pictureKey.bytes);
    std::lock_guard<std::mutex> lock(mutex_);
    Keep(pictureKey, image);
    return image;
}

QImage PictureCache::Decoded(const QByteArray& bytes) {
    Key key;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        key = MakeKey(bytes, {});
    }
    return DecodedFor(key);
}

QImage PictureCache::Derived(const QByteArray& bytes, const QByteArray& variant,
                             const std::function<QImage(const QImage& decoded)>& make) {
    Key key;
    QImage image;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        key = MakeKey(bytes, variant);
        if (Find(key, image))
            return image;
    }
    Key pictureKey = key;
    pictureKey.variant.clear();
    const QImage decoded = DecodedFor(pictureKey);
    if (!decoded.isNull())
        image = make(decoded);
    std::lock_guard<std::mutex> lock(mutex_);
    if (!decoded.isNull())
        ++counts_.derived;
    Keep(std::move(key), image);
    // The decoded picture goes before what was made from it: a label of several large
    // pictures keeps the small ones it prints from, not the large ones it made them of.
    auto source = index_.find(pictureKey);
    if (source != index_.end())
        lru_.splice(lru_.end(), lru_, source->second);
    return image;
}

QImage PictureCache::Scaled(const QByteArray& bytes, int width, int height) {
    if (width < 1 || height < 1)
        return {};
    QByteArray variant(1, 'S');
    variant.append(reinterpret_cast<const char*>(&width), sizeof width);
    variant.append(reinterpret_cast<const char*>(&height), sizeof height);
    return Derived(bytes, variant,
                   [&](const QImage& decoded) { return Stretch(decoded, width, height); });
}

void PictureCache::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    index_.clear();
    lru_.clear();
    knownHashes_.clear();
    counts_ = Counts();
}

void PictureCache::SetBudget(int64_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    budget_ = bytes;
    EvictTo(budget_);
}

PictureCache::Counts PictureCache::counts() const {
    std::lock_guard<std::mutex> lock(mutex_);
    Counts counts = counts_;
    counts.entries = static_cast<int64_t>(lru_.size());
    return counts;
}

QImage DecodedPicture(PictureCache* cache, const QByteArray& bytes) {
    return cache ? cache->Decoded(bytes) : DecodePicture(bytes);
}

RasterBitmap ScaledPicture(PictureCache* cache, const QByteArray& bytes, int width, int height) {
    QImage scaled =
        cache ? cache->Scaled(bytes, width, height) : Stretch(DecodePicture(bytes), width, height);
    if (scaled.isNull())
        return nullptr;
    return std::make_unique<QImage>(std::move(scaled));
}

} // namespace vantrix
