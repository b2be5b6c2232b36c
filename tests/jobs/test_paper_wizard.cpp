/*
 * Checks the label paper rules and the paper wizard dialog. It compares the paper-code table with
 * Qt's page sizes, tests how a printer's device mode gives a resolution and a size, and tests the
 * size and count checks with their messages. Dialog sizes are kept in hundredths of a millimetre
 * and shown as text with two decimals. The dialog tests type into line edits found by object-name
 * ids, press the button with id 1 to accept, read refusals from ScriptedPrompt balloons and then
 * inspect dlg.paper.
 */
#include "canvas/dialogs/FloatEdit.h"
#include "jobs/PaperWizard.h"
#include "model/Encoding.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/data/Screenshot.h"
#include "tests/jobs/JobsTestSupport.h"

#include <QLineEdit>
#include <QPageSize>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cmath>
#include <map>

using namespace vantrix;
using jobstest::Child;

namespace {

// Rounds half up to whole millimetres: 209.9 gives floor(210.4) = 210, and 125.5 gives 126.
int RoundMm(double mm) {
    return static_cast<int>(std::floor(mm + 0.5));
}

// Clears the box first so the typed text replaces rather than appends. Typing an empty string
// leaves the box empty.
void Type(QWidget* dlg, const char* id, const QString& text) {
    auto* edit = Child<QLineEdit>(dlg, id);
    edit->clear();
    QTest::keyClicks(edit, text);
}

} // namespace

// Qt knows most codes by their Windows number: those give Qt's size in whole millimetres.
// Where Qt names another sheet for the number (JIS B4 for 12, architectural sizes for
// 24 to 26, ...) and for the sizes Qt does not know, the expected sizes are checked by hand.
TEST(PaperSizeCodes, AgreeWithQtWindowsPageSizes) {
    // Width and height in whole millimetres for the codes whose size must not be taken from Qt.
    const std::map<int, std::pair<int, int>> byHand = {
        {12, {250, 354}},  {15, {215, 275}}, {24, {432, 559}},  {25, {559, 864}},
        {26, {864, 1118}}, {52, {297, 457}}, {53, {235, 322}},  {63, {174, 445}},
        {9, {210, 297}},   {35, {176, 125}}, {75, {279, 216}},  {118, {458, 324}},
        {111, {176, 125}}, {47, {220, 220}}, {100, {110, 220}}, {105, {324, 458}},
    };
    int checked = 0;
    // The scan goes past both ends of the known codes, so unknown codes such as -1 must give no
    // size.
    for (int code = -1; code <= 130; ++code) {
        const auto ours = PaperSizeOfCode(code);
        if (auto it = byHand.find(code); it != byHand.end()) {
            EXPECT_EQ(ours, it->second) << "code " << code;
            continue;
        }
        const QPageSize::PageSizeId id = QPageSize::id(code);
        // A code is compared with Qt only when PaperSizeOfCode has a size and Qt's id maps back to
        // the same Windows number. Otherwise Qt may mean a different sheet.
        if (!ours || id == QPageSize::Custom || QPageSize::windowsId(id) != code)
            continue;
        const QSizeF mm = QPageSize::size(id, QPageSize::Millimeter);
        EXPECT_EQ(ours->first, RoundMm(mm.width())) << "code " << code;
        EXPECT_EQ(ours->second, RoundMm(mm.height())) << "code " << code;
        ++checked;
    }
    // More than 40 compared codes keeps the loop from passing by skipping nearly everything.
    EXPECT_GT(checked, 40);
    for (int code : {0, 48, 49, 71, 74, 84, 87, 91, 92, 106, 108, 119, -1})
        EXPECT_FALSE(PaperSizeOfCode(code)) << code;
}

TEST(PaperImportRules, ResolutionPriorityAndSize) {
    using D = DeviceModeInfo;
    struct Case {
        uint32_t fields;
        int quality, y;
        std::optional<int> dpi;
    } cases[] = {
        {D::kPrintQuality | D::kYResolution, 300, 600, 300},
        {D::kYResolution, 300, 600, 600},
        {D::kPrintQuality, -3, 600, -3}, // flagged: taken as it is
        {0, 203, 600, 203},
        {0, -2, 600, 600},
        {0, 0, 0, std::nullopt},
    };
    // Priority as the table shows. A flagged print quality wins even when it is negative; a
    // flagged y resolution comes next. With no flags, a positive quality (203) is used, a negative
    // one (-2) falls back to the y value, and zeros give no resolution.
    for (const Case& c : cases) {
        D dm;
        dm.fields = c.fields;
        dm.printQuality = static_cast<int16_t>(c.quality);
        dm.yResolution = static_cast<int16_t>(c.y);
        EXPECT_EQ(ResolutionOfDeviceMode(dm), c.dpi) << c.fields << " " << c.quality;
    }
    D dm;
    dm.fields = D::kPaperWidth | D::kPaperLength | D::kPaperSize;
    // Flagged width and length are scaled by 10: 1000 x 1500 becomes 10000 x 15000. With only the
    // width flagged, the size comes from code 9 instead, giving 21000 x 29700.
    dm.paperWidth = 1000;
    dm.paperLength = 1500;
    dm.paperSize = 9;
    EXPECT_EQ(PaperSizeOfDeviceMode(dm), std::make_pair(10000, 15000));
    dm.fields = D::kPaperWidth | D::kPaperSize; // width alone does not count
    EXPECT_EQ(PaperSizeOfDeviceMode(dm), std::make_pair(21000, 29700));
    // Code 48 has no size, and a paper size without its flag is not read even when it is set.
    dm.paperSize = 48;
    EXPECT_EQ(PaperSizeOfDeviceMode(dm), std::nullopt);
    dm.fields = 0;
    dm.paperSize = 9;
    EXPECT_EQ(PaperSizeOfDeviceMode(dm), std::nullopt);
}

TEST(PaperCheckRules, RadiusZeroAndCounts) {
    struct Case {
        int width, height, radius, dpi, rows, columns;
        const char* message;
    } cases[] = {
        {6500, 4500, 2250, 203, 1, 1, ""},
        {6500, 8000, 3250, 203, 1, 1, ""},
        {6500, 8000, 3251, 203, 1, 1, "圆角半径不能超过宽度的1/2"},
        {6500, 4500, 2251, 203, 1, 1, "圆角半径不能超过高度的1/2"},
        {0, 4500, 0, 203, 1, 1, "宽度和高度必须大于0！"},
        {6500, 0, 0, 203, 1, 1, "宽度和高度必须大于0！"},
        {6500, 4500, 0, 0, 1, 1, "DPI、行数和列数必须大于0！"},
        {6500, 4500, 0, 203, 0, 1, "DPI、行数和列数必须大于0！"},
        {6500, 4500, 0, 203, 1, -1, "DPI、行数和列数必须大于0！"},
    };
    // The radius may equal half the width or half the height but not exceed either. 2250 of 4500
    // passes and 2251 fails on height. With height 8000, the width of 6500 limits the radius to
    // 3250. An empty message means the paper is accepted.
    for (const Case& c : cases) {
        DPaper p;
        p.labelWidth = c.width;
        p.labelHeight = c.height;
        p.cornerRadius = c.radius;
        p.dpi = c.dpi;
        p.rows = c.rows;
        p.columns = c.columns;
        EXPECT_EQ(CheckPaper(p).message, QString::fromUtf8(c.message))
            << c.width << "x" << c.height;
    }
    // Box text is the value divided by 100 with two decimals. Above 100000 (1000.00) or below
    // zero, the text is empty.
    EXPECT_EQ(PaperBoxText(750), "7.50");
    EXPECT_EQ(PaperBoxText(100000), "1000.00");
    EXPECT_EQ(PaperBoxText(100001), "");
    EXPECT_EQ(PaperBoxText(-1), "");
}

TEST(PaperWizardDialog, NewLabelDefaultsTypingAndRefusals) {
    testsupport::ScriptedPrompt prompt;
    CPaperWizard dlg(1);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "标签设置向导");
    EXPECT_EQ(Child<QLineEdit>(&dlg, "14107")->text(), "65.00");
    EXPECT_EQ(Child<QLineEdit>(&dlg, "14108")->text(), "45.00");
    EXPECT_EQ(Child<QLineEdit>(&dlg, "14052")->text(), "0.00");
    EXPECT_EQ(Child<QLineEdit>(&dlg, "13236")->text(), "0.00");
    EXPECT_EQ(Child<QLineEdit>(&dlg, "14105")->text(), "1");
    EXPECT_EQ(Child<QLineEdit>(&dlg, "13223")->text(), "1");
    EXPECT_EQ(Child<QLineEdit>(&dlg, "13218")->text(), "203");
    EXPECT_TRUE(Child<QRadioButton>(&dlg, "13003")->isChecked());
    EXPECT_TRUE(IsGuidText(dlg.paper.labelId));

    // The preset touches only the DPI box.
    QTest::mouseClick(Child<QPushButton>(&dlg, "15228"), Qt::LeftButton);
    EXPECT_EQ(Child<QLineEdit>(&dlg, "13218")->text(), "600");
    EXPECT_EQ(Child<QLineEdit>(&dlg, "14107")->text(), "65.00");

    // 7.5 becomes 750 and an empty top margin becomes 0. A radius of 32.51 is 3251, over 6500 / 2
    // = 3250, while height 80 allows 4000. So the first accept shows the width balloon and the
    // dialog stays open.
    Type(&dlg, "13232", "7.5"); // left margin
    Type(&dlg, "13228", "");    // top margin
    Type(&dlg, "14052", "32.51");
    Type(&dlg, "14108", "80");
    QTest::mouseClick(Child<QPushButton>(&dlg, "1"), Qt::LeftButton);
    ASSERT_EQ(prompt.balloons, QStringList{"圆角半径不能超过宽度的1/2"});
    EXPECT_NE(dlg.result(), QDialog::Accepted);

    Type(&dlg, "14052", "32.50");
    // Zero in 13223 is refused with the count message. It is set to 2 later and reads back as
    // columns.
    Type(&dlg, "13223", "0");
    QTest::mouseClick(Child<QPushButton>(&dlg, "1"), Qt::LeftButton);
    EXPECT_EQ(prompt.balloons.last(), "DPI、行数和列数必须大于0！");
    Type(&dlg, "13223", "2");
    // A zero width is refused with the size message before width is restored to 65.
    Type(&dlg, "14107", "0.00");
    QTest::mouseClick(Child<QPushButton>(&dlg, "1"), Qt::LeftButton);
    EXPECT_EQ(prompt.balloons.last(), "宽度和高度必须大于0！");
    Type(&dlg, "14107", "65");

    // 13005 reads back as background pattern 2. The accept then succeeds, and the balloon count
    // staying at 3 shows no new refusal.
    QTest::mouseClick(Child<QRadioButton>(&dlg, "13005"), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>(&dlg, "1"), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(prompt.balloons.size(), 3);
    // Stored values are the typed millimetres times 100: 32.50 gives 3250 and 80 gives 8000.
    EXPECT_EQ(dlg.paper.leftMargin, 750);
    EXPECT_EQ(dlg.paper.topMargin, 0);
    EXPECT_EQ(dlg.paper.cornerRadius, 3250);
    EXPECT_EQ(dlg.paper.labelWidth, 6500);
    EXPECT_EQ(dlg.paper.labelHeight, 8000);
    EXPECT_EQ(dlg.paper.columns, 2);
    EXPECT_EQ(dlg.paper.dpi, 600);
    EXPECT_EQ(dlg.paper.backgroundColor, 0xFFFFFF);
    EXPECT_EQ(dlg.paper.backgroundPattern, 2);
    EXPECT_EQ(dlg.paper.printerLanguage, "ZPLII");
}

TEST(PaperWizardDialog, ExistingPaperKeepsWhatTheBoxesCannotShow) {
    testsupport::ScriptedPrompt prompt;
    DPaper source;
    source.labelWidth = 150000; // 1500.00 mm
    source.labelHeight = 4000;
    source.horizontalOffset = -120;
    source.verticalOffset = 300;
    source.rowGap = -5;
    source.columns = 3;
    source.rows = 2;
    source.dpi = 300;
    source.backgroundColor = 0x00FF00;
    source.backgroundPattern = 3;
    source.labelId = "{11111111-2222-3333-4444-555555555555}";
    source.printerLanguage = "ppla";
    CPaperWizard dlg(1, source);
    dlg.show();
    // The width of 1500.00 is over the 1000.00 limit of a box, so that box is empty.
    EXPECT_EQ(Child<QLineEdit>(&dlg, "14107")->text(), "");
    EXPECT_EQ(Child<QLineEdit>(&dlg, "13241")->text(), "");
    EXPECT_EQ(Child<QLineEdit>(&dlg, "13243")->text(), "3.00");
    EXPECT_TRUE(Child<QRadioButton>(&dlg, "13252")->isChecked());
    // Accepting without touching the boxes keeps every value the boxes could not show. The printer
    // language comes back in upper case.
    QTest::mouseClick(Child<QPushButton>(&dlg, "1"), Qt::LeftButton);
    ASSERT_EQ(dlg.result(), QDialog::Accepted) << prompt.balloons.join("|").toStdString();
    EXPECT_EQ(dlg.paper.labelWidth, 150000);
    EXPECT_EQ(dlg.paper.horizontalOffset, -120);
    EXPECT_EQ(dlg.paper.verticalOffset, 300);
    EXPECT_EQ(dlg.paper.rowGap, -5);
    EXPECT_EQ(dlg.paper.columns, 3);
    EXPECT_EQ(dlg.paper.rows, 2);
    EXPECT_EQ(dlg.paper.backgroundColor, 0x00FF00);
    EXPECT_EQ(dlg.paper.backgroundPattern, 3);
    EXPECT_EQ(dlg.paper.labelId, source.labelId);
    EXPECT_EQ(dlg.paper.printerLanguage, "PPLA");

    // Typing into an empty box replaces the hidden value.
    CPaperWizard again(1, source);
    again.show();
    Type(&again, "14107", "50");
    QTest::mouseClick(Child<QPushButton>(&again, "1"), Qt::LeftButton);
    // 50 typed into the empty width box gives 5000, which replaces 150000.
    EXPECT_EQ(again.paper.labelWidth, 5000);
}

TEST(PaperWizardDialog, ImportFromAPrinterChooser) {
    testsupport::ScriptedPrompt prompt;
    CPaperWizard dlg(1);
    dlg.show();
    DeviceModeInfo given;
    given.fields = DeviceModeInfo::kPaperSize | DeviceModeInfo::kYResolution;
    given.paperSize = 26; // 864 x 1118 mm: the length does not fit a box
    given.yResolution = 600;
    bool cancel = false;
    // The chooser fills the device mode, then returns false while cancel is set, as a dismissed
    // chooser would.
    dlg.SetPrinterChooser([&](QWidget*, DeviceModeInfo& out) {
        out = given;
        return !cancel;
    });
    QTest::mouseClick(Child<QPushButton>(&dlg, "15230"), Qt::LeftButton);
    // Code 26 is 864 x 1118 mm. The width 864.00 fits, but 1118.00 is over the 1000.00 limit, so
    // the height box keeps its 45.00.
    EXPECT_EQ(Child<QLineEdit>(&dlg, "13218")->text(), "600");
    EXPECT_EQ(Child<QLineEdit>(&dlg, "14107")->text(), "864.00");
    EXPECT_EQ(Child<QLineEdit>(&dlg, "14108")->text(), "45.00");

    given.paperSize = 9;
    given.yResolution = 300;
    cancel = true;
    QTest::mouseClick(Child<QPushButton>(&dlg, "15230"), Qt::LeftButton);
    // A cancelled chooser changes nothing: the DPI stays 600 even though the mode says 300.
    EXPECT_EQ(Child<QLineEdit>(&dlg, "13218")->text(), "600");
    cancel = false;
    QTest::mouseClick(Child<QPushButton>(&dlg, "15230"), Qt::LeftButton);
    // Code 9 gives 210 x 297.
    EXPECT_EQ(Child<QLineEdit>(&dlg, "14107")->text(), "210.00");
    EXPECT_EQ(Child<QLineEdit>(&dlg, "14108")->text(), "297.00");
    EXPECT_TRUE(prompt.messages.isEmpty());
}

TEST(PaperWizardDialog, Screenshot) {
    CPaperWizard dlg(1);
    dlg.show();
    screenshot::Save(&dlg, "paper_wizard");
}
