// The widget-free page of the properties grid: rows, formats and one builder per page.
#include "shell/PropertyPage.h"

#include "model/DBarcode.h"
#include "model/DImage.h"
#include "model/DLabel.h"
#include "model/DLine.h"
#include "model/DPaper.h"
#include "model/DPath.h"
#include "model/DShapes.h"
#include "model/DTable.h"
#include "model/DWordArt.h"

#include <QLocale>

#include <algorithm>

namespace vantrix {

// A file-dialog filter in Qt's format, with entries separated by ";;", used by picture rows.
const char* const kPictureRowFilter = "图标文件 (*.bmp *.jpg *.jpeg *.png *.gif);;所有文件 (*.*)";

// Returns the first row with this display name, or null if none has it.
const PropertyRow* PropertyPage::Find(const QString& name) const {
    for (const auto& row : rows)
        if (row.name == name)
            return &row;
    return nullptr;
}

// Lists group names in the order they first appear, each only once. Rows without a group add
// nothing, so a page with no grouped rows gives an empty list.
QStringList PropertyPage::Groups() const {
    QStringList groups;
    for (const auto& row : rows)
        if (!row.group.isEmpty() && !groups.contains(row.group))
            groups << row.group;
    return groups;
}

// Joins the formatted values of the group's rows in page order, so two lengths of 1250 and 300
// units show as "12.50, 3.00".
QString PropertyPage::GroupText(const QString& group) const {
    QStringList values;
    for (const auto& row : rows)
        if (row.group == group)
            values << FormatValue(row);
    return values.join(u", ");
}

float UnitsToMillimetres(int32_t units) {
    // Stored lengths are divided by 100, so 1250 units are shown as 12.50.
    return static_cast<float>(units) / 100.0f;
}

QString FormatLength(float millimetres) {
    // Always shows two decimal places, which is also the form that GroupText lists.
    return QString::asprintf("%.2f", static_cast<double>(millimetres));
}

std::optional<float> ParseLength(const QString& text) {
    bool ok = false;
    // Parses in the C locale after trimming, so " 12.5 " gives 12.5, while "12,5" or an empty text
    // gives nullopt and nothing is committed.
    const float value = QLocale::c().toFloat(text.trimmed(), &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

const QStringList& PatternNames() {
    static const QStringList names = {u"无"_qs, u"箱纹"_qs, u"布纹"_qs, u"墙纹"_qs};
    return names;
}

QString PatternName(int pattern) {
    // Values out of range are clamped to the nearest name: -1 shows the first name and 7 shows the
    // last.
    return PatternNames().at(std::clamp(pattern, 0, 3));
}

int32_t FontRowHeight(int32_t height) {
    // Positive stored heights become negative point sizes. For example, 500 gives -14, because
    // 500*72/2540 is about 14.2. Heights already zero or negative pass through unchanged.
    return height > 0 ? -MulDiv(height, 72, 2540) : height;
}

int32_t FontHeightFromRow(int32_t rowHeight) {
    // Reverses FontRowHeight for negative rows, so -14 goes back to about 494. A positive row is
    // treated as a size scaled by 96/72 first: 12 becomes 16, then about 564.
    return rowHeight < 0 ? MulDiv(-rowHeight, 2540, 72)
                         : MulDiv(MulDiv(rowHeight, 96, 72), 2540, 72);
}

QString FormatColour(const PropertyRow& row, ColorRef colour) {
    // The automatic label takes precedence, so a white paper background shows as "默认" rather than
    // as RGB text. The check applies only when the row has such a label.
    if (!row.autoLabel.isEmpty() && colour == row.autoColor)
        return row.autoLabel;
    if (colour == 0xFFFFFFFFu)
        return u"无"_qs;
    // Red is read from the low byte, so 0x0000FF prints as RGB(255, 0, 0).
    return QString::asprintf("RGB(%u, %u, %u)", colour & 0xFF, (colour >> 8) & 0xFF,
                             (colour >> 16) & 0xFF);
}

QString FormatValue(const PropertyRow& row) {
    switch (row.kind) {
    case PropertyKind::Integer:
        return QString::number(row.value.toInt());
    case PropertyKind::Length:
        return FormatLength(row.value.toFloat());
    case PropertyKind::Colour:
        return FormatColour(row, row.value.toUInt());
    case PropertyKind::Font: {
        const QString face = QString::fromStdU16String(row.font.faceName());
        const int height = row.font.lfHeight;
        // Shows the face name and the absolute height, so a row height of -14 reads as "face, 14".
        return QStringLiteral("%1, %2").arg(face).arg(height < 0 ? -height : height);
    }
    default:
        // Text, file and style rows show their value as a string; a file row starts as an empty
        // string.
        return row.value.toString();
    }
}

namespace {

// Appends rows to a page; every row takes the page's data word unless told otherwise.
class PageBuilder {
public:
    explicit PageBuilder(PropertyPage& page, int32_t data) : page_(page), data_(data) {}

    PropertyRow& Add(const QString& group, const QString& name, PropertyKind kind, QVariant value,
                     const QString& description) {
        PropertyRow row;
        row.group = group;
        row.name = name;
        row.kind = kind;
        row.value = std::move(value);
        row.description = description;
        // Every row takes the builder's data word, which is the word later emitted with each edit
        // of that row.
        row.data = data_;
        page_.rows.push_back(std::move(row));
        // The returned reference lets callers set extra fields such as readOnly, options or
        // canvasName directly on the row they just added.
        return page_.rows.back();
    }
    PropertyRow& Length(const QString& group, const QString& name, int32_t units,
                        const QString& description) {
        return Add(group, name, PropertyKind::Length, UnitsToMillimetres(units), description);
    }
    PropertyRow& Integer(const QString& group, const QString& name, int value,
                         const QString& description, int spinMin = 0, int spinMax = 0) {
        auto& row = Add(group, name, PropertyKind::Integer, value, description);
        row.spinMin = spinMin;
        row.spinMax = spinMax;
        return row;
    }
    PropertyRow& Text(const QString& group, const QString& name, const QString& value,
                      const QString& description) {
        return Add(group, name, PropertyKind::Text, value, description);
    }
    // autoColor: 0 black "默认", 0xFFFFFFFF "无", 0xFFFFFF white "默认".
    PropertyRow& Colour(const QString& group, const QString& name, ColorRef value,
                        const QString& description, ColorRef autoColor) {
        auto& row =
            Add(group, name, PropertyKind::Colour, QVariant::fromValue<uint>(value), description);
        row.autoColor = autoColor;
        // Only the automatic value 0xFFFFFFFF is labelled "无"; every other automatic value is
        // labelled "默认".
        row.autoLabel = autoColor == 0xFFFFFFFFu ? u"无"_qs : u"默认"_qs;
        return row;
    }
    PropertyRow& Font(const QString& name, const LogFontW& font, const QString& description) {
        auto& row = Add({}, name, PropertyKind::Font, {}, description);
        row.font = font;
        // The row keeps the height in points, as produced by FontRowHeight; only the button editor
        // converts it back.
        row.font.lfHeight = FontRowHeight(font.lfHeight);
        return row;
    }
    // Position (X, Y) and size rows of the element kinds that have them; `what` names the
    // element in the descriptions.
    void Position(const DElement& e, const QString& what) {
        Length(u"位置"_qs, u"X"_qs, e.x, what + u"左上角相对于纸张左边的偏移量"_qs);
        Length(u"位置"_qs, u"Y"_qs, e.y, what + u"左上角相对于纸张上边的偏移量"_qs);
    }
    void Size(int32_t width, int32_t height, const QString& what) {
        Length(u"大小"_qs, u"宽度"_qs, width, what + u"的宽度"_qs);
        Length(u"大小"_qs, u"高度"_qs, height, what + u"的高度"_qs);
    }
    // Border, fill, position and size of the ellipse, rectangle and diamond.
    template <typename Shape> void Shape2D(const Shape& s, const QString& what) {
        // The border falls back to black as its automatic value, and the fill falls back to no
        // colour.
        Colour(u"颜色"_qs, u"边框颜色"_qs, s.lineColor, what + u"的边框颜色"_qs, 0);
        Colour(u"颜色"_qs, u"填充颜色"_qs, static_cast<ColorRef>(s.fillColor),
               what + u"的填充颜色"_qs, 0xFFFFFFFFu);
        Position(s, what);
        Size(s.width, s.height, what);
    }
    PropertyRow& DataField(const QString& field) {
        return Text({}, u"数据件"_qs, field, u"数据件的名称"_qs);
    }

private:
    PropertyPage& page_;
    int32_t data_;
};

// Group members go after the top-level rows, in group order; the builders add rows in table
// order, which already holds for every page.
void BuildText(PageBuilder& b, const DLabel& t) {
    b.DataField(t.dataFieldName);
    b.Text({}, u"内容"_qs, t.text, u"文本的内容"_qs);
    b.Font(u"字体"_qs, t.font, u"文本的字体"_qs);
    b.Colour(u"颜色"_qs, u"字体颜色"_qs, t.textColor, u"文本的字体颜色"_qs, 0);
    b.Colour(u"颜色"_qs, u"背景颜色"_qs, static_cast<ColorRef>(t.backgroundColor),
             u"文本的背景颜色"_qs, 0xFFFFFFFFu);
    b.Position(t, u"文本"_qs);
    b.Size(t.width, t.height, u"文本"_qs);
}

void BuildBarcode(PageBuilder& b, const DBarcode& c) {
    // The symbology is shown but cannot be edited.
    b.Text({}, u"码字"_qs, c.symbology, u"一维码的类型"_qs).readOnly = true;
    b.DataField(c.dataFieldName);
    // The canvas knows this row under a different name from the one shown.
    b.Text({}, u"文字"_qs, c.text, u"一维码的文字"_qs).canvasName = u"内容"_qs;
    b.Integer({}, u"窄条宽度"_qs, c.narrowBarWidth, u"一维码的窄条宽度"_qs, 1, 100);
    b.Length({}, u"符号高度"_qs, c.barHeight, u"一维码的符号高度"_qs);
    // Its height is the text's size factor, not a size: shown as stored, not edited.
    auto& font = b.Add({}, u"字体"_qs, PropertyKind::Font, {}, u"文本的字体"_qs);
    font.font = c.font;
    font.readOnly = true;
    b.Position(c, u"一维码"_qs);
}

void BuildBarcode2D(PageBuilder& b, const DBarcode2D& c) {
    b.Text({}, u"码字"_qs, c.symbology, u"二维码的类型"_qs).readOnly = true;
    b.DataField(c.dataFieldName);
    b.Text({}, u"文字"_qs, c.text, u"二维码的文字"_qs);
    b.Integer({}, u"放大因子"_qs, c.moduleWidth, u"二维码的放大因子"_qs, 1, 100).canvasName =
        u"X方向放大因子"_qs;
    b.Position(c, u"二维码"_qs);
}

void BuildWordArt(PageBuilder& b, const DWordArt& w) {
    b.Add({}, u"样式"_qs, PropertyKind::Style, DWordArt::GetStyleName(w.warpStyle),
          u"艺术字样式"_qs);
    b.Text({}, u"内容"_qs, w.text, u"艺术字的内容"_qs);
    b.Font(u"字体"_qs, w.font, u"艺术字的字体"_qs);
    b.Colour({}, u"颜色"_qs, w.fontColor, u"艺术字的字体颜色"_qs, 0);
    b.Integer({}, u"角度"_qs, w.arcAngle, u"单个文字圆弧角度"_qs, 1, 100);
    // Giving the row options turns its editor into a combo box of these two values.
    b.Text({}, u"空心"_qs, w.hollow ? u"是"_qs : u"否"_qs, u"其中之一: “否”、“是”"_qs).options = {
        u"否"_qs, u"是"_qs};
    b.Length({}, u"厚度"_qs, w.outlineWidth, u"艺术字的边框厚度"_qs);
    b.Position(w, u"艺术字"_qs);
    b.Size(w.width, w.height, u"艺术字"_qs);
}

void BuildLine(PageBuilder& b, const DLine& l) {
    b.Length({}, u"厚度"_qs, l.penWidth, u"直线的厚度"_qs);
    b.Colour({}, u"颜色"_qs, l.lineColor, u"直线的颜色"_qs, 0);
    b.Length(u"位置"_qs, u"X1"_qs, l.x, u"直线起点相对于纸张左边的偏移量"_qs);
    b.Length(u"位置"_qs, u"Y1"_qs, l.y, u"直线起点相对于纸张上边的偏移量"_qs);
    b.Length(u"位置"_qs, u"X2"_qs, l.endX, u"直线终点相对于纸张左边的偏移量"_qs);
    b.Length(u"位置"_qs, u"Y2"_qs, l.endY, u"直线终点相对于纸张上边的偏移量"_qs);
}

void BuildTable(PageBuilder& b, const DTable& t) {
    b.Integer({}, u"列数"_qs, t.GetColumnCount(), u"表格的列数"_qs).readOnly = true;
    b.Integer({}, u"行数"_qs, t.GetRowCount(), u"表格的行数"_qs).readOnly = true;
    b.Length({}, u"厚度"_qs, t.penWidth, u"表格的边框厚度"_qs);
    b.Colour({}, u"颜色"_qs, t.lineColor, u"表格的边框颜色"_qs, 0);
    b.Position(t, u"表格"_qs);
}

void BuildPath(PageBuilder& b, const DPath& p) {
    b.Colour(u"颜色"_qs, u"填充颜色"_qs, p.fillColor, u"图标的填充颜色"_qs, 0);
    b.Colour(u"颜色"_qs, u"背景颜色"_qs, static_cast<ColorRef>(p.backgroundColor),
             u"图标的背景颜色"_qs, 0xFFFFFFFFu);
    b.Position(p, u"图标"_qs);
    b.Size(p.width, p.height, u"图标"_qs);
}

void BuildImage(PageBuilder& b, const DImage& i) {
    b.DataField(i.dataFieldName);
    // The picture row starts empty and offers a file picker with the filter above and "bmp" as its
    // default suffix.
    auto& file = b.Add({}, u"图标"_qs, PropertyKind::File, QString(), u"选择本地图标"_qs);
    file.fileFilter = QString::fromUtf8(kPictureRowFilter);
    file.defaultSuffix = u"bmp"_qs;
    b.Position(i, u"图片"_qs);
    b.Size(i.width, i.height, u"图片"_qs);
}

} // namespace

PropertyPage BuildPaperPage(const DPaper& paper) {
    PropertyPage page;
    // Paper rows carry data word 0, which matches the 0 that ShownElementId reports for the paper.
    PageBuilder b(page, 0);
    b.Text({}, u"元素"_qs, u"纸张"_qs, u"选中元素类型"_qs).readOnly = true;
    b.Integer({}, u"DPI"_qs, paper.dpi, u"指定打印机的DPI"_qs, 50, 10000);
    b.Colour({}, u"背景颜色"_qs, static_cast<ColorRef>(paper.backgroundColor),
             u"指定纸张的背景颜色"_qs, 0xFFFFFFu);
    b.Text({}, u"底纹"_qs, PatternName(paper.backgroundPattern),
           u"其中之一: “无”、“箱纹”、“布纹”或“墙纹”"_qs)
        .options = PatternNames();
    b.Length(u"尺寸"_qs, u"宽度"_qs, paper.labelWidth, u"纸张的宽度（单位：毫米）"_qs);
    b.Length(u"尺寸"_qs, u"高度"_qs, paper.labelHeight, u"纸张的高度（单位：毫米）"_qs);
    b.Integer(u"布局"_qs, u"列数"_qs, paper.columns, u"纸张的列数"_qs, 1, 100);
    b.Integer(u"布局"_qs, u"行数"_qs, paper.rows, u"纸张的行数"_qs, 1, 100);
    b.Length(u"间距"_qs, u"列间距"_qs, paper.columnGap, u"纸张的列间距（单位：毫米）"_qs);
    b.Length(u"间距"_qs, u"行间距"_qs, paper.rowGap, u"纸张的行间距（单位：毫米）"_qs);
    b.Length(u"边距"_qs, u"左边距"_qs, paper.leftMargin, u"纸张的左边距（单位：毫米）"_qs);
    b.Length(u"边距"_qs, u"右边距"_qs, paper.rightMargin, u"纸张的右边距（单位：毫米）"_qs);
    b.Length(u"边距"_qs, u"上边距"_qs, paper.topMargin, u"纸张的上边距（单位：毫米）"_qs);
    b.Length(u"边距"_qs, u"下边距"_qs, paper.bottomMargin, u"纸张的下边距（单位：毫米）"_qs);
    return page;
}

std::optional<PropertyPage> BuildElementPage(const DElement& e) {
    const int kind = static_cast<int>(e.GetKind());
    // Kinds outside 1..12 give no page at all.
    if (kind < 1 || kind > 12)
        return std::nullopt;
    PropertyPage page;
    page.elementId = e.GetId();
    page.kind = e.GetKind();
    {
        // The number and type rows carry data word 0; every row after them carries the element's
        // id.
        PageBuilder id(page, 0);
        id.Integer({}, u"编号"_qs, e.GetId(), u"选中元素编号"_qs).readOnly = true;
        id.Text({}, u"类型"_qs, e.GetTypeName(), u"选中元素类型"_qs).readOnly = true;
    }
    PageBuilder b(page, e.GetId());
    switch (e.GetKind()) {
    case ElementKind::Line:
        BuildLine(b, static_cast<const DLine&>(e));
        break;
    case ElementKind::Image:
        BuildImage(b, static_cast<const DImage&>(e));
        break;
    case ElementKind::SingleLineText:
    case ElementKind::MultiLineText:
        BuildText(b, static_cast<const DLabel&>(e));
        break;
    case ElementKind::Ellipse: {
        const auto& s = static_cast<const DEllipse&>(e);
        b.Length({}, u"厚度"_qs, s.penWidth, u"椭圆的边框厚度"_qs);
        b.Shape2D(s, u"椭圆"_qs);
        break;
    }
    case ElementKind::Diamond: {
        const auto& s = static_cast<const DDiamond&>(e);
        b.Length({}, u"厚度"_qs, s.penWidth, u"菱形的边框厚度"_qs);
        b.Shape2D(s, u"菱形"_qs);
        break;
    }
    case ElementKind::Box: {
        const auto& s = static_cast<const DBox&>(e);
        b.Length({}, u"厚度"_qs, s.penWidth, u"矩形的边框厚度"_qs);
        b.Length({}, u"圆角"_qs, s.cornerRadius, u"矩形的圆角半径"_qs);
        b.Shape2D(s, u"矩形"_qs);
        break;
    }
    case ElementKind::Table:
        BuildTable(b, static_cast<const DTable&>(e));
        break;
    case ElementKind::Barcode2D:
        BuildBarcode2D(b, static_cast<const DBarcode2D&>(e));
        break;
    case ElementKind::Barcode:
        BuildBarcode(b, static_cast<const DBarcode&>(e));
        break;
    case ElementKind::Path:
        BuildPath(b, static_cast<const DPath&>(e));
        break;
    case ElementKind::WordArt:
        BuildWordArt(b, static_cast<const DWordArt&>(e));
        break;
    // Kinds in range with no builder of their own still get a page, holding only the number and
    // type rows.
    default:
        break;
    }
    return page;
}

} // namespace vantrix
