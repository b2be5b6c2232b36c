#include "model/Encoding.h"
#include "print/Placeholders.h"
#include "print/RasterImage.h"
#include "print/SystemPrinter.h"
#include "print/ZLFParser.h"

#include <QPainter>
#include <cstring>
#include <json/reader.h>

namespace vantrix {

namespace {

// Binds one print-time element to row `row` of the data; false when it is not to be drawn.
bool BindToRow(KElement& element, bool printDefaultValues, const Json::Value& data, unsigned row) {
    switch (element.GetType()) {
    case kTypeLabel: {
        auto& text = static_cast<KLabel&>(element);
        if (text.dataKey.isEmpty()) {
            text.text = text.designedText;
        } else if (text.formatString) {
            if (!ReplacePlaceholdersForRow(text.designedText, text.dataKey, data, row, text.text))
                return false;
        } else {
            text.text.clear();
            GetRowValueText(data, row, text.dataKey, text.text);
            if (text.text.isEmpty() && printDefaultValues)
                text.text = text.designedText;
        }
        return !text.text.isEmpty();
    }
    case kTypeImage: {
        auto& image = static_cast<KImage&>(element);
        if (image.dataKey.isEmpty()) {
            image.pictureToPrint = image.designedPicture;
        } else {
            image.pictureToPrint.clear();
            std::string value;
            if (GetRowValueUtf8(data, row, image.dataKey, value) && !value.empty() &&
                value.size() <= static_cast<size_t>(INT_MAX)) {
                std::vector<char> decoded;
                Base64Decode(value.data(), static_cast<int>(value.size()), decoded);
                image.pictureToPrint =
                    QByteArray(decoded.data(), static_cast<qsizetype>(decoded.size()));
            }
            if (image.pictureToPrint.isEmpty() && printDefaultValues)
                image.pictureToPrint = image.designedPicture;
        }
        return !image.pictureToPrint.isEmpty();
    }
    case kTypeBarcode: {
        auto& code = static_cast<KBarcode&>(element);
        if (code.dataKey.isEmpty()) {
            code.content = code.designedContent;
        } else {
            code.content.clear();
            GetRowValueText(data, row, code.dataKey, code.content);
            if (code.content.isEmpty() && printDefaultValues)
                code.content = code.designedContent;
        }
        return !code.content.isEmpty();
    }
    case kTypeBarcode2D: {
        auto& code = static_cast<KBarcode2D&>(element);
        if (code.dataKey.isEmpty()) {
            code.content = code.designedContent;
        } else if (code.formatString) {
            if (!ReplacePlaceholdersForRow(code.designedContent, code.dataKey, data, row,
                                           code.content))
                return false;
        } else {
            code.content.clear();
            GetRowValueText(data, row, code.dataKey, code.content);
            if (code.content.isEmpty() && printDefaultValues)
                code.content = code.designedContent;
        }
        return !code.content.isEmpty();
    }
    default:
        return true;
    }
}

// Puts the designed contents back after a page.
void RestoreDesigned(KElement& element) {
    switch (element.GetType()) {
    case kTypeLabel:
        static_cast<KLabel&>(element).text = static_cast<KLabel&>(element).designedText;
        break;
    case kTypeImage:
        static_cast<KImage&>(element).pictureToPrint =
            static_cast<KImage&>(element).designedPicture;
        break;
    case kTypeBarcode:
        static_cast<KBarcode&>(element).content = static_cast<KBarcode&>(element).designedContent;
        break;
    case kTypeBarcode2D:
        static_cast<KBarcode2D&>(element).content =
            static_cast<KBarcode2D&>(element).designedContent;
        break;
    default:
        break;
    }
}

} // namespace

int ZLFParser::RenderPage(bool printDefaultValues, const char* jsonUtf8, bool singleColor,
                          bool stamp, QImage& page) {
    if (elements.empty()) {
        lastError = QStringLiteral("没有打印元素");
        return -1;
    }
    Json::Value data;
    if (jsonUtf8 && *jsonUtf8) {
        Json::Reader reader;
        bool parsed = false;
        try {
            parsed = reader.parse(jsonUtf8, jsonUtf8 + std::strlen(jsonUtf8), data, false);
        } catch (const std::exception&) {
            parsed = false;
        }
        // Print data that is not JSON fails here as it does on the encoded ports.
        if (!parsed) {
            lastError = QStringLiteral("JSON格式不正确");
            return -2;
        }
    }

    const int64_t columns = std::max(paper.columns, 1);
    const int64_t rows = std::max(paper.rows, 1);
    const int64_t width = columns * paper.labelWidth + (columns - 1) * paper.columnGap +
                          paper.leftMargin + paper.rightMargin;
    const int64_t height =
        rows * paper.labelHeight + (rows - 1) * paper.rowGap + paper.topMargin + paper.bottomMargin;
    RasterBitmap pageBitmap;
    RasterBitmap labelBitmap;
    if (width > 0 && height > 0 && width <= INT_MAX && height <= INT_MAX && paper.labelWidth > 0 &&
        paper.labelHeight > 0) {
        pageBitmap = NewRasterBitmap(static_cast<int>(width), static_cast<int>(height));
        labelBitmap = NewRasterBitmap(paper.labelWidth, paper.labelHeight);
    }
    if (!pageBitmap || !labelBitmap) {
        lastError = QStringLiteral("创建位图失败");
        return -2;
    }
    FillWhite(*pageBitmap);
    {
        QPainter pagePainter(pageBitmap.get());
        for (int64_t r = 0; r < rows; ++r) {
            for (int64_t c = 0; c < columns; ++c) {
                FillWhite(*labelBitmap);
                {
                    QPainter label(labelBitmap.get());
                    label.setRenderHint(QPainter::Antialiasing, false);
                    label.setRenderHint(QPainter::TextAntialiasing, false);
                    const auto row =
                        static_cast<unsigned>(std::min<int64_t>(r * columns + c, UINT_MAX));
                    for (const std::unique_ptr<KElement>& element : elements) {
                        if (!element->printable)
                            continue;
                        if (BindToRow(*element, printDefaultValues, data, row))
                            element->Draw(label);
                    }
                    if (stamp)
                        stampText.Draw(label);
                }
                const int64_t x = (static_cast<int64_t>(paper.labelWidth) + paper.columnGap) * c +
                                  paper.leftMargin;
                const int64_t y =
                    (static_cast<int64_t>(paper.labelHeight) + paper.rowGap) * r + paper.topMargin;
                pagePainter.drawImage(QPoint(static_cast<int>(x), static_cast<int>(y)),
                                      *labelBitmap);
            }
        }
    }
    for (const std::unique_ptr<KElement>& element : elements)
        RestoreDesigned(*element);

    if (singleColor) {
        pageBitmap = ConvertToMonochrome(std::move(pageBitmap), false);
        if (!pageBitmap) {
            lastError = QStringLiteral("转为黑白图失败");
            return -3;
        }
    }
    page = std::move(*pageBitmap);
    return 0;
}

int ZLFParser::RenderToDC(bool printDefaultValues, const char* jsonUtf8, int /*reserved*/,
                          QPainter& dc, const QSize& deviceArea, bool autoAdaptive,
                          bool singleColor, bool stamp) {
    QImage page;
    const int r = RenderPage(printDefaultValues, jsonUtf8, singleColor, stamp, page);
    if (r != 0)
        return r;
    DrawPageOnDevice(dc, deviceArea, page, autoAdaptive);
    return 0;
}

} // namespace vantrix
