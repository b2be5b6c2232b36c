#pragma once

#include "barcode/LogFont.h"
#include "model/TextLayout.h"

#include <QByteArray>
#include <QHash>
#include <QPoint>
#include <QSize>
#include <QString>
#include <string>
#include <string_view>
#include <vector>

namespace vantrix {

// What shapes one text graphic: the text and its font, box, alignment, flags and rotation.
struct TextGraphicShape {
    QString text;
    LogFontW font;
    int width = 0, height = 0, hAlign = 0, vAlign = 0;
    bool autoSize = false, singleLine = false, inverse = false, areaInverse = false;
    int rotation = 0;
    TextDesignBox design;
};

// Finished text graphics (ZPL downloads and PCX images) kept for the print job: an unbound
// text, and the stamp, is the same graphic on every label, so it is rendered and reduced to
// one bit once. Lookups give exactly the bytes a fresh rendering would.
class TextGraphicCache {
public:
    // Appends what TextToZplGraphic appends and sets the same offset; false when it fails.
    bool AppendZpl(const TextGraphicShape& shape, std::string_view name, std::string& out,
                   QPoint* offset);
    // Appends what TextToPcx appends and sets the same offset and size; false when it fails.
    bool AppendPcx(const TextGraphicShape& shape, std::vector<char>& out, QPoint* offset,
                   QSize* finalSize);
    void Clear();

private:
    struct Graphic {
        bool ok = false;
        std::string bytes;
        QPoint offset;
        QSize size;
    };
    static QByteArray Key(char kind, const TextGraphicShape& shape, std::string_view name);
    // Keeps the graphic unless the cache would grow beyond its budget (bound texts differ on
    // every label and would only fill it).
    const Graphic& Keep(QByteArray key, Graphic graphic);

    QHash<QByteArray, Graphic> graphics_;
    size_t bytes_ = 0;
    Graphic last_; // a graphic not kept
};

// The text graphic through the cache when there is one, else rendered afresh.
bool TextShapeToZplGraphic(TextGraphicCache* cache, const TextGraphicShape& shape,
                           std::string_view name, std::string& out, QPoint* offset);
bool TextShapeToPcx(TextGraphicCache* cache, const TextGraphicShape& shape, std::vector<char>& out,
                    QPoint* offset, QSize* finalSize);

} // namespace vantrix
