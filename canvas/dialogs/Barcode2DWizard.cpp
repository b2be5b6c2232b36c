/*
 * Builds the 2D code wizard: a data group with content, data source and option boxes; a symbology
 * group whose button opens the property editor; a logo picker with a square preview; and a
 * rotation group. values_ collects the results. Define merges the editor's values into it,
 * LoadLogo stores a newly picked image, and OnOK checks that the content encodes before copying
 * the widget states. Cancelling clears both logo pointers.
 */
#include "canvas/dialogs/Barcode2DWizard.h"

#include "barcode/BarcodeFrontEnd.h"
#include "canvas/UserPrompt.h"
#include "print/Placeholders.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrix {

// 15001: the logo stretched over the frame.
class LogoFrame : public QFrame {
public:
    explicit LogoFrame(QWidget* parent) : QFrame(parent) {
        setObjectName(QStringLiteral("15001"));
        setFrameShape(QFrame::StyledPanel);
        setFrameShadow(QFrame::Sunken);
        // The frame is a fixed square, and any logo is stretched over the whole of it.
        setFixedSize(96, 96);
    }
    // The frame shares ownership of the image. Null clears the frame, and update() schedules the
    // repaint.
    void SetLogo(std::shared_ptr<const QImage> logo) {
        logo_ = std::move(logo);
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        // The base frame is painted first so the image lies over its panel. Without a logo, only
        // the empty frame shows.
        QFrame::paintEvent(event);
        if (!logo_)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), *logo_);
    }

private:
    std::shared_ptr<const QImage> logo_;
};

CBarcode2DWizard::CBarcode2DWizard(const QStringList& fieldNames,
                                   const Barcode2DWizardValues& values, QWidget* parent)
    : ElementDialog("13380", QStringLiteral("二维码向导"), parent), values_(values) {
    // newLogo marks a logo picked in this run of the dialog. It starts empty whatever the caller
    // passed, so only LoadLogo sets it.
    values_.newLogo.reset();
    SetBand(new HeaderBand(QStringLiteral("二维码对象"),
                           QStringLiteral("定义二维码对象的内容和样式。"), this));
    auto* data = new QGroupBox(QStringLiteral("条码数据(B)"), this);
    dataSource_ = new DataSourceGroup("13220", "13222", fieldNames, data);
    content_ = new QPlainTextEdit(values_.text, data);
    content_->setObjectName(QStringLiteral("13221"));
    content_->setTabChangesFocus(true);
    content_->setFixedHeight(60);
    formatString_ = new QCheckBox(QStringLiteral("格式串"), data);
    formatString_->setObjectName(QStringLiteral("13212"));
    const WizardOptionBoxes boxes =
        MakeWizardOptionBoxes(values_.editableInPreview, values_.keyword, values_.fixedSize, data);
    editable_ = boxes.editable;
    keyword_ = boxes.keyword;
    fixedSize_ = boxes.fixedSize;
    LayOutWizardData(data, *dataSource_, content_, {formatString_, editable_, keyword_, fixedSize_},
                     {formatString_, editable_, keyword_}, values_.dataFieldName);
    // The stored format-string flag is shown only when a data field is bound.
    if (!values_.dataFieldName.isEmpty())
        formatString_->setChecked(values_.formatString);
    Body()->addWidget(data);

    QPushButton* define = nullptr;
    // MakeSymbologyGroup fills symbology_ and define through its reference parameters.
    QGroupBox* type = MakeSymbologyGroup(values_.symbology, "13264", symbology_, define, this);
    connect(define, &QPushButton::clicked, this, [this] { Define(); });
    auto* logoGroup = new QGroupBox(QStringLiteral("LOGO图片(L)"), this);
    auto* pick = new QPushButton(QStringLiteral("选择(D)..."), logoGroup);
    pick->setObjectName(QStringLiteral("13257"));
    // Not auto-default, so Enter in the dialog does not open the picker.
    pick->setAutoDefault(false);
    connect(pick, &QPushButton::clicked, this, [this] { LoadLogo(); });
    logoFrame_ = new LogoFrame(logoGroup);
    logoFrame_->SetLogo(values_.logo);
    auto* logoLayout = new QHBoxLayout(logoGroup);
    logoLayout->addWidget(pick, 0, Qt::AlignTop);
    logoLayout->addWidget(logoFrame_);
    logoLayout->addStretch(1);
    rotation_ = new RotationGroup(values_.rotation, this);

    auto* left = new QVBoxLayout;
    left->addWidget(type);
    left->addWidget(rotation_);
    left->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addLayout(left, 1);
    row->addWidget(logoGroup);
    Body()->addLayout(row);
}

// Cancelling drops both the new and the current logo and blanks the frame before closing.
void CBarcode2DWizard::reject() {
    values_.newLogo.reset();
    values_.logo.reset();
    logoFrame_->SetLogo(nullptr);
    ElementDialog::reject();
}

void CBarcode2DWizard::Define() {
    // The editor's result replaces only the Barcode2DEditorValues part of values_, leaving
    // wizard-only fields such as text and logo as they were.
    const auto edited = BarcodeEditors().EditBarcode2D(this, values_);
    if (!edited)
        return;
    static_cast<Barcode2DEditorValues&>(values_) = *edited;
    // Only the symbology label is refreshed, since the other 2D settings have no widget in this
    // dialog.
    symbology_->setText(values_.symbology);
}

void CBarcode2DWizard::LoadLogo() {
    auto logo = PickPicture(this);
    // An empty result keeps the current logo.
    if (!logo)
        return;
    values_.newLogo = std::move(logo);
    // logo and newLogo then share the same image.
    values_.logo = values_.newLogo;
    logoFrame_->SetLogo(values_.logo);
}

bool CBarcode2DWizard::OnOK() {
    const QString text = content_->toPlainText();
    if (text.isEmpty()) {
        Prompt().Balloon(content_, QStringLiteral("内容不能为空！"));
        return false;
    }
    QPainterPath path;
    QSize size;
    if (!BuildBarcode2DPath(path, size, values_.symbology, text, values_.moduleWidth,
                            values_.moduleHeight, values_.qrErrorLevel, values_.qrVersion,
                            values_.qrAutoExtent, values_.qrMask)) {
        // Say whether the module size or the content is the cause.
        const bool contentFits =
            BuildBarcode2DPath(path, size, values_.symbology, text, 1, 1, values_.qrErrorLevel,
                               values_.qrVersion, values_.qrAutoExtent, values_.qrMask);
        // The retry with 1×1 modules decides the message. If it succeeds, the content is encodable
        // and the module size is too large; otherwise the content cannot be encoded. The path and
        // size are discarded either way.
        Prompt().Balloon(content_,
                         contentFits
                             ? QStringLiteral("[%1]模块尺寸太大，无法绘制").arg(values_.symbology)
                             : QStringLiteral("[%1]内容无法编码").arg(values_.symbology));
        return false;
    }
    const auto fieldName = ReadWizardSource(*dataSource_);
    // Without a usable data source, the dialog stays open.
    if (!fieldName)
        return false;
    // Without a bound data field, the stored format-string flag is kept and the checkbox is
    // ignored.
    bool formatString = values_.formatString;
    if (dataSource_->Box()->isChecked()) {
        formatString = formatString_->isChecked();
        // A checked format string must contain placeholders, so plain content with the box checked
        // is refused.
        if (formatString && !HasPlaceholders(text)) {
            Prompt().Balloon(content_, QStringLiteral("格式串格式不正确！"));
            return false;
        }
    }
    // Nothing is written to values_ until every check has passed, so a refused OK leaves it
    // unchanged.
    values_.text = text;
    values_.dataFieldName = *fieldName;
    values_.formatString = formatString;
    values_.editableInPreview = editable_->isChecked();
    values_.keyword = keyword_->isChecked();
    values_.fixedSize = fixedSize_->isChecked();
    values_.rotation = rotation_->Rotation();
    return true;
}

} // namespace vantrix
