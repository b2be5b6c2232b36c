#pragma once

// Test-only writer of ZLF label bytes, laid out from the format's tables. Records are given
// as plain structs with the file's units (hundredths of a millimetre, module sizes in dots).

#include "barcode/LogFont.h"
#include "model/ByteIO.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace zlftest {

inline void Put32(QByteArray& b, int offset, int32_t v) {
    for (int i = 0; i < 4; ++i)
        b[offset + i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
}
inline void Put16(QByteArray& b, int offset, int16_t v) {
    b[offset] = static_cast<char>(v & 0xFF);
    b[offset + 1] = static_cast<char>((static_cast<uint16_t>(v) >> 8) & 0xFF);
}
inline void PutF32(QByteArray& b, int offset, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    Put32(b, offset, static_cast<int32_t>(v));
}
inline void PutText(QByteArray& b, int offset, const QString& text, int width) {
    QByteArray utf8 = text.toUtf8().left(width - 1);
    for (int i = 0; i < utf8.size(); ++i)
        b[offset + i] = utf8[i];
}
inline void PutFont(QByteArray& b, int offset, const vantrix::LogFontW& f) {
    uint8_t bytes[92];
    f.toBytes(bytes);
    for (int i = 0; i < 92; ++i)
        b[offset + i] = static_cast<char>(bytes[i]);
}
// A variable text: UTF-8, then a NUL; empty means no bytes.
inline QByteArray VarText(const QString& text) {
    if (text.isEmpty())
        return {};
    QByteArray b = text.toUtf8();
    b.append('\0');
    return b;
}

inline vantrix::LogFontW Font(int height, const std::u16string& face = u"Arial") {
    vantrix::LogFontW f;
    f.lfHeight = height;
    f.lfWeight = vantrix::FW_NORMAL;
    f.setFaceName(face);
    return f;
}

struct Paper {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t width = 5000, height = 3000; // 50 x 30 mm
    int32_t rows = 1, columns = 1, rowGap = 0, columnGap = 0;
    int32_t dpi = 203;
    int32_t background = 0xFFFFFF, cornerRadius = 0, pattern = 0;
    int16_t offsetX = 0, offsetY = 0;
    QString labelId = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");
    QString language = QStringLiteral("ZPLII");
};

struct Line {
    bool printable = true;
    int32_t x1 = 0, y1 = 0, x2 = 1000, y2 = 0, pen = 50, color = 0, dash = 0;
};

struct Shape { // ellipse (2) and diamond (4)
    bool printable = true;
    int32_t x = 0, y = 0, w = 1000, h = 500, rotation = 0, pen = 50, color = 0, fill = -1, dash = 0;
};

struct Box {
    bool printable = true;
    int32_t x = 0, y = 0, w = 1000, h = 500, pen = 50, radius = 0, color = 0, fill = -1, dash = 0,
            rotation = 0;
};

struct Text {
    bool printable = true, formatString = false, inverse = false, autoSize = false,
         singleLine = true, areaInverse = false, editable = false, keyword = false;
    int32_t x = 0, y = 0, w = 2000, h = 500, rotation = 0, color = 0, background = -1;
    int32_t hAlign = 0, vAlign = 0;
    vantrix::LogFontW font = Font(400);
    QString dataKey, text;
};

struct Barcode {
    bool printable = true, showText = true, textAbove = false, autoCheck = false,
         includeCheck = false, asGraphic = false, customFont = false, keyword = false,
         fixedSize = false;
    int32_t x = 0, y = 0, w = 3000, h = 1500, module = 2, barHeight = 1000, rotation = 0, align = 1;
    float ratio = 3.0f;
    vantrix::LogFontW font = Font(9);
    QString symbology = QStringLiteral("Code 128"), dataKey, text;
};

struct Code2D {
    bool printable = true, formatString = false, asGraphic = false, autoExtent = true,
         keyword = false, fixedSize = false;
    int32_t x = 0, y = 0, w = 2000, h = 2000, rotation = 0, module = 4, moduleHeight = 4, level = 1,
            version = 0, mask = -1;
    QString symbology = QStringLiteral("QR Code"), dataKey, text;
    QByteArray logo;
};

struct Image {
    bool printable = true;
    int32_t x = 0, y = 0, w = 1000, h = 1000, rotation = 0;
    QString dataKey;
    QByteArray picture;
};

struct Table {
    bool printable = true;
    int32_t x = 0, y = 0, rotation = 0, pen = 30, color = 0, fill = -1, dash = 0;
    std::vector<int32_t> rowHeights{500, 500}, columnWidths{1000, 1000};
    // rowSpan, columnSpan, hidden; empty: all 1, 1, 0
    std::vector<std::tuple<int32_t, int32_t, uint8_t>> cells;
};

struct PathRec {
    bool printable = true;
    int32_t x = 0, y = 0, w = 1000, h = 1000, rotation = 0, fill = 0, background = -1;
    std::vector<std::tuple<uint8_t, float, float>> points{
        {0, 0, 0}, {1, 10, 0}, {1, 10, 10}, {0x81, 0, 10}};
};

struct WordArt {
    bool printable = true, hollow = false;
    int32_t style = 0, x = 0, y = 0, w = 3000, h = 1000, rotation = 0, color = 0, angle = 20,
            outline = 20;
    vantrix::LogFontW font = Font(500);
    QString text = QStringLiteral("ART");
};

class Builder {
public:
    Paper paper;
    int32_t version = 6;
    QByteArray dataKeyText; // written as is when not empty

    Builder& Add(uint32_t type, QByteArray record) {
        records_.emplace_back(type, std::move(record));
        return *this;
    }

    Builder& Add(const Line& l) {
        QByteArray r(56, '\0');
        r[0] = l.printable;
        Put32(r, 4, l.x1);
        Put32(r, 8, l.y1);
        Put32(r, 12, l.x2);
        Put32(r, 16, l.y2);
        Put32(r, 24, l.pen);
        Put32(r, 28, l.color);
        Put32(r, 32, l.dash);
        return Add(1, r);
    }

    Builder& AddShape(uint32_t type, const Shape& s) {
        QByteArray r(60, '\0');
        r[0] = s.printable;
        Put32(r, 4, s.x);
        Put32(r, 8, s.y);
        Put32(r, 12, s.w);
        Put32(r, 16, s.h);
        Put32(r, 20, s.rotation);
        Put32(r, 24, s.pen);
        Put32(r, 28, s.color);
        Put32(r, 32, s.fill);
        Put32(r, 36, s.dash);
        return Add(type, r);
    }

    Builder& Add(const Box& b) {
        QByteArray r(60, '\0');
        r[0] = b.printable;
        Put32(r, 4, b.x);
        Put32(r, 8, b.y);
        Put32(r, 12, b.w);
        Put32(r, 16, b.h);
        Put32(r, 20, b.pen);
        Put32(r, 24, b.radius);
        Put32(r, 28, b.color);
        Put32(r, 32, b.fill);
        Put32(r, 36, b.dash);
        Put32(r, 40, b.rotation);
        return Add(3, r);
    }

    Builder& Add(const Text& t) {
        QByteArray r(212, '\0');
        r[0] = t.printable;
        r[1] = t.formatString;
        r[2] = t.inverse;
        r[3] = t.autoSize;
        r[4] = t.singleLine;
        Put32(r, 8, t.x);
        Put32(r, 12, t.y);
        Put32(r, 16, t.w);
        Put32(r, 20, t.h);
        Put32(r, 24, t.rotation);
        Put32(r, 28, t.color);
        Put32(r, 32, t.background);
        Put32(r, 36, t.hAlign);
        Put32(r, 40, t.vAlign);
        PutFont(r, 44, t.font);
        PutText(r, 136, t.dataKey, 52);
        const QByteArray text = VarText(t.text);
        Put32(r, 188, static_cast<int32_t>(text.size()));
        r[192] = t.areaInverse;
        r[193] = t.editable;
        r[194] = t.keyword;
        return Add(7, r + text);
    }

    Builder& Add(const Barcode& b) {
        QByteArray r(260, '\0');
        r[0] = b.printable;
        r[2] = b.showText;
        r[3] = b.textAbove;
        r[4] = b.autoCheck;
        r[5] = b.includeCheck;
        r[6] = b.asGraphic;
        r[7] = b.customFont;
        Put32(r, 8, b.x);
        Put32(r, 12, b.y);
        Put32(r, 16, b.w);
        Put32(r, 20, b.h);
        Put32(r, 24, b.module);
        Put32(r, 28, b.barHeight);
        Put32(r, 32, b.rotation);
        Put32(r, 36, b.align);
        PutF32(r, 40, b.ratio);
        PutFont(r, 44, b.font);
        PutText(r, 136, b.symbology, 50);
        PutText(r, 186, b.dataKey, 50);
        const QByteArray text = VarText(b.text);
        Put32(r, 236, static_cast<int32_t>(text.size()));
        r[241] = b.keyword;
        r[242] = b.fixedSize;
        return Add(8, r + text);
    }

    Builder& Add(const Code2D& c) {
        QByteArray r(172, '\0');
        r[0] = c.printable;
        r[1] = c.formatString;
        r[2] = c.asGraphic;
        r[3] = c.autoExtent;
        Put32(r, 4, c.x);
        Put32(r, 8, c.y);
        Put32(r, 12, c.w);
        Put32(r, 16, c.h);
        Put32(r, 20, c.rotation);
        Put32(r, 24, c.module);
        Put32(r, 28, c.moduleHeight);
        Put32(r, 32, c.level);
        Put32(r, 36, c.version);
        Put32(r, 40, c.mask);
        PutText(r, 44, c.symbology, 50);
        PutText(r, 94, c.dataKey, 50);
        const QByteArray text = VarText(c.text);
        Put32(r, 144, static_cast<int32_t>(text.size()));
        Put32(r, 148, static_cast<int32_t>(c.logo.size()));
        r[153] = c.keyword;
        r[154] = c.fixedSize;
        return Add(9, r + text + c.logo);
    }

    Builder& Add(const Image& i) {
        QByteArray r(100, '\0');
        r[0] = i.printable;
        Put32(r, 4, i.x);
        Put32(r, 8, i.y);
        Put32(r, 12, i.w);
        Put32(r, 16, i.h);
        Put32(r, 20, i.rotation);
        Put32(r, 24, static_cast<int32_t>(i.picture.size()));
        PutText(r, 28, i.dataKey, 72);
        return Add(6, r + i.picture);
    }

    Builder& Add(const Table& t) {
        const auto rows = static_cast<int32_t>(t.rowHeights.size());
        const auto cols = static_cast<int32_t>(t.columnWidths.size());
        QByteArray r(60 + 4 * rows + 4 * cols + 12 * rows * cols, '\0');
        r[0] = t.printable;
        Put32(r, 4, t.x);
        Put32(r, 8, t.y);
        Put32(r, 12, t.rotation);
        Put32(r, 16, rows);
        Put32(r, 20, cols);
        Put32(r, 24, t.pen);
        Put32(r, 28, t.color);
        Put32(r, 32, t.fill);
        Put32(r, 36, t.dash);
        int at = 60;
        for (int32_t h : t.rowHeights)
            Put32(r, (at += 4) - 4, h);
        for (int32_t w : t.columnWidths)
            Put32(r, (at += 4) - 4, w);
        for (int i = 0; i < rows * cols; ++i, at += 12) {
            auto [rs, cs, hidden] = t.cells.empty() ? std::tuple<int32_t, int32_t, uint8_t>{1, 1, 0}
                                                    : t.cells[static_cast<size_t>(i)];
            Put32(r, at, rs);
            Put32(r, at + 4, cs);
            r[at + 8] = static_cast<char>(hidden);
        }
        return Add(5, r);
    }

    Builder& Add(const PathRec& p) {
        QByteArray r(56 + 12 * static_cast<int>(p.points.size()), '\0');
        r[0] = p.printable;
        Put32(r, 4, p.x);
        Put32(r, 8, p.y);
        Put32(r, 12, p.w);
        Put32(r, 16, p.h);
        Put32(r, 20, p.rotation);
        Put32(r, 24, p.fill);
        Put32(r, 28, p.background);
        Put32(r, 32, static_cast<int32_t>(p.points.size()));
        int at = 56;
        for (auto [type, x, y] : p.points) {
            r[at] = static_cast<char>(type);
            PutF32(r, at + 4, x);
            PutF32(r, at + 8, y);
            at += 12;
        }
        return Add(10, r);
    }

    Builder& Add(const WordArt& w) {
        QByteArray r(156, '\0');
        r[0] = w.printable;
        r[1] = w.hollow;
        Put32(r, 4, w.style);
        Put32(r, 8, w.x);
        Put32(r, 12, w.y);
        Put32(r, 16, w.w);
        Put32(r, 20, w.h);
        Put32(r, 24, w.rotation);
        Put32(r, 28, w.color);
        Put32(r, 32, w.angle);
        Put32(r, 36, w.outline);
        PutFont(r, 40, w.font);
        const QByteArray text = VarText(w.text);
        Put32(r, 132, static_cast<int32_t>(text.size()));
        return Add(11, r + text);
    }

    QByteArray Build() const {
        const int32_t n = static_cast<int32_t>(records_.size());
        const int32_t k = static_cast<int32_t>(dataKeyText.size());
        int64_t total = 208 + k + 8 * n;
        for (const auto& [type, rec] : records_)
            total += rec.size();
        vantrix::ByteWriter w;
        w.WriteBytes("ZLF", 3);
        w.WriteU8(0);
        w.WriteU32(static_cast<uint32_t>(total));
        w.WriteI32(version);
        const Paper& p = paper;
        for (int32_t v : {p.left, p.top, p.right, p.bottom, p.width, p.height, p.rows, p.columns,
                          p.rowGap, p.columnGap, p.dpi, p.background, p.cornerRadius, p.pattern})
            w.WriteI32(v);
        w.WriteI16(p.offsetX);
        w.WriteI16(p.offsetY);
        QByteArray fixed(100, '\0');
        PutText(fixed, 0, p.labelId, 50);
        PutText(fixed, 50, p.language, 50);
        w.WriteBytes(fixed);
        w.WriteI32(n);
        w.WriteI32(k);
        w.WriteZeros(28);
        w.WriteBytes(dataKeyText);
        uint32_t offset = static_cast<uint32_t>(208 + k + 8 * n);
        for (const auto& [type, rec] : records_) {
            w.WriteU32(offset);
            w.WriteU32(type);
            offset += static_cast<uint32_t>(rec.size());
        }
        for (const auto& [type, rec] : records_)
            w.WriteBytes(rec);
        return w.take();
    }

private:
    std::vector<std::pair<uint32_t, QByteArray>> records_;
};

} // namespace zlftest
