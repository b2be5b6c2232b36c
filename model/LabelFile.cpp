#include "model/LabelFile.h"

#include "model/DLabel.h"
#include "model/DLine.h"
#include "model/DShapes.h"
#include "model/Encoding.h"
#include "model/JsonWriter.h"

#include <QFile>
#include <QSaveFile>
#include <cstring>
#include <json/value.h>
#include <limits>
#include <optional>

namespace vantrix {

namespace {

// ---- Writing ----

struct EncodedRecord {
    ZLFElementType type;
    QByteArray bytes;
};

// Variable text after a record: its UTF-8 bytes and a NUL; nothing for an empty text.
std::string TrailingText(const QString& text) {
    return WideStringToUtf8(text);
}

int32_t TrailingLength(const std::string& utf8) {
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
    font.lfHeight = StoredFontHeight(e.font);
    WriteLogFont(w, font);
    WriteFixedText(w, e.dataFieldName, zlf::kTextDataNameSize);
    w.WriteI32(TrailingLength(text));
    w.WriteU8(e.areaInverse ? 1 : 0);
    w.WriteU8(e.editableInPreview ? 1 : 0);
    w.WriteU8(e.keyword ? 1 : 0);
    w.WriteZeros(17);
    WriteTrailingText(w, text);
    return EncodedRecord{ZLFElementType::Text, w.take()};
}

// The record of one element, and its bound field name appended to `keys`. Nothing for the
// selection rectangle and for an element whose class does not match its kind.
std::optional<EncodedRecord> EncodeRecord(const DElement& e, Json::Value& keys) {
    switch (e.GetKind()) {
    case ElementKind::Line:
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
            if (!label->dataFieldName.isEmpty())
                keys.append(WideStringToUtf8(label->dataFieldName));
            return EncodeText(*label);
        }
        break;
    default:
        break;
    }
    return std::nullopt;
}

// ---- Reading ----

// Reads records into a scratch map; any record outside the buffer fails the whole file.
class RecordDecoder {
public:
    RecordDecoder(const uint8_t* data, size_t size, DPaper* paper, ElementMap& out,
                  std::vector<std::shared_ptr<QImage>>& images,
                  std::vector<std::shared_ptr<QPainterPath>>& paths)
        : data_(data), size_(size), paper_(paper), out_(out), images_(images), paths_(paths) {}

    // False when the record (or what follows it) lies outside the buffer.
    bool Decode(uint64_t offset, uint32_t type) {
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
        default:
            // Unknown types (and kinds this build cannot hold) are skipped.
            return true;
        }
    }

private:
    bool Fits(uint64_t offset, uint64_t length) const {
        return ByteReader(data_, size_).HasRange(offset, length);
    }
    static bool Seek(ByteReader& r, uint64_t offset) { return r.Seek(offset); }

    void Insert(std::unique_ptr<DElement> e) {
        const int32_t id = e->GetId();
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

    static QString TextUpToNul(const QByteArray& bytes) {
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
        r.Skip(4);
        e->areaInverse = r.ReadU8() != 0;
        e->editableInPreview = r.ReadU8() != 0;
        e->keyword = r.ReadU8() != 0;
        if (length > 0)
            e->text = TextUpToNul(textBytes);
        e->Relayout(false);
        Insert(std::move(e));
        return r.ok();
    }

    const uint8_t* data_;
    size_t size_;
    DPaper* paper_;
    ElementMap& out_;
    [[maybe_unused]] std::vector<std::shared_ptr<QImage>>& images_;
    [[maybe_unused]] std::vector<std::shared_ptr<QPainterPath>>& paths_;
};

} // namespace

int EncodeZLFLabel(const DPaper* paper, const ElementMap& elements, std::vector<char>& out) {
    Json::Value keys(Json::arrayValue);
    std::vector<EncodedRecord> records;
    records.reserve(elements.size());
    for (const auto& [id, element] : elements) {
        if (!element)
            continue;
        if (auto record = EncodeRecord(*element, keys))
            records.push_back(std::move(*record));
    }
    std::string keyText;
    if (!keys.empty())
        keyText = WriteStyledJson(keys);
    const int64_t keyLength = keyText.empty() ? 0 : static_cast<int64_t>(keyText.size()) + 1;

    int64_t total = static_cast<int64_t>(zlf::kHeaderSize) + keyLength +
                    static_cast<int64_t>(zlf::kTableEntrySize * records.size());
    const int64_t firstRecord = total;
    for (const auto& record : records)
        total += record.bytes.size();

    ByteWriter w;
    w.WriteBytes("ZLF", 3);
    w.WriteU8(0);
    w.WriteU32(static_cast<uint32_t>(total));
    w.WriteI32(zlf::kVersion);
    const DPaper defaults;
    WritePaperBlock(w, paper ? *paper : defaults, static_cast<int32_t>(records.size()),
                    static_cast<int32_t>(keyLength));
    if (keyLength > 0) {
        w.WriteBytes(keyText.data(), keyText.size());
        w.WriteU8(0);
    }
    int64_t position = firstRecord;
    for (const auto& record : records) {
        w.WriteU32(static_cast<uint32_t>(position));
        w.WriteU32(static_cast<uint32_t>(record.type));
        position += record.bytes.size();
    }
    for (const auto& record : records)
        w.WriteBytes(record.bytes);

    const QByteArray& bytes = w.bytes();
    out.assign(bytes.constData(), bytes.constData() + bytes.size());
    return 1;
}

ZLFStatus DecodeZLFLabel(const char* data, size_t size, DPaper* paper, ElementMap& elements,
                         std::vector<std::shared_ptr<QImage>>& images,
                         std::vector<std::shared_ptr<QPainterPath>>& paths, bool loadPaper) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(data);
    ZLFHeader header;
    const ZLFStatus status = ReadZLFHeader(bytes, size, header);
    if (status != ZLFStatus::Ok)
        return status;
    if (!paper)
        return ZLFStatus::Corrupt;

    // The data-key text and the element table must lie inside the buffer.
    const ByteReader bounds(bytes, size);
    if (header.dataKeyLength < 0)
        return ZLFStatus::Corrupt;
    const uint64_t tableOffset =
        zlf::kHeaderSize + static_cast<uint64_t>(static_cast<uint32_t>(header.dataKeyLength));
    const int64_t count = header.elementCount < 1 ? 0 : header.elementCount;
    if (count > zlf::kMaxElements ||
        !bounds.HasRange(tableOffset, static_cast<uint64_t>(count) * zlf::kTableEntrySize))
        return ZLFStatus::Corrupt;

    // Build into scratch objects; the caller's model changes only on success. Elements hold
    // the caller's paper, so its settings and counter are put back on failure.
    const DPaper saved = *paper;
    if (loadPaper) {
        DPaper loaded = *paper;
        ReadPaperBlock(bytes, loaded);
        paper->CopyFrom(loaded);
    }
    ElementMap scratch;
    std::vector<std::shared_ptr<QImage>> newImages;
    std::vector<std::shared_ptr<QPainterPath>> newPaths;
    RecordDecoder decoder(bytes, size, paper, scratch, newImages, newPaths);
    ByteReader table(bytes, size);
    table.Seek(tableOffset);
    for (int64_t i = 0; i < count; ++i) {
        const uint32_t offset = table.ReadU32();
        const uint32_t type = table.ReadU32();
        if (!decoder.Decode(offset, type)) {
            scratch.clear();
            *paper = saved;
            return ZLFStatus::Corrupt;
        }
    }

    for (auto& [id, element] : scratch)
        elements[id] = std::move(element);
    images.insert(images.end(), newImages.begin(), newImages.end());
    paths.insert(paths.end(), newPaths.begin(), newPaths.end());
    return ZLFStatus::Ok;
}

bool CopyLabelFileWithNewId(const QString& sourcePath, const QString& targetPath) {
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    if (source.size() < static_cast<qint64>(zlf::kHeaderSize) ||
        source.size() > static_cast<qint64>(std::numeric_limits<uint32_t>::max()))
        return false;
    QByteArray bytes = source.readAll();
    if (bytes.size() != source.size())
        return false;
    source.close();
    ZLFHeader header;
    if (ReadZLFHeader(reinterpret_cast<const uint8_t*>(bytes.constData()),
                      static_cast<size_t>(bytes.size()), header) != ZLFStatus::Ok)
        return false;

    std::string guid;
    if (!CreateGuidStringA(guid) || guid.size() >= zlf::kTextFieldSize)
        return false;
    char* field = bytes.data() + zlf::kLabelIdOffset;
    std::memset(field, 0, zlf::kTextFieldSize);
    std::memcpy(field, guid.data(), guid.size());

    QSaveFile target(targetPath);
    if (!target.open(QIODevice::WriteOnly))
        return false;
    if (target.write(bytes) != bytes.size()) {
        target.cancelWriting();
        return false;
    }
    return target.commit();
}

bool ReadLabelIdFromFile(const QString& path, QString& id) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 length = file.size();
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
    id = ReadFixedText(r, zlf::kTextFieldSize);
    return true;
}

} // namespace vantrix
