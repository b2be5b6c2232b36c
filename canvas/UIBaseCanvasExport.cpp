// Read-only services on the open label: its picture, its bindings and sample print data.
#include "canvas/UIBaseCanvas.h"
#include "model/DBarcode.h"
#include "model/DImage.h"
#include "model/DLabel.h"
#include "model/Encoding.h"
#include "model/ImageHelpers.h"
#include "model/JsonWriter.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <json/value.h>

namespace vantrix {

namespace {

// Reads the label model without changing it. It renders the label, and its grid of copies across
// the sheet, to PNG bytes, and it lists the elements bound to data fields. Binding decides what
// counts as bound, and the binding list, the field-name lists and the dialog names all share it.
// BuildSampleRecord reads the current texts to build one sample record per label on the sheet.
// Paper lengths become pixels through MulDiv(value, dpi, 2540).
constexpr char16_t kCopiesField[] = u"$打印份数$";
// Background tiles of the patterns 1 "箱纹", 2 "布纹", 3 "墙纹".
constexpr int kPatternTiles[3] = {12519, 12520, 12518};
// Refuse pictures above this many pixels before allocating them (a quarter of Qt's
// allocation limit in bytes at 4 bytes a pixel).
constexpr int64_t kMaxExportPixels = int64_t(256) * 1024 * 1024 / 4;

// The field name and binding kind of a bound picture, text, 2D code or 1D barcode.
bool Binding(const DElement& e, QString& name, int32_t& kind, bool& keyword) {
    // Returns false for unbound kinds and for an empty field name; name, kind and keyword may have
    // been written even then.
    switch (e.GetKind()) {
    case ElementKind::Image:
        name = static_cast<const DImage&>(e).dataFieldName;
        kind = kBindImage;
        keyword = false;
        break;
    case ElementKind::SingleLineText:
    case ElementKind::MultiLineText:
        name = static_cast<const DLabel&>(e).dataFieldName;
        keyword = static_cast<const DLabel&>(e).keyword;
        kind = kBindText;
        break;
    case ElementKind::Barcode2D:
        name = static_cast<const DBarcode2D&>(e).dataFieldName;
        keyword = static_cast<const DBarcode2D&>(e).keyword;
        kind = kBindCode2D;
        break;
    case ElementKind::Barcode:
        name = static_cast<const DBarcode&>(e).dataFieldName;
        keyword = static_cast<const DBarcode&>(e).keyword;
        kind = kBindBarcode1D;
        break;
    default:
        return false;
    }
    return !name.isEmpty();
}

// A paper length in pixels, 0 for a value below 1 unit.
int PaperPixels(int32_t value, int32_t dpi) {
    // For example, 2540 units at 300 dpi give 300 pixels, and a negative MulDiv result becomes 0.
    return value >= 1 ? std::max(0, MulDiv(value, dpi, 2540)) : 0;
}

// A transparent white ARGB picture, or a null one when it is too large.
QImage BlankPicture(int64_t w, int64_t h) {
    // Sizes are checked in 64 bits before narrowing. For example, 10000×10000 is 100,000,000
    // pixels, above the 67,108,864 limit, so it gives a null image.
    if (w < 1 || h < 1 || w > INT32_MAX || h > INT32_MAX || w * h > kMaxExportPixels)
        return {};
    QImage image(static_cast<int>(w), static_cast<int>(h), QImage::Format_ARGB32);
    if (!image.isNull())
        image.fill(0x00FFFFFFu);
    return image;
}

// The distinct bound field names in id order (pictures included).
QStringList BoundNames(const ElementMap& elements) {
    // The first occurrence of a name wins, so a field bound by several elements is listed once.
    QStringList names;
    for (const auto& [id, e] : elements) {
        (void)id;
        QString name;
        int32_t kind;
        bool keyword;
        if (Binding(*e, name, kind, keyword) && !names.contains(name))
            names << name;
    }
    return names;
}

} // namespace

// Draws one label at the paper's effective dpi. When the sheet has several columns or rows, or any
// margin, it places the label on a larger sheet. It then writes PNG bytes into out; every false
// return leaves out untouched.
bool UIBaseCanvas::RenderToImage(std::vector<char>& out) const {
    const int32_t dpi = paper.EffectiveDpi();
    const int w = std::max(0, MulDiv(paper.labelWidth, dpi, 2540));
    const int h = std::max(0, MulDiv(paper.labelHeight, dpi, 2540));
    QImage label = BlankPicture(w, h);
    if (label.isNull())
        return false;
    {
        QPainter g(&label);
        g.setRenderHint(QPainter::Antialiasing);
        g.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath outline;
        // A rounded label first paints the whole picture grey and clips all later drawing to the
        // rounded outline, so the corners outside it stay grey.
        if (paper.cornerRadius < 1) {
            outline.addRect(0, 0, w - 1, h - 1);
        } else {
            label.fill(0xFFC0C0C0u);
            outline = PaperOutline(w, h, std::max(0, MulDiv(paper.cornerRadius, dpi, 2540)));
            g.setClipPath(outline);
        }
        const int pattern = paper.backgroundPattern;
        // Patterns 1 to 3 tile a PNG resource from the top-left; any other value fills with the
        // background colour. A tile that fails to load leaves the background unpainted.
        if (pattern >= 1 && pattern <= 3) {
            const auto tile = LoadPngResource(static_cast<unsigned>(kPatternTiles[pattern - 1]));
            if (tile && tile->width() > 0 && tile->height() > 0)
                for (int tx = 0; tx < w; tx += tile->width())
                    for (int ty = 0; ty < h; ty += tile->height())
                        g.drawImage(QPoint(tx, ty), *tile);
        } else {
            g.fillRect(QRect(0, 0, w, h),
                       ColorRefToQColor(static_cast<ColorRef>(paper.backgroundColor)));
        }
        // Elements draw at dpi/2540 pixels per unit, about 0.118 at 300 dpi.
        const float s = static_cast<float>(dpi) / 2540.0f;
        for (const auto& [id, e] : elements) {
            (void)id;
            e->Draw(g, false, s);
        }
        // The border is drawn last, without clipping or antialiasing, as a one-pixel line over the
        // elements.
        g.setClipping(false);
        g.setRenderHint(QPainter::Antialiasing, false);
        g.setPen(QPen(Qt::black, 1));
        g.setBrush(Qt::NoBrush);
        g.drawPath(outline);
    }

    // Columns and rows below 1 count as 1. The 64-bit sums reach BlankPicture before any
    // narrowing.
    const int64_t cols = std::max(1, paper.columns);
    const int64_t rows = std::max(1, paper.rows);
    const int left = PaperPixels(paper.leftMargin, dpi),
              right = PaperPixels(paper.rightMargin, dpi);
    const int top = PaperPixels(paper.topMargin, dpi),
              bottom = PaperPixels(paper.bottomMargin, dpi);
    const int colGap = PaperPixels(paper.columnGap, dpi), rowGap = PaperPixels(paper.rowGap, dpi);
    QImage result;
    if (cols > 1 || rows > 1) {
        // For example, 2 columns of 300-pixel labels with a 10-pixel gap and margins of 5 and 5
        // give 5 + 600 + 10 + 5 = 620 pixels.
        result = BlankPicture(left + cols * w + (cols - 1) * colGap + right,
                              top + rows * h + (rows - 1) * rowGap + bottom);
        if (result.isNull())
            return false;
        QPainter g(&result);
        for (int64_t c = 0; c < cols; ++c)
            for (int64_t r = 0; r < rows; ++r)
                g.drawImage(QPoint(static_cast<int>(left + c * (w + colGap)),
                                   static_cast<int>(top + r * (h + rowGap))),
                            label);
    } else if (left < 1 && right < 1 && top < 1 && bottom < 1) {
        // A single label with no margins is used as drawn.
        result = label;
    } else {
        result = BlankPicture(int64_t(left) + w + right, int64_t(top) + h + bottom);
        if (result.isNull())
            return false;
        QPainter g(&result);
        g.drawImage(QPoint(left, top), label);
    }

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(result))
        return false;
    out.assign(bytes.constData(), bytes.constData() + bytes.size());
    return true;
}

// One item per bound element, in id order, so unlike the name lists a shared field appears once
// per element.
void UIBaseCanvas::CollectDataBindings(DataBindingList& items) const {
    items.clear();
    for (const auto& [id, e] : elements) {
        DataBindingItem item;
        if (Binding(*e, item.fieldName, item.kind, item.keyword)) {
            item.elementId = id;
            items.push_back(std::move(item));
        }
    }
}

// Appends without clearing array. With no elements nothing is added; otherwise kCopiesField is
// appended last unless some element is bound to it.
void UIBaseCanvas::CollectBoundFieldNames(Json::Value& array) const {
    if (elements.empty())
        return;
    const QStringList names = BoundNames(elements);
    for (const QString& name : names)
        array.append(WideStringToUtf8(name));
    if (!names.contains(QString::fromUtf16(kCopiesField)))
        array.append(WideStringToUtf8(QString::fromUtf16(kCopiesField)));
}

void UIBaseCanvas::GetBoundFieldNamesJson(QString& out) const {
    Json::Value array(Json::arrayValue);
    CollectBoundFieldNames(array);
    out = Utf8StringToWide(WriteStyledJson(array));
}

// Maps each bound text, 2D code or barcode field to the element's current text. A field bound
// twice keeps the higher id's value, because it is written last. Pictures are left out.
void UIBaseCanvas::BuildSampleRecord(Json::Value& record) const {
    for (const auto& [id, e] : elements) {
        (void)id;
        QString name, value;
        switch (e->GetKind()) {
        case ElementKind::SingleLineText:
        case ElementKind::MultiLineText:
            name = static_cast<const DLabel&>(*e).dataFieldName;
            value = static_cast<const DLabel&>(*e).text;
            break;
        case ElementKind::Barcode2D:
            name = static_cast<const DBarcode2D&>(*e).dataFieldName;
            value = static_cast<const DBarcode2D&>(*e).text;
            break;
        case ElementKind::Barcode:
            name = static_cast<const DBarcode&>(*e).dataFieldName;
            value = static_cast<const DBarcode&>(*e).text;
            break;
        default:
            continue;
        }
        if (!name.isEmpty())
            record[WideStringToUtf8(name)] = WideStringToUtf8(value);
    }
}

// One record per label on the sheet: columns times rows when either exceeds 1, otherwise one. For
// example, 3 columns and 2 rows give 6 records.
void UIBaseCanvas::BuildSamplePrintData(std::string& out) const {
    Json::Value record(Json::objectValue);
    BuildSampleRecord(record);
    int64_t n = std::max(1, paper.columns);
    if (n > 1 || paper.rows > 1)
        n *= std::max(1, paper.rows);
    Json::Value array(Json::arrayValue);
    for (int64_t i = 0; i < n; ++i)
        array.append(record);
    out = WriteStyledJson(array);
}

// Bound names come first, in id order, followed by dataFieldNames entries not already present.
QStringList UIBaseCanvas::DialogFieldNames() const {
    QStringList names = BoundNames(elements);
    for (const QString& name : dataFieldNames)
        if (!names.contains(name))
            names << name;
    return names;
}

} // namespace vantrix
