/*
 * Builds the one-dimensional barcode property dialog: a symbology list, three tab pages (sizes,
 * text, check digit) and a live preview. Every page reads its starting state from `values_`. Each
 * control's handler writes its change into `values_` and then calls `UpdatePreview`, which redraws
 * a sample of the current symbology. The `Enable*` helpers grey out options that the chosen
 * symbology cannot use. `OnOK` reads every control again into a copy and commits it only when the
 * bar height is at least 1. `LayOutBarcodeEditor` and `BarcodePreviewImage` are free functions, so
 * any dialog can build the same frame and preview.
 */
#include "canvas/dialogs/BarcodeEditor.h"

#include "barcode/BarcodeFrontEnd.h"
#include "barcode/FontResolver.h"
#include "barcode/Rounding.h"
#include "canvas/UserPrompt.h"
#include "canvas/dialogs/FloatEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace vantrix {

namespace {

// The label has a fixed size, but `UpdatePreview` scales against its `contentsRect`, which is
// smaller by the frame, so the picture always fits inside the border.
constexpr QSize kPreviewSize(420, 150);

// Only these symbologies have a wide-to-narrow ratio, so the ratio combo is enabled only for them.
// The match is on the exact name.
bool IsWideNarrowFamily(const QString& symbology) {
    static const QStringList family = {
        QStringLiteral("Codabar"), QStringLiteral("Code 39"), QStringLiteral("Code 39 Extended"),
        QStringLiteral("Interleaved 2 of 5"), QStringLiteral("Standard 2 of 5")};
    return family.contains(symbology);
}

// For these symbologies `EnableTextOptions` keeps the text below the bars and turns off the
// alignment choice.
bool IsEanUpc(const QString& symbology) {
    static const QStringList family = {QStringLiteral("EAN 8"), QStringLiteral("EAN 13"),
                                       QStringLiteral("UPC A"), QStringLiteral("UPC E")};
    return family.contains(symbology);
}

// Adding the button to `group` makes it exclusive with its siblings. The id becomes the object
// name.
QRadioButton* MakeRadio(const char* id, const char* text, QButtonGroup* group, QWidget* parent) {
    auto* radio = new QRadioButton(QString::fromUtf8(text), parent);
    radio->setObjectName(QString::fromLatin1(id));
    group->addButton(radio);
    return radio;
}

} // namespace

// `lfHeight` holds a size step here, not pixels, as in `BarcodeEditorValues::font`. The text page
// shows the same Arial, 9 and regular when no custom font is set.
LogFontW NewBarcodeFont() {
    LogFontW font;
    font.lfHeight = 9;
    font.lfWeight = FW_NORMAL;
    font.setFaceName(u"Arial");
    return font;
}

// The scale is a whole number, the smaller of the two area-to-drawing ratios. Example: a drawing
// of 200x50 in an area of 420x150 gives min(150/50, 420/200) = min(3, 2) = 2, so the image is
// 400x100. A drawing wider or taller than the area gives scale 0 and a null image.
QImage BarcodePreviewImage(const QPainterPath& path, const QSize& drawing, const QSize& area) {
    if (drawing.width() <= 0 || drawing.height() <= 0)
        return {};
    const int scale = std::min(area.height() / drawing.height(), area.width() / drawing.width());
    if (scale <= 0)
        return {};
    QImage image(drawing * scale, QImage::Format_ARGB32);
    // A very large scaled size can fail to allocate; the caller then gets a null image rather than
    // a broken one.
    if (image.isNull())
        return {};
    image.fill(QColor::fromRgba(0xFFD4D0C8u));
    QPainter painter(&image);
    // With antialiasing off and a whole-number scale, each drawing unit becomes an exact block of
    // `scale` pixels, so bar edges stay sharp.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setTransform(QTransform::fromScale(scale, scale));
    QPainterPath filled = path;
    // Under the odd-even rule, areas covered by an even number of subpaths stay unfilled, so inner
    // outlines come out as holes showing the background.
    filled.setFillRule(Qt::OddEvenFill);
    painter.fillPath(filled, Qt::black);
    return image;
}

// `names` must hold `count` entries. The returned widgets are children of `dialog`, which owns
// them. Nothing is connected here; the caller wires the list after layout.
BarcodeEditorFrame LayOutBarcodeEditor(QVBoxLayout* body, QTabWidget* tabs,
                                       const char16_t* const* names, int count,
                                       const QString& symbology, bool printAsGraphic,
                                       QWidget* dialog) {
    BarcodeEditorFrame frame;
    frame.list = new QListWidget(dialog);
    frame.list->setObjectName(QStringLiteral("13209"));
    frame.list->setFixedWidth(150);
    for (int i = 0; i < count; ++i) {
        auto* item = new QListWidgetItem(QString::fromUtf16(names[i]), frame.list);
        if (item->text() == symbology)
            frame.list->setCurrentItem(item);
    }
    // When `symbology` is not among the names, no row is current. `OnOK` then keeps the stored
    // symbology, because it reads the list only when an item is current.
    if (!frame.list->currentItem())
        frame.list->setCurrentRow(-1);
    frame.asGraphic = new QCheckBox(QStringLiteral("以图形方式打印条码(P)"), dialog);
    frame.asGraphic->setObjectName(QStringLiteral("13262"));
    frame.asGraphic->setChecked(printAsGraphic);
    frame.preview = new QLabel(dialog);
    frame.preview->setObjectName(QStringLiteral("14104"));
    frame.preview->setFixedSize(kPreviewSize);
    frame.preview->setAlignment(Qt::AlignCenter);
    frame.preview->setFrameShape(QFrame::StyledPanel);
    frame.preview->setFrameShadow(QFrame::Sunken);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("条码类型："), dialog));
    left->addWidget(frame.list, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(tabs, 1);
    right->addWidget(frame.preview, 0, Qt::AlignHCenter);
    auto* row = new QHBoxLayout;
    row->addLayout(left);
    row->addLayout(right, 1);
    body->addLayout(row);
    body->addWidget(frame.asGraphic);
    return frame;
}

// The pages are built before the frame because they read `values_`. The list signal is connected
// only after `LayOutBarcodeEditor` has selected the initial row, so that selection does not fire
// `OnSymbologyChanged`.
CBarcodeEditor::CBarcodeEditor(const BarcodeEditorValues& values, QWidget* parent)
    : ElementDialog("13254", QStringLiteral("编辑条码"), parent), values_(values) {
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("13208"));
    tabs_->addTab(BuildGeneralPage(), QStringLiteral("基本"));
    tabs_->addTab(BuildTextPage(), QStringLiteral("文字"));
    tabs_->addTab(BuildCheckPage(), QStringLiteral("校验"));
    tabs_->setCurrentIndex(0);
    const BarcodeEditorFrame frame =
        LayOutBarcodeEditor(Body(), tabs_, BarcodeNames, kBarcodeNameCount, values_.symbology,
                            values_.printAsGraphic, this);
    list_ = frame.list;
    asGraphic_ = frame.asGraphic;
    previewLabel_ = frame.preview;

    connect(list_, &QListWidget::currentItemChanged, this, [this] { OnSymbologyChanged(); });
    // `previewLabel_` is assigned only just above, so no handler may call `UpdatePreview` before
    // this point. The first picture is drawn here.
    UpdatePreview();
}

QWidget* CBarcodeEditor::BuildGeneralPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("13375"));
    auto* group = new QGroupBox(QStringLiteral("尺寸"), page);
    auto* grid = new QGridLayout(group);

    barHeight_ = new CFloatEdit(group, 100, 10, 1, 30000);
    barHeight_->setObjectName(QStringLiteral("14108"));
    barHeight_->setMaximumWidth(90);
    barHeight_->SetValue(values_.barHeight);
    auto* stepper = new CFloatStepper(barHeight_, group);
    stepper->setObjectName(QStringLiteral("14112"));
    auto* heightRow = new QHBoxLayout;
    heightRow->setSpacing(2);
    heightRow->addWidget(barHeight_);
    heightRow->addWidget(stepper);
    heightRow->addSpacing(4);
    heightRow->addWidget(new QLabel(QStringLiteral("毫米"), group));
    heightRow->addStretch(1);
    grid->addWidget(new QLabel(QStringLiteral("条码高度(M)："), group), 0, 0);
    grid->addLayout(heightRow, 0, 1);

    narrow_ = MakeCountSpin("14107", values_.narrowBarWidth, group);
    auto* narrowRow = new QHBoxLayout;
    narrowRow->addWidget(narrow_);
    narrowRow->addWidget(new QLabel(QStringLiteral("点"), group));
    narrowRow->addStretch(1);
    grid->addWidget(new QLabel(QStringLiteral("窄条宽度(N)："), group), 1, 0);
    grid->addLayout(narrowRow, 1, 1);

    ratio_ = new QComboBox(group);
    ratio_->setObjectName(QStringLiteral("15038"));
    ratio_->addItems({QStringLiteral("2:1"), QStringLiteral("3:1")});
    // Any stored ratio maps to the nearer of the two entries. For example, 2.0 and 2.4 show "2:1",
    // while 2.7 and 3.0 show "3:1".
    ratio_->setCurrentIndex(values_.ratio >= 2.5f ? 1 : 0);
    grid->addWidget(new QLabel(QStringLiteral("宽窄比例(R)："), group), 2, 0);
    grid->addWidget(ratio_, 2, 1, Qt::AlignLeft);
    // The ratio combo now exists, so its enabled state can be set from the stored symbology.
    EnableRatio();

    (new QVBoxLayout(page))->addWidget(group);
    // The stretch keeps the size group at the top of the page.
    static_cast<QVBoxLayout*>(page->layout())->addStretch(1);

    // These handlers are connected after the initial values are set, so setting up the page
    // triggers no redraw. Each one redraws only when the value really differs from the working
    // copy.
    connect(narrow_, &QSpinBox::valueChanged, this, [this](int value) {
        if (value == values_.narrowBarWidth)
            return;
        values_.narrowBarWidth = value;
        UpdatePreview();
    });
    // `textChanged` fires on every keystroke. The value is parsed each time, but the preview is
    // redrawn only when the parsed value changes.
    connect(barHeight_, &QLineEdit::textChanged, this, [this] {
        const int value = barHeight_->GetValue();
        if (value == values_.barHeight)
            return;
        values_.barHeight = value;
        UpdatePreview();
    });
    connect(ratio_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Only two ratios exist: index 1 means 3:1, and anything else means 2:1.
        const float ratio = index == 1 ? 3.0f : 2.0f;
        if (ratio == values_.ratio)
            return;
        values_.ratio = ratio;
        UpdatePreview();
    });
    return page;
}

QWidget* CBarcodeEditor::BuildTextPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("13376"));

    auto* textGroup = new QGroupBox(QStringLiteral("文字"), page);
    auto* positions = new QButtonGroup(page);
    noText_ = MakeRadio("13258", "没有文字(N)", positions, textGroup);
    below_ = MakeRadio("13259", "条码下方(B)", positions, textGroup);
    above_ = MakeRadio("13251", "条码上方(A)", positions, textGroup);
    auto* textLayout = new QVBoxLayout(textGroup);
    for (QRadioButton* radio : {noText_, below_, above_})
        textLayout->addWidget(radio);

    auto* alignGroup = new QGroupBox(QStringLiteral("对齐"), page);
    auto* aligns = new QButtonGroup(page);
    alignments_ = {MakeRadio("13262", "居中对齐(C)", aligns, alignGroup),
                   MakeRadio("13253", "两端对齐(B)", aligns, alignGroup),
                   MakeRadio("13261", "左对齐(L)", aligns, alignGroup),
                   MakeRadio("13252", "右对齐(R)", aligns, alignGroup)};
    auto* alignLayout = new QGridLayout(alignGroup);
    // Two per row: centre and spread on row 0, left and right on row 1.
    for (int i = 0; i < alignments_.size(); ++i)
        alignLayout->addWidget(alignments_[i], i / 2, i % 2);

    auto* styleGroup = new QGroupBox(QStringLiteral("样式"), page);
    customFont_ = new QCheckBox(QStringLiteral("自定义字体(C)"), styleGroup);
    customFont_->setObjectName(QStringLiteral("13254"));
    face_ = new QFontComboBox(styleGroup);
    face_->setObjectName(QStringLiteral("14144"));
    face_->setEditable(true);
    face_->setInsertPolicy(QComboBox::NoInsert);
    face_->setMaximumWidth(150);
    size_ = new QComboBox(styleGroup);
    size_->setObjectName(QStringLiteral("14145"));
    for (int step = 7; step <= 20; ++step)
        size_->addItem(QString::number(step));
    style_ = new QComboBox(styleGroup);
    style_->setObjectName(QStringLiteral("14146"));
    style_->addItems({QStringLiteral("常规"), QStringLiteral("倾斜"), QStringLiteral("粗体"),
                      QStringLiteral("粗体 倾斜")});
    auto* styleLayout = new QGridLayout(styleGroup);
    styleLayout->addWidget(customFont_, 0, 0, 1, 3);
    styleLayout->addWidget(face_, 1, 0);
    styleLayout->addWidget(size_, 1, 1);
    styleLayout->addWidget(style_, 1, 2);

    // With no custom font, the disabled controls show the same face, size and style as
    // `NewBarcodeFont`.
    QString face = QStringLiteral("Arial");
    int step = 9;
    int style = 0;
    if (values_.customFont) {
        face = QString::fromStdU16String(values_.font.faceName());
        // A stored size outside the list snaps to the nearer end. For example, 30 shows as 20
        // (index 13) and 3 shows as 7 (index 0).
        step = std::clamp(values_.font.lfHeight, 7, 20);
        // Bold as the code's text draws it.
        style = (values_.font.lfItalic ? 1 : 0) + (values_.font.lfWeight >= FW_BOLD ? 2 : 0);
    }
    customFont_->setChecked(values_.customFont);
    // The list selects the family `ResolveDrawnFace` gives for the face. The edit text then keeps
    // the stored name, which `ReadTextOptions` reads back through `currentText`.
    face_->setCurrentFont(QFont(ResolveDrawnFace(face).family));
    face_->setEditText(face);
    size_->setCurrentIndex(step - 7);
    style_->setCurrentIndex(style);

    (values_.showText ? (values_.textAbove ? above_ : below_) : noText_)->setChecked(true);
    const int a = values_.textAlignment;
    // This maps the stored code to the radio index: 0 (left) to 2, 2 (right) to 3, 3 (spread) to
    // 1, and anything else to centre (0).
    alignments_[a == 0 ? 2 : a == 2 ? 3 : a == 3 ? 1 : 0]->setChecked(true);
    // This must run after every radio and font control exists, because it enables or disables all
    // of them.
    EnableTextOptions();

    auto* layout = new QGridLayout(page);
    layout->addWidget(textGroup, 0, 0);
    layout->addWidget(alignGroup, 0, 1);
    layout->addWidget(styleGroup, 1, 0, 1, 2);
    layout->setRowStretch(2, 1);

    // Position codes for `OnPositionClicked`: 0 means no text, 1 means below, 2 means above.
    connect(noText_, &QRadioButton::clicked, this, [this] { OnPositionClicked(0); });
    connect(below_, &QRadioButton::clicked, this, [this] { OnPositionClicked(1); });
    connect(above_, &QRadioButton::clicked, this, [this] { OnPositionClicked(2); });
    const int alignmentValues[] = {1, 3, 0, 2};
    for (int i = 0; i < alignments_.size(); ++i) {
        const int value = alignmentValues[i];
        connect(alignments_[i], &QRadioButton::clicked, this, [this, value] {
            if (value == values_.textAlignment)
                return;
            values_.textAlignment = value;
            // The new alignment is always stored, but the preview is redrawn only when text is
            // shown.
            if (values_.showText)
                UpdatePreview();
        });
    }
    connect(customFont_, &QCheckBox::clicked, this, [this](bool on) {
        values_.customFont = on;
        EnableTextOptions();
        UpdatePreview();
    });
    return page;
}

QWidget* CBarcodeEditor::BuildCheckPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("13377"));
    auto* group = new QGroupBox(QStringLiteral("校验位"), page);
    include_ = new QCheckBox(QStringLiteral("包括校验位(I)"), group);
    include_->setObjectName(QStringLiteral("13252"));
    include_->setChecked(values_.includeCheckDigit);
    auto* modes = new QButtonGroup(page);
    autoCheck_ = MakeRadio("13249", "自动生成校验位(A)", modes, group);
    manualCheck_ = MakeRadio("13250", "手动提供校验位(M)", modes, group);
    (values_.autoCheckDigit ? autoCheck_ : manualCheck_)->setChecked(true);
    auto* layout = new QVBoxLayout(group);
    // All three check-digit controls start disabled, so `OnOK` writes back the states loaded from
    // `values_`.
    for (QWidget* w : std::initializer_list<QWidget*>{include_, autoCheck_, manualCheck_}) {
        w->setEnabled(false);
        layout->addWidget(w);
    }
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(group);
    pageLayout->addStretch(1);
    return page;
}

void CBarcodeEditor::EnableRatio() {
    ratio_->setEnabled(IsWideNarrowFamily(values_.symbology));
}

// Rules: Postnet disables every text option. EAN and UPC allow only "no text" or "below", with no
// alignment. Other symbologies allow all positions, and alignment and custom font only while text
// is shown. The face, size and style controls also need the custom-font flag set. Example: EAN 13
// with text shown leaves "above" and every alignment off, but the custom-font box on.
void CBarcodeEditor::EnableTextOptions() {
    const QString& s = values_.symbology;
    const bool shown = values_.showText;
    bool positions = true, aboveAllowed = true, alignments = shown, custom = shown;
    if (s == QStringLiteral("Postnet")) {
        positions = aboveAllowed = alignments = custom = false;
    } else if (IsEanUpc(s)) {
        aboveAllowed = alignments = false;
    }
    noText_->setEnabled(positions);
    below_->setEnabled(positions);
    above_->setEnabled(aboveAllowed);
    for (QRadioButton* radio : alignments_)
        radio->setEnabled(alignments);
    customFont_->setEnabled(custom);
    const bool fontControls = shown && custom && values_.customFont;
    for (QWidget* w : std::initializer_list<QWidget*>{face_, size_, style_})
        w->setEnabled(fontControls);
}

void CBarcodeEditor::OnSymbologyChanged() {
    const QListWidgetItem* item = list_->currentItem();
    // A cleared selection (null item) or the same name changes nothing and draws nothing.
    if (!item || item->text() == values_.symbology)
        return;
    values_.symbology = item->text();
    EnableRatio();
    EnableTextOptions();
    UpdatePreview();
}

void CBarcodeEditor::OnPositionClicked(int position) {
    const bool show = position != 0;
    // "No text" (0) keeps the previous above flag. So turning text off from "above" leaves
    // `textAbove` true while `showText` becomes false.
    const bool above = position == 2 ? true : (position == 1 ? false : values_.textAbove);
    if (show == values_.showText && above == values_.textAbove)
        return;
    values_.showText = show;
    values_.textAbove = above;
    EnableTextOptions();
    UpdatePreview();
}

void CBarcodeEditor::UpdatePreview() {
    // The preview draws sample text for the symbology, not the element's own content.
    const QString sample = GetBarcodeSampleText(values_.symbology);
    // This converts 1/100 mm to dots at `dpi`, since an inch is 2540 hundredths of a millimetre.
    // Example: 500 at 203 dpi gives 101500 / 2540 = 39.96, which rounds to 40 dots. The 64-bit
    // product keeps large heights from overflowing.
    const int barHeight = RoundHalfAwayFromZero(
        static_cast<double>(int64_t{values_.barHeight} * values_.dpi) / 2540.0);
    QPainterPath path;
    QSize size;
    // When the drawing cannot be built, the previous picture stays on screen.
    if (!BuildBarcodePath(path, size, values_.symbology, sample, values_.narrowBarWidth, barHeight,
                          values_.textAlignment, values_.showText, values_.textAbove, values_.ratio,
                          values_.customFont ? &values_.font : nullptr))
        return;
    if (size.width() <= 0 || size.height() <= 0)
        return; // nothing to scale against
    // `preview_` is kept for `PreviewImage`. A null image from `BarcodePreviewImage` leaves the
    // label with an empty pixmap.
    preview_ = BarcodePreviewImage(path, size, previewLabel_->contentsRect().size());
    previewLabel_->setPixmap(QPixmap::fromImage(preview_));
}

// The font is rebuilt from scratch, so no field of the earlier font survives. When "no text" is
// checked, "below" is not checked, so `textAbove` is recorded as true.
void CBarcodeEditor::ReadTextOptions(BarcodeEditorValues& v) const {
    v.showText = !noText_->isChecked();
    v.textAbove = !below_->isChecked();
    v.customFont = customFont_->isChecked();
    v.font = LogFontW();
    v.font.lfWeight = FW_NORMAL;
    if (v.customFont) {
        const int style = style_->currentIndex();
        v.font.lfItalic = (style & 1) ? 1 : 0;
        if (style & 2)
            v.font.lfWeight = FW_BOLD;
        const QString face = face_->currentText();
        v.font.setFaceName((face.isEmpty() ? QStringLiteral("Arial") : face).toStdU16String());
        // A size combo with no current item falls back to step 9. Otherwise the item text (7 to
        // 20) is parsed.
        v.font.lfHeight = size_->currentIndex() < 0 ? 9 : size_->currentText().toInt();
    } else {
        v.font.lfHeight = 9;
        v.font.setFaceName(u"Arial");
    }
    v.textAlignment = alignments_[2]->isChecked()   ? 0
                      : alignments_[3]->isChecked() ? 2
                      : alignments_[1]->isChecked() ? 3
                                                    : 1;
}

// Every control is read again into a copy, rather than relying on what the handlers stored.
// `values_` is replaced only when all checks pass. A zero bar height switches to the first page,
// shows a balloon on the height edit, and keeps the dialog open.
bool CBarcodeEditor::OnOK() {
    BarcodeEditorValues v = values_;
    if (const QListWidgetItem* item = list_->currentItem())
        v.symbology = item->text();
    v.printAsGraphic = asGraphic_->isChecked();
    v.barHeight = barHeight_->GetValue();
    if (v.barHeight < 1) {
        tabs_->setCurrentIndex(0);
        Prompt().Balloon(barHeight_, QStringLiteral("条码高度不能为0"));
        return false;
    }
    v.narrowBarWidth = narrow_->value();
    v.ratio = ratio_->currentIndex() == 1 ? 3.0f : 2.0f;
    ReadTextOptions(v);
    v.includeCheckDigit = include_->isChecked();
    v.autoCheckDigit = autoCheck_->isChecked();
    values_ = v;
    return true;
}

} // namespace vantrix
