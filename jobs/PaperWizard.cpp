/*
 * Gives the paper setup dialog its rules and widgets. Free functions turn a printer's defaults
 * into a resolution and a paper size, and check a paper before it is accepted. CDevModeDlg lists
 * printers and reads the chosen one's defaults behind its wait line. CPaperWizard keeps a DPaper:
 * its constructors fill or copy it, then Build creates the widgets and Load copies the paper into
 * them, and Build must run before Load. On OK the widgets are written back into the paper and
 * CheckPaper decides whether the dialog closes; ImportFromPrinter can refill DPI, width and height
 * first.
 */
#include "jobs/PaperWizard.h"

#include "barcode/FontResolver.h"
#include "canvas/UserPrompt.h"
#include "canvas/dialogs/ColorButton.h"
#include "canvas/dialogs/FloatEdit.h"
#include "data/DbWaitLine.h"
#include "jobs/DialogButtons.h"
#include "jobs/SpoolerWait.h"
#include "model/Encoding.h"

#include <QAction>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantrix {

namespace {

// One row of kPaperSizes; PaperSizeOfCode scans the rows in order and takes the first row whose
// code matches.
struct CodeSize {
    int code;
    int width;
    int length;
};

// DMPAPER codes with their width x length in whole millimetres.
constexpr CodeSize kPaperSizes[] = {
    {1, 216, 279},   {2, 216, 279},   {18, 216, 279},  {54, 216, 279},  {3, 279, 432},
    {17, 279, 432},  {4, 432, 279},   {5, 216, 356},   {6, 140, 216},   {7, 184, 267},
    {8, 297, 420},   {67, 297, 420},  {9, 210, 297},   {10, 210, 297},  {55, 210, 297},
    {11, 148, 210},  {61, 148, 210},  {12, 250, 354},  {13, 182, 257},  {62, 182, 257},
    {14, 216, 330},  {41, 216, 330},  {15, 215, 275},  {16, 254, 356},  {19, 98, 225},
    {20, 105, 241},  {21, 114, 264},  {22, 121, 279},  {23, 127, 292},  {24, 432, 559},
    {25, 559, 864},  {26, 864, 1118}, {27, 110, 220},  {100, 110, 220}, {28, 162, 229},
    {29, 324, 458},  {105, 324, 458}, {30, 229, 324},  {104, 229, 324}, {31, 114, 162},
    {32, 114, 229},  {33, 250, 353},  {42, 250, 353},  {34, 176, 250},  {35, 176, 125},
    {111, 176, 125}, {36, 110, 230},  {37, 98, 191},   {38, 92, 165},   {39, 378, 279},
    {40, 216, 305},  {43, 100, 148},  {44, 229, 279},  {45, 254, 279},  {46, 381, 279},
    {47, 220, 220},  {50, 241, 305},  {56, 241, 305},  {51, 241, 381},  {52, 297, 457},
    {53, 235, 322},  {57, 227, 356},  {58, 305, 487},  {59, 216, 322},  {60, 210, 330},
    {63, 174, 445},  {64, 174, 235},  {65, 201, 276},  {66, 420, 594},  {68, 322, 445},
    {69, 200, 148},  {70, 105, 148},  {75, 279, 216},  {76, 420, 297},  {77, 297, 210},
    {78, 210, 148},  {79, 364, 257},  {80, 257, 182},  {81, 148, 100},  {82, 148, 200},
    {83, 148, 105},  {88, 128, 182},  {89, 182, 128},  {90, 305, 279},  {93, 146, 215},
    {94, 97, 151},   {95, 97, 151},   {96, 102, 165},  {97, 102, 176},  {98, 125, 176},
    {99, 110, 208},  {101, 120, 230}, {102, 160, 230}, {103, 120, 309}, {109, 165, 102},
    {110, 176, 102}, {112, 208, 110}, {113, 220, 110}, {114, 230, 120}, {115, 230, 160},
    {116, 309, 120}, {117, 324, 229}, {118, 458, 324},
};

// Items of the hidden language combo, in this order; Load matches the paper's language against
// them without regard to case.
const char* const kLanguages[] = {"ZPLII", "PPLA", "PPLB"};

// An integer edit with its arrows: the arrows step within [minimum, maximum]; typed text
// is read as it stands.
QLineEdit* IntegerBox(QWidget* parent, const char* boxId, const char* arrowsId, int minimum,
                      int maximum, QHBoxLayout*& row) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(boxId));
    // An optional minus and at most nine digits always fit an int, but an empty or bare "-" text
    // still reads as 0 through toInt.
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]{0,9}")), edit));
    auto* arrows = new QWidget(parent);
    arrows->setObjectName(QString::fromLatin1(arrowsId));
    auto* v = new QVBoxLayout(arrows);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    // Builds the up button and then the down button, stacked with no gap, with each one adding its
    // delta to the text.
    for (int delta : {1, -1}) {
        auto* b = new QToolButton(arrows);
        b->setObjectName(delta > 0 ? QStringLiteral("up") : QStringLiteral("down"));
        b->setArrowType(delta > 0 ? Qt::UpArrow : Qt::DownArrow);
        // Holding an arrow repeats the click, so the value keeps stepping.
        b->setAutoRepeat(true);
        b->setFixedSize(16, 11);
        // The arrows never take focus, so typing stays in the edit.
        b->setFocusPolicy(Qt::NoFocus);
        QObject::connect(b, &QToolButton::clicked, edit, [edit, delta, minimum, maximum] {
            // Steps from whatever is typed and clamps only here. For example, rows typed as 5000
            // stays 5000, but a down click gives clamp(4999, 1, 1000) = 1000; empty text reads 0,
            // so an up click gives 1.
            const int v = std::clamp(edit->text().toInt() + delta, minimum, maximum);
            edit->setText(QString::number(v));
        });
        v->addWidget(b);
    }
    // The row reaches the caller through the reference so that the caller can place it in a grid.
    row = new QHBoxLayout;
    row->setSpacing(1);
    row->addWidget(edit, 1);
    row->addWidget(arrows);
    return edit;
}

} // namespace

// Linear search; several codes may share one size, and a code that is not listed gives nothing.
std::optional<std::pair<int, int>> PaperSizeOfCode(int code) {
    for (const CodeSize& s : kPaperSizes)
        if (s.code == code)
            return std::make_pair(s.width, s.length);
    return std::nullopt;
}

// Flags win over plain values. For example, with only kYResolution flagged, printQuality 600 and
// yResolution 300 give 300; with no flags the same values give 600.
std::optional<int> ResolutionOfDeviceMode(const DeviceModeInfo& dm) {
    if (dm.fields & DeviceModeInfo::kPrintQuality)
        return dm.printQuality;
    if (dm.fields & DeviceModeInfo::kYResolution)
        return dm.yResolution;
    if (dm.printQuality > 0)
        return dm.printQuality;
    if (dm.yResolution > 0)
        return dm.yResolution;
    return std::nullopt;
}

// The flagged width and length are multiplied by 10, and table millimetres by 100, to give
// hundredths. For example, a table row of 210 x 297 gives 21000 x 29700.
std::optional<std::pair<int, int>> PaperSizeOfDeviceMode(const DeviceModeInfo& dm) {
    const uint32_t both = DeviceModeInfo::kPaperWidth | DeviceModeInfo::kPaperLength;
    // Both flags are required; one of them alone falls through to the size code.
    if ((dm.fields & both) == both)
        return std::make_pair(dm.paperWidth * 10, dm.paperLength * 10);
    if (dm.fields & DeviceModeInfo::kPaperSize)
        if (auto mm = PaperSizeOfCode(dm.paperSize))
            return std::make_pair(mm->first * 100, mm->second * 100);
    return std::nullopt;
}

// Negative values and values above kPaperBoxMaximum give empty text, which the dialog treats as
// "could not show".
QString PaperBoxText(int hundredths) {
    if (hundredths < 0 || hundredths > kPaperBoxMaximum)
        return {};
    return FormatScaled(hundredths, 100);
}

// The checks run in a fixed order and the first failure is returned, so only one field is reported
// even when several are wrong. Width and height share one message, and DPI, rows and columns share
// another.
PaperCheck CheckPaper(const DPaper& paper) {
    using F = PaperCheck::Field;
    const QString size = QStringLiteral("宽度和高度必须大于0！");
    if (paper.labelWidth <= 0)
        return {F::Width, size};
    if (paper.labelHeight <= 0)
        return {F::Height, size};
    const QString counts = QStringLiteral("DPI、行数和列数必须大于0！");
    if (paper.dpi <= 0)
        return {F::Dpi, counts};
    if (paper.rows <= 0)
        return {F::Rows, counts};
    if (paper.columns <= 0)
        return {F::Columns, counts};
    // Integer halving: with a width of 6501 the limit is 3250, the same as for 6500, so a radius
    // of 3251 is refused.
    if (paper.cornerRadius > paper.labelWidth / 2)
        return {F::Radius, QStringLiteral("圆角半径不能超过宽度的1/2")};
    if (paper.cornerRadius > paper.labelHeight / 2)
        return {F::Radius, QStringLiteral("圆角半径不能超过高度的1/2")};
    // A default PaperCheck has field None, which accept reads as a pass.
    return {};
}

// ---- CDevModeDlg ----

CDevModeDlg::CDevModeDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("15231"));
    setWindowTitle(QStringLiteral("请选择打印机"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("打印机："), this));
    printers_ = new QComboBox(this);
    printers_->setObjectName(QStringLiteral("15232"));
    printers_->setMinimumWidth(260);
    layout->addWidget(printers_);
    // ListNote returns this label's text only while the label would be visible.
    note_ = MakePrinterListNote(this);
    layout->addWidget(note_);
    QDialogButtonBox* buttons = MakeOkCancelButtons(this);
    // The wait line is built with the button box, and both accept and reject go through it.
    wait_ = MakeSpoolerWaitLine(this, buttons);
    layout->addWidget(wait_);
    layout->addWidget(buttons);
    // The printer list is handed to AskWhenFirstShown instead of being filled here, so building
    // the dialog asks the spooler nothing.
    AskWhenFirstShown(this, [this] { FillList(); });
}

// Clearing first keeps a second fill from duplicating entries; listed_ stays false for as long as
// the ask runs.
void CDevModeDlg::FillList() {
    printers_->clear();
    listed_ = false;
    printers_->addItems(AskInstalledPrinters(wait_, note_));
    listed_ = true;
}

QString CDevModeDlg::ListNote() const {
    return note_->isVisibleTo(this) ? note_->text() : QString();
}

// Needs a selected printer. It then reads that printer's defaults behind the wait line and closes
// only when at least one field flag came back.
void CDevModeDlg::accept() {
    if (printers_->currentIndex() < 0) {
        Prompt().Message(QStringLiteral("请选择一个打印机！"));
        return;
    }
    // The defaults live in a shared_ptr that the reader lambda captures by value, so the lambda
    // co-owns the object it writes.
    auto dm = std::make_shared<DeviceModeInfo>();
    const QString name = printers_->currentText();
    const SpoolerAnswer answer = AskSpooler(
        wait_, QStringLiteral("正在获取打印机参数..."),
        [name, dm](const SendCancel& cancel) { return ReadPrinterDeviceMode(name, *dm, &cancel); });
    if (answer == SpoolerAnswer::Stopped)
        return; // the person stopped it: nothing to say
    // A reply with no flags set is treated like a failed read.
    if (answer != SpoolerAnswer::Answered || dm->fields == 0) {
        Prompt().Message(QStringLiteral("获取打印机参数失败！"));
        return;
    }
    // deviceMode_ changes only on success, so after Accepted it always has flags.
    deviceMode_ = *dm;
    QDialog::accept();
}

// When the wait line takes the reject to stop a running wait, the dialog stays open; otherwise it
// closes.
void CDevModeDlg::reject() {
    if (!wait_->RejectStopsWait())
        QDialog::reject();
}

// ---- CPaperWizard ----

CPaperWizard::CPaperWizard(int useSwitch, QWidget* parent) : QDialog(parent) {
    (void)useSwitch;
    // Sizes are in hundredths of a millimetre, so 6500 x 4500 is 65.00 x 45.00 mm.
    paper.labelWidth = 6500;
    paper.labelHeight = 4500;
    paper.rows = 1;
    paper.columns = 1;
    paper.dpi = 203;
    paper.backgroundColor = 0xFFFFFF;
    paper.printerLanguage = QStringLiteral("ZPLII");
    CreateGuidString(paper.labelId);
    // Load writes into widgets that Build creates, so this order is required.
    Build();
    Load();
}

CPaperWizard::CPaperWizard(int useSwitch, const DPaper& source, QWidget* parent)
    : QDialog(parent), paper(source) {
    (void)useSwitch;
    Build();
    Load();
}

CPaperWizard::~CPaperWizard() = default;

// Maps a Box to its DPaper field; it must stay in step with SetField and the Box enum, and
// kBoxCount reads as 0.
int32_t CPaperWizard::GetField(Box box) const {
    switch (box) {
    case kWidth:
        return paper.labelWidth;
    case kHeight:
        return paper.labelHeight;
    case kColumnGap:
        return paper.columnGap;
    case kRowGap:
        return paper.rowGap;
    case kLeft:
        return paper.leftMargin;
    case kRight:
        return paper.rightMargin;
    case kRadius:
        return paper.cornerRadius;
    case kTop:
        return paper.topMargin;
    case kBottom:
        return paper.bottomMargin;
    case kHorizontalOffset:
        return paper.horizontalOffset;
    case kVerticalOffset:
        return paper.verticalOffset;
    case kBoxCount:
        break;
    }
    return 0;
}

void CPaperWizard::SetField(Box box, int32_t value) {
    switch (box) {
    case kWidth:
        paper.labelWidth = value;
        break;
    case kHeight:
        paper.labelHeight = value;
        break;
    case kColumnGap:
        paper.columnGap = value;
        break;
    case kRowGap:
        paper.rowGap = value;
        break;
    case kLeft:
        paper.leftMargin = value;
        break;
    case kRight:
        paper.rightMargin = value;
        break;
    case kRadius:
        paper.cornerRadius = value;
        break;
    case kTop:
        paper.topMargin = value;
        break;
    case kBottom:
        paper.bottomMargin = value;
        break;
    // The offsets are 16-bit; a box holds at most 100000.
    case kHorizontalOffset:
        // For example, a box holding 100000 stores 32767.
        paper.horizontalOffset = static_cast<int16_t>(std::clamp(value, -32768, 32767));
        break;
    case kVerticalOffset:
        paper.verticalOffset = static_cast<int16_t>(std::clamp(value, -32768, 32767));
        break;
    case kBoxCount:
        break;
    }
}

void CPaperWizard::Build() {
    setObjectName(QStringLiteral("13259"));
    setWindowTitle(QStringLiteral("标签设置向导"));

    auto* outer = new QVBoxLayout(this);
    // The top margin of 66 leaves room for the 59-pixel band that paintEvent draws.
    outer->setContentsMargins(12, 66, 12, 10); // the white band on top is painted

    static constexpr struct {
        Box box;
        const char* id;
        const char* arrows;
        const char* label;
    } kBoxes[] = {
        {kWidth, "14107", "14111", "宽度(mm)："},
        {kHeight, "14108", "14112", "高度(mm)："},
        {kColumnGap, "13236", "13238", "列间距(mm)："},
        {kRowGap, "13239", "13240", "行间距(mm)："},
        {kLeft, "13232", "13233", "左边距(mm)："},
        {kRight, "13234", "13235", "右边距(mm)："},
        {kRadius, "14052", "14053", "圆角半径(mm)："},
        {kTop, "13228", "13227", "上边距(mm)："},
        {kBottom, "13230", "13231", "下边距(mm)："},
        {kHorizontalOffset, "13241", nullptr, "水平偏移(mm)："},
        {kVerticalOffset, "13243", nullptr, "垂直偏移(mm)："},
    };
    // Rows are indexed by Box, so each group box below can place them in its own order.
    std::array<QHBoxLayout*, kBoxCount> rowsOf{};
    for (const auto& b : kBoxes) {
        // Every millimetre box is limited to 0..kPaperBoxMaximum, the same range PaperBoxText
        // shows.
        auto* edit = new CFloatEdit(this, 100, 10, 0, kPaperBoxMaximum);
        edit->setObjectName(QString::fromLatin1(b.id));
        boxes_[b.box] = edit;
        auto* row = new QHBoxLayout;
        row->setSpacing(1);
        row->addWidget(edit, 1);
        if (b.arrows) {
            auto* stepper = new CFloatStepper(edit, this);
            stepper->setObjectName(QString::fromLatin1(b.arrows));
            row->addWidget(stepper);
        } else {
            // The offset boxes get no arrows and are hidden, but they stay in boxes_, so Load and
            // accept still carry their values.
            edit->setVisible(false);
        }
        rowsOf[b.box] = row;
    }
    // Each grid row holds two label-and-field pairs: the label in column c and the field in c+1.
    auto addRow = [&](QGridLayout* grid, int r, int c, const QString& label, QLayout* field) {
        grid->addWidget(new QLabel(label, this), r, c);
        grid->addLayout(field, r, c + 1);
    };
    // Looks the label up in kBoxes and gives empty text for a box the table lacks.
    auto labelOf = [&](Box box) {
        for (const auto& b : kBoxes)
            if (b.box == box)
                return QString::fromUtf8(b.label);
        return QString();
    };

    auto* size = new QGroupBox(QStringLiteral("标签尺寸"), this);
    auto* sizeGrid = new QGridLayout(size);
    addRow(sizeGrid, 0, 0, labelOf(kWidth), rowsOf[kWidth]);
    addRow(sizeGrid, 0, 2, labelOf(kHeight), rowsOf[kHeight]);
    addRow(sizeGrid, 1, 0, labelOf(kRadius), rowsOf[kRadius]);
    outer->addWidget(size);

    auto* sheet = new QGroupBox(QStringLiteral("标签排列"), this);
    auto* sheetGrid = new QGridLayout(sheet);
    QHBoxLayout* rowsRow = nullptr;
    QHBoxLayout* columnsRow = nullptr;
    // The arrows keep rows and columns in 1..1000; typed values are not clamped, and CheckPaper
    // refuses 0 or less.
    rows_ = IntegerBox(this, "14105", "14109", 1, 1000, rowsRow);
    columns_ = IntegerBox(this, "13223", "13225", 1, 1000, columnsRow);
    addRow(sheetGrid, 0, 0, QStringLiteral("行数："), rowsRow);
    addRow(sheetGrid, 0, 2, QStringLiteral("列数："), columnsRow);
    addRow(sheetGrid, 1, 0, labelOf(kRowGap), rowsOf[kRowGap]);
    addRow(sheetGrid, 1, 2, labelOf(kColumnGap), rowsOf[kColumnGap]);
    outer->addWidget(sheet);

    auto* margins = new QGroupBox(QStringLiteral("页边距"), this);
    auto* marginGrid = new QGridLayout(margins);
    addRow(marginGrid, 0, 0, labelOf(kTop), rowsOf[kTop]);
    addRow(marginGrid, 0, 2, labelOf(kBottom), rowsOf[kBottom]);
    addRow(marginGrid, 1, 0, labelOf(kLeft), rowsOf[kLeft]);
    addRow(marginGrid, 1, 2, labelOf(kRight), rowsOf[kRight]);
    // The print offsets are kept in the dialog but not shown.
    marginGrid->addLayout(rowsOf[kHorizontalOffset], 2, 0);
    marginGrid->addLayout(rowsOf[kVerticalOffset], 2, 2);
    outer->addWidget(margins);

    auto* printer = new QGroupBox(QStringLiteral("打印机"), this);
    auto* printerGrid = new QGridLayout(printer);
    QHBoxLayout* dpiRow = nullptr;
    dpi_ = IntegerBox(this, "13218", "13219", 1, 10000, dpiRow);
    addRow(printerGrid, 0, 0, QStringLiteral("分辨率(DPI)："), dpiRow);
    auto* presets = new QHBoxLayout;
    static constexpr std::pair<const char*, const char*> kPresets[] = {
        {"15226", "203"}, {"15227", "300"}, {"15228", "600"}, {"15229", "1200"}};
    // A preset replaces the DPI text as it stands. With autoDefault off, Enter does not press
    // these buttons.
    for (const auto& [id, text] : kPresets) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        b->setObjectName(QString::fromLatin1(id));
        b->setAutoDefault(false);
        b->setFixedWidth(48);
        const QString value = QString::fromLatin1(text);
        connect(b, &QPushButton::clicked, this, [this, value] { dpi_->setText(value); });
        presets->addWidget(b);
    }
    presets->addStretch(1);
    printerGrid->addLayout(presets, 0, 2, 1, 2);
    auto* import = new QPushButton(QStringLiteral("导入打印机参数"), this);
    import->setObjectName(QStringLiteral("15230"));
    import->setAutoDefault(false);
    connect(import, &QPushButton::clicked, this, [this] { ImportFromPrinter(); });
    printerGrid->addWidget(import, 1, 0, 1, 2);
    language_ = new QComboBox(this);
    language_->setObjectName(QStringLiteral("13248"));
    for (const char* l : kLanguages)
        language_->addItem(QString::fromLatin1(l));
    // The language combo is hidden but is still loaded and read on OK.
    language_->setVisible(false);
    printerGrid->addWidget(language_, 1, 2);
    outer->addWidget(printer);

    auto* look = new QGroupBox(QStringLiteral("背景"), this);
    auto* lookGrid = new QGridLayout(look);
    lookGrid->addWidget(new QLabel(QStringLiteral("背景颜色："), this), 0, 0);
    color_ = new CColorButton(CColorButton::Automatic::Default, this);
    color_->setObjectName(QStringLiteral("13220"));
    // Here the automatic entry "默认" stands for white.
    if (QAction* automatic = color_->menu()->findChild<QAction*>(QStringLiteral("automatic")))
        connect(automatic, &QAction::triggered, this, [this] { color_->SetColor(0xFFFFFF); });
    lookGrid->addWidget(color_, 0, 1, 1, 3, Qt::AlignLeft);
    lookGrid->addWidget(new QLabel(QStringLiteral("背景图案："), this), 1, 0);
    patterns_ = new QButtonGroup(this);
    static constexpr std::pair<const char*, int> kPatterns[] = {
        {"13003", 0}, {"13004", 1}, {"13005", 2}, {"13252", 3}};
    static const char* const kPatternTexts[] = {"无", "箱纹", "布纹", "墙纹"};
    for (const auto& [id, value] : kPatterns) {
        auto* radio = new QRadioButton(QString::fromUtf8(kPatternTexts[value]), this);
        radio->setObjectName(QString::fromLatin1(id));
        patterns_->addButton(radio, value);
        lookGrid->addWidget(radio, 1, 1 + value);
    }
    outer->addWidget(look);

    outer->addWidget(MakeOkCancelButtons(this));
}

// Each box records whether its value fits and keeps the raw value. For example, leftMargin -200
// leaves the box empty with shown_ false and hidden_ -200, and an OK with the box still empty
// writes -200 back.
void CPaperWizard::Load() {
    for (int i = 0; i < kBoxCount; ++i) {
        const int32_t v = GetField(static_cast<Box>(i));
        shown_[i] = v >= 0 && v <= kPaperBoxMaximum;
        hidden_[i] = v;
        boxes_[i]->setText(PaperBoxText(v));
    }
    rows_->setText(QString::number(paper.rows));
    columns_->setText(QString::number(paper.columns));
    dpi_->setText(QString::number(paper.dpi));
    color_->SetColor(paper.backgroundColor);
    const QString language =
        paper.printerLanguage.isEmpty() ? QStringLiteral("ZPLII") : paper.printerLanguage;
    // Starting at -1 leaves nothing selected when no item matches, and accept then keeps the
    // paper's own language.
    language_->setCurrentIndex(-1);
    for (int i = 0; i < language_->count(); ++i)
        if (language_->itemText(i).compare(language, Qt::CaseInsensitive) == 0)
            language_->setCurrentIndex(i);
    // A pattern with no button (outside 0..3) checks nothing, and accept then stores 0.
    if (QAbstractButton* b = patterns_->button(paper.backgroundPattern))
        b->setChecked(true);
}

// Only values that the defaults give are written; the other boxes keep what they show.
void CPaperWizard::ImportDeviceMode(const DeviceModeInfo& dm) {
    if (auto dpi = ResolutionOfDeviceMode(dm))
        dpi_->setText(QString::number(*dpi));
    if (auto size = PaperSizeOfDeviceMode(dm)) {
        // A size the box cannot hold leaves that box alone.
        boxes_[kWidth]->SetValue(size->first);
        boxes_[kHeight]->SetValue(size->second);
    }
}

// An installed chooser replaces the modal CDevModeDlg. dm is copied even after a cancel but is
// only used when chosen.
void CPaperWizard::ImportFromPrinter() {
    DeviceModeInfo dm;
    bool chosen = false;
    if (chooser_) {
        chosen = chooser_(this, dm);
    } else {
        CDevModeDlg dlg(this);
        chosen = dlg.exec() == QDialog::Accepted;
        dm = dlg.deviceMode();
    }
    if (chosen)
        ImportDeviceMode(dm);
}

// The paper's fields are written before the check, so a refused OK leaves them updated while the
// dialog stays open. The language and pattern are stored only once the check passes.
void CPaperWizard::accept() {
    for (int i = 0; i < kBoxCount; ++i) {
        const Box box = static_cast<Box>(i);
        // Only a box that could not show its value and is still empty gives back the held value;
        // any typed text wins.
        if (!shown_[i] && boxes_[i]->text().isEmpty())
            SetField(box, hidden_[i]);
        else
            SetField(box, boxes_[i]->GetValue());
    }
    // Empty or "-" text reads as 0, which CheckPaper then refuses.
    paper.rows = rows_->text().toInt();
    paper.columns = columns_->text().toInt();
    paper.dpi = dpi_->text().toInt();
    paper.backgroundColor = color_->GetColor();

    const PaperCheck check = CheckPaper(paper);
    if (check.field != PaperCheck::Field::None) {
        using F = PaperCheck::Field;
        // DPI is the default anchor, which covers Field::Dpi.
        QWidget* anchor = dpi_;
        switch (check.field) {
        case F::Width:
            anchor = boxes_[kWidth];
            break;
        case F::Height:
            anchor = boxes_[kHeight];
            break;
        case F::Rows:
            anchor = rows_;
            break;
        case F::Columns:
            anchor = columns_;
            break;
        case F::Radius:
            anchor = boxes_[kRadius];
            break;
        default:
            break;
        }
        // The balloon points at the wrong widget, and the return keeps the dialog open.
        Prompt().Balloon(anchor, check.message);
        return;
    }
    // A language the box does not list is kept as it was.
    if (language_->currentIndex() >= 0)
        paper.printerLanguage = language_->currentText();
    // When no radio button is checked, checkedId is -1, which is stored as 0.
    paper.backgroundPattern = std::max(0, patterns_->checkedId());
    QDialog::accept();
}

void CPaperWizard::paintEvent(QPaintEvent* event) {
    // The base class paints first, so the band and texts end up on top.
    QDialog::paintEvent(event);
    QPainter p(this);
    // The band is 59 pixels high, inside the 66-pixel top margin that Build reserves.
    p.fillRect(QRect(0, 0, width(), 59), Qt::white);
    QFont font(ResolveDrawnFace(QStringLiteral("Arial")).family);
    font.setPixelSize(14);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::black);
    // drawText takes a baseline, so adding the ascent puts the text tops at 10 and 30.
    const int ascent = QFontMetrics(font).ascent();
    p.drawText(20, 10 + ascent, QStringLiteral("标签尺寸"));
    font.setBold(false);
    p.setFont(font);
    p.drawText(40, 30 + ascent, QStringLiteral("设置标签版面尺寸。"));
}

} // namespace vantrix
