#include "data/sheets/XlsReader.h"

#include <QFile>
#include <cstdio>
#include <freexl.h>

namespace vantrix {

namespace {

QString FreexlError(int code) {
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("无法打开文件");
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("内存不足");
    case FREEXL_CFBF_READ_ERROR:
    case FREEXL_CFBF_SEEK_ERROR:
        return QStringLiteral("文件不完整或已损坏");
    case FREEXL_CRAFTED_FILE:
        return QStringLiteral("文件已损坏或被篡改");
    default:
        return QStringLiteral("文件不是有效的Excel工作簿（错误 %1）").arg(code);
    }
}

// An open freexl handle, closed on every path (freexl wants a close after a failed open too).
class XlsHandle {
public:
    ~XlsHandle() {
        if (handle_)
            freexl_close(handle_);
    }
    bool Open(const QString& path, QString& error) {
        const int rc = freexl_open(QFile::encodeName(path).constData(), &handle_);
        if (rc != FREEXL_OK) {
            error = FreexlError(rc);
            return false;
        }
        unsigned password = 0;
        if (freexl_get_info(handle_, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK &&
            password == FREEXL_BIFF_OBFUSCATED) {
            error = QStringLiteral("工作簿有密码保护，无法读取");
            return false;
        }
        return true;
    }
    bool SheetNames(QStringList& names, QString& error) {
        unsigned count = 0;
        int rc = freexl_get_info(handle_, FREEXL_BIFF_SHEET_COUNT, &count);
        if (rc != FREEXL_OK) {
            error = FreexlError(rc);
            return false;
        }
        QStringList out;
        for (unsigned i = 0; i < count && i <= 0xFFFF; ++i) {
            const char* name = nullptr;
            rc = freexl_get_worksheet_name(handle_, static_cast<unsigned short>(i), &name);
            if (rc != FREEXL_OK) {
                error = FreexlError(rc);
                return false;
            }
            out << QString::fromUtf8(name ? name : "");
        }
        names = out;
        return true;
    }
    const void* get() const { return handle_; }

private:
    const void* handle_ = nullptr;
};

// freexl hands dates as "YYYY-MM-DD", date-times as "YYYY-MM-DD HH:MM:SS" and times as
// "HH:MM:SS".
bool ParseFreexlDate(const char* text, unsigned char type, SheetCell& cell) {
    int y = 1899, mo = 12, d = 30, h = 0, mi = 0, s = 0;
    int n = 0;
    if (type == FREEXL_CELL_DATE)
        n = std::sscanf(text, "%d-%d-%d", &y, &mo, &d) == 3;
    else if (type == FREEXL_CELL_DATETIME)
        n = std::sscanf(text, "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) == 6;
    else
        n = std::sscanf(text, "%d:%d:%d", &h, &mi, &s) == 3;
    if (!n || mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 ||
        s < 0 || s > 60)
        return false;
    const QDate date(y, mo, d);
    if (!date.isValid())
        return false;
    cell = SheetCell::DateTime(date, QTime(h, mi, s < 60 ? s : 59));
    return true;
}

} // namespace

bool ReadXlsSheetNames(const QString& path, QStringList& names, QString& error) {
    XlsHandle xls;
    return xls.Open(path, error) && xls.SheetNames(names, error);
}

bool ReadXlsSheet(const QString& path, int index, SheetRows& rows, QString& error) {
    XlsHandle xls;
    if (!xls.Open(path, error))
        return false;
    if (index < 0 || index > 0xFFFF ||
        freexl_select_active_worksheet(xls.get(), static_cast<unsigned short>(index)) !=
            FREEXL_OK) {
        error = QStringLiteral("工作表不存在");
        return false;
    }
    unsigned rowCount = 0;
    unsigned short columnCount = 0;
    int rc = freexl_worksheet_dimensions(xls.get(), &rowCount, &columnCount);
    if (rc != FREEXL_OK) {
        error = FreexlError(rc);
        return false;
    }
    if (int64_t(rowCount) > SheetLimits::kMaxRows ||
        int64_t(columnCount) > SheetLimits::kMaxColumns ||
        int64_t(rowCount) * columnCount > SheetLimits::kMaxCells) {
        error = QStringLiteral("工作表超出可读取的范围（最多 %1 行、%2 列、%3 个单元格）")
                    .arg(SheetLimits::kMaxRows)
                    .arg(SheetLimits::kMaxColumns)
                    .arg(SheetLimits::kMaxCells);
        return false;
    }
    SheetRows out(rowCount);
    for (unsigned r = 0; r < rowCount; ++r) {
        SheetRow& row = out[r];
        for (unsigned short c = 0; c < columnCount; ++c) {
            FreeXL_CellValue value;
            rc = freexl_get_cell_value(xls.get(), r, c, &value);
            if (rc != FREEXL_OK) {
                error = FreexlError(rc);
                return false;
            }
            SheetCell cell;
            switch (value.type) {
            case FREEXL_CELL_INT:
                cell = SheetCell::Num(value.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                cell = SheetCell::Num(value.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                cell = SheetCell::Txt(QString::fromUtf8(value.value.text_value));
                break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME: {
                if (!ParseFreexlDate(value.value.text_value, value.type, cell))
                    cell = SheetCell::Txt(QString::fromUtf8(value.value.text_value));
                break;
            }
            default:
                continue;
            }
            row.resize(size_t(c) + 1);
            row[c] = std::move(cell);
        }
    }
    while (!out.empty() && out.back().empty())
        out.pop_back();
    rows = std::move(out);
    return true;
}

} // namespace vantrix
