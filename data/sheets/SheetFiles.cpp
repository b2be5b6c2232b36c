#include "data/sheets/SheetFiles.h"

#include "data/sheets/XlsReader.h"
#include "data/sheets/XlsxReader.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <xlsxwriter.h>

namespace vantrix {

namespace {

enum class SheetFormat { Xls, Xlsx };

bool DetectFormat(const QString& path, SheetFormat& format, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("无法打开文件：%1").arg(path);
        return false;
    }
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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("无法打开文件：%1").arg(path);
        return false;
    }
    return book.Open(file.readAll(), error);
}

} // namespace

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

HeadingWriteResult WriteHeadingWorkbook(const QString& path, const QStringList& headings,
                                        QString& error) {
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        error = scratch.errorString();
        return HeadingWriteResult::BuildFailed;
    }
    const QByteArray built = QFile::encodeName(scratch.filePath(QStringLiteral("book.xlsx")));
    QByteArray tmpdir = QFile::encodeName(scratch.path());
    lxw_workbook_options options{};
    options.tmpdir = tmpdir.data();
    lxw_workbook* book = workbook_new_opt(built.constData(), &options);
    lxw_worksheet* sheet = book ? workbook_add_worksheet(book, "Sheet1") : nullptr;
    if (!sheet) {
        if (book)
            workbook_close(book);
        error = QStringLiteral("无法创建工作簿");
        return HeadingWriteResult::BuildFailed;
    }
    lxw_error rc = LXW_NO_ERROR;
    if (headings.size() > LXW_COL_MAX)
        rc = LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE;
    for (qsizetype i = 0; i < headings.size() && rc == LXW_NO_ERROR; ++i)
        rc = worksheet_write_string(sheet, 0, lxw_col_t(i), headings[i].toUtf8().constData(),
                                    nullptr);
    const lxw_error closed = workbook_close(book);
    if (rc == LXW_NO_ERROR)
        rc = closed;
    if (rc != LXW_NO_ERROR) {
        error = QString::fromUtf8(lxw_strerror(rc));
        return HeadingWriteResult::BuildFailed;
    }
    QFile in(QFile::decodeName(built));
    if (!in.open(QIODevice::ReadOnly)) {
        error = in.errorString();
        return HeadingWriteResult::BuildFailed;
    }
    const QByteArray bytes = in.readAll();
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        error = out.errorString();
        return HeadingWriteResult::ReplaceFailed;
    }
    return HeadingWriteResult::Ok;
}

} // namespace vantrix
