// The widget-free pages of the properties grid: every row of the paper page and of the
// twelve element pages, and the formats of lengths, patterns and font heights.
#include "model/DBarcode.h"
#include "model/DImage.h"
#include "model/DLabel.h"
#include "model/DLine.h"
#include "model/DPaper.h"
#include "model/DPath.h"
#include "model/DShapes.h"
#include "model/DTable.h"
#include "model/DWordArt.h"
#include "shell/PropertyPage.h"

#include <gtest/gtest.h>

#include <memory>

using namespace vantrix;

namespace {

// One row as "group|name|kind|value|description|data|ro|options|spin|automatic".
std::string Describe(const PropertyRow& r) {
    // The order must follow PropertyKind's enumerators, because int(r.kind) indexes this array
    // directly, so a kind added without an entry here reads past its end.
    static const char* kinds[] = {"int", "len", "text", "colour", "font", "file", "style"};
    // The fields are joined with "|" in the order given above; a row that is not read-only and has
    // no options leaves empty fields, which is why the expected strings hold runs of bars such as
    // "|0||||".
    QString s = r.group + u'|' + r.name + u'|' + QString::fromLatin1(kinds[int(r.kind)]) + u'|' +
                FormatValue(r) + u'|' + r.description + u'|' + QString::number(r.data) + u'|' +
                (r.readOnly ? u"ro"_qs : QString()) + u'|' + r.options.join(u',') + u'|';
    // Only rows with a spin box get a range, for example the DPI row, which gives "50..10000".
    if (r.HasSpin())
        s += QStringLiteral("%1..%2").arg(r.spinMin).arg(r.spinMax);
    // This bar is written even when no range came before it, so the automatic-colour field keeps
    // its place on every row.
    s += u'|';
    // Only colour rows carry an automatic label and colour, written in hex with no padding: label
    // 默认 with 0xFFFFFF gives "默认=ffffff", and 无 with 0xFFFFFFFF gives "无=ffffffff".
    if (r.kind == PropertyKind::Colour)
        s += r.autoLabel + QStringLiteral("=%1").arg(r.autoColor, 0, 16);
    return s.toStdString();
}

// Gives one string per row in page order, so comparing vectors checks the order of the rows as
// well as their contents.
std::vector<std::string> Describe(const PropertyPage& page) {
    std::vector<std::string> out;
    for (const auto& r : page.rows)
        out.push_back(Describe(r));
    return out;
}

// These are the two read-only rows that start every element page. Their data field is 0, while the
// element's own rows carry the id.
std::vector<std::string> Ident(int id, const char* type) {
    return {"|编号|int|" + std::to_string(id) + "|选中元素编号|0|ro|||",
            std::string("|类型|text|") + type + "|选中元素类型|0|ro|||"};
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The id is set before the page is built because each row copies it into its data field.
// EXPECT_TRUE does not stop the test, so a missing page returns an empty vector, and the caller's
// comparison then fails as well.
std::vector<std::string> PageOf(DElement& e, int id) {
    e.SetId(id);
    const auto page = BuildElementPage(e);
    EXPECT_TRUE(page.has_value());
    return page ? Describe(*page) : std::vector<std::string>{};
}

TEST(PropertyFormats, LengthsPatternsAndFontHeights) {
    // Stored lengths are hundredths of a millimetre and are always shown with two decimals: 1234
    // gives 12.34, 20 gives 0.20, and -150 keeps its sign as -1.50.
    const std::pair<int, const char*> lengths[] = {
        {1234, "12.34"}, {0, "0.00"}, {-150, "-1.50"}, {5080, "50.80"}, {20, "0.20"}};
    for (auto [units, text] : lengths)
        EXPECT_EQ(FormatLength(UnitsToMillimetres(units)).toStdString(), text) << units;

    // Spaces around the number are accepted. A comma decimal, letters and an empty string all give
    // nullopt rather than 0.
    const std::pair<const char*, std::optional<float>> typed[] = {
        {"12.34", 12.34f},  {" 0.29 ", 0.29f},     {"-1.5", -1.5f}, {"abc", std::nullopt},
        {"", std::nullopt}, {"1,5", std::nullopt}, {"2.01", 2.01f}};
    for (auto [text, value] : typed)
        EXPECT_EQ(ParseLength(QString::fromUtf8(text)), value) << text;

    EXPECT_EQ(PatternName(7), u"墙纹"_qs);
    // A pattern of -1 is shown as 无, and the paper page below relies on this.
    EXPECT_EQ(PatternName(-1), u"无"_qs);
    EXPECT_EQ(PatternName(2), u"布纹"_qs);

    // A positive stored height is shown as a negative size and turned back again: 318 gives -9,
    // and -9 gives 318. Zero and heights that are already negative pass through unchanged.
    EXPECT_EQ(FontRowHeight(318), -9);
    EXPECT_EQ(FontHeightFromRow(-9), 318);
    EXPECT_EQ(FontRowHeight(0), 0);
    EXPECT_EQ(FontRowHeight(-12), -12);
}

TEST(PropertyPages, Paper) {
    DPaper paper;
    paper.dpi = 300;
    paper.backgroundColor = 0xFFFFFF;
    paper.backgroundPattern = 7;
    paper.labelWidth = 6000;
    paper.labelHeight = 4000;
    paper.columns = 2;
    paper.rows = 3;
    paper.columnGap = 150;
    paper.rowGap = 0;
    // The margins reuse the length samples from the format test, so a negative top margin must
    // come out as -1.50 on the page as well.
    paper.leftMargin = 1234;
    paper.rightMargin = 5;
    paper.topMargin = -150;
    paper.bottomMargin = 5080;
    const PropertyPage page = BuildPaperPage(paper);
    // The read-only type row and the ungrouped rows come first; grouped rows follow in the order
    // 尺寸, 布局, 间距, 边距.
    const std::vector<std::string> expected = {
        "|元素|text|纸张|选中元素类型|0|ro|||",
        "|DPI|int|300|指定打印机的DPI|0|||50..10000|",
        "|背景颜色|colour|默认|指定纸张的背景颜色|0||||默认=ffffff",
        "|底纹|text|墙纹|其中之一: “无”、“箱纹”、“布纹”或“墙纹”|0||无,箱纹,布纹,墙纹||",
        "尺寸|宽度|len|60.00|纸张的宽度（单位：毫米）|0||||",
        "尺寸|高度|len|40.00|纸张的高度（单位：毫米）|0||||",
        "布局|列数|int|2|纸张的列数|0|||1..100|",
        "布局|行数|int|3|纸张的行数|0|||1..100|",
        "间距|列间距|len|1.50|纸张的列间距（单位：毫米）|0||||",
        "间距|行间距|len|0.00|纸张的行间距（单位：毫米）|0||||",
        "边距|左边距|len|12.34|纸张的左边距（单位：毫米）|0||||",
        "边距|右边距|len|0.05|纸张的右边距（单位：毫米）|0||||",
        "边距|上边距|len|-1.50|纸张的上边距（单位：毫米）|0||||",
        "边距|下边距|len|50.80|纸张的下边距（单位：毫米）|0||||",
    };
    EXPECT_EQ(Describe(page), expected);
    // Groups lists each non-empty group once, in row order, and leaves out the rows that have no
    // group.
    EXPECT_EQ(page.Groups(), (QStringList{u"尺寸"_qs, u"布局"_qs, u"间距"_qs, u"边距"_qs}));
    // GroupText joins the values of a group's rows with ", ", here width 60.00 and height 40.00.
    EXPECT_EQ(page.GroupText(u"尺寸"_qs), u"60.00, 40.00"_qs);
    // The page is built again after the field changes, which shows that rows copy the value at
    // build time.
    paper.backgroundPattern = -1;
    EXPECT_EQ(BuildPaperPage(paper).Find(u"底纹"_qs)->value.toString(), u"无"_qs);
}

TEST(PropertyPages, LinesShapesTablesIcons) {
    DPaper paper;
    // The endpoints (1000,500) and (3000,500) give X1 10.00, Y1 5.00, X2 30.00 and Y2 5.00.
    DLine line(&paper, QPoint(1000, 500), QPoint(3000, 500));
    // The low byte is red, so 0x0000FF is shown as RGB(255, 0, 0). The automatic colour 0 is
    // labelled 默认.
    line.lineColor = 0x0000FF;
    EXPECT_EQ(PageOf(line, 4),
              Join(Ident(4, "直线"), {"|厚度|len|0.20|直线的厚度|4||||",
                                      "|颜色|colour|RGB(255, 0, 0)|直线的颜色|4||||默认=0",
                                      "位置|X1|len|10.00|直线起点相对于纸张左边的偏移量|4||||",
                                      "位置|Y1|len|5.00|直线起点相对于纸张上边的偏移量|4||||",
                                      "位置|X2|len|30.00|直线终点相对于纸张左边的偏移量|4||||",
                                      "位置|Y2|len|5.00|直线终点相对于纸张上边的偏移量|4||||"}));

    // Ellipse and diamond share their rows; only the name in the descriptions differs.
    auto shapeRows = [](int id, const std::string& what) {
        // The suffix holds the id as data, empty read-only, option and spin fields, and then the
        // place for the automatic colour.
        const std::string d = "|" + std::to_string(id) + "||||";
        return std::vector<std::string>{
            "|厚度|len|0.20|" + what + "的边框厚度" + d,
            "颜色|边框颜色|colour|默认|" + what + "的边框颜色" + d + "默认=0",
            "颜色|填充颜色|colour|无|" + what + "的填充颜色" + d + "无=ffffffff",
            "位置|X|len|1.00|" + what + "左上角相对于纸张左边的偏移量" + d,
            "位置|Y|len|2.00|" + what + "左上角相对于纸张上边的偏移量" + d,
            "大小|宽度|len|30.00|" + what + "的宽度" + d,
            "大小|高度|len|10.00|" + what + "的高度" + d};
    };
    // The corners (100,200) and (3100,1200) give X 1.00, Y 2.00, width 30.00 and height 10.00.
    DEllipse ellipse(&paper, QPoint(100, 200), QPoint(3100, 1200));
    EXPECT_EQ(PageOf(ellipse, 5), Join(Ident(5, "椭圆"), shapeRows(5, "椭圆")));
    DDiamond diamond(&paper, QPoint(100, 200), QPoint(3100, 1200));
    EXPECT_EQ(PageOf(diamond, 6), Join(Ident(6, "菱形"), shapeRows(6, "菱形")));

    // Unlike the ellipse and diamond, the box adds a corner-radius row: 300 is shown as 3.00. Its
    // fill 0x00FF00 gives RGB(0, 255, 0).
    DBox box(&paper, QPoint(0, 0), QPoint(4000, 2000));
    box.cornerRadius = 300;
    box.fillColor = 0x00FF00;
    EXPECT_EQ(
        PageOf(box, 7),
        Join(Ident(7, "矩形"),
             {"|厚度|len|0.20|矩形的边框厚度|7||||", "|圆角|len|3.00|矩形的圆角半径|7||||",
              "颜色|边框颜色|colour|默认|矩形的边框颜色|7||||默认=0",
              "颜色|填充颜色|colour|RGB(0, 255, 0)|矩形的填充颜色|7||||无=ffffffff",
              "位置|X|len|0.00|矩形左上角相对于纸张左边的偏移量|7||||",
              "位置|Y|len|0.00|矩形左上角相对于纸张上边的偏移量|7||||",
              "大小|宽度|len|40.00|矩形的宽度|7||||", "大小|高度|len|20.00|矩形的高度|7||||"}));

    // The page shows 3 columns and 2 rows, both read-only, and the position 2200,4200 gives 22.00
    // and 42.00.
    DTable table(&paper, QPoint(2200, 4200), 2, 3, 700, 500, 10, 0, -1, 0);
    const auto tableRows = PageOf(table, 8);
    EXPECT_EQ(tableRows, Join(Ident(8, "表格"),
                              {"|列数|int|3|表格的列数|8|ro|||", "|行数|int|2|表格的行数|8|ro|||",
                               "|厚度|len|0.10|表格的边框厚度|8||||",
                               "|颜色|colour|默认|表格的边框颜色|8||||默认=0",
                               "位置|X|len|22.00|表格左上角相对于纸张左边的偏移量|8||||",
                               "位置|Y|len|42.00|表格左上角相对于纸张上边的偏移量|8||||"}));

    // An empty point list is enough for the page; the path page has no thickness row, only
    // colours, position and size.
    auto points = std::make_shared<PathPointList>();
    DPath path(&paper, QPoint(500, 600), points, 1000, 1200);
    EXPECT_EQ(PageOf(path, 9),
              Join(Ident(9, "图标"), {"颜色|填充颜色|colour|默认|图标的填充颜色|9||||默认=0",
                                      "颜色|背景颜色|colour|无|图标的背景颜色|9||||无=ffffffff",
                                      "位置|X|len|5.00|图标左上角相对于纸张左边的偏移量|9||||",
                                      "位置|Y|len|6.00|图标左上角相对于纸张上边的偏移量|9||||",
                                      "大小|宽度|len|10.00|图标的宽度|9||||",
                                      "大小|高度|len|12.00|图标的高度|9||||"}));
}

TEST(PropertyPages, TextsImagesCodesWordArt) {
    DPaper paper;
    // The font row shows face and size 宋体, 9 from the stored height 318, although no face is set
    // on either label.
    auto textRows = [](int id) {
        const std::string d = "|" + std::to_string(id) + "||||";
        return std::vector<std::string>{"|数据件|text||数据件的名称" + d,
                                        "|内容|text|Hello|文本的内容" + d,
                                        "|字体|font|宋体, 9|文本的字体" + d,
                                        "颜色|字体颜色|colour|默认|文本的字体颜色" + d + "默认=0",
                                        "颜色|背景颜色|colour|无|文本的背景颜色" + d +
                                            "无=ffffffff",
                                        "位置|X|len|1.00|文本左上角相对于纸张左边的偏移量" + d,
                                        "位置|Y|len|2.00|文本左上角相对于纸张上边的偏移量" + d,
                                        "大小|宽度|len|30.00|文本的宽度" + d,
                                        "大小|高度|len|5.00|文本的高度" + d};
    };
    DLabelSingleline single(&paper);
    DLabelMultiline multi(&paper);
    // Both label kinds are given the same geometry through the base pointer, so their pages differ
    // only in id.
    for (DLabel* t : {static_cast<DLabel*>(&single), static_cast<DLabel*>(&multi)}) {
        t->x = 100;
        t->y = 200;
        t->width = 3000;
        t->height = 500;
        t->text = u"Hello"_qs;
        t->font.lfHeight = 318;
    }
    EXPECT_EQ(PageOf(single, 3), Join(Ident(3, "文本"), textRows(3)));
    EXPECT_EQ(PageOf(multi, 4), Join(Ident(4, "文本"), textRows(4)));
    // The row's font holds the converted height -9, not the stored 318.
    EXPECT_EQ(BuildElementPage(single)->Find(u"字体"_qs)->font.lfHeight, -9);

    DImage image(&paper, QPoint(500, 4200));
    image.width = 1500;
    image.height = 1100;
    image.dataFieldName = u"照片"_qs;
    EXPECT_EQ(
        PageOf(image, 2),
        Join(Ident(2, "图片"),
             {"|数据件|text|照片|数据件的名称|2||||", "|图标|file||选择本地图标|2||||",
              "位置|X|len|5.00|图片左上角相对于纸张左边的偏移量|2||||",
              "位置|Y|len|42.00|图片左上角相对于纸张上边的偏移量|2||||",
              "大小|宽度|len|15.00|图片的宽度|2||||", "大小|高度|len|11.00|图片的高度|2||||"}));
    // The file row also carries the dialog's filter and default suffix, which do not appear in the
    // described string.
    const PropertyRow* file = BuildElementPage(image)->Find(u"图标"_qs);
    EXPECT_EQ(file->fileFilter, u"图标文件 (*.bmp *.jpg *.jpeg *.png *.gif);;所有文件 (*.*)"_qs);
    EXPECT_EQ(file->defaultSuffix, u"bmp"_qs);

    DBarcode2D code(&paper);
    code.symbology = u"QR Code"_qs;
    code.text = u"QVR"_qs;
    code.moduleWidth = 4;
    code.x = 8000;
    code.y = 4200;
    EXPECT_EQ(
        PageOf(code, 8),
        Join(Ident(8, "二维码"),
             {"|码字|text|QR Code|二维码的类型|8|ro|||", "|数据件|text||数据件的名称|8||||",
              "|文字|text|QVR|二维码的文字|8||||", "|放大因子|int|4|二维码的放大因子|8|||1..100|",
              "位置|X|len|80.00|二维码左上角相对于纸张左边的偏移量|8||||",
              "位置|Y|len|42.00|二维码左上角相对于纸张上边的偏移量|8||||"}));
    // The row shown as 放大因子 uses a different name, X方向放大因子, for the canvas.
    EXPECT_EQ(BuildElementPage(code)->Find(u"放大因子"_qs)->CanvasName(), u"X方向放大因子"_qs);

    DBarcode barcode(&paper);
    barcode.symbology = u"Code 128"_qs;
    barcode.text = u"QVR123"_qs;
    barcode.narrowBarWidth = 2;
    barcode.barHeight = 1000;
    barcode.x = 4500;
    barcode.y = 4200;
    EXPECT_EQ(PageOf(barcode, 9),
              Join(Ident(9, "一维码"),
                   {"|码字|text|Code 128|一维码的类型|9|ro|||", "|数据件|text||数据件的名称|9||||",
                    "|文字|text|QVR123|一维码的文字|9||||",
                    "|窄条宽度|int|2|一维码的窄条宽度|9|||1..100|",
                    "|符号高度|len|10.00|一维码的符号高度|9||||",
                    "|字体|font|Arial, 9|文本的字体|9|ro|||",
                    "位置|X|len|45.00|一维码左上角相对于纸张左边的偏移量|9||||",
                    "位置|Y|len|42.00|一维码左上角相对于纸张上边的偏移量|9||||"}));
    // The 文字 row's canvas name is 内容.
    EXPECT_EQ(BuildElementPage(barcode)->Find(u"文字"_qs)->CanvasName(), u"内容"_qs);
    // The size factor is shown as it is stored, not converted from a length.
    EXPECT_EQ(BuildElementPage(barcode)->Find(u"字体"_qs)->font.lfHeight, 9);

    DWordArt art(&paper);
    art.x = 2200;
    art.y = 5600;
    art.width = 4000;
    art.height = 1200;
    // Style 6 is shown by the style row as 向上弧形.
    art.warpStyle = 6;
    art.text = u"WordArt"_qs;
    art.font.lfHeight = 318;
    art.font.setFaceName(u"宋体");
    // The boolean is shown as one of two option texts, 否 or 是, rather than as a check box.
    art.hollow = true;
    art.arcAngle = 20;
    // The outline width is shown as a length: 10 gives 0.10.
    art.outlineWidth = 10;
    EXPECT_EQ(PageOf(art, 12), Join(Ident(12, "艺术字"),
                                    {"|样式|style|向上弧形|艺术字样式|12||||",
                                     "|内容|text|WordArt|艺术字的内容|12||||",
                                     "|字体|font|宋体, 9|艺术字的字体|12||||",
                                     "|颜色|colour|默认|艺术字的字体颜色|12||||默认=0",
                                     "|角度|int|20|单个文字圆弧角度|12|||1..100|",
                                     "|空心|text|是|其中之一: “否”、“是”|12||否,是||",
                                     "|厚度|len|0.10|艺术字的边框厚度|12||||",
                                     "位置|X|len|22.00|艺术字左上角相对于纸张左边的偏移量|12||||",
                                     "位置|Y|len|56.00|艺术字左上角相对于纸张上边的偏移量|12||||",
                                     "大小|宽度|len|40.00|艺术字的宽度|12||||",
                                     "大小|高度|len|12.00|艺术字的高度|12||||"}));
    art.hollow = false;
    EXPECT_EQ(BuildElementPage(art)->Find(u"空心"_qs)->value.toString(), u"否"_qs);

    DSelect band(&paper, QPoint(0, 0), QPoint(10, 10));
    // BuildElementPage returns an empty optional for a selection band rather than a page with no
    // rows.
    EXPECT_FALSE(BuildElementPage(band).has_value()) << "kind 0 has no page";
}

} // namespace
