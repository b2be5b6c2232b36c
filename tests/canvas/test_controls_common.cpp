#include "canvas/dialogs/ColorButton.h"
#include "canvas/dialogs/DialogFont.h"
#include "canvas/dialogs/FloatEdit.h"
#include "canvas/dialogs/PenStyleComboBox.h"
#include "canvas/dialogs/ShapeEditors.h"
#include "canvas/dialogs/TextDialogs.h"
#include "canvas/dialogs/WordArtDialogs.h"
#include "model/DLabel.h"
#include "tests/canvas/test_dialog_support.h"
#include "tests/common/RealFontDialog.h"

#include <QAbstractItemDelegate>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QRawFont>
#include <QSet>
#include <QSpinBox>
#include <array>
#include <climits>
#include <set>

using namespace vantrix;
using namespace testsupport;

TEST(PenStyleList, ClampsTheDashStyleAndStoresTheIndex) {
    const struct {
        int dash;
        int index;
    } cases[] = {{0, 0}, {3, 3}, {4, 4}, {7, 4}, {-2, 0}};
    for (const auto& c : cases) {
        CLineEditor dialog(LineEditorValues{100, 0, c.dash});
        auto* list = Control<CPenStyleComboBox>(&dialog, "14054");
        ASSERT_TRUE(list);
        EXPECT_EQ(list->count(), 5);
        EXPECT_EQ(list->currentIndex(), c.index) << c.dash;
        dialog.ClickOK();
        EXPECT_EQ(dialog.Values().dashStyle, c.index) << c.dash;
    }
}

TEST(PenStyleList, DrawsTwoPixelLinesOnTheSelectionColour) {
    CPenStyleComboBox list;
    list.AddPenStyles();
    EXPECT_EQ(list.itemText(4), QStringLiteral("双点虚线"));
    auto* delegate = list.itemDelegate();
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 120, 16);
    option.palette.setColor(QPalette::Base, Qt::white);
    EXPECT_EQ(delegate->sizeHint(option, list.model()->index(0, 0)), QSize(120, 16));

    auto draw = [&](int row, bool selected) {
        QImage image(120, 16, QImage::Format_RGB32);
        image.fill(Qt::green);
        QPainter painter(&image);
        option.state = selected ? QStyle::State_Selected : QStyle::State_None;
        delegate->paint(&painter, option, list.model()->index(row, 0));
        return image;
    };
    const QImage solid = draw(0, true);
    EXPECT_EQ(solid.pixelColor(0, 0), QColor(180, 201, 233));
    EXPECT_EQ(solid.pixelColor(119, 15), QColor(180, 201, 233));
    for (int x = 2; x < 118; ++x) {
        EXPECT_EQ(solid.pixelColor(x, 8), QColor(Qt::black)) << x;
        EXPECT_EQ(solid.pixelColor(x, 9), QColor(Qt::black)) << x;
    }
    EXPECT_NE(solid.pixelColor(1, 8), QColor(Qt::black));
    EXPECT_NE(solid.pixelColor(60, 7), QColor(Qt::black));
    EXPECT_NE(solid.pixelColor(60, 10), QColor(Qt::black));

    const QImage dashed = draw(1, false);
    EXPECT_EQ(dashed.pixelColor(0, 0), QColor(Qt::white));
    int black = 0;
    for (int x = 2; x < 118; ++x)
        black += dashed.pixelColor(x, 8) == QColor(Qt::black);
    EXPECT_GT(black, 10);
    EXPECT_LT(black, 116); // gaps
}

TEST(ColorButton, AutomaticPaletteAndOtherEntries) {
    ScriptedPickers pickers;
    CColorButton none(CColorButton::Automatic::NoColor);
    none.SetColor(0x123456);
    none.ChooseAutomatic();
    EXPECT_EQ(none.GetColor(), -1);
    EXPECT_EQ(none.text(), QStringLiteral("无"));

    CColorButton line(CColorButton::Automatic::Default);
    line.SetColor(0xFF);
    QAction* automatic = line.menu()->findChild<QAction*>(QStringLiteral("automatic"));
    ASSERT_TRUE(automatic);
    EXPECT_EQ(automatic->text(), QStringLiteral("默认"));
    automatic->trigger();
    EXPECT_EQ(line.GetColor(), 0);

    CColorButton plain;
    EXPECT_EQ(plain.menu()->findChild<QAction*>(QStringLiteral("automatic")), nullptr);
    QAction* other = plain.menu()->findChild<QAction*>(QStringLiteral("other"));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->text(), QStringLiteral("其他..."));
    pickers.color = MakeColorRef(10, 20, 30);
    other->trigger();
    EXPECT_EQ(plain.GetColor(), 0x1E140A);
    pickers.color.reset(); // cancelled colour dialog
    other->trigger();
    EXPECT_EQ(plain.GetColor(), 0x1E140A);
    plain.ChoosePalette(MakeColorRef(255, 0, 0));
    EXPECT_EQ(plain.GetColor(), 0xFF);
}

TEST(StepperArrows, StayAtTheFieldBounds) {
    for (int start : {100000, 0}) {
        CLineEditor dialog(LineEditorValues{start, 0, 0});
        Show(dialog);
        Click(Control<QWidget>(&dialog, "13223"), start ? "up" : "down");
        EXPECT_EQ(Control<QLineEdit>(&dialog, "13213")->text(),
                  start ? QStringLiteral("1000.00") : QStringLiteral("0.00"));
        Click(&dialog, "1");
        EXPECT_EQ(dialog.Values().penWidth, start);
    }
}

TEST(RotationGroup, PresetsAndRange) {
    CEllipseEditor dialog(ShapeEditorValues{45, 10, 0, 0, -1, 0});
    Show(dialog);
    auto* spin = Control<QSpinBox>(&dialog, "15006");
    EXPECT_EQ(spin->value(), 45);
    EXPECT_EQ(spin->minimum(), -360);
    EXPECT_EQ(spin->maximum(), 360);
    const struct {
        const char* id;
        int angle;
    } presets[] = {{"15009", 90}, {"15010", 180}, {"15011", 270}, {"15008", 0}};
    for (const auto& p : presets) {
        Click(&dialog, p.id);
        EXPECT_EQ(spin->value(), p.angle) << p.id;
    }
    spin->setValue(-90);
    Click(&dialog, "1");
    EXPECT_EQ(dialog.Values().rotation, -90);
}

TEST(FontPicker, PointsAndModelUnits) {
    EXPECT_EQ(FontUnitsFromPoints(9), 318);
    EXPECT_EQ(FontUnitsFromPoints(12), 423);
    EXPECT_EQ(FontPointsFromUnits(423), 12);
    EXPECT_EQ(FontPointsFromUnits(400), 11);
    EXPECT_EQ(FontPointsFromUnits(0), 0);
    LogFontW font = NewElementFont();
    EXPECT_EQ(font.lfHeight, 423);
    EXPECT_EQ(font.lfWeight, 400);
    EXPECT_EQ(FontDescription(font), QStringLiteral("宋体(12pt)"));
    font.lfHeight = -5;
    EXPECT_EQ(FontDescription(font), QString());
}

TEST(FontPicker, PickedPointsBecomeModelUnits) {
    ScriptedPickers pickers;
    TextDialogValues values;
    values.font.lfHeight = 423;
    values.font.lfItalic = 1;
    values.font.lfCharSet = 134;
    CLabelWizard dialog({}, values);
    Show(dialog);
    auto* description = Control<QLineEdit>(&dialog, "13205");
    EXPECT_FALSE(description->isEnabled());
    EXPECT_EQ(description->text(), QStringLiteral("宋体(12pt)"));

    QFont picked(QStringLiteral("宋体"));
    picked.setPointSize(9);
    picked.setWeight(QFont::Bold);
    pickers.font = picked;
    Click(&dialog, "13206");
    ASSERT_EQ(pickers.fontsSeen.size(), 1);
    EXPECT_EQ(pickers.fontsSeen[0].pointSize(), 12);
    EXPECT_TRUE(pickers.fontsSeen[0].italic());
    EXPECT_EQ(description->text(), QStringLiteral("宋体(9pt)"));
    Click(&dialog, "1");
    ASSERT_TRUE(ClosedWithOK(dialog));
    EXPECT_EQ(dialog.Values().font.lfHeight, 318);
    EXPECT_EQ(dialog.Values().font.lfWeight, 700);
    EXPECT_EQ(dialog.Values().font.lfItalic, 0);
    EXPECT_EQ(dialog.Values().font.lfCharSet, 134); // fields the picker has no say in stay
}

TEST(FontPicker, AnUntouchedOrCancelledFontGoesBackAsItCame) {
    ScriptedPickers pickers;
    TextDialogValues values;
    values.font.lfHeight = 400;
    CLabelWizard dialog({}, values);
    Show(dialog);
    EXPECT_EQ(Control<QLineEdit>(&dialog, "13205")->text(), QStringLiteral("宋体(11pt)"));
    Click(&dialog, "13206"); // cancelled
    Click(&dialog, "1");
    EXPECT_EQ(dialog.Values().font.lfHeight, 400);
}

// The face a label stores and the family the picker opens on: a stored name that no installed
// family has (宋体, Arial) opens on the family it is drawn with, and keeping that family keeps
// the name. A size, weight or slant the person chose is stored; one the family lacks and the
// person left (WenQuanYi Zen Hei has one style, Medium) stays as stored.
TEST(FontPicker, TheChoiceKeepsWhatThePersonLeft) {
    struct Font {
        const char16_t* face;
        int32_t height;
        int32_t weight;
        bool italic;
    };
    const struct {
        Font stored;
        const char* opensOn;
        const char* family;
        int points;
        QFont::Weight weight;
        bool italic;
        Font expected;
    } cases[] = {
        {{u"宋体", 423, 400, false},
         "WenQuanYi Zen Hei",
         "DejaVu Sans",
         9,
         QFont::Bold,
         false,
         {u"DejaVu Sans", 318, 700, false}},
        {{u"宋体", 423, 700, true},
         "WenQuanYi Zen Hei",
         "WenQuanYi Zen Hei",
         16,
         QFont::Medium,
         false,
         {u"宋体", 564, 700, true}},
        {{u"Arial", 423, 400, false},
         "Liberation Sans",
         "Liberation Sans",
         12,
         QFont::Bold,
         false,
         {u"Arial", 423, 700, false}},
        {{u"DejaVu Sans", 423, 700, false},
         "DejaVu Sans",
         "DejaVu Sans",
         12,
         QFont::Normal,
         true,
         {u"DejaVu Sans", 423, 400, true}},
        {{u"DejaVu Sans", 400, 400, false},
         "DejaVu Sans",
         "DejaVu Sans",
         11,
         QFont::Normal,
         false,
         {u"DejaVu Sans", 400, 400, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.stored.face).toStdString() + " picked as " + c.family);
        LogFontW stored = NewElementFont();
        stored.setFaceName(c.stored.face);
        stored.lfHeight = c.stored.height;
        stored.lfWeight = c.stored.weight;
        stored.lfItalic = c.stored.italic ? 1 : 0;
        stored.lfCharSet = 134;
        const QFont opened = ToPickerFont(stored);
        EXPECT_EQ(opened.family(), QString::fromLatin1(c.opensOn));
        EXPECT_EQ(opened.pointSize(), FontPointsFromUnits(c.stored.height));
        QFont picked(QString::fromLatin1(c.family));
        picked.setPointSize(c.points);
        picked.setWeight(c.weight);
        picked.setItalic(c.italic);
        picked.setUnderline(true);
        const LogFontW font = FromPickerFont(stored, picked);
        EXPECT_EQ(font.faceName(), std::u16string(c.expected.face));
        EXPECT_EQ(font.lfHeight, c.expected.height);
        EXPECT_EQ(font.lfWeight, c.expected.weight);
        EXPECT_EQ(font.lfItalic, c.expected.italic ? 1 : 0);
        EXPECT_EQ(font.lfUnderline, 1);
        EXPECT_EQ(font.lfCharSet, 134);
    }
}

// Opens the real font dialog by 选择(S)... of `dialog`, answers it and gives the font that the
// dialog's OK keeps, the font line shown before OK and the family the picker opened on.
template <class Dialog>
LogFontW PickWithRealDialog(Dialog& dialog, bool underline, QString& line, QString& openedOn) {
    Show(dialog);
    const auto seen = AnswerFontDialog(underline);
    Click(&dialog, "13206");
    EXPECT_TRUE(seen->opened);
    openedOn = seen->family;
    line = Control<QLineEdit>(&dialog, "13205")->text();
    Click(&dialog, "1");
    EXPECT_TRUE(ClosedWithOK(dialog));
    return dialog.Values().font;
}

// The real font dialog from each dialog with a font, on 宋体: OK untouched, or with 下划线
// ticked, keeps the face, the size and the style.
TEST(FontPicker, TheRealPickerKeepsTheStoredFace) {
    enum Place { Single, Multiline, WordArt };
    LogFontW boldItalic = NewElementFont();
    boldItalic.lfHeight = 400;
    boldItalic.lfWeight = 700;
    boldItalic.lfItalic = 1;
    const struct {
        const char* name;
        Place place;
        LogFontW font;
        bool underline;
        const char16_t* line;
    } cases[] = {
        {"单行文本", Single, NewElementFont(), false, u"宋体(12pt)"},
        {"单行文本, 下划线", Single, NewElementFont(), true, u"宋体(12pt)"},
        {"单行文本, 粗斜体 11pt", Single, boldItalic, false, u"宋体(11pt)"},
        {"多行文本", Multiline, NewElementFont(), false, u"宋体(12pt)"},
        {"多行文本, 下划线", Multiline, NewElementFont(), true, u"宋体(12pt)"},
        {"艺术字", WordArt, NewElementFont(), false, u"宋体(12pt)"},
        {"艺术字, 下划线", WordArt, NewElementFont(), true, u"宋体(12pt)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString line, openedOn;
        LogFontW font;
        if (c.place == WordArt) {
            WordArtDialogValues values;
            values.text = QStringLiteral("Art");
            values.font = c.font;
            CLabelArtWizard dialog(values);
            font = PickWithRealDialog(dialog, c.underline, line, openedOn);
        } else {
            TextDialogValues values;
            values.text = QStringLiteral("Text");
            values.font = c.font;
            if (c.place == Single) {
                CLabelWizard dialog({}, values);
                font = PickWithRealDialog(dialog, c.underline, line, openedOn);
            } else {
                CLabelMultiline dialog({}, values);
                font = PickWithRealDialog(dialog, c.underline, line, openedOn);
            }
        }
        EXPECT_EQ(openedOn, QStringLiteral("WenQuanYi Zen Hei"));
        EXPECT_EQ(line, QString::fromUtf16(c.line));
        EXPECT_EQ(font.faceName(), std::u16string(u"宋体"));
        EXPECT_EQ(font.lfHeight, c.font.lfHeight);
        EXPECT_EQ(font.lfWeight, c.font.lfWeight);
        EXPECT_EQ(font.lfItalic, c.font.lfItalic);
        EXPECT_EQ(font.lfUnderline, c.underline ? 1 : 0);
    }
}

namespace {

// A stored font with every field set, so that a round trip losing any of them shows.
LogFontW StoredFont(const QString& face, int32_t weight, bool italic) {
    LogFontW font = NewElementFont();
    font.setFaceName(face.toStdU16String());
    font.lfWidth = 3;
    font.lfWeight = weight;
    font.lfItalic = italic ? 1 : 0;
    font.lfCharSet = 134;
    font.lfOutPrecision = 3;
    font.lfClipPrecision = 2;
    font.lfQuality = 1;
    font.lfPitchAndFamily = 34;
    return font;
}

std::array<uint8_t, 92> Bytes(const LogFontW& font) {
    std::array<uint8_t, 92> bytes{};
    font.toBytes(bytes.data());
    return bytes;
}

std::string Describe(const LogFontW& font) {
    return QStringLiteral("%1 %2 weight %3%4")
        .arg(QString::fromStdU16String(font.faceName()))
        .arg(font.lfHeight)
        .arg(font.lfWeight)
        .arg(font.lfItalic ? QStringLiteral(" italic") : QString())
        .toStdString();
}

// The face a label draws `font` with, by the family and style names its font file gives.
std::string LabelFace(const LogFontW& font) {
    QFont drawn;
    double unitsPerPixel = 0;
    if (!MakeTextFont(font, 1.0, drawn, unitsPerPixel))
        return "no font";
    const QRawFont raw = QRawFont::fromFont(drawn);
    return (raw.familyName() + QStringLiteral(" / ") + raw.styleName()).toStdString();
}

// The face the font dialog shows for `style` of `family`.
std::string ShownFace(const QString& family, const QString& style) {
    const QRawFont raw = QRawFont::fromFont(QFontDatabase::font(family, style, 12));
    return (raw.familyName() + QStringLiteral(" / ") + raw.styleName()).toStdString();
}

// The styles of `family` whose face a label draws for a text in it: regular, bold, italic or
// bold italic.
QSet<QString> StylesALabelDraws(const QString& family) {
    std::set<std::string> faces;
    for (const int32_t weight : {400, 700})
        for (const bool italic : {false, true})
            faces.insert(LabelFace(StoredFont(family, weight, italic)));
    QSet<QString> styles;
    for (const QString& style : QFontDatabase::styles(family))
        if (faces.count(ShownFace(family, style)))
            styles.insert(style);
    return styles;
}

// The installed family `name`, or the first of its foundries' ("URW Bookman [urw]").
QString InstalledFamily(const QString& name) {
    for (const QString& family : QFontDatabase::families())
        if (family == name || family.startsWith(name + QStringLiteral(" [")))
            return family;
    return QString();
}

// A 单行文本 on `stored`: 选择(S)..., the real font dialog answered with `clicks` and OK, then
// OK; gives the font the text keeps.
LogFontW PickInTextDialog(const LogFontW& stored, const QStringList& clicks, FontDialogSeen& seen) {
    TextDialogValues values;
    values.text = QStringLiteral("Text");
    values.font = stored;
    CLabelWizard dialog({}, values);
    Show(dialog);
    const auto answered = AnswerFontDialog(false, clicks);
    Click(&dialog, "13206");
    EXPECT_TRUE(answered->opened);
    seen = *answered;
    Click(&dialog, "1");
    EXPECT_TRUE(ClosedWithOK(dialog));
    return dialog.Values().font;
}

} // namespace

// Every installed family in its regular, bold, italic and bold italic, and at weights the label
// draws as regular (0, 600) or bold (1000), underlined and struck out or not: the real font
// dialog, opened on the font the picker hands it, shows the face the label draws, and OK
// untouched gives the stored font back byte for byte.
TEST(FontPicker, EveryFamilyAndStyleComesBackFromAnUntouchedDialog) {
    const struct {
        int32_t weight;
        bool italic;
        uint8_t lines; // underline and strike-out, as a file may hold them
    } styles[] = {{400, false, 0},    {700, false, 0}, {400, true, 0},  {700, true, 1},
                  {600, false, 0xFF}, {0, true, 0},    {1000, false, 0}};
    const QStringList families = QFontDatabase::families();
    ASSERT_GT(families.size(), 10);
    for (const QString& family : families) {
        for (const auto& s : styles) {
            SCOPED_TRACE(QStringLiteral("%1 %2%3")
                             .arg(family)
                             .arg(s.weight)
                             .arg(s.italic ? QStringLiteral(" italic") : QString())
                             .toStdString());
            LogFontW stored = StoredFont(family, s.weight, s.italic);
            stored.lfUnderline = stored.lfStrikeOut = s.lines;
            QFontDialog dialog(ToPickerFont(stored));
            EXPECT_EQ(dialog.currentFont().family().toStdString(), family.toStdString());
            EXPECT_EQ(ShownFace(family, FontDialogStyle(&dialog)), LabelFace(stored));
            const LogFontW back = FromPickerFont(stored, dialog.currentFont());
            EXPECT_EQ(Bytes(back), Bytes(stored)) << Describe(back);
        }
    }
}

// Through 选择(S)... of a 单行文本, stored faces drawn with families whose regular style is not
// called "Regular": the dialog opens on the style (as fc-list names it) of the face the label
// draws, bold above weight 699, and OK untouched twice keeps the font byte for byte.
TEST(FontPicker, TheRealDialogOpensOnTheTextsOwnStyle) {
    const struct {
        const char16_t* face;
        int32_t weight;
        bool italic;
        const char* opensOn;
    } cases[] = {
        {u"Tahoma", 400, false, "Book"}, // drawn with DejaVu Sans
        {u"DejaVu Sans", 700, true, "Bold Oblique"},
        {u"DejaVu Sans", 600, false, "Book"}, // weights a label draws as regular
        {u"DejaVu Sans", 0, false, "Book"},
        {u"Bookman Old Style", 550, false, "Light"},
        {u"DejaVu Sans", 1000, true, "Bold Oblique"},
        {u"DejaVu Serif", 400, false, "Book"},
        {u"DejaVu Sans Mono", 400, true, "Oblique"},
        {u"Bookman Old Style", 400, false, "Light"}, // URW Bookman: Light 300, Demi 600
        {u"Bookman Old Style", 700, false, "Demi"},
        {u"Bookman Old Style", 400, true, "Light Italic"},
        {u"Palatino Linotype", 400, false, "Roman"}, // P052
        {u"C059", 400, false, "Roman"},
        {u"URW Gothic", 400, false, "Book"},
        {u"宋体", 700, true, "Regular"}, // WenQuanYi Zen Hei has one style
        {u"Arial", 400, true, "Italic"},
    };
    for (const auto& c : cases) {
        const LogFontW stored = StoredFont(QString::fromUtf16(c.face), c.weight, c.italic);
        SCOPED_TRACE(Describe(stored));
        FontDialogSeen seen;
        const LogFontW back = PickInTextDialog(stored, {}, seen);
        EXPECT_EQ(seen.style.toStdString(), c.opensOn);
        EXPECT_EQ(ShownFace(seen.family, seen.style), LabelFace(stored));
        EXPECT_EQ(Bytes(back), Bytes(stored)) << Describe(back);
    }
}

// A style or another family the person clicks in the real dialog comes through. The dialog
// offers only the styles a label draws, and after a change of family lands on the new family's
// style that the label draws for the text's bold and italic, or those of the style clicked
// last, whatever families were passed on the way. OK stores what draws the style shown:
// weight 700 or 400 where the boldness changed, italic where the slant did; what draws the
// style already (600 draws Book; a one-style family draws bold and italic) stays as stored.
TEST(FontPicker, AStyleOrFamilyPickedInTheRealDialogComesThrough) {
    const struct {
        const char16_t* face;
        int32_t weight;
        bool italic;
        QStringList clicks;
        const char* family;    // the family the dialog ends on
        const char* style;     // and its style
        const char16_t* keeps; // the face the text then stores
        int32_t storesWeight;  // and its weight and slant
        bool storesItalic;
    } cases[] = {
        {u"DejaVu Sans",
         400,
         false,
         {"Bold Oblique"},
         "DejaVu Sans",
         "Bold Oblique",
         u"DejaVu Sans",
         700,
         true},
        {u"Tahoma", 400, true, {"Book"}, "DejaVu Sans", "Book", u"Tahoma", 400, false},
        // 600 draws Light; only the slant changes.
        {u"Bookman Old Style",
         600,
         false,
         {"Light Italic"},
         "URW Bookman",
         "Light Italic",
         u"Bookman Old Style",
         600,
         true},
        {u"Bookman Old Style",
         400,
         false,
         {"Demi"},
         "URW Bookman",
         "Demi",
         u"Bookman Old Style",
         700,
         false},
        {u"宋体", 400, false, {"DejaVu Sans"}, "DejaVu Sans", "Book", u"DejaVu Sans", 400, false},
        {u"DejaVu Sans",
         400,
         false,
         {"Liberation Sans"},
         "Liberation Sans",
         "Regular",
         u"Liberation Sans",
         400,
         false},
        {u"Arial",
         400,
         false,
         {"DejaVu Serif"},
         "DejaVu Serif",
         "Book",
         u"DejaVu Serif",
         400,
         false},
        {u"Arial", 400, true, {"DejaVu Sans"}, "DejaVu Sans", "Oblique", u"DejaVu Sans", 400, true},
        {u"Arial", 700, false, {"URW Bookman"}, "URW Bookman", "Demi", nullptr, 700, false},
        {u"宋体", 700, false, {"URW Bookman"}, "URW Bookman", "Demi", nullptr, 700, false},
        {u"宋体", 700, false, {"URW Gothic"}, "URW Gothic", "Demi", nullptr, 700, false},
        {u"宋体", 400, false, {"URW Bookman", "Demi"}, "URW Bookman", "Demi", nullptr, 700, false},
        {u"宋体",
         400,
         false,
         {"DejaVu Sans", "Bold"},
         "DejaVu Sans",
         "Bold",
         u"DejaVu Sans",
         700,
         false},
        {u"DejaVu Sans",
         400,
         false,
         {"Bold", "URW Gothic"},
         "URW Gothic",
         "Demi",
         nullptr,
         700,
         false},
        // WenQuanYi Zen Hei's one style weighs 500: a regular 宋体 still lands on Light (300).
        {u"宋体", 400, false, {"URW Bookman"}, "URW Bookman", "Light", nullptr, 400, false},
        // and, moved on from there, on Book, not ExtraLight.
        {u"URW Bookman [urw]",
         400,
         false,
         {"DejaVu Sans"},
         "DejaVu Sans",
         "Book",
         u"DejaVu Sans",
         400,
         false},
        {u"宋体", 700, false, {"DejaVu Sans"}, "DejaVu Sans", "Bold", u"DejaVu Sans", 700, false},
        {u"宋体", 400, true, {"DejaVu Sans"}, "DejaVu Sans", "Oblique", u"DejaVu Sans", 400, true},
        // Qt keeps "Regular" by name; the bold italic text still lands on Bold Italic.
        {u"宋体",
         700,
         true,
         {"Liberation Serif"},
         "Liberation Serif",
         "Bold Italic",
         u"Liberation Serif",
         700,
         true},
        // One style draws bold and italic alike: both kept.
        {u"DejaVu Sans",
         700,
         true,
         {"WenQuanYi Zen Hei"},
         "WenQuanYi Zen Hei",
         "Regular",
         u"WenQuanYi Zen Hei",
         700,
         true},
        {u"DejaVu Sans",
         400,
         false,
         {"DejaVu Sans Condensed"},
         "DejaVu Sans Condensed",
         "Book",
         u"DejaVu Sans Condensed",
         400,
         false},
        {u"Bookman Old Style",
         400,
         false,
         {"DejaVu Sans"},
         "DejaVu Sans",
         "Book",
         u"DejaVu Sans",
         400,
         false},
        {u"宋体",
         700,
         true,
         {"URW Bookman", "DejaVu Sans", "Liberation Serif"},
         "Liberation Serif",
         "Bold Italic",
         u"Liberation Serif",
         700,
         true},
        {u"DejaVu Sans",
         400,
         false,
         {"URW Bookman", "DejaVu Sans"},
         "DejaVu Sans",
         "Book",
         u"DejaVu Sans",
         400,
         false},
        {u"Bookman Old Style",
         400,
         false,
         {"WenQuanYi Zen Hei", "URW Bookman"},
         "URW Bookman",
         "Light",
         u"Bookman Old Style",
         400,
         false},
        // Book clicked, not the text's bold, sets what the next families land on.
        {u"DejaVu Sans",
         700,
         false,
         {"Book", "WenQuanYi Zen Hei", "URW Bookman"},
         "URW Bookman",
         "Light",
         nullptr,
         400,
         false},
        // Typed letters reach only offered styles: a letter that starts only hidden ones
        // (Condensed, ExtraLight) goes nowhere, also within a word typed in one go.
        {u"DejaVu Sans",
         400,
         false,
         {"Bold", "styles: C"},
         "DejaVu Sans",
         "Bold",
         u"DejaVu Sans",
         700,
         false},
        {u"DejaVu Sans",
         400,
         false,
         {"styles: E"},
         "DejaVu Sans",
         "Book",
         u"DejaVu Sans",
         400,
         false},
        {u"DejaVu Serif",
         400,
         true,
         {"styles: C"},
         "DejaVu Serif",
         "Italic",
         u"DejaVu Serif",
         400,
         true},
        {u"DejaVu Sans",
         400,
         false,
         {"styles: con"},
         "DejaVu Sans",
         "Book",
         u"DejaVu Sans",
         400,
         false},
        {u"DejaVu Sans",
         400,
         false,
         {"styles: E", "styles: B"},
         "DejaVu Sans",
         "Bold",
         u"DejaVu Sans",
         700,
         false},
        // Home goes to the first offered style the list shows (DejaVu Serif lists a hidden
        // Condensed Italic first, then Bold).
        {u"DejaVu Serif",
         400,
         false,
         {"styles: <Home>"},
         "DejaVu Serif",
         "Bold",
         u"DejaVu Serif",
         700,
         false},
    };
    for (const auto& c : cases) {
        const LogFontW stored = StoredFont(QString::fromUtf16(c.face), c.weight, c.italic);
        SCOPED_TRACE(Describe(stored) + " then " +
                     c.clicks.join(QStringLiteral(", ")).toStdString());
        const QString family = InstalledFamily(QString::fromLatin1(c.family));
        ASSERT_FALSE(family.isEmpty()) << c.family;
        QStringList clicks;
        for (const QString& item : c.clicks)
            clicks << (InstalledFamily(item).isEmpty() ? item : InstalledFamily(item));
        FontDialogSeen seen;
        const LogFontW back = PickInTextDialog(stored, clicks, seen);
        EXPECT_EQ(seen.familyAfter.toStdString(), family.toStdString());
        EXPECT_EQ(seen.styleAfter.toStdString(), c.style);
        const QSet<QString> offered(seen.offeredAfter.begin(), seen.offeredAfter.end());
        EXPECT_EQ(offered, StylesALabelDraws(family))
            << seen.offeredAfter.join(QStringLiteral(", ")).toStdString();
        // The label draws what OK stored with the face the dialog showed in its style box
        // and sample.
        EXPECT_EQ(seen.styleBoxAfter, seen.styleAfter);
        EXPECT_EQ(LabelFace(back), ShownFace(seen.familyAfter, seen.styleAfter));
        EXPECT_EQ(seen.sampleFaceAfter.toStdString(), LabelFace(back));
        LogFontW expected = stored;
        expected.setFaceName(c.keeps ? std::u16string(c.keeps) : family.toStdU16String());
        expected.lfWeight = c.storesWeight;
        expected.lfItalic = c.storesItalic ? 1 : 0;
        EXPECT_EQ(Bytes(back), Bytes(expected)) << Describe(back);
    }

    // Each style offered for these families, clicked, is the face the label then draws; the
    // dialog offers the family's regular, bold, italic and bold italic and nothing else.
    const struct {
        const char* family;
        QSet<QString> offers;
    } families[] = {
        {"DejaVu Sans", {"Book", "Bold", "Oblique", "Bold Oblique"}},
        {"DejaVu Serif", {"Book", "Bold", "Italic", "Bold Italic"}},
        {"DejaVu Sans Condensed", {"Book", "Bold", "Oblique", "Bold Oblique"}},
        {"URW Bookman", {"Light", "Demi", "Light Italic", "Demi Italic"}},
        {"URW Gothic", {"Book", "Demi", "Book Oblique", "Demi Oblique"}},
        {"WenQuanYi Zen Hei", {"Regular"}},
    };
    for (const auto& f : families) {
        const QString family = InstalledFamily(QString::fromLatin1(f.family));
        ASSERT_FALSE(family.isEmpty()) << f.family;
        for (const QString& style : f.offers) {
            for (const int32_t weight : {400, 700}) {
                const LogFontW stored = StoredFont(QStringLiteral("Arial"), weight, true);
                SCOPED_TRACE(Describe(stored) + " then " + f.family + ", " + style.toStdString());
                FontDialogSeen seen;
                const LogFontW back = PickInTextDialog(stored, {family, style}, seen);
                const QSet<QString> offered(seen.offeredAfter.begin(), seen.offeredAfter.end());
                EXPECT_EQ(offered, f.offers)
                    << seen.offeredAfter.join(QStringLiteral(", ")).toStdString();
                EXPECT_EQ(seen.styleAfter, style);
                EXPECT_EQ(LabelFace(back), ShownFace(family, style));
            }
        }
    }
}

TEST(DataSourceGroup, ClearingTheBoxEmptiesTheName) {
    ScriptedPickers pickers;
    TextDialogValues values;
    values.dataFieldName = QStringLiteral("Price");
    values.text = QStringLiteral("1.00");
    CLabelWizard dialog({QStringLiteral("Price")}, values);
    Show(dialog);
    auto* box = Control<QCheckBox>(&dialog, "13203");
    EXPECT_TRUE(box->isChecked());
    for (const char* id : {"13202", "14046", "13212", "15211", "15220"})
        EXPECT_TRUE(Control<QWidget>(&dialog, id)->isEnabled()) << id;
    Click(&dialog, "13203");
    for (const char* id : {"13202", "14046", "13212", "15211", "15220"})
        EXPECT_FALSE(Control<QWidget>(&dialog, id)->isEnabled()) << id;
    Click(&dialog, "1");
    ASSERT_TRUE(ClosedWithOK(dialog));
    EXPECT_TRUE(dialog.Values().dataFieldName.isEmpty());
}
