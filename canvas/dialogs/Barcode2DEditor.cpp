/*
 * Builds the 2D code property dialog: a symbology list and print-as-graphic box from the shared
 * barcode editor frame, a size page with two magnification spin boxes, and a detail page with QR
 * version, error level and mask combos. values_ is the working copy. A list selection or combo
 * change writes into it at once and redraws the preview from a fixed sample text. The spin boxes,
 * list and graphic box are copied into it when OnOK accepts. Which fields are enabled follows the
 * chosen symbology.
 */
#include "canvas/dialogs/Barcode2DEditor.h"

#include "barcode/BarcodeFrontEnd.h"
#include "canvas/UserPrompt.h"
#include "canvas/dialogs/BarcodeEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vantrix {

// The preview content is fixed, so the picture shows only the effect of the settings. The
// assertion pins it at 18 characters plus the terminating null.
const char kBarcode2DSample[] = "http://www.qvr.com";
static_assert(sizeof(kBarcode2DSample) == 19);

CBarcode2DEditor::CBarcode2DEditor(const Barcode2DEditorValues& values, QWidget* parent)
    : ElementDialog("13378", QStringLiteral("编辑二维码"), parent), values_(values) {
    // Both pages, with the spin boxes and combos, must exist before LayOutBarcodeEditor receives
    // tabs_ and before the Enable calls touch those widgets.
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("13263"));
    tabs_->addTab(BuildGeneralPage(), QStringLiteral("基本"));
    tabs_->addTab(BuildDetailPage(), QStringLiteral("细节"));
    tabs_->setCurrentIndex(0);
    const BarcodeEditorFrame frame =
        LayOutBarcodeEditor(Body(), tabs_, Barcode2DNames, kBarcode2DNameCount, values_.symbology,
                            values_.printAsGraphic, this);
    list_ = frame.list;
    asGraphic_ = frame.asGraphic;
    previewLabel_ = frame.preview;

    EnableFactorFields(values_.symbology);
    EnableDetailFields(values_.symbology);
    // Losing the current item, or re-selecting the symbology already stored, returns early, so the
    // preview is not redrawn for nothing.
    connect(list_, &QListWidget::currentItemChanged, this, [this] {
        const QListWidgetItem* item = list_->currentItem();
        if (!item || item->text() == values_.symbology)
            return;
        values_.symbology = item->text();
        EnableFactorFields(values_.symbology);
        EnableDetailFields(values_.symbology);
        UpdatePreview();
    });
    // The first preview is drawn only once previewLabel_ exists, since UpdatePreview sizes the
    // image from its contents rectangle.
    UpdatePreview();
}

QWidget* CBarcode2DEditor::BuildGeneralPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("13379"));
    auto* group = new QGroupBox(QStringLiteral("尺寸"), page);
    moduleHeight_ = MakeCountSpin("14108", values_.moduleHeight, group);
    moduleWidth_ = MakeCountSpin("14107", values_.moduleWidth, group);
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("纵向放大因子(V)："), group), 0, 0);
    grid->addWidget(moduleHeight_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("横向放大因子(H)："), group), 1, 0);
    grid->addWidget(moduleWidth_, 1, 1);
    grid->setColumnStretch(2, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(group);
    layout->addStretch(1);
    return page;
}

QWidget* CBarcode2DEditor::BuildDetailPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("15005"));
    auto* group = new QGroupBox(QStringLiteral("细节"), page);
    version_ = new QComboBox(group);
    version_->setObjectName(QStringLiteral("15002"));
    version_->setEditable(true);
    version_->setInsertPolicy(QComboBox::NoInsert);
    version_->addItem(QStringLiteral("自动"));
    // The entry index equals the version: index 0 is automatic (qrVersion 0) and index v is
    // version v, so no offset is needed.
    for (int v = 1; v <= 40; ++v)
        version_->addItem(QString::number(v));
    level_ = new QComboBox(group);
    level_->setObjectName(QStringLiteral("15003"));
    level_->addItems(
        {QStringLiteral("低"), QStringLiteral("中"), QStringLiteral("高"), QStringLiteral("超高")});
    mask_ = new QComboBox(group);
    mask_->setObjectName(QStringLiteral("15004"));
    mask_->addItem(QStringLiteral("自动"));
    // Mask entries are shifted by one: index 0 is automatic (qrMask -1) and index m+1 is mask m.
    // So qrMask -1 selects entry 0, and qrMask 7 selects entry 8.
    for (int m = 0; m <= 7; ++m)
        mask_->addItem(QString::number(m));

    const int version = values_.qrVersion;
    // An out-of-range version leaves the combo with no current entry (index -1).
    version_->setCurrentIndex(version >= 0 && version < version_->count() ? version : -1);
    const int maskEntry = values_.qrMask + 1;
    mask_->setCurrentIndex(maskEntry >= 0 && maskEntry < mask_->count() ? maskEntry : -1);
    const int level = values_.qrErrorLevel;
    // An out-of-range error level falls back to the last entry, index 3.
    level_->setCurrentIndex(level >= 0 && level < 4 ? level : 3);

    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("版本号："), group), 0, 0);
    grid->addWidget(version_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("纠错等级："), group), 1, 0);
    grid->addWidget(level_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("掩码编号："), group), 2, 0);
    grid->addWidget(mask_, 2, 1);
    grid->setColumnStretch(2, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(group);
    layout->addStretch(1);

    // Signals are connected only after the initial indexes are set, so filling the combos neither
    // writes back into values_ nor redraws the preview.
    connect(version_, &QComboBox::currentIndexChanged, this,
            [this](int index) { Store(values_.qrVersion, index); });
    connect(mask_, &QComboBox::currentIndexChanged, this,
            [this](int index) { Store(values_.qrMask, index - 1); });
    connect(level_, &QComboBox::currentIndexChanged, this,
            [this](int index) { Store(values_.qrErrorLevel, index); });
    return page;
}

// The preview is redrawn only when the value actually changes.
void CBarcode2DEditor::Store(int& field, int value) {
    if (field == value)
        return;
    field = value;
    UpdatePreview();
}

void CBarcode2DEditor::EnableFactorFields(const QString& symbology) {
    // Only the two known symbologies touch the height box: QR Code disables it and PDF 417 enables
    // it. Any other name leaves its state unchanged.
    if (symbology == QStringLiteral("QR Code"))
        moduleHeight_->setEnabled(false);
    else if (symbology == QStringLiteral("PDF 417"))
        moduleHeight_->setEnabled(true);
}

void CBarcode2DEditor::EnableDetailFields(const QString& symbology) {
    const bool qr = symbology == QStringLiteral("QR Code");
    // Any other symbology leaves the detail combos untouched. QR Code enables all three, and PDF
    // 417 disables them.
    if (!qr && symbology != QStringLiteral("PDF 417"))
        return;
    for (QComboBox* box : {version_, level_, mask_})
        box->setEnabled(qr);
}

void CBarcode2DEditor::UpdatePreview() {
    QPainterPath path;
    QSize size;
    // The preview always passes true for automatic extent, whatever is stored. If the build fails,
    // the previous picture stays.
    if (!BuildBarcode2DPath(path, size, values_.symbology, QString::fromLatin1(kBarcode2DSample),
                            values_.moduleWidth, values_.moduleHeight, values_.qrErrorLevel,
                            values_.qrVersion, true, values_.qrMask))
        return;
    // An empty symbol size also keeps the previous picture.
    if (size.width() <= 0 || size.height() <= 0)
        return;
    preview_ = BarcodePreviewImage(path, size, previewLabel_->contentsRect().size());
    previewLabel_->setPixmap(QPixmap::fromImage(preview_));
}

bool CBarcode2DEditor::OnOK() {
    const QListWidgetItem* item = list_->currentItem();
    // Without a selected symbology the dialog refuses to close.
    if (!item) {
        Prompt().Message(QStringLiteral("请选择条码类型！"));
        return false;
    }
    values_.symbology = item->text();
    // The spin box and checkbox values reach values_ only here, at accept time.
    values_.printAsGraphic = asGraphic_->isChecked();
    values_.moduleWidth = moduleWidth_->value();
    values_.moduleHeight = moduleHeight_->value();
    return true;
}

} // namespace vantrix
