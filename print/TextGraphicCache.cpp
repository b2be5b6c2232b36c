#include "print/TextGraphicCache.h"

#include "print/RasterOutput.h"

namespace vantrix {

namespace {

constexpr size_t kBudgetBytes = size_t{32} << 20;

template <typename T> void Put(QByteArray& key, const T& value) {
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

} // namespace

QByteArray TextGraphicCache::Key(char kind, const TextGraphicShape& shape, std::string_view name) {
    QByteArray key;
    key.reserve(160 + shape.text.size() * 2 + static_cast<qsizetype>(name.size()));
    key.append(kind);
    uint8_t font[92];
    shape.font.toBytes(font);
    key.append(reinterpret_cast<const char*>(font), sizeof font);
    for (int v : {shape.width, shape.height, shape.hAlign, shape.vAlign, shape.rotation,
                  shape.design.width, shape.design.height, shape.design.lineHeight})
        Put(key, v);
    Put(key, shape.design.devicePerUnit);
    for (bool b : {shape.autoSize, shape.singleLine, shape.inverse, shape.areaInverse})
        key.append(b ? '1' : '0');
    Put(key, static_cast<uint64_t>(name.size()));
    key.append(name.data(), static_cast<qsizetype>(name.size()));
    key.append(reinterpret_cast<const char*>(shape.text.constData()), shape.text.size() * 2);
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

bool TextGraphicCache::AppendZpl(const TextGraphicShape& shape, std::string_view name,
                                 std::string& out, QPoint* offset) {
    QByteArray key = Key('Z', shape, name);
    auto it = graphics_.constFind(key);
    const Graphic* graphic = it == graphics_.constEnd() ? nullptr : &*it;
    if (!graphic) {
        Graphic fresh;
        fresh.offset = offset ? *offset : QPoint();
        fresh.ok = TextToZplGraphic(shape.text, shape.font, shape.width, shape.height, shape.hAlign,
                                    shape.vAlign, shape.autoSize, shape.singleLine, shape.inverse,
                                    shape.areaInverse, shape.rotation, name, fresh.bytes,
                                    &fresh.offset, shape.design);
        graphic = &Keep(std::move(key), std::move(fresh));
    }
    if (!graphic->ok)
        return false;
    out.append(graphic->bytes);
    if (offset)
        *offset = graphic->offset;
    return true;
}

bool TextGraphicCache::AppendPcx(const TextGraphicShape& shape, std::vector<char>& out,
                                 QPoint* offset, QSize* finalSize) {
    QByteArray key = Key('P', shape, {});
    auto it = graphics_.constFind(key);
    const Graphic* graphic = it == graphics_.constEnd() ? nullptr : &*it;
    if (!graphic) {
        Graphic fresh;
        fresh.offset = offset ? *offset : QPoint();
        std::vector<char> pcx;
        fresh.ok =
            TextToPcx(shape.text, shape.font, shape.width, shape.height, shape.hAlign, shape.vAlign,
                      shape.autoSize, shape.singleLine, shape.inverse, shape.areaInverse,
                      shape.rotation, pcx, &fresh.offset, &fresh.size, shape.design);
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

bool TextShapeToZplGraphic(TextGraphicCache* cache, const TextGraphicShape& shape,
                           std::string_view name, std::string& out, QPoint* offset) {
    if (cache)
        return cache->AppendZpl(shape, name, out, offset);
    return TextToZplGraphic(shape.text, shape.font, shape.width, shape.height, shape.hAlign,
                            shape.vAlign, shape.autoSize, shape.singleLine, shape.inverse,
                            shape.areaInverse, shape.rotation, name, out, offset, shape.design);
}

bool TextShapeToPcx(TextGraphicCache* cache, const TextGraphicShape& shape, std::vector<char>& out,
                    QPoint* offset, QSize* finalSize) {
    if (cache)
        return cache->AppendPcx(shape, out, offset, finalSize);
    return TextToPcx(shape.text, shape.font, shape.width, shape.height, shape.hAlign, shape.vAlign,
                     shape.autoSize, shape.singleLine, shape.inverse, shape.areaInverse,
                     shape.rotation, out, offset, finalSize, shape.design);
}

void TextGraphicCache::Clear() {
    graphics_.clear();
    bytes_ = 0;
    last_ = Graphic();
}

} // namespace vantrix
