#include "print/SystemPrinter.h"
#include "print/ZLFContext.h"

#include <QPainter>

namespace vantrix {

namespace {

const char16_t kFailed[] = u"打印失败：";
const char16_t kPasswordWanted[] = u"打印失败：打印机要求用户名和密码！";

} // namespace

int ZLFContext::PrintToLocalPrinter(bool stamp, bool printDefaultValues, const char* jsonUtf8,
                                    int /*reserved*/, int copies, const QString& printerName,
                                    bool autoAdaptive, bool singleColor) {
    // A printer that tells no media gets a surface of the page's own size at the label's DPI.
    const int64_t columns = std::max(parser.paper.columns, 1);
    const int64_t rows = std::max(parser.paper.rows, 1);
    const int64_t pageWidth = columns * parser.paper.labelWidth +
                              (columns - 1) * parser.paper.columnGap + parser.paper.leftMargin +
                              parser.paper.rightMargin;
    const int64_t pageHeight = rows * parser.paper.labelHeight + (rows - 1) * parser.paper.rowGap +
                               parser.paper.topMargin + parser.paper.bottomMargin;
    const QSize fallback(static_cast<int>(std::clamp<int64_t>(pageWidth, 1, 100000)),
                         static_cast<int>(std::clamp<int64_t>(pageHeight, 1, 100000)));
    PrinterDevice device;
    outcome = SendOutcome::NotSent;
    const SpoolerAnswer opened = OpenSystemPrinter(
        printerName, fallback, parser.paper.dpi > 0 ? parser.paper.dpi : 203, device, cancel);
    if (opened != SpoolerAnswer::Answered) {
        result = -101;
        message = opened == SpoolerAnswer::Refused
                      ? QString::fromUtf16(kPasswordWanted)
                      : QStringLiteral("打印失败：无法访问目标打印机！");
        return result;
    }
    SpoolDocument document(device);
    for (int copy = 0; copy < copies; ++copy) {
        QPainter* dc = document.StartPage();
        if (!dc) {
            result = -102;
            message = QStringLiteral("打印失败：无法启动打印！");
            return result;
        }
        const int r = parser.RenderToDC(printDefaultValues, jsonUtf8, 0, *dc, document.area(),
                                        autoAdaptive, singleColor, stamp);
        if (r != 0) {
            // The document is abandoned: nothing reaches the printer.
            result = r;
            message = QString::fromUtf16(kFailed) + parser.lastError;
            return result;
        }
        document.EndPage();
    }
    if (!document.Submit(QStringLiteral("Bitmap Printing"), cancel, &outcome)) {
        result = -102;
        // A document the spooler took and never confirmed may print.
        if (outcome == SendOutcome::Unknown)
            message = QStringLiteral("获取打印结果异常！");
        else if (document.AuthenticationRefused())
            message = QString::fromUtf16(kPasswordWanted);
        else
            message = QStringLiteral("打印失败：无法启动打印！");
        return result;
    }
    result = 0;
    outcome = SendOutcome::Printed;
    message = QStringLiteral("打印成功！");
    return result;
}

} // namespace vantrix
