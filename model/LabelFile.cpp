/*
 * Converts a label's paper settings and elements to and from the ZLF byte layout. The layout is a
 * header with the paper block, an optional NUL-ended JSON list of bound field names, a table of
 * (offset, type) pairs, then one fixed-length record per element; some records are followed by
 * text, PNG or point bytes. Writing goes element by element through EncodeRecord, after which
 * EncodeZLFLabel computes every offset and assembles the buffer. Reading checks the header and
 * table bounds, then RecordDecoder builds elements into a scratch map that reaches the caller's
 * map only when every record decodes. The remaining functions read a bounded label file, copy one
 * under a fresh label id, or read that id from the header.
 */
#include "model/LabelFile.h"

#include "model/DBarcode.h"
#include "model/DImage.h"
#include "model/DLabel.h"
#include "model/DLine.h"
#include "model/DPath.h"
#include "model/DShapes.h"
#include "model/DTable.h"
#include "model/DWordArt.h"
#include "model/Encoding.h"
#include "model/FileReading.h"
#include "model/FileWriting.h"
#include "model/ImageHelpers.h"
#include "model/JsonWriter.h"

#include <QBuffer>
#include <QFile>
#include <algorithm>
#include <cstring>
#include <json/value.h>
#include <limits>
#include <optional>

namespace vantrix {

namespace {

// ---- Writing ----

struct EncodedRecord {
    // Kind written into this record's element-table entry.
    ZLFElementType type;
    // The fixed part followed by any trailing bytes; its size sets where the next record starts.
    QByteArray bytes;
};

// Variable text after a record: its UTF-8 bytes and a NUL; nothing for an empty text.
std::string TrailingText(const QString& text) {
    return WideStringToUtf8(text);
}

int32_t TrailingLength(const std::string& utf8) {
    // Counts the NUL that WriteTrailingText adds: "abc" is stored as 4 bytes and gives 4. An empty
    // text gives 0 and writes nothing, so the reader finds no text.
    return utf8.empty() ? 0 : SaturateToInt32(static_cast<int64_t>(utf8.size()) + 1);
}

void WriteTrailingText(ByteWriter& w, const std::string& utf8) {
    if (utf8.empty())
        return;
    w.WriteBytes(utf8.data(), utf8.size());
    w.WriteU8(0);
}

void WriteShapeRecord(ByteWriter& w, bool printable, int32_t x, int32_t y, int32_t width,
                      int32_t height, int32_t rotation, int32_t penWidth, ColorRef lineColor,
                      int32_t fillColor, int32_t dashStyle) {
    // Record shared by ellipses and diamonds: a flag byte and 3 pad bytes, nine 32-bit fields,
    // then 20 zero bytes, 60 bytes in all.
    w.WriteU8(printable ? 1 : 0);
    w.WriteZeros(3);
    w.WriteI32(x);
    w.WriteI32(y);
    w.WriteI32(width);
    w.WriteI32(height);
    w.WriteI32(rotation);
    w.WriteI32(penWidth);
    w.WriteU32(lineColor);
    w.WriteI32(fillColor);
    w.WriteI32(dashStyle);
    w.WriteZeros(20);
}

std::optional<EncodedRecord> EncodeLine(const DLine& e) {
    ByteWriter w;
    w.WriteU8(e.printable ? 1 : 0);
    w.WriteZeros(3);
    w.WriteI32(e.x);
    w.WriteI32(e.y);
    w.WriteI32(e.endX);
    w.WriteI32(e.endY);
    // Lines have no rotation. This slot is written as 0 and skipped on reading, where rotation is
    // set to 0.
    w.WriteI32(0);
    w.WriteI32(e.penWidth);
    w.WriteU32(e.lineColor);
    w.WriteI32(e.dashStyle);
    w.WriteZeros(20);
    return EncodedRecord{ZLFElementType::Line, w.take()};
}

std::optional<EncodedRecord> EncodeBox(const DBox& e) {
    ByteWriter w;
    w.WriteU8(e.printable ? 1 : 0);
    w.WriteZeros(3);
    w.WriteI32(e.x);
    w.WriteI32(e.y);
    w.WriteI32(e.width);
    w.WriteI32(e.height);
    w.WriteI32(e.penWidth);
    w.WriteI32(e.cornerRadius);
    w.WriteU32(e.lineColor);
    w.WriteI32(e.fillColor);
    w.WriteI32(e.dashStyle);
    // Box rotation comes after the colours and dash style, followed by 16 zero bytes, so this
    // record is also 60 bytes long. ReadBox checks it against the same size as ellipses and
    // diamonds.
    w.WriteI32(e.rotation);
    w.WriteZeros(16);
    return EncodedRecord{ZLFElementType::Box, w.take()};
}

std::optional<EncodedRecord> EncodeText(const DLabel& e) {
    ByteWriter w;
    const std::string text = TrailingText(e.text);
    w.WriteU8(e.printable ? 1 : 0);
    w.WriteU8(e.formatString ? 1 : 0);
    w.WriteU8(e.inverse ? 1 : 0);
    w.WriteU8(e.autoSize ? 1 : 0);
    // Lets the reader choose between the single-line and multi-line label classes.
    w.WriteU8(e.IsSingleLine() ? 1 : 0);
    w.WriteZeros(3);
    w.WriteI32(e.x);
    w.WriteI32(e.y);
    w.WriteI32(e.width);
    w.WriteI32(e.height);
    w.WriteI32(e.rotation);
    w.WriteU32(e.textColor);
    w.WriteI32(e.backgroundColor);
    w.WriteI32(e.horizontalAlignment);
    w.WriteI32(e.verticalAlignment);
    LogFontW font = e.font;
    // The font is written with its height replaced by StoredFontHeight's result. ReadText assigns
    // the font it reads directly.
    font.lfHeight = StoredFontHeight(e.font);
    WriteLogFont(w, font);
    WriteFixedText(w, e.dataFieldName, zlf::kTextDataNameSize);
    // ReadText fetches this length from byte 188 of the record before building anything, so every
    // field written before it must keep its size.
    w.WriteI32(TrailingLength(text));
    w.WriteU8(e.areaInverse ? 1 : 0);
    w.WriteU8(e.editableInPreview ? 1 : 0);
    w.WriteU8(e.keyword ? 1 : 0);
    w.WriteZeros(17);
    WriteTrailingText(w, text);
    return EncodedRecord{ZLFElementType::Text, w.take()};
}

// PNG bytes of a picture; empty without a picture or when encoding fails. A picture read
// from stored bytes it keeps (a reduced one among them) writes those bytes back unchanged.
QByteArray PngBytes(const std::shared_ptr<const QImage>& picture) {
    // Bytes kept from a loaded picture are reused first. Only a picture without kept bytes is
    // encoded anew.
    QByteArray bytes = StoredPictureBytes(picture);
    if (!bytes.isEmpty() || !picture || picture->isNull())
        return bytes;
    QByteArray format;
    // GetPngEncoderClsid supplies the format name passed to QImage::save. When it fails, the
    // picture is stored with no bytes.
    if (!GetPngEncoderClsid(&format))
        return bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !picture->save(&buffer, format.constData()))
        bytes.clear();
    return bytes;
}

std::optional<EncodedRecord> EncodeTable(const DTable& e) {
    ByteWriter w;
    const int32_t rows = e.GetRowCount();
    const int32_t columns = e.GetColumnCount();
    w.WriteU8(e.printable ? 1 : 0);
    w.WriteZeros(3);
    w.WriteI32(e.x);
    w.WriteI32(e.y);
    w.WriteI32(e.rotation);
    w.WriteI32(rows);
    w.WriteI32(columns);
    w.WriteI32(e.penWidth);
    w.WriteU32(e.lineColor);
    w.WriteI32(e.fillColor);
    w.WriteI32(e.dashStyle);
    w.WriteZeros(20);
    // After the 60-byte fixed part come the row heights, then the column widths, one 32-bit value
    // each, taken from the vectors as they are.
    for (int32_t h : e.rowHeights)
        w.WriteI32(h);
    for (int32_t cw : e.columnWidths)
        w.WriteI32(cw);
    // Cells are written row by row, 12 bytes each. A position where Cell returns null is written
    // as a default MergeCell, so the grid always holds rows times columns entries.
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            const MergeCell* cell = e.Cell(r, c);
            const MergeCell unmerged;
            if (!cell)
                cell = &unmerged;
            w.WriteI32(cell->rowSpan);
            w.WriteI32(cell->columnSpan);
            w.WriteU8(cell->hidden);
            w.WriteZeros(3);
        }
    }
    return EncodedRecord{ZLFElementType::Table, w.take()};
}

std::optional<EncodedRecord> EncodeImage(const DImage& e) {
    ByteWriter w;
    const QByteArray png = PngBytes(e.picture);
    w.WriteU8(e.printable ? 1 : 0);
    w.WriteZeros(3);
    w.WriteI32(e.x);
    w.WriteI32(e.y);
    w.WriteI32(e.width);
    w.WriteI32(e.height);
    w.WriteI32(e.rotation);
    // A zero length, from no picture or a failed encoding, makes ReadImage leave the picture
    // unset.
    w.WriteI32(static_cast<int32_t>(png.size()));
    WriteFixedText(w, e.dataFieldName, zlf::kImageDataNameSize);
    w.WriteBytes(png);
    return EncodedRecord{ZLFElementType::Image, w.take()};
}

std::optional<EncodedRecord> EncodeBarcode(const DBarcode& e) {
    ByteWriter w;
    const std::string text = TrailingText(e.text);
    w.WriteU8(e.barcodePrintable ? 1 : 0);
    // Written as the raw byte it holds, not reduced to 0 or 1.
    w.WriteU8(e.reservedFlag);
    w.WriteU8(e.showText ? 1 : 0);
    w.WriteU8(e.textAbove ? 1 : 0);
    w.WriteU8(e.autoCheckDigit ? 1 : 0);
    w.WriteU8(e.includeCheckDigit ? 1 : 0);
    w.WriteU8(e.printAsGraphic ? 1 : 0);
    w.WriteU8(e.customFont ? 1 : 0);
    w.WriteI32(e.x);
    w.WriteI32(e.y);
    w.WriteI32(e.width);
    w.WriteI32(e.height);
    w.WriteI32(e.narrowBarWidth);
    w.WriteI32(e.barHeight);
    w.WriteI32(e.rotation);
    w.WriteI32(e.textAlignment);
    w.WriteF32(e.ratio);
    // Barcode fonts keep their height unchanged, unlike text and word art fonts.
    WriteLogFont(w, e.font);
    WriteFixedText(w, e.symbology, zlf::kTextFieldSize);
    WriteFixedText(w, e.dataFieldName, zlf::kTextFieldSize);
    w.WriteI32(TrailingLength(text));
    w.WriteU8(e.editableInPreview ? 1 : 0);
    w.WriteU8(e.keyword ? 1 : 0);
    w.WriteU8(e.fixedSize ? 1 : 0);
    w.WriteZeros(17);
    WriteTrailingText(w, text);
    return EncodedRecord{ZLFElementType::Barcode, w.take()};
}

std::optional<EncodedRecord> EncodeBarcode2D(const DBarcode2D& e) {
    ByteWriter w;
    const std::string text = TrailingText(e.text);
    const QByteArray logo = PngBytes(e.logo);
    w.WriteU8(e.printable ? 1 : 0);
    w.WriteU8(e.formatString ? 1 : 0);
    w.WriteU8(e.printAsGraphic ? 1 : 0);
    w.WriteU8(e.qrAutoExtent ? 1 : 0);
    w.WriteI32(e.x);
    w.WriteI32(e.y);
    w.WriteI32(e.width);
    w.WriteI32(e.height);
    w.WriteI32(e.rotation);
    w.WriteI32(e.moduleWidth);
    w.WriteI32(e.moduleHeight);
    w.WriteI32(e.qrErrorLevel);
    w.WriteI32(e.qrVersion);
    w.WriteI32(e.qrMask);
    WriteFixedText(w, e.symbology, zlf::kTextFieldSize);
    WriteFixedText(w, e.dataFieldName, zlf::kTextFieldSize);
    // The text length, then the logo length. The reader finds them at bytes 144 and 148 of the
    // record, and the logo bytes follow the text, including its NUL.
    w.WriteI32(TrailingLength(text));
    w.WriteI32(static_cast<int32_t>(logo.size()));
    w.WriteU8(e.editableInPreview ? 1 : 0);
    w.WriteU8(e.keyword ? 1 : 0);
    w.WriteU8(e.fixedSize ? 1 : 0);
    w.WriteZeros(17);
    WriteTrailingText(w, text);
    w.WriteBytes(logo);
    return EncodedRecord{ZLFElementType::Barcode2D, w.take()};
}

std::optional<EncodedRecord> EncodePath(const DPath& e) {
    ByteWriter w;
    PathPointList points;
    // ExportPoints fills the list that is written; its size is the point count the reader takes
    // from byte 32.
    e.ExportPoints(points);
    w.WriteU8(e.printable ? 1 : 0);
    w.WriteZeros(3);
    w.WriteI32(e.x);
    w.WriteI32(e.y);
    w.WriteI32(e.width);
    w.WriteI32(e.height);
    w.WriteI32(e.rotation);
    w.WriteU32(e.fillColor);
    w.WriteI32(e.backgroundColor);
    w.WriteI32(static_cast<int32_t>(points.size()));
    w.WriteZeros(20);
    // Each point is 12 bytes: a type byte, 3 pad bytes, then x and y as 32-bit floats.
    for (const PathPoint& p : points) {
        w.WriteU8(p.type);
        w.WriteZeros(3);
        w.WriteF32(p.x);
        w.WriteF32(p.y);
    }
    return EncodedRecord{ZLFElementType::Path, w.take()};
}

std::optional<EncodedRecord> EncodeWordArt(const DWordArt& e) {
    ByteWriter w;
    const std::string text = TrailingText(e.text);
    w.WriteU8(e.printable ? 1 : 0);
    w.WriteU8(e.hollow ? 1 : 0);
    w.WriteZeros(2);
    w.WriteI32(e.warpStyle);
    w.WriteI32(e.x);
    w.WriteI32(e.y);
    w.WriteI32(e.width);
    w.WriteI32(e.height);
    w.WriteI32(e.rotation);
    w.WriteU32(e.fontColor);
    w.WriteI32(e.arcAngle);
    w.WriteI32(e.outlineWidth);
    LogFontW font = e.font;
    font.lfHeight = StoredFontHeight(e.font);
    WriteLogFont(w, font);
    w.WriteI32(TrailingLength(text));
    w.WriteZeros(20);
    WriteTrailingText(w, text);
    return EncodedRecord{ZLFElementType::WordArt, w.take()};
}

// The record of one element, and its bound field name appended to `keys`. Nothing for the
// selection rectangle and for an element whose class does not match its kind.
std::optional<EncodedRecord> EncodeRecord(const DElement& e, Json::Value& keys) {
    switch (e.GetKind()) {
    case ElementKind::Line:
        // Each case checks the dynamic type as well as the kind, so an element whose class does
        // not match its kind is left out of the file.
        if (auto* line = dynamic_cast<const DLine*>(&e))
            return EncodeLine(*line);
        break;
    case ElementKind::Ellipse:
        if (auto* s = dynamic_cast<const DEllipse*>(&e)) {
            ByteWriter w;
            WriteShapeRecord(w, s->printable, s->x, s->y, s->width, s->height, s->rotation,
                             s->penWidth, s->lineColor, s->fillColor, s->dashStyle);
            return EncodedRecord{ZLFElementType::Ellipse, w.take()};
        }
        break;
    case ElementKind::Diamond:
        if (auto* s = dynamic_cast<const DDiamond*>(&e)) {
            ByteWriter w;
            WriteShapeRecord(w, s->printable, s->x, s->y, s->width, s->height, s->rotation,
                             s->penWidth, s->lineColor, s->fillColor, s->dashStyle);
            return EncodedRecord{ZLFElementType::Diamond, w.take()};
        }
        break;
    case ElementKind::Box:
        if (auto* box = dynamic_cast<const DBox*>(&e))
            return EncodeBox(*box);
        break;
    case ElementKind::SingleLineText:
    case ElementKind::MultiLineText:
        if (auto* label = dynamic_cast<const DLabel*>(&e)) {
            // Names are appended in map order and duplicates are kept. Only text, image, barcode
            // and 2D barcode elements add names.
            if (!label->dataFieldName.isEmpty())
                keys.append(WideStringToUtf8(label->dataFieldName));
            return EncodeText(*label);
        }
        break;
    case ElementKind::Table:
        if (auto* table = dynamic_cast<const DTable*>(&e))
            return EncodeTable(*table);
        break;
    case ElementKind::Image:
        if (auto* image = dynamic_cast<const DImage*>(&e)) {
            if (!image->dataFieldName.isEmpty())
                keys.append(WideStringToUtf8(image->dataFieldName));
            return EncodeImage(*image);
        }
        break;
    case ElementKind::Barcode:
        if (auto* barcode = dynamic_cast<const DBarcode*>(&e)) {
            if (!barcode->dataFieldName.isEmpty())
                keys.append(WideStringToUtf8(barcode->dataFieldName));
            return EncodeBarcode(*barcode);
        }
        break;
    case ElementKind::Barcode2D:
        if (auto* code = dynamic_cast<const DBarcode2D*>(&e)) {
            if (!code->dataFieldName.isEmpty())
                keys.append(WideStringToUtf8(code->dataFieldName));
            return EncodeBarcode2D(*code);
        }
        break;
    case ElementKind::Path:
        if (auto* path = dynamic_cast<const DPath*>(&e))
            return EncodePath(*path);
        break;
    case ElementKind::WordArt:
        if (auto* art = dynamic_cast<const DWordArt*>(&e))
            return EncodeWordArt(*art);
        break;
    default:
        break;
    }
    // Every kind not listed above also ends here and is not saved.
    return std::nullopt;
}

// ---- Reading ----

// Reads records into a scratch map; any record outside the buffer fails the whole file.
class RecordDecoder {
public:
    RecordDecoder(const uint8_t* data, size_t size, DPaper* paper, ElementMap& out,
                  std::vector<std::shared_ptr<const QImage>>& images,
                  std::vector<std::shared_ptr<const PathPointList>>& paths)
        : data_(data), size_(size), paper_(paper), out_(out), images_(images), paths_(paths) {}

    // False when the record (or what follows it) lies outside the buffer.
    bool Decode(uint64_t offset, uint32_t type) {
        // A new reader for each record, so a failed read in one record leaves no state behind for
        // the next. Each case first checks that the record's fixed part lies inside the buffer.
        ByteReader r(data_, size_);
        switch (static_cast<ZLFElementType>(type)) {
        case ZLFElementType::Line:
            return Fits(offset, zlf::kLineRecordSize) && Seek(r, offset) && ReadLine(r);
        case ZLFElementType::Ellipse:
        case ZLFElementType::Diamond:
            return Fits(offset, zlf::kShapeRecordSize) && Seek(r, offset) &&
                   ReadShape(r, static_cast<ZLFElementType>(type));
        case ZLFElementType::Box:
            return Fits(offset, zlf::kShapeRecordSize) && Seek(r, offset) && ReadBox(r);
        case ZLFElementType::Text:
            return Fits(offset, zlf::kTextRecordSize) && Seek(r, offset) && ReadText(r, offset);
        case ZLFElementType::Table:
            return Fits(offset, zlf::kTableRecordSize) && Seek(r, offset) && ReadTable(r, offset);
        case ZLFElementType::Image:
            return Fits(offset, zlf::kImageRecordSize) && Seek(r, offset) && ReadImage(r, offset);
        case ZLFElementType::Barcode:
            return Fits(offset, zlf::kBarcodeRecordSize) && Seek(r, offset) &&
                   ReadBarcode(r, offset);
        case ZLFElementType::Barcode2D:
            return Fits(offset, zlf::kBarcode2DRecordSize) && Seek(r, offset) &&
                   ReadBarcode2D(r, offset);
        case ZLFElementType::Path:
            return Fits(offset, zlf::kPathRecordSize) && Seek(r, offset) && ReadPath(r, offset);
        case ZLFElementType::WordArt:
            return Fits(offset, zlf::kWordArtRecordSize) && Seek(r, offset) &&
                   ReadWordArt(r, offset);
        default:
            // Unknown types are skipped.
            return true;
        }
    }

private:
    bool Fits(uint64_t offset, uint64_t length) const {
        // Uses a fresh reader, so the check moves no read position.
        return ByteReader(data_, size_).HasRange(offset, length);
    }
    static bool Seek(ByteReader& r, uint64_t offset) { return r.Seek(offset); }

    void Insert(std::unique_ptr<DElement> e) {
        const int32_t id = e->GetId();
        // Keyed by the id the new element reports; a later record with the same id replaces the
        // earlier element.
        out_[id] = std::move(e);
    }

    // Trailing bytes of a record: a positive length must fit; 0 or below means none.
    bool TrailingBytes(uint64_t start, int32_t length, QByteArray& out) const {
        out.clear();
        if (length <= 0)
            return true;
        if (!Fits(start, static_cast<uint64_t>(length)))
            return false;
        out = QByteArray(reinterpret_cast<const char*>(data_ + start), length);
        return true;
    }

    // Reads a 32-bit value inside a record whose fixed part Decode has already checked; the
    // failure state of this throwaway reader is not looked at.
    int32_t LengthAt(uint64_t position) const {
        ByteReader r(data_, size_);
        r.Seek(position);
        return r.ReadI32();
    }

    // A picture of `length` bytes at `start`; bytes that do not decode give a picture in
    // the failed state (draws nothing, saved without bytes). A picture too large for Qt's
    // allocation limit comes reduced and keeps its bytes for saving.
    std::shared_ptr<const QImage> Picture(uint64_t start, int32_t length) {
        // Callers check Fits(start, length) first. The bytes are copied into a new array, and the
        // picture is also appended to images_ so that it reaches the caller.
        std::shared_ptr<const QImage> picture =
            PictureFromBytes(QByteArray(reinterpret_cast<const char*>(data_ + start), length));
        images_.push_back(picture);
        return picture;
    }

    static QString TextUpToNul(const QByteArray& bytes) {
        // The text ends at the first NUL, or takes all the bytes when there is none: "AB\0C" gives
        // "AB".
        const qsizetype nul = bytes.indexOf('\0');
        QString out;
        Utf8ToWide(bytes.constData(), static_cast<int>(nul < 0 ? bytes.size() : nul), out);
        return out;
    }

    bool ReadLine(ByteReader& r) {
        const bool printable = r.ReadU8() != 0;
        r.Skip(3);
        const int32_t x0 = r.ReadI32();
        const int32_t y0 = r.ReadI32();
        const int32_t x1 = r.ReadI32();
        const int32_t y1 = r.ReadI32();
        r.Skip(4);
        // The two end points give the line its geometry; the record has no width or height.
        auto e = std::make_unique<DLine>(paper_, QPoint(x0, y0), QPoint(x1, y1));
        e->printable = printable;
        e->rotation = 0;
        e->penWidth = r.ReadI32();
        e->lineColor = r.ReadU32();
        e->dashStyle = r.ReadI32();
        Insert(std::move(e));
        return r.ok();
    }

    template <class Shape> void ReadShapeFields(ByteReader& r, Shape& e, bool printable) {
        e.printable = printable;
        e.x = r.ReadI32();
        e.y = r.ReadI32();
        e.width = r.ReadI32();
        e.height = r.ReadI32();
        e.rotation = r.ReadI32();
        e.penWidth = r.ReadI32();
        e.lineColor = r.ReadU32();
        e.fillColor = r.ReadI32();
        e.dashStyle = r.ReadI32();
    }

    bool ReadShape(ByteReader& r, ZLFElementType type) {
        const bool printable = r.ReadU8() != 0;
        r.Skip(3);
        if (type == ZLFElementType::Ellipse) {
            // Built with empty points, then every geometry field is overwritten from the record.
            auto e = std::make_unique<DEllipse>(paper_, QPoint(), QPoint());
            ReadShapeFields(r, *e, printable);
            Insert(std::move(e));
        } else {
            auto e = std::make_unique<DDiamond>(paper_, QPoint(), QPoint());
            ReadShapeFields(r, *e, printable);
            Insert(std::move(e));
        }
        return r.ok();
    }

    bool ReadBox(ByteReader& r) {
        auto e = std::make_unique<DBox>(paper_, QPoint(), QPoint());
        e->printable = r.ReadU8() != 0;
        r.Skip(3);
        e->x = r.ReadI32();
        e->y = r.ReadI32();
        e->width = r.ReadI32();
        e->height = r.ReadI32();
        e->penWidth = r.ReadI32();
        e->cornerRadius = r.ReadI32();
        e->lineColor = r.ReadU32();
        e->fillColor = r.ReadI32();
        e->dashStyle = r.ReadI32();
        e->rotation = r.ReadI32();
        Insert(std::move(e));
        return r.ok();
    }

    bool ReadText(ByteReader& r, uint64_t offset) {
        const bool printable = r.ReadU8() != 0;
        const bool formatString = r.ReadU8() != 0;
        const bool inverse = r.ReadU8() != 0;
        const bool autoSize = r.ReadU8() != 0;
        const bool singleLine = r.ReadU8() != 0;
        r.Skip(3);
        // Trailing text first, so that a broken length builds nothing.
        ByteReader lengthReader(data_, size_);
        lengthReader.Seek(offset + 188);
        const int32_t length = lengthReader.ReadI32();
        QByteArray textBytes;
        // A length of 0 or below gives no text. A positive length must fit after the fixed part,
        // or the whole file fails.
        if (!TrailingBytes(offset + zlf::kTextRecordSize, length, textBytes))
            return false;

        std::unique_ptr<DLabel> e;
        if (singleLine)
            e = std::make_unique<DLabelSingleline>(paper_);
        else
            e = std::make_unique<DLabelMultiline>(paper_);
        e->printable = printable;
        e->formatString = formatString;
        e->inverse = inverse;
        e->autoSize = autoSize;
        e->x = r.ReadI32();
        e->y = r.ReadI32();
        e->width = r.ReadI32();
        e->height = r.ReadI32();
        e->rotation = r.ReadI32();
        e->textColor = r.ReadU32();
        e->backgroundColor = r.ReadI32();
        e->horizontalAlignment = r.ReadI32();
        e->verticalAlignment = r.ReadI32();
        e->font = ReadLogFont(r);
        e->dataFieldName = ReadFixedText(r, zlf::kTextDataNameSize);
        // Skips the text length, which was already read from byte 188.
        r.Skip(4);
        e->areaInverse = r.ReadU8() != 0;
        e->editableInPreview = r.ReadU8() != 0;
        e->keyword = r.ReadU8() != 0;
        if (length > 0)
            e->text = TextUpToNul(textBytes);
        // Runs only once text, font and size are all in place from the record.
        e->Relayout(false);
        Insert(std::move(e));
        return r.ok();
    }

    bool ReadTable(ByteReader& r, uint64_t offset) {
        const bool printable = r.ReadU8() != 0;
        r.Skip(3);
        const int32_t x = r.ReadI32();
        const int32_t y = r.ReadI32();
        const int32_t rotation = r.ReadI32();
        // Negative counts become 0, so they add nothing to the array size. A count above
        // kMaxTableRowsOrColumns fails the file.
        const int64_t rows = std::max(r.ReadI32(), 0);
        const int64_t columns = std::max(r.ReadI32(), 0);
        if (rows > zlf::kMaxTableRowsOrColumns || columns > zlf::kMaxTableRowsOrColumns)
            return false;
        // Bytes for the row heights, column widths and cells. For 2 rows and 3 columns that is 8 +
        // 12 bytes plus 6 cells of kTableCellSize, all checked before the table is built.
        const uint64_t arrays =
            static_cast<uint64_t>(4 * rows + 4 * columns + zlf::kTableCellSize * rows * columns);
        if (!Fits(offset + zlf::kTableRecordSize, arrays))
            return false;
        const int32_t penWidth = r.ReadI32();
        const ColorRef lineColor = r.ReadU32();
        const int32_t fillColor = r.ReadI32();
        const int32_t dashStyle = r.ReadI32();
        r.Skip(20);
        auto e = std::make_unique<DTable>(paper_, QPoint(x, y), static_cast<int>(rows),
                                          static_cast<int>(columns), 0, 0, penWidth, lineColor,
                                          fillColor, dashStyle);
        e->printable = printable;
        e->rotation = rotation;
        // These loops fill whatever vectors the DTable constructor made, in the writer's order:
        // heights, then widths, then cells row by row.
        for (auto& h : e->rowHeights)
            h = r.ReadI32();
        for (auto& w : e->columnWidths)
            w = r.ReadI32();
        for (auto& row : e->cells) {
            for (MergeCell& cell : row) {
                cell.rowSpan = r.ReadI32();
                cell.columnSpan = r.ReadI32();
                cell.hidden = r.ReadU8();
                r.Skip(3);
            }
        }
        Insert(std::move(e));
        return r.ok();
    }

    bool ReadImage(ByteReader& r, uint64_t offset) {
        auto e = std::make_unique<DImage>(paper_, QPoint());
        e->printable = r.ReadU8() != 0;
        r.Skip(3);
        e->x = r.ReadI32();
        e->y = r.ReadI32();
        e->width = r.ReadI32();
        e->height = r.ReadI32();
        e->rotation = r.ReadI32();
        const int32_t length = r.ReadI32();
        e->dataFieldName = ReadFixedText(r, zlf::kImageDataNameSize);
        const uint64_t start = offset + zlf::kImageRecordSize;
        // A zero or negative length leaves the image without a picture; a positive length must
        // fit, or the file fails.
        if (length > 0) {
            if (!Fits(start, static_cast<uint64_t>(length)))
                return false;
            e->picture = Picture(start, length);
        }
        Insert(std::move(e));
        return r.ok();
    }

    bool ReadBarcode(ByteReader& r, uint64_t offset) {
        // The text length sits at byte 236. A barcode with no text builds no element, but it does
        // not fail the file.
        const int32_t length = LengthAt(offset + 236);
        if (length < 1)
            return true;
        QByteArray textBytes;
        if (!TrailingBytes(offset + zlf::kBarcodeRecordSize, length, textBytes))
            return false;
        auto e = std::make_unique<DBarcode>(paper_);
        e->barcodePrintable = r.ReadU8() != 0;
        e->reservedFlag = r.ReadU8();
        e->showText = r.ReadU8() != 0;
        e->textAbove = r.ReadU8() != 0;
        e->autoCheckDigit = r.ReadU8() != 0;
        e->includeCheckDigit = r.ReadU8() != 0;
        e->printAsGraphic = r.ReadU8() != 0;
        e->customFont = r.ReadU8() != 0;
        e->x = r.ReadI32();
        e->y = r.ReadI32();
        r.Skip(8); // width and height follow from the build
        // Kept between 1 and kMaxModuleSize, so a stored 0 becomes 1.
        e->narrowBarWidth = std::clamp(r.ReadI32(), 1, kMaxModuleSize);
        e->barHeight = r.ReadI32();
        e->rotation = r.ReadI32();
        e->textAlignment = r.ReadI32();
        e->ratio = r.ReadF32();
        e->font = ReadLogFont(r);
        e->symbology = ReadFixedText(r, zlf::kTextFieldSize);
        e->dataFieldName = ReadFixedText(r, zlf::kTextFieldSize);
        r.Skip(4);
        e->editableInPreview = r.ReadU8() != 0;
        e->keyword = r.ReadU8() != 0;
        e->fixedSize = r.ReadU8() != 0;
        e->text = TextUpToNul(textBytes);
        // A short read stops here, before RebuildPath works on partly read fields.
        if (!r.ok())
            return false;
        e->RebuildPath();
        Insert(std::move(e));
        return true;
    }

    bool ReadBarcode2D(ByteReader& r, uint64_t offset) {
        // A 2D code with no text is dropped the same way as a 1D barcode. The logo length at byte
        // 148 is used only when positive.
        const int32_t length = LengthAt(offset + 144);
        if (length < 1)
            return true;
        const int32_t logoLength = LengthAt(offset + 148);
        const uint64_t textStart = offset + zlf::kBarcode2DRecordSize;
        // The logo starts right after the text bytes, whose count includes the NUL.
        const uint64_t logoStart = textStart + static_cast<uint64_t>(length);
        QByteArray textBytes;
        if (!TrailingBytes(textStart, length, textBytes) ||
            (logoLength > 0 && !Fits(logoStart, static_cast<uint64_t>(logoLength))))
            return false;
        auto e = std::make_unique<DBarcode2D>(paper_);
        e->printable = r.ReadU8() != 0;
        e->formatString = r.ReadU8() != 0;
        e->printAsGraphic = r.ReadU8() != 0;
        e->qrAutoExtent = r.ReadU8() != 0;
        e->x = r.ReadI32();
        e->y = r.ReadI32();
        r.Skip(8); // width and height follow from the build
        e->rotation = r.ReadI32();
        e->moduleWidth = std::clamp(r.ReadI32(), 1, kMaxModuleSize);
        e->moduleHeight = std::clamp(r.ReadI32(), 1, kMaxModuleSize);
        e->qrErrorLevel = r.ReadI32();
        e->qrVersion = r.ReadI32();
        e->qrMask = r.ReadI32();
        e->symbology = ReadFixedText(r, zlf::kTextFieldSize);
        e->dataFieldName = ReadFixedText(r, zlf::kTextFieldSize);
        // Skips the text and logo lengths, which were read above.
        r.Skip(8);
        e->editableInPreview = r.ReadU8() != 0;
        e->keyword = r.ReadU8() != 0;
        e->fixedSize = r.ReadU8() != 0;
        if (!r.ok())
            return false;
        // The text goes in through SetText, and the logo is attached only after every fixed field
        // has read cleanly.
        e->SetText(TextUpToNul(textBytes));
        if (logoLength > 0)
            e->logo = Picture(logoStart, logoLength);
        Insert(std::move(e));
        return true;
    }

    bool ReadPath(ByteReader& r, uint64_t offset) {
        // The point count sits at byte 32; a path with no points builds nothing and is not an
        // error.
        const int32_t count = LengthAt(offset + 32);
        if (count < 1)
            return true;
        const uint64_t start = offset + zlf::kPathRecordSize;
        // Every point must lie inside the buffer before any of them is read.
        if (!Fits(start, static_cast<uint64_t>(count) * zlf::kPathPointSize))
            return false;
        const bool printable = r.ReadU8() != 0;
        r.Skip(3);
        const int32_t x = r.ReadI32();
        const int32_t y = r.ReadI32();
        const int32_t width = r.ReadI32();
        const int32_t height = r.ReadI32();
        const int32_t rotation = r.ReadI32();
        const ColorRef fillColor = r.ReadU32();
        const int32_t backgroundColor = r.ReadI32();
        // Skips the rest of the fixed part, count included, to reach the first point.
        r.Seek(start);
        auto points = std::make_shared<PathPointList>(static_cast<size_t>(count));
        for (PathPoint& p : *points) {
            p.type = r.ReadU8();
            r.Skip(3);
            p.x = r.ReadF32();
            p.y = r.ReadF32();
        }
        if (!r.ok())
            return false;
        // The point list is shared between the element and paths_, which hands it on to the
        // caller.
        std::shared_ptr<const PathPointList> shared = std::move(points);
        paths_.push_back(shared);
        auto e = std::make_unique<DPath>(paper_, QPoint(x, y), shared, width, height);
        e->printable = printable;
        e->rotation = rotation;
        e->fillColor = fillColor;
        e->backgroundColor = backgroundColor;
        Insert(std::move(e));
        return true;
    }

    bool ReadWordArt(ByteReader& r, uint64_t offset) {
        // Unlike barcodes, there is no early return here: a word art element with no text is still
        // built.
        const int32_t length = LengthAt(offset + 132);
        QByteArray textBytes;
        if (!TrailingBytes(offset + zlf::kWordArtRecordSize, length, textBytes))
            return false;
        auto e = std::make_unique<DWordArt>(paper_);
        e->printable = r.ReadU8() != 0;
        e->hollow = r.ReadU8() != 0;
        r.Skip(2);
        e->warpStyle = r.ReadI32();
        e->x = r.ReadI32();
        e->y = r.ReadI32();
        e->width = r.ReadI32();
        e->height = r.ReadI32();
        e->rotation = r.ReadI32();
        e->fontColor = r.ReadU32();
        e->arcAngle = r.ReadI32();
        e->outlineWidth = r.ReadI32();
        e->font = ReadLogFont(r);
        if (length > 0)
            e->text = TextUpToNul(textBytes);
        Insert(std::move(e));
        return r.ok();
    }

    const uint8_t* data_;
    size_t size_;
    DPaper* paper_;
    ElementMap& out_;
    std::vector<std::shared_ptr<const QImage>>& images_;
    std::vector<std::shared_ptr<const PathPointList>>& paths_;
};

} // namespace

int EncodeZLFLabel(const DPaper* paper, const ElementMap& elements, std::vector<char>& out) {
    // Field names of bound elements, collected while the elements are encoded.
    Json::Value keys(Json::arrayValue);
    std::vector<EncodedRecord> records;
    records.reserve(elements.size());
    for (const auto& [id, element] : elements) {
        // Null map entries are skipped, and the element count in the header counts only the
        // records actually encoded.
        if (!element)
            continue;
        if (auto record = EncodeRecord(*element, keys))
            records.push_back(std::move(*record));
    }
    std::string keyText;
    if (!keys.empty())
        keyText = WriteStyledJson(keys);
    // The key text is the styled JSON with its trailing newline, plus one NUL. With no bound
    // fields nothing is written and the length is 0.
    const int64_t keyLength = keyText.empty() ? 0 : static_cast<int64_t>(keyText.size()) + 1;

    // Offsets follow from the sizes. With 21 key bytes, table entries of E bytes and two records
    // of 56 and 60 bytes, the first record starts at kHeaderSize + 21 + 2E and the second 56 bytes
    // later.
    int64_t total = static_cast<int64_t>(zlf::kHeaderSize) + keyLength +
                    static_cast<int64_t>(zlf::kTableEntrySize * records.size());
    const int64_t firstRecord = total;
    for (const auto& record : records)
        total += record.bytes.size();

    ByteWriter w;
    w.WriteBytes("ZLF", 3);
    w.WriteU8(0);
    // The total length is stored as unsigned 32 bits, and so are the record offsets below.
    w.WriteU32(static_cast<uint32_t>(total));
    w.WriteI32(zlf::kVersion);
    const DPaper defaults;
    // A null paper writes the settings of a default DPaper.
    WritePaperBlock(w, paper ? *paper : defaults, static_cast<int32_t>(records.size()),
                    static_cast<int32_t>(keyLength));
    if (keyLength > 0) {
        w.WriteBytes(keyText.data(), keyText.size());
        w.WriteU8(0);
    }
    int64_t position = firstRecord;
    for (const auto& record : records) {
        // Each entry holds the record's offset, then its type, in the same order as the records
        // that follow.
        w.WriteU32(static_cast<uint32_t>(position));
        w.WriteU32(static_cast<uint32_t>(record.type));
        position += record.bytes.size();
    }
    for (const auto& record : records)
        w.WriteBytes(record.bytes);

    const QByteArray& bytes = w.bytes();
    out.assign(bytes.constData(), bytes.constData() + bytes.size());
    // Always 1; an element that cannot be encoded is left out rather than failing the whole label.
    return 1;
}

ZLFStatus DecodeZLFLabel(const char* data, size_t size, DPaper* paper, ElementMap& elements,
                         std::vector<std::shared_ptr<const QImage>>& images,
                         std::vector<std::shared_ptr<const PathPointList>>& paths, bool loadPaper) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(data);
    ZLFHeader header;
    const ZLFStatus status = ReadZLFHeader(bytes, size, header);
    if (status != ZLFStatus::Ok)
        return status;
    // A paper is required because every decoded element is built against it.
    if (!paper)
        return ZLFStatus::Corrupt;

    // The data-key text and the element table must lie inside the buffer.
    const ByteReader bounds(bytes, size);
    // A negative key length is rejected before the length is used as an unsigned offset.
    if (header.dataKeyLength < 0)
        return ZLFStatus::Corrupt;
    const uint64_t tableOffset =
        zlf::kHeaderSize + static_cast<uint64_t>(static_cast<uint32_t>(header.dataKeyLength));
    // A count below 1 means an empty table; a count above kMaxElements, or a table running past
    // the buffer end, fails the file.
    const int64_t count = header.elementCount < 1 ? 0 : header.elementCount;
    if (count > zlf::kMaxElements ||
        !bounds.HasRange(tableOffset, static_cast<uint64_t>(count) * zlf::kTableEntrySize))
        return ZLFStatus::Corrupt;

    // Build into scratch objects; the caller's model changes only on success. Elements hold
    // the caller's paper, so its settings and counter are put back on failure.
    const DPaper saved = *paper;
    // The paper block is read into a copy and applied with CopyFrom, so the paper object the
    // elements point to stays the same.
    if (loadPaper) {
        DPaper loaded = *paper;
        ReadPaperBlock(bytes, loaded);
        paper->CopyFrom(loaded);
    }
    ElementMap scratch;
    std::vector<std::shared_ptr<const QImage>> newImages;
    std::vector<std::shared_ptr<const PathPointList>> newPaths;
    RecordDecoder decoder(bytes, size, paper, scratch, newImages, newPaths);
    ByteReader table(bytes, size);
    table.Seek(tableOffset);
    // Table reads cannot run past the buffer because HasRange already checked all count entries.
    // Any record that fails rolls back both the scratch elements and the paper.
    for (int64_t i = 0; i < count; ++i) {
        const uint32_t offset = table.ReadU32();
        const uint32_t type = table.ReadU32();
        if (!decoder.Decode(offset, type)) {
            scratch.clear();
            *paper = saved;
            return ZLFStatus::Corrupt;
        }
    }

    // Commit step: scratch elements replace caller elements with the same id, and the new pictures
    // and point lists are appended to the caller's lists.
    for (auto& [id, element] : scratch)
        elements[id] = std::move(element);
    images.insert(images.end(), newImages.begin(), newImages.end());
    paths.insert(paths.end(), newPaths.begin(), newPaths.end());
    return ZLFStatus::Ok;
}

bool ReadLabelFile(const QString& path, QByteArray& bytes) {
    // Any BoundedRead result other than Ok, including a file over kMaxLabelFileBytes, gives false.
    return ReadRegularFileBounded(path, kMaxLabelFileBytes, bytes) == BoundedRead::Ok;
}

bool CopyLabelFileWithNewId(const QString& sourcePath, const QString& targetPath) {
    QByteArray bytes;
    if (!ReadLabelFile(sourcePath, bytes))
        return false;
    ZLFHeader header;
    if (ReadZLFHeader(reinterpret_cast<const uint8_t*>(bytes.constData()),
                      static_cast<size_t>(bytes.size()), header) != ZLFStatus::Ok)
        return false;

    std::string guid;
    // The GUID text must be shorter than the field, so that at least one NUL stays after it.
    if (!CreateGuidStringA(guid) || guid.size() >= zlf::kTextFieldSize)
        return false;
    char* field = bytes.data() + zlf::kLabelIdOffset;
    // The whole old id is cleared first, so no bytes of a longer old id remain.
    std::memset(field, 0, zlf::kTextFieldSize);
    std::memcpy(field, guid.data(), guid.size());

    // Every other byte is written unchanged, so the copy differs only in its label id.
    return WriteFileReplacing(targetPath, bytes);
}

bool ReadLabelIdFromFile(const QString& path, QString& id) {
    QFile file;
    if (OpenRegularFile(path, file) != RegularFileOpen::Ok)
        return false;
    const qint64 length = file.size();
    // A file shorter than the header cannot be a label, so it is rejected before anything is read.
    if (length < static_cast<qint64>(zlf::kHeaderSize))
        return false;
    const QByteArray head = file.read(zlf::kHeaderSize);
    if (head.size() != static_cast<qsizetype>(zlf::kHeaderSize))
        return false;
    ZLFHeader header;
    // The header is checked against the file's length, not against the 208 bytes read.
    if (ReadZLFHeader(reinterpret_cast<const uint8_t*>(head.constData()),
                      static_cast<size_t>(length), header) != ZLFStatus::Ok)
        return false;
    ByteReader r(head);
    r.Seek(zlf::kLabelIdOffset);
    // The id comes from the header bytes alone; the rest of the file is never loaded.
    id = ReadFixedText(r, zlf::kTextFieldSize);
    return true;
}

} // namespace vantrix
