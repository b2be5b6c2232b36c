#include "print/TextGraphicCache.h"

#include "print/RasterOutput.h"

namespace vantrix {

namespace {

constexpr size_t kBudgetBytes = size_t{32} << 20;

template <typename T> void Put(QByteArray& key, const T& value) {
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

} // namespace

QByteArray TextGraphicCache::Key(char kind, const TextGraphicSpec& spec, std::string_view name) {
    QByteArray key;
    key.reserve(160 + spec.text.size() * 2 + static_cast<qsizetype>(name.size()));
    key.append(kind);
    uint8_t font[92];
    spec.font.toBytes(font);
    key.append(reinterpret_cast<const char*>(font), sizeof font);
    for (int v : {spec.width, spec.height, spec.hAlign, spec.vAlign, spec.rotation})
        Put(key, v);
    for (bool b : {spec.autoSize, spec.singleLine, spec.inverse, spec.areaInverse})
        key.append(b ? '1' : '0');
    Put(key, static_cast<uint64_t>(name.size()));
    key.append(name.data(), static_cast<qsizetype>(name.size()));
    key.append(reinterpret_cast<const char*>(spec.text.constData()), spec.text.size() * 2);
    return key;
}

const TextGraphicCache::Graphic& TextGraphicCache::Keep(QByteArray key, Graphic graphic) {
    const size_t size = graphic.bytes.size() + static_cast<size_t>(key.size());
    if (bytes_ + size > kBudgetBytes) {
        last_ = std::move(graphic);
        return last_;
    }
    bytes_ += size;
    return *graphics_.insert(std::move(key), std::move(graphic));
}

bool TextGraphicCache::AppendZpl(const TextGraphicSpec& spec, std::string_view name,
                                 std::string& out, QPoint* offset) {
    QByteArray key = Key('Z', spec, name);
    auto it = graphics_.constFind(key);
    const Graphic* graphic = it == graphics_.constEnd() ? nullptr : &*it;
    if (!graphic) {
        Graphic fresh;
        fresh.offset = offset ? *offset : QPoint();
        fresh.ok =
            TextToZplGraphic(spec.text, spec.font, spec.width, spec.height, spec.hAlign,
                             spec.vAlign, spec.autoSize, spec.singleLine, spec.inverse,
                             spec.areaInverse, spec.rotation, name, fresh.bytes, &fresh.offset);
        graphic = &Keep(std::move(key), std::move(fresh));
    }
    if (!graphic->ok)
        return false;
    out.append(graphic->bytes);
    if (offset)
        *offset = graphic->offset;
    return true;
}

bool TextGraphicCache::AppendPcx(const TextGraphicSpec& spec, std::vector<char>& out,
                                 QPoint* offset, QSize* finalSize) {
    QByteArray key = Key('P', spec, {});
    auto it = graphics_.constFind(key);
    const Graphic* graphic = it == graphics_.constEnd() ? nullptr : &*it;
    if (!graphic) {
        Graphic fresh;
        fresh.offset = offset ? *offset : QPoint();
        std::vector<char> pcx;
        fresh.ok = TextToPcx(spec.text, spec.font, spec.width, spec.height, spec.hAlign,
                             spec.vAlign, spec.autoSize, spec.singleLine, spec.inverse,
                             spec.areaInverse, spec.rotation, pcx, &fresh.offset, &fresh.size);
        fresh.bytes.assign(pcx.begin(), pcx.end());
        graphic = &Keep(std::move(key), std::move(fresh));
    }
    if (!graphic->ok)
        return false;
    out.insert(out.end(), graphic->bytes.begin(), graphic->bytes.end());
    if (offset)
        *offset = graphic->offset;
    if (finalSize)
        *finalSize = graphic->size;
    return true;
}

bool TextSpecToZplGraphic(TextGraphicCache* cache, const TextGraphicSpec& spec,
                          std::string_view name, std::string& out, QPoint* offset) {
    if (cache)
        return cache->AppendZpl(spec, name, out, offset);
    return TextToZplGraphic(spec.text, spec.font, spec.width, spec.height, spec.hAlign, spec.vAlign,
                            spec.autoSize, spec.singleLine, spec.inverse, spec.areaInverse,
                            spec.rotation, name, out, offset);
}

bool TextSpecToPcx(TextGraphicCache* cache, const TextGraphicSpec& spec, std::vector<char>& out,
                   QPoint* offset, QSize* finalSize) {
    if (cache)
        return cache->AppendPcx(spec, out, offset, finalSize);
    return TextToPcx(spec.text, spec.font, spec.width, spec.height, spec.hAlign, spec.vAlign,
                     spec.autoSize, spec.singleLine, spec.inverse, spec.areaInverse, spec.rotation,
                     out, offset, finalSize);
}

void TextGraphicCache::Clear() {
    graphics_.clear();
    bytes_ = 0;
    last_ = Graphic();
}

} // namespace vantrix
