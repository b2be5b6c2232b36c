#include "data/sheets/XlsxReader.h"

#include "data/sheets/NumberFormat.h"
#include "data/sheets/SheetDates.h"
#include "data/sheets/XmlStrings.h"

#include <QDateTime>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <locale.h>
#include <pugixml.hpp>
#include <stdlib.h>
#include <unordered_map>
#include <zip.h>

namespace vantrix {

namespace {

const char* LocalName(const char* name) {
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

bool Is(const pugi::xml_node& node, const char* local) {
    return node.type() == pugi::node_element && std::strcmp(LocalName(node.name()), local) == 0;
}

pugi::xml_node Child(const pugi::xml_node& parent, const char* local) {
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling())
        if (Is(n, local))
            return n;
    return {};
}

// The relationship id of a sheet is "r:id" with whatever prefix the writer bound.
pugi::xml_attribute RelationshipIdAttribute(const pugi::xml_node& node) {
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        const char* name = a.name();
        const char* colon = std::strrchr(name, ':');
        if (colon && std::strcmp(colon + 1, "id") == 0)
            return a;
    }
    return {};
}

bool EndsWith(const char* text, const char* tail) {
    const size_t n = std::strlen(text), m = std::strlen(tail);
    return n >= m && std::strcmp(text + n - m, tail) == 0;
}

// Text from the XML as it stands: QString::fromUtf8 would drop a leading U+FEFF, which in a
// cell or a sheet name is part of the text.
QString XmlText(const char* utf8) {
    if (std::strncmp(utf8, "\xEF\xBB\xBF", 3) == 0)
        return QChar(char16_t(0xFEFF)) + QString::fromUtf8(utf8 + 3);
    return QString::fromUtf8(utf8);
}

// A number as the file writes it. One past the largest double (1.797693134862316e+308, the
// largest double cut to 16 digits, is) reads as an infinity and one too small as zero or a
// subnormal, as LibreOffice and openpyxl read them.
bool ParseNumber(const char* text, double& number) {
    bool ok = false;
    number = QByteArray(text).trimmed().toDouble(&ok);
    if (ok)
        return true;
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    char* end = nullptr;
    errno = 0;
    const double value = strtod_l(text, &end, c);
    if (errno != ERANGE || end == text || *end != '\0')
        return false;
    number = value;
    return true;
}

// Strings of the file format escape characters that XML cannot carry as _xHHHH_.
QString XStringText(const char* utf8) {
    return UnescapeXString(XmlText(utf8));
}

// Text of a string item: a plain <t>, or rich-text runs <r><t> joined; phonetic runs are
// not part of the value.
QString StringItemText(const pugi::xml_node& item) {
    QString text;
    for (pugi::xml_node n = item.first_child(); n; n = n.next_sibling()) {
        if (Is(n, "t"))
            text += XStringText(n.child_value());
        else if (Is(n, "r"))
            for (pugi::xml_node t = n.first_child(); t; t = t.next_sibling())
                if (Is(t, "t"))
                    text += XStringText(t.child_value());
    }
    return text;
}

// "B12" to 0-based column and row; false for anything else or beyond the sheet bounds.
enum class RefStatus { Ok, Malformed, OutOfBounds };
RefStatus ParseCellRef(const char* ref, int64_t& column, int64_t& row) {
    const char* p = ref;
    int64_t col = 0;
    int letters = 0;
    while (*p >= 'A' && *p <= 'Z') {
        if (++letters > 3)
            return RefStatus::OutOfBounds;
        col = col * 26 + (*p - 'A' + 1);
        ++p;
    }
    if (letters == 0 || *p < '1' || *p > '9')
        return RefStatus::Malformed;
    int64_t r = 0;
    int digits = 0;
    while (*p >= '0' && *p <= '9') {
        if (++digits > 9)
            return RefStatus::OutOfBounds;
        r = r * 10 + (*p - '0');
        ++p;
    }
    if (*p)
        return RefStatus::Malformed;
    if (col > SheetLimits::kMaxColumns || r > SheetLimits::kMaxRows)
        return RefStatus::OutOfBounds;
    column = col - 1;
    row = r - 1;
    return RefStatus::Ok;
}

bool ParseIndex(const char* text, int64_t& value) {
    if (!*text)
        return false;
    int64_t v = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9' || v > SheetLimits::kMaxRows * 10)
            return false;
        v = v * 10 + (*p - '0');
    }
    value = v;
    return true;
}

QString PartDirectory(const QString& part) {
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash + 1);
}

// A relationship target resolved against the folder of its source part.
QString ResolveTarget(const QString& sourcePart, const QString& target) {
    QString joined = target.startsWith(u'/') ? target.mid(1) : PartDirectory(sourcePart) + target;
    QStringList out;
    for (const QString& seg : joined.split(u'/')) {
        if (seg.isEmpty() || seg == QLatin1String("."))
            continue;
        if (seg == QLatin1String("..")) {
            if (!out.isEmpty())
                out.removeLast();
            continue;
        }
        out << seg;
    }
    return out.join(u'/');
}

QString RelationshipsPart(const QString& part) {
    const qsizetype slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + QLatin1String("_rels/") + part.mid(slash + 1) +
           QLatin1String(".rels");
}

// A parsed part with the bytes it was parsed in, which its texts point into.
struct XmlPart : pugi::xml_document {
    QByteArray bytes;
};

QString BrokenFile(const QString& detail) {
    return QStringLiteral("文件不是有效的Excel工作簿（%1）").arg(detail);
}

} // namespace

struct XlsxWorkbook::Impl {
    QByteArray bytes;
    zip_t* archive = nullptr;
    std::vector<QString> sheetParts;
    std::vector<QString> sharedStrings;
    std::vector<bool> dateStyles;
    std::vector<SheetFormatCode> formats; // per cell style
    bool date1904 = false;

    ~Impl() {
        if (archive)
            zip_discard(archive);
    }

    // Inflates one part; a missing part is `found` = false without an error.
    bool ReadPart(const QString& name, QByteArray& out, bool& found, QString& error) {
        found = false;
        const QByteArray utf8 = name.toUtf8();
        const zip_int64_t index = zip_name_locate(archive, utf8.constData(), 0);
        if (index < 0)
            return true;
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive, zip_uint64_t(index), 0, &st) != 0 ||
            !(st.valid & ZIP_STAT_SIZE)) {
            error = BrokenFile(QStringLiteral("无法读取部件 %1").arg(name));
            return false;
        }
        if (st.size > zip_uint64_t(SheetLimits::kMaxEntryBytes)) {
            error = QStringLiteral("工作簿部件 %1 过大（%2 字节）").arg(name).arg(st.size);
            return false;
        }
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(index), 0);
        if (!file) {
            error = BrokenFile(QString::fromUtf8(zip_strerror(archive)));
            return false;
        }
        QByteArray data;
        data.resize(qsizetype(st.size));
        zip_int64_t total = 0;
        bool ok = true;
        for (;;) {
            char extra[1];
            char* dst = total < zip_int64_t(st.size) ? data.data() + total : extra;
            const zip_uint64_t want =
                total < zip_int64_t(st.size) ? zip_uint64_t(zip_int64_t(st.size) - total) : 1;
            const zip_int64_t got = zip_fread(file, dst, want);
            if (got < 0) {
                error = BrokenFile(QString::fromUtf8(zip_file_strerror(file)));
                ok = false;
                break;
            }
            if (got == 0)
                break;
            total += got;
            if (total > zip_int64_t(st.size)) {
                error = BrokenFile(QStringLiteral("部件 %1 的长度不符").arg(name));
                ok = false;
                break;
            }
        }
        zip_fclose(file);
        if (!ok)
            return false;
        if (total != zip_int64_t(st.size)) {
            error = BrokenFile(QStringLiteral("部件 %1 的长度不符").arg(name));
            return false;
        }
        out = std::move(data);
        found = true;
        return true;
    }

    // Parsed where it was inflated, so a large sheet is not held twice.
    bool ParsePart(const QString& name, XmlPart& doc, bool& found, QString& error) {
        if (!ReadPart(name, doc.bytes, found, error))
            return false;
        if (!found)
            return true;
        const pugi::xml_parse_result r =
            doc.load_buffer_inplace(doc.bytes.data(), size_t(doc.bytes.size()),
                                    pugi::parse_default | pugi::parse_ws_pcdata);
        if (!r) {
            error =
                BrokenFile(QStringLiteral("%1: %2").arg(name, QString::fromUtf8(r.description())));
            return false;
        }
        return true;
    }

    // Relationship id -> resolved target, and the first target of a type ending in `typeTail`.
    struct Relationship {
        QString id, type, target;
    };
    bool ReadRelationships(const QString& sourcePart, std::vector<Relationship>& rels,
                           QString& error) {
        XmlPart doc;
        bool found = false;
        if (!ParsePart(RelationshipsPart(sourcePart), doc, found, error))
            return false;
        if (!found)
            return true;
        for (pugi::xml_node n = Child(doc, "Relationships").first_child(); n;
             n = n.next_sibling()) {
            if (!Is(n, "Relationship"))
                continue;
            if (QLatin1String(n.attribute("TargetMode").value()) == QLatin1String("External"))
                continue;
            rels.push_back(
                {QString::fromUtf8(n.attribute("Id").value()),
                 QString::fromUtf8(n.attribute("Type").value()),
                 ResolveTarget(sourcePart, QString::fromUtf8(n.attribute("Target").value()))});
        }
        return true;
    }

    static QString TargetOfType(const std::vector<Relationship>& rels, const char* typeTail,
                                const QString& fallback) {
        for (const Relationship& r : rels)
            if (EndsWith(r.type.toUtf8().constData(), typeTail))
                return r.target;
        return fallback;
    }

    bool ReadSharedStrings(const QString& part, QString& error) {
        XmlPart doc;
        bool found = false;
        if (!ParsePart(part, doc, found, error))
            return false;
        for (pugi::xml_node si = Child(doc, "sst").first_child(); si; si = si.next_sibling())
            if (Is(si, "si"))
                sharedStrings.push_back(StringItemText(si));
        return true;
    }

    bool ReadStyles(const QString& part, QString& error) {
        XmlPart doc;
        bool found = false;
        if (!ParsePart(part, doc, found, error))
            return false;
        const pugi::xml_node sheet = Child(doc, "styleSheet");
        // Each code is looked at once, whatever number of styles use it.
        struct Code {
            SheetFormatCode format; // empty for General
            bool date = false;
        };
        std::unordered_map<int, Code> codes;
        for (pugi::xml_node f = Child(sheet, "numFmts").first_child(); f; f = f.next_sibling()) {
            if (!Is(f, "numFmt"))
                continue;
            const int id = f.attribute("numFmtId").as_int(-1);
            if (codes.count(id)) // the first numFmt of an id counts
                continue;
            const QString code = QString::fromUtf8(f.attribute("formatCode").value());
            codes.emplace(
                id, Code{SheetFormatCode(code), IsBuiltInDateFormat(id) || IsDateFormatCode(code)});
        }
        for (pugi::xml_node xf = Child(sheet, "cellXfs").first_child(); xf;
             xf = xf.next_sibling()) {
            if (!Is(xf, "xf"))
                continue;
            const int id = xf.attribute("numFmtId").as_int(0);
            auto at = codes.find(id);
            // A numFmt of the file wins over the built-in code of the same id.
            if (at == codes.end())
                at = codes
                         .emplace(id, Code{SheetFormatCode(BuiltInFormatCode(id)),
                                           IsBuiltInDateFormat(id)})
                         .first;
            dateStyles.push_back(at->second.date);
            formats.push_back(at->second.format);
        }
        return true;
    }

    bool DateFromSerial(double serial, SheetCell& cell) const {
        return vantrix::DateFromSerial(serial, date1904, cell);
    }
};

XlsxWorkbook::XlsxWorkbook() : impl_(std::make_unique<Impl>()) {}
XlsxWorkbook::~XlsxWorkbook() = default;

bool XlsxWorkbook::Date1904() const {
    return impl_->date1904;
}

bool XlsxWorkbook::Open(QByteArray bytes, QString& error) {
    impl_ = std::make_unique<Impl>();
    sheetNames_.clear();
    if (bytes.size() > SheetLimits::kMaxFileBytes) {
        error = QStringLiteral("文件过大");
        return false;
    }
    impl_->bytes = std::move(bytes);
    zip_error_t zerr;
    zip_error_init(&zerr);
    zip_source_t* src = zip_source_buffer_create(impl_->bytes.constData(),
                                                 zip_uint64_t(impl_->bytes.size()), 0, &zerr);
    if (src)
        impl_->archive = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &zerr);
    if (!impl_->archive) {
        error = BrokenFile(QString::fromUtf8(zip_error_strerror(&zerr)));
        if (src)
            zip_source_free(src);
        zip_error_fini(&zerr);
        return false;
    }
    zip_error_fini(&zerr);
    if (zip_get_num_entries(impl_->archive, 0) > SheetLimits::kMaxEntries) {
        error = BrokenFile(QStringLiteral("部件过多"));
        return false;
    }

    std::vector<Impl::Relationship> rootRels;
    if (!impl_->ReadRelationships(QString(), rootRels, error))
        return false;
    const QString workbookPart =
        Impl::TargetOfType(rootRels, "/officeDocument", QStringLiteral("xl/workbook.xml"));
    XmlPart wb;
    bool found = false;
    if (!impl_->ParsePart(workbookPart, wb, found, error))
        return false;
    const pugi::xml_node workbook = Child(wb, "workbook");
    if (!found || !workbook) {
        error = BrokenFile(QStringLiteral("没有工作簿部件"));
        return false;
    }
    const pugi::xml_node pr = Child(workbook, "workbookPr");
    impl_->date1904 = pr.attribute("date1904").as_bool(false);

    std::vector<Impl::Relationship> rels;
    if (!impl_->ReadRelationships(workbookPart, rels, error))
        return false;
    QStringList names;
    std::vector<QString> parts;
    for (pugi::xml_node s = Child(workbook, "sheets").first_child(); s; s = s.next_sibling()) {
        if (!Is(s, "sheet"))
            continue;
        const QString id = QString::fromUtf8(RelationshipIdAttribute(s).value());
        QString part;
        for (const Impl::Relationship& r : rels)
            if (r.id == id)
                part = r.target;
        names << XmlText(s.attribute("name").value());
        parts.push_back(part);
    }
    const QString dir = PartDirectory(workbookPart);
    if (!impl_->ReadSharedStrings(
            Impl::TargetOfType(rels, "/sharedStrings", dir + QLatin1String("sharedStrings.xml")),
            error))
        return false;
    if (!impl_->ReadStyles(Impl::TargetOfType(rels, "/styles", dir + QLatin1String("styles.xml")),
                           error))
        return false;
    impl_->sheetParts = std::move(parts);
    sheetNames_ = names;
    return true;
}

bool XlsxWorkbook::ReadSheet(int index, SheetRows& rows, QString& error) {
    if (index < 0 || size_t(index) >= impl_->sheetParts.size() || !impl_->archive) {
        error = QStringLiteral("工作表不存在");
        return false;
    }
    const QString& part = impl_->sheetParts[size_t(index)];
    XmlPart doc;
    bool found = false;
    if (!part.isEmpty() && !impl_->ParsePart(part, doc, found, error))
        return false;
    if (!found) {
        error = BrokenFile(QStringLiteral("工作表 %1 缺失").arg(sheetNames_.value(index)));
        return false;
    }
    pugi::xml_node data = Child(Child(doc, "worksheet"), "sheetData");
    SheetRowsBuilder out;
    int64_t rowIndex = -1;
    const auto outOfBounds = [&] {
        error = QStringLiteral("工作表 %1 超出可读取的范围（最多 %2 行、%3 列、%4 个单元格）")
                    .arg(sheetNames_.value(index))
                    .arg(SheetLimits::kMaxRows)
                    .arg(SheetLimits::kMaxColumns)
                    .arg(SheetLimits::kMaxCells);
        return false;
    };
    for (pugi::xml_node row = data.first_child(), next; row; row = next) {
        next = row.next_sibling();
        if (!Is(row, "row"))
            continue;
        int64_t r = 0;
        if (ParseIndex(row.attribute("r").value(), r)) {
            if (r < 1 || r > SheetLimits::kMaxRows)
                return outOfBounds();
            rowIndex = r - 1;
        } else {
            ++rowIndex;
            if (rowIndex >= SheetLimits::kMaxRows)
                return outOfBounds();
        }
        int64_t colIndex = -1;
        for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
            if (!Is(c, "c"))
                continue;
            int64_t col = 0, cellRow = 0;
            const pugi::xml_attribute ref = c.attribute("r");
            if (ref) {
                switch (ParseCellRef(ref.value(), col, cellRow)) {
                case RefStatus::OutOfBounds:
                    return outOfBounds();
                case RefStatus::Malformed:
                    error = BrokenFile(
                        QStringLiteral("单元格位置 %1").arg(QString::fromUtf8(ref.value())));
                    return false;
                case RefStatus::Ok:
                    break;
                }
                if (cellRow != rowIndex) {
                    error = BrokenFile(
                        QStringLiteral("单元格 %1 不在其行中").arg(QString::fromUtf8(ref.value())));
                    return false;
                }
            } else {
                col = colIndex + 1;
                if (col >= SheetLimits::kMaxColumns)
                    return outOfBounds();
            }
            colIndex = col;

            const char* type = c.attribute("t").value();
            const pugi::xml_node v = Child(c, "v");
            const char* value = v.child_value();
            SheetCell cell;
            if (std::strcmp(type, "s") == 0) {
                int64_t i = 0;
                if (!ParseIndex(value, i) || uint64_t(i) >= impl_->sharedStrings.size()) {
                    error = BrokenFile(
                        QStringLiteral("共享字符串序号 %1").arg(QString::fromUtf8(value)));
                    return false;
                }
                cell = SheetCell::Txt(impl_->sharedStrings[size_t(i)]);
            } else if (std::strcmp(type, "inlineStr") == 0) {
                cell = SheetCell::Txt(StringItemText(Child(c, "is")));
            } else if (!v) {
                // A styled cell without a value.
            } else if (std::strcmp(type, "str") == 0 || std::strcmp(type, "e") == 0) {
                cell = SheetCell::Txt(XStringText(value));
            } else if (std::strcmp(type, "b") == 0) {
                cell = SheetCell::Boolean(std::strcmp(value, "0") != 0 && *value);
            } else if (std::strcmp(type, "d") == 0) {
                QDateTime t = QDateTime::fromString(QString::fromUtf8(value), Qt::ISODateWithMs);
                if (!t.isValid())
                    t = QDateTime(QDate::fromString(QString::fromUtf8(value), Qt::ISODate),
                                  QTime(0, 0));
                if (t.isValid()) {
                    cell = SheetCell::DateTime(t.date(), t.time());
                } else {
                    cell = SheetCell::Txt(XmlText(value));
                }
            } else {
                double number = 0;
                if (!ParseNumber(value, number)) {
                    cell = SheetCell::Txt(XmlText(value));
                } else {
                    const int64_t style = c.attribute("s").as_llong(0);
                    const bool known = style >= 0 && uint64_t(style) < impl_->dateStyles.size();
                    const bool isDate = known && impl_->dateStyles[size_t(style)];
                    if (!isDate || !impl_->DateFromSerial(number, cell)) {
                        cell = SheetCell::Num(number);
                        cell.date1904 = impl_->date1904;
                    }
                    if (known)
                        cell.format = impl_->formats[size_t(style)];
                }
            }
            if (!out.Put(rowIndex, col, std::move(cell)))
                return outOfBounds();
        }
        // A row read gives its nodes back, so the tree shrinks as the values grow.
        data.remove_child(row);
    }
    rows = out.Take();
    return true;
}

} // namespace vantrix
