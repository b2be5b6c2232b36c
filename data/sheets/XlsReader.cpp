#include "data/sheets/XlsReader.h"

#include "data/sheets/NumberFormat.h"
#include "data/sheets/SheetDates.h"
#include "model/ByteIO.h"
#include "model/FileReading.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <cstring>
#include <utility>
#include <vector>

namespace vantrix {

namespace {

QString Broken(const QString& why) {
    return QStringLiteral("文件不是有效的Excel工作簿（%1）").arg(why);
}

QString OutOfBounds() {
    return QStringLiteral("工作表超出可读取的范围（最多 %1 行、%2 列、%3 个单元格）")
        .arg(SheetLimits::kMaxRows)
        .arg(SheetLimits::kMaxColumns)
        .arg(SheetLimits::kMaxCells);
}

uint16_t U16At(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}

uint32_t U32At(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

double F64At(const uint8_t* p) {
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | p[i];
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The compound file container: a FAT of sector chains, a directory of named streams, and
// small streams kept in the mini stream.
class CompoundFile {
public:
    bool Open(const QByteArray& bytes, QString& error) {
        bytes_ = &bytes;
        ByteReader header(bytes);
        if (bytes.size() < 512 ||
            std::memcmp(bytes.constData(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
            return Fail(error, QStringLiteral("文件头不符"));
        header.Seek(28);
        const uint16_t byteOrder = header.ReadU16();
        const uint16_t sectorShift = header.ReadU16();
        const uint16_t miniShift = header.ReadU16();
        if (byteOrder != 0xFFFE || (sectorShift != 9 && sectorShift != 12) || miniShift != 6)
            return Fail(error, QStringLiteral("文件头不符"));
        sectorSize_ = 1u << sectorShift;
        header.Seek(44);
        const uint32_t fatSectors = header.ReadU32();
        const uint32_t firstDirectory = header.ReadU32();
        header.Skip(4);
        miniCutoff_ = header.ReadU32();
        const uint32_t firstMiniFat = header.ReadU32();
        header.Skip(4);
        uint32_t nextDifat = header.ReadU32();
        const uint32_t difatSectors = header.ReadU32();
        if (uint64_t(bytes.size()) < sectorSize_)
            return Fail(error, QStringLiteral("文件不完整"));
        // A last sector cut short reads as if padded with zeros.
        sectorCount_ = (uint64_t(bytes.size()) - sectorSize_ + sectorSize_ - 1) / sectorSize_;
        if (fatSectors == 0 || fatSectors > sectorCount_ || difatSectors > sectorCount_)
            return Fail(error, QStringLiteral("扇区表不符"));

        // The FAT's own sectors: 109 in the header, the rest in the DIFAT chain.
        std::vector<uint32_t> fatIds;
        for (int i = 0; i < 109 && fatIds.size() < fatSectors; ++i)
            fatIds.push_back(header.ReadU32());
        const uint32_t perDifat = sectorSize_ / 4 - 1;
        for (uint64_t steps = 0; fatIds.size() < fatSectors; ++steps) {
            if (nextDifat >= sectorCount_ || steps > difatSectors)
                return Fail(error, QStringLiteral("扇区表不符"));
            const QByteArray sector = Sector(nextDifat);
            const auto* p = reinterpret_cast<const uint8_t*>(sector.constData());
            for (uint32_t i = 0; i < perDifat && fatIds.size() < fatSectors; ++i)
                fatIds.push_back(U32At(p + 4 * i));
            nextDifat = U32At(p + 4 * perDifat);
        }
        fat_.reserve(size_t(fatSectors) * (sectorSize_ / 4));
        for (const uint32_t id : fatIds) {
            if (id >= sectorCount_)
                return Fail(error, QStringLiteral("扇区表不符"));
            const QByteArray sector = Sector(id);
            const auto* p = reinterpret_cast<const uint8_t*>(sector.constData());
            for (uint32_t i = 0; i < sectorSize_ / 4; ++i)
                fat_.push_back(U32At(p + 4 * i));
        }

        QByteArray directory;
        if (!ReadChain(fat_, firstDirectory, kToChainEnd, directory, error))
            return false;
        const auto* d = reinterpret_cast<const uint8_t*>(directory.constData());
        for (qsizetype at = 0; at + 128 <= directory.size(); at += 128) {
            const uint8_t* e = d + at;
            Entry entry;
            const int nameBytes = std::min<int>(U16At(e + 64), 64);
            for (int i = 0; i + 1 < nameBytes; i += 2) {
                const char16_t c = U16At(e + i);
                if (c == 0)
                    break;
                entry.name.append(QChar(c));
            }
            entry.type = e[66];
            entry.left = U32At(e + 68);
            entry.right = U32At(e + 72);
            entry.child = U32At(e + 76);
            entry.start = U32At(e + 116);
            // Version 3 files may leave garbage in the high half of the size.
            entry.size = sectorShift == 9 ? U32At(e + 120)
                                          : (uint64_t(U32At(e + 124)) << 32) | U32At(e + 120);
            entries_.push_back(std::move(entry));
        }
        if (entries_.empty() || entries_[0].type != 5)
            return Fail(error, QStringLiteral("目录不符"));

        const Entry& root = entries_[0];
        if (root.size > 0 && root.start < sectorCount_) {
            if (!ReadChain(fat_, root.start, root.size, miniStream_, error))
                return false;
            QByteArray miniFatBytes;
            if (firstMiniFat < sectorCount_ &&
                !ReadChain(fat_, firstMiniFat, kToChainEnd, miniFatBytes, error))
                return false;
            const auto* m = reinterpret_cast<const uint8_t*>(miniFatBytes.constData());
            for (qsizetype at = 0; at + 4 <= miniFatBytes.size(); at += 4)
                miniFat_.push_back(U32At(m + at));
        }
        return true;
    }

    // The stream `name` (without regard to case) directly under the root storage.
    bool ReadStream(const QString& name, QByteArray& out, bool& found, QString& error) const {
        found = false;
        std::vector<bool> seen(entries_.size());
        std::vector<uint32_t> pending{entries_[0].child};
        while (!pending.empty()) {
            const uint32_t id = pending.back();
            pending.pop_back();
            if (id >= entries_.size() || seen[id])
                continue;
            seen[id] = true;
            const Entry& e = entries_[id];
            pending.push_back(e.left);
            pending.push_back(e.right);
            if (e.type != 2 || e.name.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            found = true;
            if (e.size < miniCutoff_)
                return ReadMiniChain(e.start, e.size, out, error);
            return ReadChain(fat_, e.start, e.size, out, error);
        }
        return true;
    }

private:
    struct Entry {
        QString name;
        uint8_t type = 0;
        uint32_t left = 0, right = 0, child = 0, start = 0;
        uint64_t size = 0;
    };
    static constexpr uint64_t kToChainEnd = ~uint64_t(0);
    static constexpr uint32_t kEndOfChain = 0xFFFFFFFE;

    static bool Fail(QString& error, const QString& why) {
        error = Broken(why);
        return false;
    }

    QByteArray Sector(uint64_t id) const {
        const uint64_t offset = (id + 1) * sectorSize_;
        QByteArray sector = bytes_->mid(qsizetype(offset), sectorSize_);
        if (sector.size() < qsizetype(sectorSize_))
            sector.append(qsizetype(sectorSize_) - sector.size(), '\0');
        return sector;
    }

    // Follows a chain of the FAT; `size` bytes, or up to the end of the chain.
    bool ReadChain(const std::vector<uint32_t>& table, uint32_t start, uint64_t size,
                   QByteArray& out, QString& error) const {
        out.clear();
        const uint64_t most = sectorCount_ * sectorSize_;
        if (size != kToChainEnd && size > most)
            return Fail(error, QStringLiteral("数据流长度不符"));
        out.reserve(qsizetype(size == kToChainEnd ? 0 : size));
        uint32_t id = start;
        for (uint64_t steps = 0; size == kToChainEnd || uint64_t(out.size()) < size; ++steps) {
            if (size == kToChainEnd && id == kEndOfChain)
                break;
            if (id >= sectorCount_ || id >= table.size() || steps >= sectorCount_)
                return Fail(error, QStringLiteral("扇区链不符"));
            out.append(Sector(id));
            id = table[id];
        }
        if (size != kToChainEnd)
            out.truncate(qsizetype(size));
        return true;
    }

    bool ReadMiniChain(uint32_t start, uint64_t size, QByteArray& out, QString& error) const {
        out.clear();
        const uint64_t miniSectors = uint64_t(miniStream_.size()) / 64;
        if (size > uint64_t(miniStream_.size()))
            return Fail(error, QStringLiteral("数据流长度不符"));
        uint32_t id = start;
        for (uint64_t steps = 0; uint64_t(out.size()) < size; ++steps) {
            if (id >= miniSectors || id >= miniFat_.size() || steps >= miniSectors)
                return Fail(error, QStringLiteral("扇区链不符"));
            out.append(miniStream_.mid(qsizetype(id) * 64, 64));
            id = miniFat_[id];
        }
        out.truncate(qsizetype(size));
        return true;
    }

    const QByteArray* bytes_ = nullptr;
    uint32_t sectorSize_ = 512;
    uint32_t miniCutoff_ = 4096;
    uint64_t sectorCount_ = 0;
    std::vector<uint32_t> fat_;
    std::vector<uint32_t> miniFat_;
    QByteArray miniStream_;
    std::vector<Entry> entries_;
};

// BIFF record types read here.
enum Rec : uint16_t {
    kFormula = 0x0006,
    kEof = 0x000A,
    kFilePass = 0x002F,
    kDateMode = 0x0022,
    kContinue = 0x003C,
    kBoundSheet = 0x0085,
    kMulRk = 0x00BD,
    kXf = 0x00E0,
    kSst = 0x00FC,
    kLabelSst = 0x00FD,
    kRString = 0x00D6,
    kNumber = 0x0203,
    kLabel = 0x0204,
    kBoolErr = 0x0205,
    kString = 0x0207,
    kRk = 0x027E,
    kFormat = 0x041E,
    kBof = 0x0809,
};

struct Record {
    uint16_t type = 0;
    const uint8_t* data = nullptr;
    uint16_t size = 0;
};

// The records of a substream, one after the other.
class Records {
public:
    Records(const QByteArray& stream, uint64_t start)
        : data_(reinterpret_cast<const uint8_t*>(stream.constData())),
          size_(uint64_t(stream.size())), pos_(start) {}

    // False at the end of the stream or at a record cut short.
    bool Next(Record& r) {
        if (pos_ >= size_ || size_ - pos_ < 4)
            return false;
        const uint16_t type = U16At(data_ + pos_);
        const uint16_t length = U16At(data_ + pos_ + 2);
        if (size_ - pos_ - 4 < length)
            return false;
        r = {type, data_ + pos_ + 4, length};
        pos_ += 4 + uint64_t(length);
        return true;
    }
    // The type of the next record, 0 at the end.
    uint16_t PeekType() const {
        return pos_ < size_ && size_ - pos_ >= 4 ? U16At(data_ + pos_) : 0;
    }

private:
    const uint8_t* data_;
    uint64_t size_;
    uint64_t pos_;
};

// A record with its CONTINUE records, read as one run of bytes. Characters of a string that
// runs on into the next record start with a new option byte there.
class ContinuedReader {
public:
    explicit ContinuedReader(const Record& first) { parts_.push_back(first); }
    void Add(const Record& r) { parts_.push_back(r); }

    bool ok() const { return ok_; }

    uint8_t U8() {
        if (!ok_ || !Ready())
            return Failed();
        return parts_[part_].data[at_++];
    }
    uint16_t U16() { return uint16_t(U8() | (U8() << 8)); }
    uint32_t U32() { return uint32_t(U16()) | (uint32_t(U16()) << 16); }
    void Skip(uint64_t count) {
        while (ok_ && count > 0) {
            if (!Ready()) {
                Failed();
                return;
            }
            const uint64_t here = std::min<uint64_t>(count, parts_[part_].size - at_);
            at_ += size_t(here);
            count -= here;
        }
    }

    // An XLUnicodeRichExtendedString (the form of SST entries).
    QString RichString() {
        const uint16_t count = U16();
        const uint8_t options = U8();
        const uint16_t runs = options & 0x08 ? U16() : 0;
        const uint32_t extra = options & 0x04 ? U32() : 0;
        QString text = Chars(count, options & 0x01);
        Skip(uint64_t(runs) * 4 + extra);
        return text;
    }
    // An XLUnicodeString: a count of characters and the option byte.
    QString PlainString() {
        const uint16_t count = U16();
        const uint8_t options = U8();
        return Chars(count, options & 0x01);
    }

private:
    // At a readable byte, moving into the next record when this one is used up.
    bool Ready() {
        while (part_ < parts_.size() && at_ >= parts_[part_].size) {
            ++part_;
            at_ = 0;
        }
        return part_ < parts_.size();
    }
    uint8_t Failed() {
        ok_ = false;
        return 0;
    }
    QString Chars(uint16_t count, bool wide) {
        QString text;
        text.reserve(count);
        for (uint32_t left = count; ok_ && left > 0;) {
            if (part_ >= parts_.size()) {
                Failed();
                break;
            }
            if (at_ >= parts_[part_].size) {
                // The rest of the characters: a new record, a new option byte.
                if (part_ + 1 >= parts_.size()) {
                    Failed();
                    break;
                }
                ++part_;
                at_ = 0;
                wide = U8() & 0x01;
                continue;
            }
            const Record& r = parts_[part_];
            const size_t available = (r.size - at_) / (wide ? 2 : 1);
            if (available == 0) {
                Failed(); // half a character
                break;
            }
            const uint32_t take = uint32_t(std::min<size_t>(available, left));
            for (uint32_t i = 0; i < take; ++i) {
                text.append(QChar(wide ? U16At(r.data + at_) : char16_t(r.data[at_])));
                at_ += wide ? 2 : 1;
            }
            left -= take;
        }
        return text;
    }

    std::vector<Record> parts_;
    size_t part_ = 0;
    size_t at_ = 0;
    bool ok_ = true;
};

// A record followed by its CONTINUE records.
ContinuedReader WithContinues(const Record& first, Records& records) {
    ContinuedReader reader(first);
    Record next;
    while (records.PeekType() == kContinue && records.Next(next))
        reader.Add(next);
    return reader;
}

QString ErrorText(uint8_t code) {
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    case 0x2A:
        return QStringLiteral("#N/A");
    default:
        return QStringLiteral("#GETTING_DATA");
    }
}

// RK numbers: 30 bits of an integer or the high 30 bits of a double, maybe times 100.
double RkValue(uint32_t rk) {
    double value;
    if (rk & 0x02) {
        value = double(int32_t(rk) >> 2);
    } else {
        const uint64_t bits = uint64_t(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return rk & 0x01 ? value / 100 : value;
}

struct SheetEntry {
    QString name;
    uint32_t offset = 0;
};

} // namespace

struct XlsWorkbook::Impl {
    QByteArray stream;
    std::vector<SheetEntry> sheets; // worksheets only
    QStringList sharedStrings;
    std::vector<bool> dateStyles;         // per XF index
    std::vector<SheetFormatCode> formats; // per XF index
    bool date1904 = false;

    bool ReadGlobals(QString& error) {
        Records records(stream, 0);
        Record r;
        if (!records.Next(r) || r.type != kBof || r.size < 4)
            return Fail(error, Broken(QStringLiteral("缺少工作簿开头")));
        const uint16_t version = U16At(r.data);
        if (version != 0x0600) {
            error = QStringLiteral("不支持 Excel 97 以前的 .xls 格式（BIFF5 及更早），请在 Excel "
                                   "中另存为新格式后再导入");
            return false;
        }
        QHash<int, QString> customFormats; // format id -> code
        std::vector<int> xfFormats;
        bool sawEof = false;
        while (records.Next(r)) {
            if (r.type == kEof) {
                sawEof = true;
                break;
            }
            switch (r.type) {
            case kFilePass:
                error = QStringLiteral("工作簿有密码保护，无法读取");
                return false;
            case kDateMode:
                if (r.size >= 2)
                    date1904 = U16At(r.data) == 1;
                break;
            case kBoundSheet: {
                if (r.size < 8)
                    return Fail(error, Broken(QStringLiteral("工作表目录不符")));
                const uint32_t offset = U32At(r.data);
                const uint8_t kind = r.data[5];
                const uint8_t count = r.data[6];
                const bool wide = r.data[7] & 0x01;
                if (uint64_t(r.size) < 8 + uint64_t(count) * (wide ? 2 : 1))
                    return Fail(error, Broken(QStringLiteral("工作表名称不符")));
                QString name;
                for (int i = 0; i < count; ++i)
                    name.append(QChar(wide ? U16At(r.data + 8 + 2 * i) : char16_t(r.data[8 + i])));
                if (kind == 0) // a worksheet (charts and macro sheets hold no rows)
                    sheets.push_back({name, offset});
                break;
            }
            case kFormat: {
                if (r.size < 2)
                    break;
                ContinuedReader reader = WithContinues(r, records);
                const int id = reader.U16();
                const QString code = reader.PlainString();
                if (reader.ok())
                    customFormats.insert(id, code);
                break;
            }
            case kXf:
                if (r.size >= 4)
                    xfFormats.push_back(U16At(r.data + 2));
                break;
            case kSst: {
                ContinuedReader reader = WithContinues(r, records);
                reader.U32();
                const uint32_t unique = reader.U32();
                // Every entry takes three bytes at least: the count is checked against that.
                const uint64_t room = uint64_t(stream.size()) / 3;
                sharedStrings.reserve(qsizetype(std::min<uint64_t>(unique, room)));
                for (uint32_t i = 0; i < unique && reader.ok(); ++i) {
                    QString text = reader.RichString();
                    if (reader.ok())
                        sharedStrings.append(std::move(text));
                }
                break;
            }
            default:
                break;
            }
        }
        if (!sawEof)
            return Fail(error, Broken(QStringLiteral("工作簿不完整")));
        dateStyles.reserve(xfFormats.size());
        formats.reserve(xfFormats.size());
        // Each code is looked at once, whatever number of XFs use it.
        QHash<int, std::pair<SheetFormatCode, bool>> codes; // id -> format, shows a date
        for (const int id : xfFormats) {
            auto at = codes.constFind(id);
            if (at == codes.constEnd()) {
                const auto custom = customFormats.constFind(id);
                at = custom != customFormats.constEnd()
                         ? codes.insert(id, {SheetFormatCode(*custom), IsDateFormatCode(*custom)})
                         : codes.insert(id, {SheetFormatCode(BuiltInFormatCode(id)),
                                             IsBuiltInDateFormat(id)});
            }
            formats.push_back(at->first);
            dateStyles.push_back(at->second);
        }
        return true;
    }

    static bool Fail(QString& error, const QString& message) {
        error = message;
        return false;
    }

    SheetCell NumberCell(double value, uint16_t xf) const {
        SheetCell cell;
        if (!(xf < dateStyles.size() && dateStyles[xf] && DateFromSerial(value, date1904, cell))) {
            cell = SheetCell::Num(value);
            cell.date1904 = date1904;
        }
        if (xf < formats.size())
            cell.format = formats[xf];
        return cell;
    }

    bool ReadSheet(const SheetEntry& sheet, SheetRows& rows, QString& error) const {
        Records records(stream, sheet.offset);
        Record r;
        if (!records.Next(r) || r.type != kBof)
            return Fail(error, Broken(QStringLiteral("工作表 %1 缺失").arg(sheet.name)));
        SheetRowsBuilder out;
        bool tooLarge = false;
        const auto put = [&](uint32_t row, uint32_t column, SheetCell cell) {
            if (!out.Put(row, column, std::move(cell)))
                tooLarge = true;
        };
        int depth = 1; // charts embedded in the sheet bring their own BOF and EOF
        bool pendingString = false;
        uint32_t pendingRow = 0, pendingColumn = 0;
        while (depth > 0 && !tooLarge && records.Next(r)) {
            if (r.type == kBof) {
                ++depth;
                continue;
            }
            if (r.type == kEof) {
                --depth;
                continue;
            }
            if (depth != 1)
                continue;
            const uint8_t* d = r.data;
            switch (r.type) {
            case kString: {
                ContinuedReader reader = WithContinues(r, records);
                const QString text = reader.PlainString();
                if (pendingString && reader.ok())
                    put(pendingRow, pendingColumn, SheetCell::Txt(text));
                pendingString = false;
                break;
            }
            case kLabelSst:
                if (r.size >= 10) {
                    const uint32_t index = U32At(d + 6);
                    if (index >= uint32_t(sharedStrings.size()))
                        return Fail(error, Broken(QStringLiteral("共享字符串不符")));
                    put(U16At(d), U16At(d + 2), SheetCell::Txt(sharedStrings[index]));
                }
                pendingString = false;
                break;
            case kLabel:
            case kRString: {
                if (r.size < 6)
                    break;
                Record text{r.type, d + 6, uint16_t(r.size - 6)};
                ContinuedReader reader = WithContinues(text, records);
                const QString value = reader.PlainString();
                if (reader.ok())
                    put(U16At(d), U16At(d + 2), SheetCell::Txt(value));
                pendingString = false;
                break;
            }
            case kNumber:
                if (r.size >= 14)
                    put(U16At(d), U16At(d + 2), NumberCell(F64At(d + 6), U16At(d + 4)));
                pendingString = false;
                break;
            case kRk:
                if (r.size >= 10)
                    put(U16At(d), U16At(d + 2), NumberCell(RkValue(U32At(d + 6)), U16At(d + 4)));
                pendingString = false;
                break;
            case kMulRk: {
                if (r.size < 6)
                    break;
                const uint32_t row = U16At(d);
                const uint32_t first = U16At(d + 2);
                const uint32_t count = (r.size - 6) / 6;
                for (uint32_t i = 0; i < count && !tooLarge; ++i) {
                    const uint8_t* item = d + 4 + 6 * i;
                    put(row, first + i, NumberCell(RkValue(U32At(item + 2)), U16At(item)));
                }
                pendingString = false;
                break;
            }
            case kBoolErr:
                if (r.size >= 8)
                    put(U16At(d), U16At(d + 2),
                        d[7] ? SheetCell::Txt(ErrorText(d[6])) : SheetCell::Boolean(d[6] != 0));
                pendingString = false;
                break;
            case kFormula: {
                pendingString = false;
                if (r.size < 14)
                    break;
                const uint32_t row = U16At(d), column = U16At(d + 2);
                const uint8_t* value = d + 6;
                if (U16At(value + 6) != 0xFFFF) {
                    put(row, column, NumberCell(F64At(value), U16At(d + 4)));
                    break;
                }
                switch (value[0]) {
                case 0: // the text follows in a STRING record
                    pendingString = true;
                    pendingRow = row;
                    pendingColumn = column;
                    break;
                case 1:
                    put(row, column, SheetCell::Boolean(value[2] != 0));
                    break;
                case 2:
                    put(row, column, SheetCell::Txt(ErrorText(value[2])));
                    break;
                case 3: // an empty text: no value
                    break;
                default:
                    break;
                }
                break;
            }
            default:
                break;
            }
        }
        if (tooLarge)
            return Fail(error, OutOfBounds());
        if (depth > 0)
            return Fail(error, Broken(QStringLiteral("工作表 %1 不完整").arg(sheet.name)));
        rows = out.Take();
        return true;
    }
};

XlsWorkbook::XlsWorkbook() : impl_(std::make_unique<Impl>()) {}
XlsWorkbook::~XlsWorkbook() = default;

bool XlsWorkbook::Open(QByteArray bytes, QString& error) {
    if (bytes.size() > SheetLimits::kMaxFileBytes) {
        error = QStringLiteral("文件过大");
        return false;
    }
    CompoundFile container;
    if (!container.Open(bytes, error))
        return false;
    bool found = false;
    if (!container.ReadStream(QStringLiteral("Workbook"), impl_->stream, found, error))
        return false;
    if (!found) {
        QByteArray old;
        if (container.ReadStream(QStringLiteral("Book"), old, found, error) && found)
            error = QStringLiteral("不支持 Excel 97 以前的 .xls 格式（BIFF5 及更早），请在 "
                                   "Excel 中另存为新格式后再导入");
        else if (error.isEmpty())
            error = Broken(QStringLiteral("没有工作簿数据流"));
        return false;
    }
    if (!impl_->ReadGlobals(error)) {
        impl_ = std::make_unique<Impl>();
        return false;
    }
    for (const SheetEntry& sheet : impl_->sheets)
        sheetNames_ << sheet.name;
    return true;
}

bool XlsWorkbook::Date1904() const {
    return impl_->date1904;
}

bool XlsWorkbook::ReadSheet(int index, SheetRows& rows, QString& error) const {
    if (index < 0 || size_t(index) >= impl_->sheets.size()) {
        error = QStringLiteral("工作表不存在");
        return false;
    }
    return impl_->ReadSheet(impl_->sheets[size_t(index)], rows, error);
}

bool OpenWorkbookFile(const QString& path, QFile& file, QString& error) {
    switch (OpenRegularFile(path, file)) {
    case RegularFileOpen::Ok:
        return true;
    case RegularFileOpen::NotRegular:
        error = QStringLiteral("文件不是Excel工作簿（*.xls、*.xlsx）：%1").arg(path);
        return false;
    case RegularFileOpen::Failed:
        break;
    }
    error = QStringLiteral("无法打开文件：%1").arg(path);
    return false;
}

bool ReadWorkbookFile(const QString& path, QByteArray& bytes, QString& error) {
    QFile file;
    if (!OpenWorkbookFile(path, file, error))
        return false;
    switch (ReadFileBounded(file, SheetLimits::kMaxFileBytes, bytes)) {
    case BoundedRead::Ok:
        return true;
    case BoundedRead::TooLarge:
        error = QStringLiteral("文件过大：%1").arg(path);
        return false;
    case BoundedRead::Failed:
        break;
    }
    error = QStringLiteral("无法读取文件：%1").arg(path);
    return false;
}

namespace {

bool OpenFile(const QString& path, XlsWorkbook& book, QString& error) {
    QByteArray bytes;
    return ReadWorkbookFile(path, bytes, error) && book.Open(bytes, error);
}

} // namespace

bool ReadXlsSheetNames(const QString& path, QStringList& names, QString& error) {
    XlsWorkbook book;
    if (!OpenFile(path, book, error))
        return false;
    names = book.SheetNames();
    return true;
}

bool ReadXlsSheet(const QString& path, int index, SheetRows& rows, QString& error, bool* date1904) {
    XlsWorkbook book;
    if (!OpenFile(path, book, error) || !book.ReadSheet(index, rows, error))
        return false;
    if (date1904)
        *date1904 = book.Date1904();
    return true;
}

} // namespace vantrix
