#include "print/ZLFParser.h"

#include "barcode/BarcodeFrontEnd.h"
#include "model/Encoding.h"
#include "print/BaseEncoder.h"
#include "print/PPLAEncoder.h"
#include "print/PPLBEncoder.h"
#include "print/Placeholders.h"
#include "print/ZLFRecord.h"
#include "print/ZPLEncoder.h"

#include <QByteArray>
#include <algorithm>
#include <climits>
#include <cstring>
#include <json/reader.h>

namespace vantrix {

namespace {

constexpr uint64_t kHeaderSize = 208;
constexpr int32_t kVersion = 6;

// The encoder of the paper's printer language; any language but PPLA and PPLB prints as ZPL II.
std::unique_ptr<BaseEncoder> DefaultEncoder(const QString& printerLanguage, int copies) {
    if (printerLanguage.compare(QLatin1String("PPLA"), Qt::CaseInsensitive) == 0)
        return std::make_unique<PPLAEncoder>(copies);
    if (printerLanguage.compare(QLatin1String("PPLB"), Qt::CaseInsensitive) == 0)
        return std::make_unique<PPLBEncoder>(copies);
    return std::make_unique<ZPLEncoder>(copies);
}

EncoderFactory g_encoderFactory = &DefaultEncoder;

int Negate(int v) {
    return static_cast<int>(0u - static_cast<uint32_t>(v));
}

int WrapToInt(int64_t v) {
    return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

// Fixed record sizes by record type 1..11.
constexpr uint64_t kFixedSize[12] = {0, 56, 60, 60, 60, 60, 100, 212, 260, 172, 56, 156};

std::unique_ptr<KElement> BuildElement(uint32_t recordType, int dpi, RecordReader& r) {
    switch (recordType) {
    case 1:
        return std::make_unique<KLine>(dpi, r);
    case 2:
        return std::make_unique<KEllipse>(dpi, r);
    case 3:
        return std::make_unique<KBox>(dpi, r);
    case 4:
        return std::make_unique<KDiamond>(dpi, r);
    case 5:
        return std::make_unique<KTable>(dpi, r);
    case 6:
        return std::make_unique<KImage>(dpi, r);
    case 7:
        return std::make_unique<KLabel>(dpi, r);
    case 8:
        return std::make_unique<KBarcode>(dpi, r);
    case 9:
        return std::make_unique<KBarcode2D>(dpi, r);
    case 10:
        return std::make_unique<KPath>(dpi, r);
    case 11:
        return std::make_unique<KWordArt>(dpi, r);
    default:
        return nullptr;
    }
}

// The key of an element marked as a key field, or an empty text.
QString KeyFieldOf(const KElement& e) {
    switch (e.GetType()) {
    case kTypeLabel: {
        const auto& t = static_cast<const KLabel&>(e);
        return t.keyword ? t.dataKey : QString();
    }
    case kTypeBarcode: {
        const auto& b = static_cast<const KBarcode&>(e);
        return b.keyword ? b.dataKey : QString();
    }
    case kTypeBarcode2D: {
        const auto& b = static_cast<const KBarcode2D&>(e);
        return b.keyword ? b.dataKey : QString();
    }
    default:
        return {};
    }
}

const Json::Value* FindMember(const Json::Value& record, const QString& key) {
    if (!record.isObject())
        return nullptr;
    const QByteArray utf8 = key.toUtf8();
    return record.find(utf8.constData(), utf8.constData() + utf8.size());
}

bool StringMember(const Json::Value& record, const QString& key, QString& out) {
    const Json::Value* v = FindMember(record, key);
    if (!v || !v->isString())
        return false;
    const std::string s = v->asString();
    out = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    return true;
}

} // namespace

ZLFParser::ZLFParser() {
    stampText.text = QStringLiteral("Lumetta");
    stampText.designedText = stampText.text;
    stampText.font.lfHeight = 14;
    stampText.font.lfWeight = FW_NORMAL;
    stampText.font.setFaceName(u"宋体");
    stampText.x = 10;
    stampText.y = 10;
    stampText.width = 54;
    stampText.height = 19;
    stampText.singleLine = true;
    stampText.textColor = 0;
    stampText.backgroundColor = -1;
    stampText.printable = 1;
}

ZLFParser::~ZLFParser() = default;

EncoderFactory ZLFParser::SetEncoderFactory(EncoderFactory factory) {
    EncoderFactory previous = g_encoderFactory;
    g_encoderFactory = factory ? factory : &DefaultEncoder;
    return previous;
}

void ZLFParser::Clear() {
    elements.clear();
    keyFields.clear();
    textGraphics_.Clear();
    pictures_.Clear();
}

int ZLFParser::Parse(const char* data, int size) {
    Clear();
    if (!data || size < 0)
        return kZLFBadFormat;
    const auto* bytes = reinterpret_cast<const uint8_t*>(data);
    const auto length = static_cast<size_t>(size);
    ByteReader header(bytes, length);
    if (length < kHeaderSize || std::memcmp(data, "ZLF", 3) != 0)
        return kZLFBadFormat;
    header.Seek(4);
    if (header.ReadU32() != length)
        return kZLFBadFormat;
    const int32_t version = header.ReadI32();
    if (version < kVersion)
        return kZLFOldVersion;
    if (version > kVersion)
        return kZLFOk;

    PaperBlock block{};
    header.ReadBytes(block.data(), block.size());
    paper.Load(block);

    RecordReader blockFields(block.data(), block.size(), 0);
    const int32_t count = blockFields.I32(160);
    const int32_t keyLength = blockFields.I32(164);
    if (count <= 0)
        return kZLFOk;
    const uint64_t table = kHeaderSize + (keyLength > 0 ? static_cast<uint64_t>(keyLength) : 0);
    const int rc = ParseElements(bytes, length, table, count);
    if (rc != kZLFOk)
        Clear();
    return rc;
}

int ZLFParser::ParseElements(const uint8_t* bytes, size_t size, uint64_t table, int32_t count) {
    ByteReader entries(bytes, size);
    if (!entries.HasRange(table, 8ull * static_cast<uint64_t>(count)))
        return kZLFBadFormat;
    entries.Seek(table);
    elements.reserve(static_cast<size_t>(count));
    // Records of a well-formed file are disjoint, so together they never exceed the file. This
    // keeps entries that all point at one large record from multiplying it in memory.
    uint64_t recordBytes = 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t offset = entries.ReadU32();
        const uint32_t recordType = entries.ReadU32();
        if (recordType < 1 || recordType > 11)
            continue;
        RecordReader record(bytes, size, offset);
        if (!record.HasFixedPart(kFixedSize[recordType]))
            return kZLFBadFormat;
        std::unique_ptr<KElement> element = BuildElement(recordType, paper.dpi, record);
        recordBytes += std::max(record.extent(), kFixedSize[recordType]);
        if (!record.ok() || recordBytes > size)
            return kZLFBadFormat;
        if (recordType == 10 && static_cast<KPath&>(*element).points.empty())
            continue;
        if (recordType == 6)
            static_cast<KImage&>(*element).pictures = &pictures_;
        const QString key = KeyFieldOf(*element);
        if (!key.isEmpty())
            keyFields.push_back(key);
        elements.push_back(std::move(element));
    }
    return kZLFOk;
}

bool ZLFParser::GetKeyField(QString& out) const {
    if (keyFields.empty())
        return false;
    out = keyFields.front();
    return true;
}

int ZLFParser::EncodePrintJob(bool printDefaultValues, int copies, const char* jsonUtf8,
                              std::vector<char>& out, bool stamp) {
    if (copies <= 0) {
        lastError = QStringLiteral("打印份数不正确");
        return kZLFCannotPrint;
    }
    if (elements.empty()) {
        lastError = QStringLiteral("没有打印元素");
        return kZLFCannotPrint;
    }
    Json::Value data;
    if (jsonUtf8 && *jsonUtf8) {
        Json::Reader reader;
        bool parsed = false;
        try {
            parsed = reader.parse(jsonUtf8, jsonUtf8 + std::strlen(jsonUtf8), data, false);
        } catch (const std::exception&) {
            parsed = false; // nesting beyond the reader's limit
        }
        if (!parsed) {
            lastError = QStringLiteral("JSON格式不正确");
            return kZLFBadJson;
        }
    }
    std::unique_ptr<BaseEncoder> encoder = g_encoderFactory(paper.printerLanguage, copies);
    if (!encoder) {
        lastError = QStringLiteral("不支持的打印语言");
        return kZLFCannotPrint;
    }
    encoder->textGraphics = &textGraphics_;
    encoder->BeginLabel(paper);
    if (paper.columns > 1 || paper.rows > 1) {
        const int64_t columns = std::max(paper.columns, 1);
        const int64_t rows = std::max(paper.rows, 1);
        const int64_t stepX = static_cast<int64_t>(paper.labelWidth) + paper.columnGap;
        const int64_t stepY = static_cast<int64_t>(paper.labelHeight) + paper.rowGap;
        if (data.isArray() || data.isNull()) {
            const int64_t n = std::min<int64_t>(columns * rows, data.isNull() ? 0 : data.size());
            for (int64_t i = 0; i < n; ++i) {
                const int dx = WrapToInt((i % columns) * stepX + paper.leftMargin);
                const int dy = WrapToInt((i / columns) * stepY + paper.topMargin);
                encoder->BeginRecord(i % columns, i / columns);
                EncodeRecord(printDefaultValues, data[static_cast<Json::ArrayIndex>(i)], *encoder,
                             dx, dy, stamp);
            }
        } else if (data.isObject()) {
            encoder->BeginRecord(0, 0);
            EncodeRecord(printDefaultValues, data, *encoder, paper.leftMargin, paper.topMargin,
                         stamp);
        } else {
            lastError = QStringLiteral("打印数据必须的JSON对象或JSON对象数组");
            return kZLFWrongJsonKind;
        }
    } else {
        if (!data.isObject() && !data.isNull()) {
            lastError = QStringLiteral("打印数据必须的JSON对象");
            return kZLFWrongJsonKind;
        }
        encoder->BeginRecord(0, 0);
        EncodeRecord(printDefaultValues, data, *encoder, paper.leftMargin, paper.topMargin, stamp);
    }
    encoder->EndLabel();
    encoder->GetOutput(out);
    return kZLFOk;
}

void ZLFParser::EncodeRecord(bool printDefaultValues, const Json::Value& record,
                             BaseEncoder& encoder, int dx, int dy, bool stamp) {
    for (const std::unique_ptr<KElement>& element : elements) {
        if (!element->printable)
            continue;
        element->Offset(dx, dy);
        switch (element->GetType()) {
        case kTypeLine:
            encoder.EncodeLine(static_cast<KLine*>(element.get()));
            break;
        case kTypeEllipse:
            encoder.EncodeEllipse(static_cast<KEllipse*>(element.get()));
            break;
        case kTypeBox:
            encoder.EncodeBox(static_cast<KBox*>(element.get()));
            break;
        case kTypeTable:
            encoder.EncodeTable(static_cast<KTable*>(element.get()));
            break;
        case kTypeDiamond:
            encoder.EncodeDiamond(static_cast<KDiamond*>(element.get()));
            break;
        case kTypePath:
            encoder.EncodePath(static_cast<KPath*>(element.get()));
            break;
        case kTypeWordArt:
            encoder.EncodeWordArt(static_cast<KWordArt*>(element.get()));
            break;
        case kTypeLabel: {
            auto* text = static_cast<KLabel*>(element.get());
            bool bound = true;
            if (!text->dataKey.isEmpty()) {
                if (text->formatString)
                    ReplacePlaceholders(text->designedText, text->dataKey, record, text->text);
                else if (!StringMember(record, text->dataKey, text->text)) {
                    if (printDefaultValues)
                        text->text = text->designedText;
                    else
                        bound = false;
                }
            }
            if (bound && !text->text.isEmpty())
                encoder.EncodeText(text);
            break;
        }
        case kTypeImage: {
            auto* image = static_cast<KImage*>(element.get());
            if (!image->dataKey.isEmpty()) {
                image->pictureToPrint.clear();
                const Json::Value* v = FindMember(record, image->dataKey);
                if (v && (v->isString() || v->isBool())) {
                    const std::string text = v->asString();
                    if (!text.empty() && text.size() <= static_cast<size_t>(INT_MAX)) {
                        std::vector<char> decoded;
                        Base64Decode(text.data(), static_cast<int>(text.size()), decoded);
                        image->pictureToPrint =
                            QByteArray(decoded.data(), static_cast<qsizetype>(decoded.size()));
                    }
                }
                if (image->pictureToPrint.isEmpty() && printDefaultValues)
                    image->pictureToPrint = image->designedPicture;
            }
            if (!image->pictureToPrint.isEmpty())
                encoder.EncodeImage(image);
            if (!image->dataKey.isEmpty())
                image->pictureToPrint = image->designedPicture; // free the decoded bytes
            break;
        }
        case kTypeBarcode: {
            auto* code = static_cast<KBarcode*>(element.get());
            bool bound = true;
            if (!code->dataKey.isEmpty() && !StringMember(record, code->dataKey, code->content)) {
                if (printDefaultValues)
                    code->content = code->designedContent;
                else
                    bound = false;
            }
            if (bound && !code->content.isEmpty() &&
                IsValidBarcodeText(code->symbology, code->content))
                encoder.EncodeBarcode(code);
            break;
        }
        case kTypeBarcode2D: {
            auto* code = static_cast<KBarcode2D*>(element.get());
            bool bound = true;
            if (!code->dataKey.isEmpty()) {
                if (code->formatString)
                    ReplacePlaceholders(code->designedContent, code->dataKey, record,
                                        code->content);
                else if (!StringMember(record, code->dataKey, code->content)) {
                    if (printDefaultValues)
                        code->content = code->designedContent;
                    else
                        bound = false;
                }
            }
            if (bound && !code->content.isEmpty())
                encoder.EncodeBarcode2D(code);
            break;
        }
        default:
            break;
        }
        element->Offset(Negate(dx), Negate(dy));
    }
    if (stamp) {
        stampText.Offset(dx, dy);
        encoder.EncodeText(&stampText);
        stampText.Offset(Negate(dx), Negate(dy));
    }
}

} // namespace vantrix
