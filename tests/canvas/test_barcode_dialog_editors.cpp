// The barcode property editors: previews read back by zxing or against the standards'
// tables, the enabling of the controls, the values handed back, and the content edit.
#include "barcode/BarcodeFrontEnd.h"
#include "canvas/dialogs/Barcode2DEditor.h"
#include "canvas/dialogs/BarcodeEdit.h"
#include "canvas/dialogs/BarcodeEditor.h"
#include "canvas/dialogs/FloatEdit.h"
#include "tests/canvas/test_dialog_support.h"
#include "tests/common/ZxingOracle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QSet>
#include <QSpinBox>
#include <map>

using namespace vantrix;
using namespace testsupport;

namespace {

QImage ShownPreview(QDialog& dialog) {
    return Control<QLabel>(&dialog, "14104")->pixmap().toImage();
}

// The colours of an image: black bars on the dialog grey, nothing blended.
QSet<QRgb> Colours(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return colours;
}

void Choose(QDialog& dialog, const QString& symbology) {
    auto* list = Control<QListWidget>(&dialog, "13209");
    const auto items = list->findItems(symbology, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << symbology.toStdString();
    list->setCurrentItem(items.front());
}

QWidget* Page(QDialog& dialog, const char* id) {
    return Control<QWidget>(&dialog, id);
}

template <class T> T* On(QDialog& dialog, const char* page, const char* id) {
    return Control<T>(Page(dialog, page), id);
}

// The runs of one pixel row from the first dark pixel to the last: dark, light, dark ...
std::vector<int> DarkRuns(const QImage& image, int y, std::vector<int>* starts = nullptr) {
    std::vector<int> runs;
    bool dark = true;
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        if (qGray(image.pixel(x, y)) < 64) {
            if (first < 0)
                first = x;
            last = x;
        }
    for (int x = first; first >= 0 && x <= last; ++x) {
        const bool d = qGray(image.pixel(x, y)) < 64;
        if (runs.empty() || d != dark) {
            runs.push_back(0);
            dark = d;
            if (starts)
                starts->push_back(x);
        }
        ++runs.back();
    }
    return runs;
}

// Runs in units of the narrowest run, as a module string ("1" dark, "0" light).
QString RunsToModules(const std::vector<int>& runs) {
    if (runs.empty())
        return {};
    const int unit = *std::min_element(runs.begin(), runs.end());
    QString modules;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i] % unit, 0) << "run " << i;
        modules += QString(runs[i] / unit, i % 2 == 0 ? u'1' : u'0');
    }
    return modules;
}

// Element notation (alternating bar, space; 1 wide) with wide = two modules.
QString Elements(const QString& elements, bool startWithBar = true) {
    QString m;
    for (int i = 0; i < elements.size(); ++i)
        m += QString(elements[i] == u'1' ? 2 : 1, (i % 2 == 0) == startWithBar ? u'1' : u'0');
    return m;
}

} // namespace

TEST(BarcodeEditorPreview, ZxingReadsEverySampleItDecodes) {
    // Samples from the front end; the check characters worked out by hand.
    struct Case {
        const char* symbology;
        const char* format;
        std::string expected;
    };
    const Case cases[] = {
        {"Codabar", "Codabar", "123"},
        // 0+1+2+3+4+5+6 = 21 -> 'L'.
        {"Code 39", "Code39", "0123456L"},
        {"Code 39 Extended", "Code39", "0123456L"},
        {"Code 93", "Code93", "123456"},
        {"Code 93 Extended", "Code93", "123456"},
        {"Code 128", "Code128", "123456"},
        {"Code 128 A", "Code128", "123456"},
        {"Code 128 B", "Code128", "123456"},
        {"Code 128 C", "Code128", "123456"},
        // 7*3+6+5*3+4+3*3+2+1*3 = 60 -> 0.
        {"EAN 8", "EAN-8", "12345670"},
        {"EAN 13", "EAN-13", "1234567890128"},
        {"UPC A", "UPC-A", "012345678905"},
        {"UPC E", "UPC-E", "01234565"},
        // Six digits and their check digit make an odd count: the encoder draws pairs only,
        // so the check digit is left out.
        {"Interleaved 2 of 5", "ITF", "123456"},
    };
    for (const Case& c : cases)
        for (float ratio : {2.0f, 3.0f}) {
            SCOPED_TRACE(testing::Message() << c.symbology << " ratio " << ratio);
            BarcodeEditorValues values;
            values.symbology = c.symbology;
            values.ratio = ratio;
            values.dpi = 300;
            CBarcodeEditor editor(values);
            const QImage shown = ShownPreview(editor);
            ASSERT_FALSE(shown.isNull());
            EXPECT_EQ(Colours(shown), (QSet<QRgb>{0xFF000000u, 0xFFD4D0C8u}));
            const Decoded d = DecodeImage(shown, c.format, 20);
            ASSERT_TRUE(d.ok);
            EXPECT_EQ(d.text, c.expected);
        }
}

TEST(BarcodeEditorPreview, UndecodedSymbologiesMatchTheStandardTables) {
    // Code 11 "0123456": C from the right, weights 1..7: 6+10+12+12+10+6+0 = 56 -> 1; no K
    // below ten characters. Wide = two modules, a narrow space between characters.
    const std::map<QChar, QString> code11 = {{'0', "00001"}, {'1', "10001"}, {'2', "01001"},
                                             {'3', "11000"}, {'4', "00101"}, {'5', "10100"},
                                             {'6', "01100"}, {'-', "00100"}};
    QString c11;
    for (const QString& e : {QString("00110"), QString("0"), QString("1"), QString("2"),
                             QString("3"), QString("4"), QString("5"), QString("6"), QString("1")})
        c11 += Elements(e.size() == 5 ? e : code11.at(e[0])) + "0";
    c11 += Elements("00110");
    // MSI "123456": 246 * 2 = 492 -> 4+9+2 = 15, + 1+3+5 = 24 -> check 6; BCD, 1 = "110".
    QString msi = "110";
    for (int d : {1, 2, 3, 4, 5, 6, 6})
        for (int bit = 3; bit >= 0; --bit)
            msi += (d >> bit) & 1 ? "110" : "100";
    msi += "1001";
    // Standard 2 of 5 "123456": weights 3, 1 from the left: 39 -> check 1; each digit five
    // bars (1 wide) with narrow spaces; start wide wide narrow, stop wide narrow wide.
    const char* const twoOfFive[] = {"00110", "10001", "01001", "11000", "00101",
                                     "10100", "01100", "00011", "10010", "01010"};
    QString s25 = Elements("101000");
    for (int d : {1, 2, 3, 4, 5, 6, 1})
        for (QChar flag : QString(twoOfFive[d]))
            s25 += Elements(QString(flag) + "0");
    s25 += Elements("10001");
    const std::pair<const char*, QString> cases[] = {
        {"Code 11", c11}, {"Plessey", msi}, {"Standard 2 of 5", s25}};
    for (const auto& [symbology, modules] : cases) {
        SCOPED_TRACE(symbology);
        BarcodeEditorValues values;
        values.symbology = symbology;
        values.narrowBarWidth = 1;
        CBarcodeEditor editor(values);
        const QImage shown = ShownPreview(editor);
        ASSERT_FALSE(shown.isNull());
        EXPECT_EQ(RunsToModules(DarkRuns(shown, 1)), modules);
    }

    // Postnet "123456", check 9 (sum 21): frame bars, five bars a digit, 1 = tall.
    const char* const postnet[] = {"11000", "00011", "00101", "00110", "01001",
                                   "01010", "01100", "10001", "10010", "10100"};
    QString tall = "1";
    for (int d : {1, 2, 3, 4, 5, 6, 9})
        tall += postnet[d];
    tall += "1";
    BarcodeEditorValues values;
    values.symbology = "Postnet";
    CBarcodeEditor editor(values);
    const QImage shown = ShownPreview(editor);
    ASSERT_FALSE(shown.isNull());
    std::vector<int> starts;
    const std::vector<int> bottom = DarkRuns(shown, shown.height() - 1, &starts);
    ASSERT_EQ(bottom.size(), 2 * tall.size() - 1);
    QString seen;
    for (std::size_t i = 0; i < bottom.size(); i += 2)
        seen += qGray(shown.pixel(starts[i], 0)) < 64 ? '1' : '0';
    EXPECT_EQ(seen, tall);
}

TEST(BarcodeEditorPreview, WholeFactorAndEmptyDrawings) {
    QPainterPath path;
    path.addRect(0, 0, 10, 5);
    const QImage twice = BarcodePreviewImage(path, QSize(10, 5), QSize(25, 100));
    EXPECT_EQ(twice.size(), QSize(20, 10));
    EXPECT_EQ(twice.pixel(19, 9), 0xFF000000u);
    EXPECT_TRUE(BarcodePreviewImage(path, QSize(10, 5), QSize(9, 100)).isNull());
    EXPECT_TRUE(BarcodePreviewImage(path, QSize(10, 0), QSize(100, 100)).isNull());
    EXPECT_TRUE(BarcodePreviewImage(path, QSize(0, 5), QSize(100, 100)).isNull());

    // A bar height of 0.00 without text draws nothing to divide by: no preview, no crash.
    ScriptedPrompt prompt;
    BarcodeEditorValues values;
    values.showText = false;
    values.barHeight = 0;
    CBarcodeEditor editor(values);
    Show(editor);
    EXPECT_TRUE(editor.PreviewImage().isNull());
    Click(&editor, "1");
    EXPECT_FALSE(ClosedWithOK(editor));
    EXPECT_EQ(prompt.balloons, QStringList{"条码高度不能为0"});
    On<CFloatEdit>(editor, "13375", "14108")->setText("0.01"); // still no dot high
    EXPECT_TRUE(editor.PreviewImage().isNull());
    On<CFloatEdit>(editor, "13375", "14108")->setText("0.5");
    EXPECT_FALSE(editor.PreviewImage().isNull());
    On<CFloatEdit>(editor, "13375", "14108")->setText("0.01");
    Click(&editor, "1");
    ASSERT_TRUE(ClosedWithOK(editor));
    EXPECT_EQ(editor.Values().barHeight, 1);
}

TEST(BarcodeEditor, OpensWithTheValuesAndHandsThemBack) {
    BarcodeEditorValues values;
    values.symbology = "Code 39";
    values.printAsGraphic = true;
    values.narrowBarWidth = 3;
    values.barHeight = 1234;
    values.ratio = 2.5f;
    values.showText = true;
    values.textAbove = true;
    values.customFont = true;
    values.textAlignment = 3;
    values.font.lfHeight = 25;
    values.font.lfItalic = 1;
    values.font.lfWeight = 700;
    values.font.setFaceName(u"NoSuchFace Sans");
    values.includeCheckDigit = false;
    values.autoCheckDigit = false;
    CBarcodeEditor editor(values);
    Show(editor);
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("编辑条码"));
    EXPECT_EQ(Control<QListWidget>(&editor, "13209")->count(), kBarcodeNameCount);
    EXPECT_EQ(Control<QListWidget>(&editor, "13209")->currentItem()->text(), "Code 39");
    EXPECT_TRUE(Control<QCheckBox>(&editor, "13262")->isChecked());
    EXPECT_EQ(On<CFloatEdit>(editor, "13375", "14108")->text(), "12.34");
    EXPECT_EQ(On<QSpinBox>(editor, "13375", "14107")->value(), 3);
    EXPECT_EQ(On<QComboBox>(editor, "13375", "15038")->currentText(), "3:1");
    EXPECT_TRUE(On<QRadioButton>(editor, "13376", "13251")->isChecked());
    EXPECT_TRUE(On<QRadioButton>(editor, "13376", "13253")->isChecked());
    EXPECT_TRUE(On<QCheckBox>(editor, "13376", "13254")->isChecked());
    EXPECT_EQ(On<QComboBox>(editor, "13376", "14145")->currentText(), "20");
    EXPECT_EQ(On<QComboBox>(editor, "13376", "14146")->currentText(), "粗体 倾斜");
    EXPECT_EQ(On<QFontComboBox>(editor, "13376", "14144")->currentText(), "NoSuchFace Sans");
    for (const char* id : {"13252", "13249", "13250"})
        EXPECT_FALSE(On<QWidget>(editor, "13377", id)->isEnabled()) << id;
    EXPECT_FALSE(On<QCheckBox>(editor, "13377", "13252")->isChecked());
    EXPECT_TRUE(On<QRadioButton>(editor, "13377", "13250")->isChecked());

    On<CFloatEdit>(editor, "13375", "14108")->setText("300.01"); // above the arrows' range
    Click(&editor, "1");
    ASSERT_TRUE(ClosedWithOK(editor));
    const BarcodeEditorValues& v = editor.Values();
    EXPECT_EQ(v.symbology, "Code 39");
    EXPECT_TRUE(v.printAsGraphic);
    EXPECT_EQ(v.barHeight, 30001);
    EXPECT_EQ(v.narrowBarWidth, 3);
    EXPECT_EQ(v.ratio, 3.0f);
    EXPECT_TRUE(v.showText);
    EXPECT_TRUE(v.textAbove);
    EXPECT_EQ(v.textAlignment, 3);
    EXPECT_TRUE(v.customFont);
    EXPECT_EQ(v.font.lfHeight, 20);
    EXPECT_EQ(v.font.lfWeight, 700);
    EXPECT_EQ(v.font.lfItalic, 1);
    EXPECT_EQ(QString::fromStdU16String(v.font.faceName()), "NoSuchFace Sans");
    EXPECT_FALSE(v.includeCheckDigit);
    EXPECT_FALSE(v.autoCheckDigit);
}

// The style box shows bold where the code's text draws bold (weight 700 and above), and OK
// untouched keeps the text drawn as it was.
TEST(BarcodeEditor, TheStyleShownIsTheStyleDrawn) {
    const struct {
        int32_t weight;
        const char* shown;
        int32_t readBack;
    } cases[] = {{400, "倾斜", 400},      {600, "倾斜", 400},       {699, "倾斜", 400},
                 {700, "粗体 倾斜", 700}, {1000, "粗体 倾斜", 700}, {0, "倾斜", 400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.weight);
        BarcodeEditorValues values;
        values.customFont = true;
        values.font.lfHeight = 9;
        values.font.lfItalic = 1;
        values.font.lfWeight = c.weight;
        values.font.setFaceName(u"Arial");
        CBarcodeEditor editor(values);
        Show(editor);
        EXPECT_EQ(On<QComboBox>(editor, "13376", "14146")->currentText(), c.shown);
        Click(&editor, "1");
        ASSERT_TRUE(ClosedWithOK(editor));
        EXPECT_EQ(editor.Values().font.lfWeight, c.readBack);
        EXPECT_EQ(editor.Values().font.lfItalic, 1);
    }
}

TEST(BarcodeEditor, FontAndAlignmentReadAtOK) {
    struct Case {
        bool custom;
        QString face;
        int style;
        int alignRadio; // 0 centre, 1 spread, 2 left, 3 right
        int weight, italic, alignment;
        QString storedFace;
    };
    const Case cases[] = {
        {true, "", 2, 2, 700, 0, 0, "Arial"},
        {true, "Courier", 1, 3, 400, 1, 2, "Courier"},
        {false, "Courier", 3, 0, 400, 0, 1, "Arial"},
    };
    const char* const radios[] = {"13262", "13253", "13261", "13252"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face.toStdString());
        CBarcodeEditor editor(BarcodeEditorValues{});
        Show(editor);
        Control<QTabWidget>(&editor, "13208")->setCurrentIndex(1);
        QWidget* page = Page(editor, "13376");
        if (c.custom)
            Click(page, "13254");
        EXPECT_EQ(Control<QWidget>(page, "14144")->isEnabled(), c.custom);
        Control<QFontComboBox>(page, "14144")->setEditText(c.face);
        Control<QComboBox>(page, "14146")->setCurrentIndex(c.style);
        Control<QComboBox>(page, "14145")->setCurrentIndex(4);
        Click(page, radios[c.alignRadio]);
        Click(&editor, "1");
        ASSERT_TRUE(ClosedWithOK(editor));
        const BarcodeEditorValues& v = editor.Values();
        EXPECT_EQ(v.customFont, c.custom);
        EXPECT_EQ(v.font.lfWeight, c.weight);
        EXPECT_EQ(v.font.lfItalic, c.italic);
        EXPECT_EQ(v.font.lfHeight, c.custom ? 11 : 9);
        EXPECT_EQ(QString::fromStdU16String(v.font.faceName()), c.storedFace);
        EXPECT_EQ(v.textAlignment, c.alignment);
    }
}

TEST(BarcodeEditor, EnablingBySymbologyAndPosition) {
    // Text options: 3 positions, 4 alignments, the custom-font box.
    struct Case {
        const char* symbology;
        const char* position; // radio clicked first
        bool noText, below, above, alignments, custom, ratio;
    };
    const Case cases[] = {
        {"Postnet", "13259", false, false, false, false, false, false},
        {"EAN 13", "13259", true, true, false, false, true, false},
        {"UPC E", "13258", true, true, false, false, false, false},
        {"Code 128", "13259", true, true, true, true, true, false},
        {"Code 128", "13258", true, true, true, false, false, false},
        {"Codabar", "13251", true, true, true, true, true, true},
        {"Code 39", "13259", true, true, true, true, true, true},
        {"Code 39 Extended", "13259", true, true, true, true, true, true},
        {"Interleaved 2 of 5", "13259", true, true, true, true, true, true},
        {"Standard 2 of 5", "13259", true, true, true, true, true, true},
        {"Code 93", "13259", true, true, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.symbology << " after " << c.position);
        CBarcodeEditor editor(BarcodeEditorValues{});
        Show(editor);
        Control<QTabWidget>(&editor, "13208")->setCurrentIndex(1);
        QWidget* page = Page(editor, "13376");
        Click(page, c.position);
        Choose(editor, c.symbology);
        EXPECT_EQ(Control<QWidget>(page, "13258")->isEnabled(), c.noText);
        EXPECT_EQ(Control<QWidget>(page, "13259")->isEnabled(), c.below);
        EXPECT_EQ(Control<QWidget>(page, "13251")->isEnabled(), c.above);
        for (const char* id : {"13262", "13253", "13261", "13252"})
            EXPECT_EQ(Control<QWidget>(page, id)->isEnabled(), c.alignments) << id;
        EXPECT_EQ(Control<QWidget>(page, "13254")->isEnabled(), c.custom);
        for (const char* id : {"14144", "14145", "14146"})
            EXPECT_FALSE(Control<QWidget>(page, id)->isEnabled()) << id;
        EXPECT_EQ(On<QWidget>(editor, "13375", "15038")->isEnabled(), c.ratio);
    }
}

TEST(BarcodeEditor, EanKeepsTextAboveStoredAndOtherCaseKeepsTheName) {
    BarcodeEditorValues values;
    values.textAbove = true;
    CBarcodeEditor editor(values);
    Show(editor);
    Choose(editor, "EAN 13");
    auto* above = On<QRadioButton>(editor, "13376", "13251");
    EXPECT_FALSE(above->isEnabled());
    EXPECT_TRUE(above->isChecked());
    const Decoded d = DecodeImage(ShownPreview(editor), "EAN-13", 20);
    EXPECT_TRUE(d.ok) << "the EAN layout draws the digits below";
    Click(&editor, "1");
    ASSERT_TRUE(ClosedWithOK(editor));
    EXPECT_EQ(editor.Values().symbology, "EAN 13");
    EXPECT_TRUE(editor.Values().showText);
    EXPECT_TRUE(editor.Values().textAbove);

    values.symbology = "code 39";
    CBarcodeEditor other(values);
    Show(other);
    EXPECT_EQ(Control<QListWidget>(&other, "13209")->currentItem(), nullptr);
    Click(&other, "1");
    ASSERT_TRUE(ClosedWithOK(other));
    EXPECT_EQ(other.Values().symbology, "code 39");
}

TEST(BarcodeEdit, TypingFilterAndSymbologyChange) {
    CBarcodeEdit edit;
    edit.SetSymbology("EAN 13");
    QTest::keyClicks(&edit, "12a3");
    EXPECT_EQ(edit.toPlainText(), "123");
    QTest::keyClicks(&edit, "4567890123");
    EXPECT_EQ(edit.toPlainText(), "123456789012") << "a 13th digit is refused";
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.toPlainText(), "12345678901");
    QTest::keyClicks(&edit, "9");
    EXPECT_EQ(edit.toPlainText(), "123456789019");

    edit.setPlainText("12345678901A"); // pasted text is not filtered
    EXPECT_EQ(edit.toPlainText(), "12345678901A");

    struct Change {
        const char* from;
        const char* text;
        const char* to;
        const char* kept;
    };
    const Change changes[] = {{"Code 39 Extended", "abc", "Code 39", ""},
                              {"Code 39 Extended", "ABC", "Code 39", "ABC"},
                              {"Code 128", "Ab1", "EAN 13", ""},
                              {"Code 128", "123", "EAN 8", "123"}};
    for (const Change& c : changes) {
        edit.SetSymbology(c.from);
        edit.setPlainText(c.text);
        edit.SetSymbology(c.to);
        EXPECT_EQ(edit.toPlainText(), c.kept) << c.from << " -> " << c.to;
        EXPECT_EQ(edit.Symbology(), c.to);
    }
}

TEST(Barcode2DEditorPreview, ZxingReadsEachSymbologyAndEveryMask) {
    const std::pair<const char*, const char*> cases[] = {
        {"QR Code", "QRCode"}, {"PDF 417", "PDF417"}, {"Data Matrix", "DataMatrix"}};
    for (const auto& [symbology, format] : cases) {
        SCOPED_TRACE(symbology);
        Barcode2DEditorValues values;
        values.symbology = symbology;
        values.moduleWidth = 2;
        values.moduleHeight = 2;
        CBarcode2DEditor editor(values);
        const QImage shown = ShownPreview(editor);
        ASSERT_FALSE(shown.isNull());
        const Decoded d = DecodeImage(shown, format, 20);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.text, kBarcode2DSample);
    }

    CBarcode2DEditor editor(Barcode2DEditorValues{});
    Show(editor);
    auto* mask = On<QComboBox>(editor, "15005", "15004");
    QSet<QByteArray> pictures;
    for (int m = 0; m <= 7; ++m) {
        SCOPED_TRACE(m);
        mask->setCurrentIndex(m + 1);
        EXPECT_EQ(editor.Values().qrMask, m);
        const QImage shown = ShownPreview(editor);
        const Decoded d = DecodeImage(shown, "QRCode", 20);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.text, kBarcode2DSample);
        pictures.insert(QByteArray(reinterpret_cast<const char*>(shown.constBits()),
                                   static_cast<int>(shown.sizeInBytes())));
    }
    EXPECT_EQ(pictures.size(), 8) << "each mask draws its own symbol";
}

TEST(Barcode2DEditor, VersionFortyReachesTheEncoder) {
    CBarcode2DEditor editor(Barcode2DEditorValues{});
    Show(editor);
    auto* version = On<QComboBox>(editor, "15005", "15002");
    EXPECT_TRUE(version->isEditable());
    EXPECT_EQ(version->count(), 41);
    version->setCurrentIndex(40);
    Click(&editor, "1");
    ASSERT_TRUE(ClosedWithOK(editor));
    const Barcode2DEditorValues& v = editor.Values();
    EXPECT_EQ(v.qrVersion, 40);
    QPainterPath path;
    QSize size;
    ASSERT_TRUE(BuildBarcode2DPath(path, size, v.symbology, kBarcode2DSample, v.moduleWidth,
                                   v.moduleHeight, v.qrErrorLevel, v.qrVersion, true, v.qrMask));
    EXPECT_EQ(size, QSize(177 * 3, 177 * 3));
    const Decoded d =
        DecodeImage(RenderPathToBitmap(path, size, 0, 0xFF000000u, 0xFFFFFFFFu), "QRCode", 24);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.text, kBarcode2DSample);
}

TEST(Barcode2DEditor, EnablingAndStoredValues) {
    struct Case {
        const char* opened;
        std::vector<const char*> chosen;
        bool vertical, details;
    };
    const Case cases[] = {
        {"Data Matrix", {}, true, true},
        {"Data Matrix", {"QR Code", "Data Matrix"}, false, true},
        {"QR Code", {}, false, true},
        {"PDF 417", {}, true, false},
        {"QR Code", {"PDF 417", "Data Matrix"}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.opened << " then " << c.chosen.size());
        Barcode2DEditorValues values;
        values.symbology = c.opened;
        CBarcode2DEditor editor(values);
        Show(editor);
        for (const char* name : c.chosen)
            Choose(editor, name);
        EXPECT_EQ(On<QWidget>(editor, "13379", "14108")->isEnabled(), c.vertical);
        EXPECT_TRUE(On<QWidget>(editor, "13379", "14107")->isEnabled());
        for (const char* id : {"15002", "15003", "15004"})
            EXPECT_EQ(On<QWidget>(editor, "15005", id)->isEnabled(), c.details) << id;
    }

    // Out-of-list level and automatic mask; PDF 417 hands the QR values back unchanged.
    Barcode2DEditorValues values;
    values.symbology = "PDF 417";
    values.qrErrorLevel = 7;
    values.qrMask = -1;
    values.qrVersion = 12;
    values.moduleWidth = 4;
    values.moduleHeight = 9;
    CBarcode2DEditor editor(values);
    Show(editor);
    EXPECT_EQ(On<QComboBox>(editor, "15005", "15003")->currentText(), "超高");
    EXPECT_EQ(On<QComboBox>(editor, "15005", "15004")->currentText(), "自动");
    EXPECT_EQ(On<QComboBox>(editor, "15005", "15002")->currentText(), "12");
    On<QSpinBox>(editor, "13379", "14107")->setValue(5);
    Click(&editor, "13262");
    Click(&editor, "1");
    ASSERT_TRUE(ClosedWithOK(editor));
    const Barcode2DEditorValues& v = editor.Values();
    EXPECT_EQ(v.symbology, "PDF 417");
    EXPECT_EQ(v.qrErrorLevel, 7);
    EXPECT_EQ(v.qrMask, -1);
    EXPECT_EQ(v.qrVersion, 12);
    EXPECT_EQ(v.moduleWidth, 5);
    EXPECT_EQ(v.moduleHeight, 9);
    EXPECT_TRUE(v.printAsGraphic);
}

TEST(Barcode2DEditor, NoSymbologySelectedKeepsTheDialogOpen) {
    ScriptedPrompt prompt;
    Barcode2DEditorValues values;
    values.symbology = "qr code";
    CBarcode2DEditor editor(values);
    Show(editor);
    EXPECT_EQ(Control<QListWidget>(&editor, "13209")->currentItem(), nullptr);
    Click(&editor, "1");
    EXPECT_FALSE(ClosedWithOK(editor));
    EXPECT_EQ(prompt.messages, QStringList{"请选择条码类型！"});
    Choose(editor, "QR Code");
    Click(&editor, "1");
    ASSERT_TRUE(ClosedWithOK(editor));
    EXPECT_EQ(editor.Values().symbology, "QR Code");
}
