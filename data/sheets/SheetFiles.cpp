#include "data/sheets/SheetFiles.h"

#include "data/sheets/NumberFormat.h"
#include "data/sheets/XlsReader.h"
#include "data/sheets/XlsxReader.h"
#include "data/sheets/XmlStrings.h"
#include "model/FileWriting.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <pugixml.hpp>
#include <sstream>
#include <xlsxwriter.h>
#include <zip.h>

namespace vantrix {

namespace {

enum class SheetFormat { Xls, Xlsx };

bool DetectFormat(const QString& path, SheetFormat& format, QString& error) {
    QFile file;
    if (!OpenWorkbookFile(path, file, error))
        return false;
    if (file.size() > SheetLimits::kMaxFileBytes) {
        error = QStringLiteral("文件过大：%1").arg(path);
        return false;
    }
    const QByteArray head = file.read(8);
    if (head == QByteArray::fromHex("D0CF11E0A1B11AE1")) {
        format = SheetFormat::Xls;
        return true;
    }
    if (head.startsWith("PK\x03\x04")) {
        format = SheetFormat::Xlsx;
        return true;
    }
    error = QStringLiteral("文件不是Excel工作簿（*.xls、*.xlsx）：%1").arg(path);
    return false;
}

bool OpenXlsx(const QString& path, XlsxWorkbook& book, QString& error) {
    QByteArray bytes;
    return ReadWorkbookFile(path, bytes, error) && book.Open(bytes, error);
}

// One cell format per number format code written. A code is written as it reads, so every
// program shows it alike; the writing library stores the codes it knows as their built-in ids.
// It keeps only kMaxLibraryCodeBytes of a code and writes a tab or a carriage return into the
// attribute as it is (which readers take as a space), so such a code goes in as a short
// stand-in of its own, which the finished package trades for the whole code.
class NumberFormats {
public:
    static constexpr qsizetype kMaxLibraryCodeBytes = LXW_FORMAT_FIELD_LEN - 1;

    explicit NumberFormats(lxw_workbook* book) : book_(book) {}

    lxw_format* For(const SheetWriteCell& cell) {
        QString code = cell.format;
        // A date needs a date format to show as one.
        if (cell.kind == SheetCell::Kind::Date && code.isEmpty())
            code = BuiltInFormatCode(cell.number == std::floor(cell.number) ? 14 : 22);
        if (code.isEmpty())
            return nullptr;
        const auto known = formats_.find(code);
        if (known != formats_.end())
            return known->second;
        QByteArray written = code.toUtf8();
        // A code that reads like a stand-in is traded for itself, as a long one is.
        if (written.size() > kMaxLibraryCodeBytes || standIns_.count(written) ||
            written.contains('\t') || written.contains('\r') || written.contains('\n')) {
            QByteArray standIn;
            do
                standIn = "LongNumberFormat" + QByteArray::number(++lastStandIn_);
            while (formats_.count(QString::fromLatin1(standIn)));
            standIns_.emplace(standIn, written);
            written = standIn;
        }
        lxw_format* format = workbook_add_format(book_);
        if (format)
            format_set_num_format(format, written.constData());
        formats_.emplace(code, format);
        return format;
    }

    // Stand-in -> the whole code (UTF-8) it stands for.
    const std::map<QByteArray, QByteArray>& StandIns() const { return standIns_; }

private:
    lxw_workbook* book_;
    std::map<QString, lxw_format*> formats_;
    std::map<QByteArray, QByteArray> standIns_;
    int lastStandIn_ = 0;
};

// Cell texts as the writing library gets them. It writes control characters as "_xHHHH_" but
// U+FFFE and U+FFFF as they are (no reader opens the file then), a carriage return as
// "_x000D_" (which not every reader undoes) and a "_x", one to four hex digits and "_" in the
// text as they are (which readers turn into another character). Such a text goes in as a
// stand-in of its own, which the finished package trades for the text in the format's own
// escapes.
class CellTexts {
public:
    static constexpr char kStandInPrefix[] = "QvrEscapedText";

    QByteArray For(const QString& text) {
        if (!NeedsOwnEscapes(text))
            return text.toUtf8();
        const auto [known, added] = standIns_.try_emplace(text);
        if (added) {
            known->second = kStandInPrefix + QByteArray::number(qulonglong(escaped_.size() + 1));
            escaped_.emplace(known->second, XStringElementText(text));
        }
        return known->second;
    }

    // Stand-in -> the text as the content of its <t> element; taken once, after the last text.
    std::map<QByteArray, QByteArray> TakeEscaped() { return std::move(escaped_); }

private:
    // A text that reads like a stand-in is traded for itself.
    static bool NeedsOwnEscapes(const QString& text) {
        if (text.startsWith(QLatin1String(kStandInPrefix)))
            return true;
        for (const QChar ch : text) {
            const char16_t c = ch.unicode();
            if ((c < 0x20 && c != u'\t' && c != u'\n') || c == 0xFFFE || c == 0xFFFF)
                return true;
        }
        return HoldsXStringLookAlike(text);
    }

    std::map<QString, QByteArray> standIns_;
    std::map<QByteArray, QByteArray> escaped_;
};

// Parts of a built workbook rewritten in place, for what the writing library cannot say.
class BuiltPackage {
public:
    explicit BuiltPackage(const QByteArray& file) {
        int code = 0;
        zip_ = zip_open(file.constData(), 0, &code);
    }
    ~BuiltPackage() {
        if (zip_)
            zip_discard(zip_);
    }

    // The part's text, or an empty text when it is missing or larger than `limit`.
    QByteArray Read(const char* name, int64_t limit) const {
        QByteArray xml;
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (!zip_ || zip_stat(zip_, name, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) ||
            stat.size > uint64_t(limit))
            return xml;
        if (zip_file_t* part = zip_fopen(zip_, name, 0)) {
            xml.resize(qsizetype(stat.size));
            if (zip_fread(part, xml.data(), stat.size) != zip_int64_t(stat.size))
                xml.clear();
            zip_fclose(part);
        }
        return xml;
    }

    bool Replace(const char* name, const QByteArray& xml) {
        const zip_int64_t index = zip_ ? zip_name_locate(zip_, name, 0) : -1;
        // libzip reads the buffer when the archive is closed, and frees it then.
        void* copy = index >= 0 ? std::malloc(size_t(xml.size()) + 1) : nullptr;
        if (!copy)
            return false;
        std::memcpy(copy, xml.constData(), size_t(xml.size()));
        zip_source_t* source = zip_source_buffer(zip_, copy, zip_uint64_t(xml.size()), 1);
        if (!source) {
            std::free(copy);
            return false;
        }
        if (zip_file_replace(zip_, zip_uint64_t(index), source, 0) != 0) {
            zip_source_free(source);
            return false;
        }
        return true;
    }

    bool Close() {
        if (!zip_ || zip_close(zip_) != 0)
            return false;
        zip_ = nullptr;
        return true;
    }

private:
    zip_t* zip_ = nullptr;
};

// The shortest text that reads back as `value`: 17 digits where 16 do not say it.
QByteArray ExactNumberText(double value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return QByteArray(text, end - text);
}

struct ExactNumber {
    int row;
    int column;
    double value;
};

// The writing library keeps 16 digits of a number; the cells whose value needs the 17th get
// it back. Cells appear in the sheet row by row, as `exact` is sorted.
QByteArray WithExactNumbers(const QByteArray& xml, const std::vector<ExactNumber>& exact) {
    QByteArray out;
    out.reserve(xml.size() + qsizetype(exact.size()) * 2);
    qsizetype from = 0;
    for (const auto& [row, column, value] : exact) {
        const QByteArray name = SheetCellName(row, column).toLatin1();
        const qsizetype cell = xml.indexOf("<c r=\"" + name + '"', from);
        const qsizetype open = cell < 0 ? -1 : xml.indexOf("<v>", cell);
        const qsizetype close = open < 0 ? -1 : xml.indexOf("</v>", open);
        if (close < 0)
            continue;
        out.append(xml.constData() + from, open + 3 - from);
        out.append(ExactNumberText(value));
        from = close;
    }
    out.append(xml.constData() + from, xml.size() - from);
    return out;
}

// The styles with every stand-in's whole code in its place; empty when a stand-in is missing.
QByteArray WithWholeCodes(const QByteArray& xml, const std::map<QByteArray, QByteArray>& standIns) {
    pugi::xml_document styles;
    if (!styles.load_buffer(xml.constData(), size_t(xml.size()),
                            pugi::parse_default | pugi::parse_declaration, pugi::encoding_utf8))
        return {};
    size_t replaced = 0;
    for (pugi::xml_node format : styles.child("styleSheet").child("numFmts").children("numFmt")) {
        pugi::xml_attribute code = format.attribute("formatCode");
        const auto whole = standIns.find(QByteArray(code.value()));
        if (whole != standIns.end() && code.set_value(whole->second.constData()))
            ++replaced;
    }
    if (replaced != standIns.size())
        return {};
    std::ostringstream out;
    styles.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return QByteArray::fromStdString(out.str());
}

// The shared strings with every stand-in's text in its place; empty when a stand-in is missing.
QByteArray WithEscapedTexts(const QByteArray& xml, const std::map<QByteArray, QByteArray>& texts) {
    const QByteArray open = QByteArray("<t>") + CellTexts::kStandInPrefix;
    QByteArray out;
    out.reserve(xml.size());
    size_t replaced = 0;
    qsizetype from = 0;
    for (qsizetype at = xml.indexOf(open); at >= 0; at = xml.indexOf(open, at + 1)) {
        const qsizetype text = at + 3;
        const qsizetype close = xml.indexOf("</t>", text);
        if (close < 0)
            break;
        const auto escaped = texts.find(xml.mid(text, close - text));
        if (escaped == texts.end())
            continue;
        out.append(xml.constData() + from, at - from);
        out.append("<t xml:space=\"preserve\">").append(escaped->second).append("</t>");
        from = close + 4;
        ++replaced;
    }
    if (replaced != texts.size())
        return {};
    out.append(xml.constData() + from, xml.size() - from);
    return out;
}

// `xml` with the one occurrence of `from` replaced by `to`; false when it is not there once.
bool ReplaceOnce(QByteArray& xml, const QByteArray& from, const QByteArray& to) {
    const qsizetype at = xml.indexOf(from);
    if (at < 0 || xml.indexOf(from, at + 1) >= 0)
        return false;
    xml.replace(at, from.size(), to);
    return true;
}

// What the finished package says that the writing library could not.
struct PackageChanges {
    bool date1904 = false; // days counted from 1904-01-01
    // The name the library wrote for the sheet, when it could not write `sheetName`.
    QByteArray sheetStandIn;
    QString sheetName;
    std::vector<ExactNumber> exact;                // numbers needing their 17th digit
    std::map<QByteArray, QByteArray> codeStandIns; // stand-in -> whole code (UTF-8)
    std::map<QByteArray, QByteArray> textStandIns; // stand-in -> escaped text

    bool Any() const {
        return date1904 || !sheetStandIn.isEmpty() || !exact.empty() || !codeStandIns.empty() ||
               !textStandIns.empty();
    }
};

bool FinishPackage(const QByteArray& file, const PackageChanges& changes, QString& error) {
    static const char kBook[] = "xl/workbook.xml";
    static const char kApp[] = "docProps/app.xml";
    static const char kSheet[] = "xl/worksheets/sheet1.xml";
    static const char kStyles[] = "xl/styles.xml";
    static const char kStrings[] = "xl/sharedStrings.xml";
    BuiltPackage package(file);
    bool ok = true;
    if (changes.date1904 || !changes.sheetStandIn.isEmpty()) {
        QByteArray book = package.Read(kBook, 1 << 20);
        if (changes.date1904) {
            const qsizetype at = book.indexOf("<workbookPr");
            ok = at >= 0;
            if (ok)
                book.insert(at + qsizetype(std::strlen("<workbookPr")), " date1904=\"1\"");
        }
        if (ok && !changes.sheetStandIn.isEmpty()) {
            const QByteArray name = XmlEscaped(changes.sheetName);
            QByteArray app = package.Read(kApp, 1 << 20);
            ok = ReplaceOnce(book, " name=\"" + changes.sheetStandIn + '"',
                             " name=\"" + name + '"') &&
                 ReplaceOnce(app, "<vt:lpstr>" + changes.sheetStandIn + "</vt:lpstr>",
                             "<vt:lpstr>" + name + "</vt:lpstr>") &&
                 package.Replace(kApp, app);
        }
        ok = ok && package.Replace(kBook, book);
    }
    if (ok && !changes.codeStandIns.empty()) {
        const QByteArray styles = WithWholeCodes(package.Read(kStyles, SheetLimits::kMaxEntryBytes),
                                                 changes.codeStandIns);
        ok = !styles.isEmpty() && package.Replace(kStyles, styles);
    }
    if (ok && !changes.textStandIns.empty()) {
        const QByteArray strings = WithEscapedTexts(
            package.Read(kStrings, SheetLimits::kMaxEntryBytes), changes.textStandIns);
        ok = !strings.isEmpty() && package.Replace(kStrings, strings);
    }
    if (ok && !changes.exact.empty()) {
        // A sheet too large to hold twice keeps 16 digits, which every format shows alike.
        const QByteArray sheet = package.Read(kSheet, SheetLimits::kMaxEntryBytes);
        if (!sheet.isEmpty())
            ok = package.Replace(kSheet, WithExactNumbers(sheet, changes.exact));
    }
    if (!ok || !package.Close()) {
        error = QStringLiteral("无法创建工作簿");
        return false;
    }
    return true;
}

// `text` with each character no message shows (control characters, U+FFFE, U+FFFF, lone
// surrogates) written as <U+HHHH>.
QString VisibleText(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool pair =
            QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        if (pair) {
            out += text.mid(i++, 2);
        } else if (c < 0x20 || c == 0xFFFE || c == 0xFFFF || QChar::isSurrogate(c)) {
            out += QStringLiteral("<U+%1>").arg(uint(c), 4, 16, QChar(u'0')).toUpper();
        } else {
            out += text[i];
        }
    }
    return out;
}

// Why no workbook could hold `name` as a sheet's name that every program reads back, or an
// empty text when one can.
QString SheetNameProblem(const QString& name) {
    if (name.isEmpty())
        return QStringLiteral("为空");
    if (name.size() > kMaxSheetNameLength)
        return QStringLiteral("超过了 %1 个字符").arg(kMaxSheetNameLength);
    for (const QChar c : QStringView(u"[]:*?/\\"))
        if (name.contains(c))
            return QStringLiteral("含有“%1”（名称中不能有 [ ] : * ? / \\）").arg(c);
    if (name.startsWith(u'\'') || name.endsWith(u'\''))
        return QStringLiteral("以单引号开头或结尾");
    if (!XmlCanHold(name))
        return QStringLiteral("含有工作簿无法保存的字符");
    // Some readers take a "_xHHHH_" in a sheet name for the character HHHH, others not.
    if (HoldsXStringEscape(name))
        return QStringLiteral("含有“_x”加四位十六进制数再加“_”的写法，其他程序会把它读成别的字符");
    return {};
}

} // namespace

QString SheetCellName(int row, int column) {
    QString letters;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters + QString::number(row + 1);
}

bool ReadSheetNames(const QString& path, QStringList& names, QString& error) {
    SheetFormat format;
    if (!DetectFormat(path, format, error))
        return false;
    if (format == SheetFormat::Xls)
        return ReadXlsSheetNames(path, names, error);
    XlsxWorkbook book;
    if (!OpenXlsx(path, book, error))
        return false;
    names = book.SheetNames();
    return true;
}

bool ReadSheet(const QString& path, const QString& sheet, SheetRows& rows, QString& error,
               bool* date1904) {
    SheetFormat format;
    if (!DetectFormat(path, format, error))
        return false;
    const QString missing = QStringLiteral("找不到工作表“%1”").arg(sheet);
    if (format == SheetFormat::Xls) {
        QStringList names;
        if (!ReadXlsSheetNames(path, names, error))
            return false;
        const int index = int(names.indexOf(sheet));
        if (index < 0) {
            error = missing;
            return false;
        }
        return ReadXlsSheet(path, index, rows, error, date1904);
    }
    XlsxWorkbook book;
    if (!OpenXlsx(path, book, error))
        return false;
    const int index = int(book.SheetNames().indexOf(sheet));
    if (index < 0) {
        error = missing;
        return false;
    }
    if (!book.ReadSheet(index, rows, error))
        return false;
    if (date1904)
        *date1904 = book.Date1904();
    return true;
}

SheetWriteResult WriteWorkbook(const QString& path, const QString& sheetName,
                               const std::vector<SheetWriteCell>& cells, bool date1904,
                               QString& error) {
    if (const QString problem = SheetNameProblem(sheetName); !problem.isEmpty()) {
        error =
            QStringLiteral("工作表“%1”的名称%2，无法导出。").arg(VisibleText(sheetName), problem);
        return SheetWriteResult::BuildFailed;
    }
    for (const SheetWriteCell& cell : cells) {
        const QString name = SheetCellName(cell.row, cell.column);
        const bool numeric =
            cell.kind == SheetCell::Kind::Number || cell.kind == SheetCell::Kind::Date;
        // A number no workbook holds goes as its text.
        const bool asText = !numeric || !std::isfinite(cell.number);
        if (asText && cell.kind != SheetCell::Kind::Bool) {
            // A cell holds at most 32,767 characters; a longer text is refused, never cut.
            if (cell.text.size() > kMaxCellTextLength) {
                error = QStringLiteral("单元格 %1 的内容有 %2 个字符，超过了一个单元格能存放的 %3 "
                                       "个字符，无法导出。")
                            .arg(name)
                            .arg(cell.text.size())
                            .arg(kMaxCellTextLength);
                return SheetWriteResult::BuildFailed;
            }
            if (HoldsLoneSurrogate(cell.text)) {
                error = QStringLiteral("单元格 %1 的内容含有不成对的代理字符，工作簿无法保存，"
                                       "无法导出。")
                            .arg(name);
                return SheetWriteResult::BuildFailed;
            }
        }
        if (numeric && !XmlCanHold(cell.format)) {
            error = QStringLiteral("单元格 %1 的数字格式含有工作簿无法保存的字符，无法导出。")
                        .arg(name);
            return SheetWriteResult::BuildFailed;
        }
        // Some readers take a "_xHHHH_" in a number format for the character HHHH, others not.
        if (numeric && HoldsXStringEscape(cell.format)) {
            error = QStringLiteral("单元格 %1 的数字格式含有“%2”，其他程序会把它读成别的字符，"
                                   "无法导出。")
                        .arg(name, cell.format.mid(IndexOfXStringEscape(cell.format), 7));
            return SheetWriteResult::BuildFailed;
        }
    }
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        error = scratch.errorString();
        return SheetWriteResult::BuildFailed;
    }
    const QByteArray built = QFile::encodeName(scratch.filePath(QStringLiteral("book.xlsx")));
    QByteArray tmpdir = QFile::encodeName(scratch.path());
    lxw_workbook_options options{};
    options.tmpdir = tmpdir.data();
    PackageChanges changes;
    changes.date1904 = date1904;
    // The library writes a tab or a carriage return into the name attribute as it is.
    QByteArray libraryName = sheetName.toUtf8();
    if (sheetName.contains(u'\t') || sheetName.contains(u'\r') || sheetName.contains(u'\n')) {
        libraryName = changes.sheetStandIn = "QvrSheetName";
        changes.sheetName = sheetName;
    }
    lxw_workbook* book = workbook_new_opt(built.constData(), &options);
    lxw_worksheet* sheet = book ? workbook_add_worksheet(book, libraryName.constData()) : nullptr;
    if (!sheet) {
        if (book)
            workbook_close(book);
        error = QStringLiteral("无法创建工作簿");
        return SheetWriteResult::BuildFailed;
    }
    NumberFormats formats(book);
    CellTexts texts;
    lxw_error rc = LXW_NO_ERROR;
    for (const SheetWriteCell& cell : cells) {
        if (cell.row < 0 || cell.row >= SheetLimits::kMaxRows || cell.column < 0 ||
            cell.column >= SheetLimits::kMaxColumns) {
            rc = LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE;
            break;
        }
        const auto row = lxw_row_t(cell.row);
        const auto column = lxw_col_t(cell.column);
        switch (cell.kind) {
        case SheetCell::Kind::Number:
        case SheetCell::Kind::Date:
            // No workbook holds an infinite number: such a value goes as its text.
            if (!std::isfinite(cell.number)) {
                const QString text = cell.text.isEmpty() ? QStringLiteral("#NUM!") : cell.text;
                rc = worksheet_write_string(sheet, row, column, texts.For(text).constData(),
                                            nullptr);
                break;
            }
            rc = worksheet_write_number(sheet, row, column, cell.number, formats.For(cell));
            if (std::strtod(QByteArray::number(cell.number, 'g', 16).constData(), nullptr) !=
                cell.number)
                changes.exact.push_back({cell.row, cell.column, cell.number});
            break;
        case SheetCell::Kind::Bool:
            rc = worksheet_write_boolean(sheet, row, column, cell.number != 0, nullptr);
            break;
        case SheetCell::Kind::Text:
        case SheetCell::Kind::Empty:
            rc = worksheet_write_string(sheet, row, column, texts.For(cell.text).constData(),
                                        nullptr);
            break;
        }
        if (rc != LXW_NO_ERROR)
            break;
    }
    const lxw_error closed = workbook_close(book);
    if (rc == LXW_NO_ERROR)
        rc = closed;
    if (rc != LXW_NO_ERROR) {
        error = QString::fromUtf8(lxw_strerror(rc));
        return SheetWriteResult::BuildFailed;
    }
    std::sort(changes.exact.begin(), changes.exact.end(),
              [](const ExactNumber& a, const ExactNumber& b) {
                  return a.row != b.row ? a.row < b.row : a.column < b.column;
              });
    changes.codeStandIns = formats.StandIns();
    changes.textStandIns = texts.TakeEscaped();
    if (changes.Any() && !FinishPackage(built, changes, error))
        return SheetWriteResult::BuildFailed;
    QFile in(QFile::decodeName(built));
    if (!in.open(QIODevice::ReadOnly)) {
        error = in.errorString();
        return SheetWriteResult::BuildFailed;
    }
    const QByteArray bytes = in.readAll();
    if (!WriteFileReplacing(path, bytes, {}, &error))
        return SheetWriteResult::ReplaceFailed;
    return SheetWriteResult::Ok;
}

HeadingWriteResult WriteHeadingWorkbook(const QString& path, const QStringList& headings,
                                        QString& error) {
    if (headings.size() > SheetLimits::kMaxColumns) {
        error = QString::fromUtf8(lxw_strerror(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE));
        return HeadingWriteResult::BuildFailed;
    }
    std::vector<SheetWriteCell> cells;
    cells.reserve(size_t(headings.size()));
    for (qsizetype i = 0; i < headings.size(); ++i)
        cells.push_back({0, int(i), headings[i]});
    return WriteWorkbook(path, QStringLiteral("Sheet1"), cells, false, error);
}

} // namespace vantrix
