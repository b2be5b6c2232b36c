#include "data/sheets/SheetFiles.h"

#include "data/sheets/XlsReader.h"
#include "data/sheets/XlsxReader.h"
#include "model/FileWriting.h"

#include <QFile>
#include <QTemporaryDir>
#include <xlsxwriter.h>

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

bool ReadSheet(const QString& path, const QString& sheet, SheetRows& rows, QString& error) {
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
        return ReadXlsSheet(path, index, rows, error);
    }
    XlsxWorkbook book;
    if (!OpenXlsx(path, book, error))
        return false;
    const int index = int(book.SheetNames().indexOf(sheet));
    if (index < 0) {
        error = missing;
        return false;
    }
    return book.ReadSheet(index, rows, error);
}

SheetWriteResult WriteTextWorkbook(const QString& path, const QString& sheetName,
                                   const std::vector<SheetTextCell>& cells, QString& error) {
    // A cell holds at most 32,767 characters; a longer text is refused, never cut.
    for (const SheetTextCell& cell : cells) {
        if (cell.text.size() > kMaxCellTextLength) {
            error = QStringLiteral("单元格 %1 的内容有 %2 个字符，超过了一个单元格能存放的 %3 "
                                   "个字符，无法导出。")
                        .arg(SheetCellName(cell.row, cell.column))
                        .arg(cell.text.size())
                        .arg(kMaxCellTextLength);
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
    lxw_workbook* book = workbook_new_opt(built.constData(), &options);
    lxw_worksheet* sheet =
        book ? workbook_add_worksheet(book, sheetName.toUtf8().constData()) : nullptr;
    if (!sheet) {
        if (book)
            workbook_close(book);
        error = QStringLiteral("无法创建工作簿");
        return SheetWriteResult::BuildFailed;
    }
    lxw_error rc = LXW_NO_ERROR;
    for (const SheetTextCell& cell : cells) {
        if (cell.row < 0 || cell.row >= SheetLimits::kMaxRows || cell.column < 0 ||
            cell.column >= SheetLimits::kMaxColumns) {
            rc = LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE;
            break;
        }
        rc = worksheet_write_string(sheet, lxw_row_t(cell.row), lxw_col_t(cell.column),
                                    cell.text.toUtf8().constData(), nullptr);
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
    std::vector<SheetTextCell> cells;
    cells.reserve(size_t(headings.size()));
    for (qsizetype i = 0; i < headings.size(); ++i)
        cells.push_back({0, int(i), headings[i]});
    return WriteTextWorkbook(path, QStringLiteral("Sheet1"), cells, error);
}

} // namespace vantrix
