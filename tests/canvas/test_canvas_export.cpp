// The label picture (sizes read back by Python, codes read back by zxing), the bindings and
// the JSON the rest of the designer takes from the canvas.
#include "CanvasCommandSupport.h"
#include "tests/common/TestSupport.h"
#include "tests/common/ZxingOracle.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <json/value.h>

using namespace vantrix;
using canvastest::CommandFixture;
using testsupport::runProcess;

namespace {

// Renders the canvas through RenderToImage and wraps the bytes for QImage and the Python check. A
// failed render is recorded as a non-fatal expectation, so the test goes on with whatever bytes
// came back.
QByteArray Render(UIBaseCanvas& c) {
    std::vector<char> out;
    EXPECT_TRUE(c.RenderToImage(out));
    return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

// Width, height, bit depth and colour type of each PNG from its IHDR, read by Python's
// standard library alone (one run for all).
QStringList PythonPngSizes(const QList<QByteArray>& pngs) {
    // The temporary directory and its PNG files last only until this function returns. runProcess
    // is called inside that scope so that Python can still open the files.
    QTemporaryDir dir;
    // The script checks the 8-byte PNG signature, that the first chunk is IHDR, and that chunk's
    // CRC over its type and data. It then prints "w h bits colour" for each file, one line per
    // argument, in argument order.
    QStringList args{QStringLiteral("-c"),
                     QStringLiteral("import sys,struct,zlib\n"
                                    "for p in sys.argv[1:]:\n"
                                    "  d=open(p,'rb').read()\n"
                                    "  assert d[:8]==b'\\x89PNG\\r\\n\\x1a\\n'\n"
                                    "  n,t=struct.unpack('>I4s',d[8:16]); assert t==b'IHDR'\n"
                                    "  w,h,bits,colour=struct.unpack('>IIBB',d[16:26])\n"
                                    "  assert zlib.crc32(d[12:16+n])==struct.unpack('>I',"
                                    "d[16+n:20+n])[0]\n"
                                    "  print(w,h,bits,colour)")};
    // Files are named by their index and appended to args in the same order, so the Nth output
    // line belongs to pngs[N].
    for (int i = 0; i < pngs.size(); ++i) {
        const QString path = dir.filePath(QString::number(i) + QStringLiteral(".png"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pngs[i]);
        args << path;
    }
    const auto r = runProcess(QStringLiteral("python3"), args);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Trimming drops the final newline before the split, so the list holds exactly one string per
    // PNG and can be compared to the expected list as a whole.
    return QString::fromUtf8(r.out).trimmed().split(u'\n');
}

// Sizes, layouts and the pixels that must stay transparent or grey.
TEST(CanvasExport, PictureSizesAndCorners) {
    // Paper layout values are in canvas units, where MulDiv(units, dpi, 2540) gives pixels. At 203
    // DPI a 6500 x 4500 label is 519 x 360 px, and a 200-unit column gap is 16 px, so two columns
    // are 519 + 16 + 519 = 1054.
    struct Case {
        int columns, rows, columnGap, rowGap, margin;
        const char* size; // "w h bits colour type" as Python reads it; 6 = RGBA
    } cases[] = {
        {1, 1, 0, 0, 0, "519 360 8 6"},   {2, 1, 200, 0, 0, "1054 360 8 6"},
        {1, 2, 0, 100, 0, "519 728 8 6"}, // 1 mm = 8 px at 203 DPI
        {1, 1, 0, 0, 1, "519 360 8 6"},   // 1 unit of margin is 0 px
        {1, 1, 0, 0, 500, "599 440 8 6"},
    };
    QList<QByteArray> pngs;
    QStringList expected;
    for (const Case& c : cases) {
        CommandFixture f(6500, 4500, 203);
        f.c().paper.columns = c.columns;
        f.c().paper.rows = c.rows;
        f.c().paper.columnGap = c.columnGap;
        f.c().paper.rowGap = c.rowGap;
        f.c().paper.leftMargin = f.c().paper.rightMargin = c.margin;
        f.c().paper.topMargin = f.c().paper.bottomMargin = c.margin;
        // Read back through ARGB32, this background is expected as opaque 0xFFFFFF00 inside the
        // label.
        f.c().paper.backgroundColor = 0x00FFFF; // yellow
        const QByteArray png = Render(f.c());
        pngs << png;
        expected << QString::fromLatin1(c.size);
        const QImage image = QImage::fromData(png).convertToFormat(QImage::Format_ARGB32);
        // The margin converted to pixels: 500 units gives 40 px, so the 599 x 440 size is 519 + 2
        // x 40 by 360 + 2 x 40. One unit rounds to 0 px. The probe point sits 200 px inside the
        // label whichever margin applies.
        const int left = c.margin >= 1 ? MulDiv(c.margin, 203, 2540) : 0;
        EXPECT_EQ(image.pixel(left + 200, left + 200), 0xFFFFFF00u) << c.size;
        if (c.columns > 1) {
            // x = 527 lies in the 16-pixel gap (519 to 534) between the first and second label,
            // where nothing is painted.
            EXPECT_EQ(image.pixel(519 + 8, 100), 0x00FFFFFFu) << "the gap stays transparent white";
        }
        if (c.margin > 100) {
            // With a 40-pixel margin, pixel (1, 1) lies outside every label.
            EXPECT_EQ(image.pixel(1, 1), 0x00FFFFFFu);
        }
        if (c.margin == 0) {
            EXPECT_EQ(image.pixel(0, 0), 0xFF000000u) << "the black border";
        }
    }

    EXPECT_EQ(PythonPngSizes(pngs), expected);

    CommandFixture f(6500, 4500, 203);
    // With a 500-unit corner radius, the corner pixels of the 519 x 360 picture fall outside the
    // rounded outline and come out opaque grey. The centre stays opaque white.
    f.c().paper.cornerRadius = 500;
    const QImage rounded = QImage::fromData(Render(f.c())).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(rounded.pixel(0, 0), 0xFFC0C0C0u);
    EXPECT_EQ(rounded.pixel(518, 359), 0xFFC0C0C0u);
    EXPECT_EQ(rounded.pixel(259, 180), 0xFFFFFFFFu);
}

// A Code 128 near the top left and a QR code near the bottom right of each label, on a 2 x 2
// sheet. Every cell must decode to the same two texts.
TEST(CanvasExport, CodesDecodeInEveryCell) {
    CommandFixture f(6500, 4500, 203);
    DPaper* p = &f.c().paper;
    auto* barcode = f.Add(std::make_unique<DBarcode>(p));
    barcode->x = 300;
    barcode->y = 300;
    barcode->SetProperties(QStringLiteral("QVR-2026"), QStringLiteral("Code 128"), 3, 1500, 1, 2.0f,
                           false, true, false, false, false, nullptr);
    auto* code = f.Add(std::make_unique<DBarcode2D>(p));
    code->x = 3800;
    code->y = 2300;
    code->SetProperties(QStringLiteral("标签 QR"), QStringLiteral("QR Code"), 5, 5, 0, -1, 1, true);
    p->columns = 2;
    p->rows = 2;
    p->columnGap = 300;
    p->rowGap = 300;
    const QImage sheet = QImage::fromData(Render(f.c()));
    ASSERT_FALSE(sheet.isNull());
    // 300 units at 203 DPI is 23.97 px, taken as 24. Each cell therefore starts at col x 543, row
    // x 384.
    const int gap = MulDiv(300, 203, 2540);
    for (int col = 0; col < 2; ++col)
        for (int row = 0; row < 2; ++row) {
            QImage cell = sheet.copy(col * (519 + gap), row * (360 + gap), 519, 360);
            // The cell is painted onto opaque white so that transparent pixels read as background
            // when decoded.
            QImage flat(cell.size(), QImage::Format_RGB32);
            flat.fill(Qt::white);
            QPainter(&flat).drawImage(0, 0, cell);
            // The linear code is searched in the top 175 rows. The QR code is searched in the
            // lower right block, which holds its origin at 3800 x 203 / 2540 = 303.7 px and 2300 x
            // 203 / 2540 = 183.8 px.
            const auto linear = testsupport::DecodeImage(flat.copy(0, 0, 519, 175), "Code128");
            EXPECT_TRUE(linear.ok) << col << row;
            EXPECT_EQ(linear.text, "QVR-2026");
            const auto qr = testsupport::DecodeImage(flat.copy(250, 175, 269, 185), "QRCode");
            EXPECT_TRUE(qr.ok) << col << row;
            EXPECT_EQ(qr.text, "标签 QR");
        }
}

// A width of 2e9 units would be about 160 million pixels at 203 DPI. RenderToImage must return
// false and leave the caller's buffer as it was, here the single 'x'.
TEST(CanvasExport, RefusesAPictureTooLargeToAllocate) {
    CommandFixture f(6500, 4500, 203);
    f.c().paper.labelWidth = 2000000000; // 20 km
    std::vector<char> out{'x'};
    EXPECT_FALSE(f.c().RenderToImage(out));
    EXPECT_EQ(out, std::vector<char>{'x'});
    f.c().paper.labelWidth = 6500;
    // A normal label repeated 1000 x 1000 times is just as impossible to allocate, so the same
    // refusal comes from the grid rather than from one label.
    f.c().paper.columns = 1000;
    f.c().paper.rows = 1000;
    EXPECT_FALSE(f.c().RenderToImage(out));
}

// A label with two texts bound to one field, a barcode, a picture and an unbound text.
void AddBoundLabel(CommandFixture& f) {
    // Ids are given in call order, so the element order is: bound keyword text, picture, second
    // text on the same field, barcode, unbound text. The barcode text holds a quote and a
    // backslash so that JSON escaping is exercised.
    DPaper* p = &f.c().paper;
    f.AddText(0, 0, QStringLiteral("张三"), QStringLiteral("姓名"))->keyword = true;
    auto* image = f.Add(std::make_unique<DImage>(p, QPoint(0, 0)));
    image->dataFieldName = QStringLiteral("照片");
    f.AddText(0, 0, QStringLiteral("李四"), QStringLiteral("姓名"));
    auto* barcode = f.Add(std::make_unique<DBarcode>(p));
    barcode->dataFieldName = QStringLiteral("编号");
    barcode->text = QStringLiteral("A\"1\\");
    f.AddText(0, 0, QStringLiteral("不绑定"));
}

TEST(CanvasExport, BindingsAndFieldNames) {
    CommandFixture f;
    // The pre-filled entry shows that CollectDataBindings replaces the list rather than appending
    // to it.
    DataBindingList items{{99, 1, false, QStringLiteral("old")}};
    f.c().CollectDataBindings(items);
    EXPECT_TRUE(items.empty());
    QString json;
    f.c().GetBoundFieldNamesJson(json);
    EXPECT_EQ(json, QStringLiteral("[]\n")) << "no elements: not even the copies member";

    AddBoundLabel(f);
    f.c().CollectDataBindings(items);
    // The unbound text yields no entry. Entries follow element id order, which is why index 3 is
    // the barcode and not the unbound text.
    ASSERT_EQ(items.size(), 4u);
    // elements is ordered by id, so begin() is the first text added by AddBoundLabel.
    const int first = f.c().elements.begin()->first;
    EXPECT_EQ(items[0].elementId, first);
    EXPECT_EQ(items[0].kind, kBindText);
    EXPECT_TRUE(items[0].keyword);
    EXPECT_EQ(items[1].kind, kBindImage);
    EXPECT_FALSE(items[1].keyword);
    EXPECT_EQ(items[3].kind, kBindBarcode1D);
    EXPECT_EQ(items[3].fieldName, QStringLiteral("编号"));

    f.c().GetBoundFieldNamesJson(json);
    // Compared as UTF-8 bytes, which fixes the writer's spacing and escaping exactly. The field
    // shared by two texts appears once. The final dollar-wrapped entry appears only when elements
    // exist, as the empty case above shows.
    EXPECT_EQ(json.toUtf8(),
              QByteArray("[ \"\xE5\xA7\x93\xE5\x90\x8D\", \"\xE7\x85\xA7\xE7\x89\x87\", "
                         "\"\xE7\xBC\x96\xE5\x8F\xB7\", \"$\xE6\x89\x93\xE5\x8D\xB0\xE4\xBB\xBD"
                         "\xE6\x95\xB0$\" ]\n"));
    // DialogFieldNames gives the same field names in the same order, without the dollar-wrapped
    // entry.
    EXPECT_EQ(f.c().DialogFieldNames(), (QStringList{QStringLiteral("姓名"), QStringLiteral("照片"),
                                                     QStringLiteral("编号")}));
}

TEST(CanvasExport, SamplePrintDataIsOnePageOfRecords) {
    CommandFixture f;
    AddBoundLabel(f);
    f.c().paper.columns = 3;
    f.c().paper.rows = 2;
    std::string data;
    // One record is built per label on the sheet, so a 3 x 2 layout must give 6 records.
    f.c().BuildSamplePrintData(data);
    // Python parses the JSON as UTF-8 and asserts that all records are equal. It prints the count
    // and the first record with ASCII escapes and sorted keys, so the comparison depends on
    // neither key order nor the terminal's encoding.
    const auto r = runProcess(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import sys,json\n"
                        "a=json.loads(sys.stdin.buffer.read().decode('utf-8'))\n"
                        "assert all(x==a[0] for x in a)\n"
                        "print(len(a), json.dumps(a[0], ensure_ascii=True, sort_keys=True))")},
        QByteArray::fromStdString(data));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The highest id wins for a shared field; the picture is left out.
    EXPECT_EQ(r.out.trimmed(),
              QByteArray(R"(6 {"\u59d3\u540d": "\u674e\u56db", "\u7f16\u53f7": "A\"1\\"})"));

    // With a 1 x 1 layout and no elements, the data is still a one-element array holding an empty
    // record.
    f.c().paper.columns = 1;
    f.c().paper.rows = 1;
    f.c().elements.clear();
    f.c().BuildSamplePrintData(data);
    EXPECT_EQ(data, "[ {} ]\n");
}

} // namespace
