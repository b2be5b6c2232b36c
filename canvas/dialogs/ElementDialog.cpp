/*
 * Builds the frame and the shared controls of the element dialogs. ElementDialog lays out an
 * optional header band, a body layout that subclasses fill, and OK and Cancel. OK goes through
 * ClickOK to the subclass's OnOK and closes only when OnOK agrees; Cancel rejects at once. The
 * free helpers and the rotation, font and data-source groups each build a widget with a fixed
 * object name and with its starting value already shown. Subclasses read the values back in OnOK.
 * FontGroup and DataSourceGroup open their pickers through ElementPickers(), so whichever picker
 * set is installed serves them.
 */
#include "canvas/dialogs/ElementDialog.h"

#include "canvas/PictureFile.h"
#include "canvas/UserPrompt.h"
#include "canvas/dialogs/DialogFont.h"
#include "canvas/dialogs/DialogPickers.h"
#include "canvas/dialogs/FloatEdit.h"
#include "canvas/dialogs/PenStyleComboBox.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vantrix {

namespace {
// Height of a text band. paintEvent fills exactly this many rows white, so the painted area
// matches the fixed widget height.
constexpr int kBandHeight = 59;
}

HeaderBand::HeaderBand(const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent), title_(title), subtitle_(subtitle) {
    setFixedHeight(kBandHeight);
    setMinimumWidth(360);
}

// The band takes the picture's own size, so the pixmap is drawn unscaled. A null picture falls
// back to 495 x 60 pixels of plain white.
HeaderBand::HeaderBand(const QPixmap& picture, QWidget* parent)
    : QWidget(parent), picture_(picture) {
    setFixedHeight(picture.isNull() ? 60 : picture.height());
    setMinimumWidth(picture.isNull() ? 495 : picture.width());
}

void HeaderBand::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The picture branch paints white behind the pixmap, so any area beyond the picture stays
    // white, and it skips the title text.
    if (!picture_.isNull()) {
        painter.fillRect(rect(), Qt::white);
        painter.drawPixmap(0, 0, picture_);
        return;
    }
    painter.fillRect(QRect(0, 0, width(), kBandHeight), Qt::white);
    painter.setPen(Qt::black);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(14);
    font.setWeight(QFont::Bold);
    // Each text gets a rectangle of exactly its single-line size at `at`, so it neither wraps nor
    // clips. The font is set again on each call because the weight changes between the two calls.
    auto drawAt = [&](const QPoint& at, const QString& text) {
        painter.setFont(font);
        const QFontMetrics metrics(font);
        painter.drawText(QRect(at, metrics.size(Qt::TextSingleLine, text)), Qt::AlignLeft, text);
    };
    drawAt(QPoint(20, 10), title_);
    // The subtitle keeps the family and the 14-pixel size and drops only the weight. It sits 20
    // pixels further right and 20 pixels lower than the title.
    font.setWeight(QFont::Normal);
    drawAt(QPoint(40, 30), subtitle_);
}

ElementDialog::ElementDialog(const char* templateId, const QString& caption, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QString::fromLatin1(templateId));
    setWindowTitle(caption);
    // The outer layout has no margins, so the band reaches the dialog's edges. The body and the
    // button row carry their own margins instead.
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);
    outer_->setSpacing(0);
    auto* content = new QWidget(this);
    body_ = new QVBoxLayout(content);
    body_->setContentsMargins(11, 9, 11, 4);
    // Stretch factor 1 gives any extra height to the body, which keeps the buttons at the bottom.
    outer_->addWidget(content, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(11, 4, 11, 11);
    // The leading stretch pushes OK and Cancel to the right edge.
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("1"));
    // As the default button, OK makes Enter follow the same ClickOK path as a mouse click.
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("2"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    outer_->addLayout(buttons);
    // OK does not accept directly, so OnOK can refuse. Cancel rejects without calling OnOK, so
    // nothing is read back from the controls.
    connect(ok, &QPushButton::clicked, this, [this] { ClickOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void ElementDialog::ClickOK() {
    // When OnOK answers false the dialog stays open, and any message is left to OnOK to show.
    if (OnOK())
        accept();
}

void ElementDialog::SetBand(HeaderBand* band) {
    band->setObjectName(QStringLiteral("band"));
    // Index 0 puts the band above the body even when the subclass calls this after the constructor
    // has added the body and the buttons.
    outer_->insertWidget(0, band);
}

RotationGroup::RotationGroup(int rotation, QWidget* parent)
    : QGroupBox(QStringLiteral("旋转(R)"), parent) {
    auto* layout = new QHBoxLayout(this);
    spin_ = new QSpinBox(this);
    spin_->setObjectName(QStringLiteral("15006"));
    // The up-down arrows of QSpinBox step within -360..360. The presets only cover 0 to 270.
    spin_->setRange(-360, 360);
    spin_->setValue(rotation);
    spin_->setMinimumWidth(64);
    layout->addWidget(spin_);
    const struct {
        const char* id;
        const char* text;
        int angle;
    } presets[] = {
        {"15008", "0°", 0}, {"15009", "90°", 90}, {"15010", "180°", 180}, {"15011", "270°", 270}};
    for (const auto& preset : presets) {
        auto* button = new QPushButton(QString::fromUtf8(preset.text), this);
        button->setObjectName(QString::fromLatin1(preset.id));
        // With autoDefault off, Enter keeps reaching OK even while a preset button has focus.
        button->setAutoDefault(false);
        button->setMaximumWidth(48);
        const int angle = preset.angle;
        QSpinBox* spin = spin_;
        // The lambda captures copies of the angle and of the spin pointer, not the loop variable.
        // Because the spin box is the context object, the connection ends when the spin box is
        // destroyed.
        connect(button, &QPushButton::clicked, spin, [spin, angle] { spin->setValue(angle); });
        layout->addWidget(button);
    }
    layout->addStretch(1);
}

int RotationGroup::Rotation() const {
    return spin_->value();
}

QGroupBox* MakeGroup(const QString& title, QWidget* content, QWidget* parent) {
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QHBoxLayout(box);
    layout->addWidget(content);
    // The stretch keeps the content at its natural width, on the left of the box.
    layout->addStretch(1);
    return box;
}

void LengthField::SetEnabled(bool enabled) {
    edit->setEnabled(enabled);
    stepper->setEnabled(enabled);
}

LengthField MakeLengthField(const QString& label, const char* editId, const char* stepperId,
                            int value, QWidget* parent, int minimum, bool unitLabel) {
    LengthField field;
    // The value is held in hundredths, from `minimum` to 100000. For example, 150 shows as "1.50",
    // and each arrow click moves the value by 10, which is 0.10.
    field.edit = new CFloatEdit(parent, 100, 10, minimum, 100000);
    field.edit->setObjectName(QString::fromLatin1(editId));
    field.edit->setMaximumWidth(90);
    // SetValue refuses a value outside [minimum, 100000] and leaves the edit empty.
    field.edit->SetValue(value);
    field.stepper = new CFloatStepper(field.edit, parent);
    field.stepper->setObjectName(QString::fromLatin1(stepperId));
    // The row layout has no parent. The caller must add `row` to a layout, or the widgets are
    // never placed.
    field.row = new QHBoxLayout;
    field.row->setSpacing(2);
    if (!label.isEmpty())
        field.row->addWidget(new QLabel(label, parent));
    field.row->addWidget(field.edit);
    field.row->addWidget(field.stepper);
    if (unitLabel) {
        field.row->addSpacing(4);
        field.row->addWidget(new QLabel(QStringLiteral("毫米"), parent));
    }
    field.row->addStretch(1);
    return field;
}

CColorButton* MakeColorButton(const char* id, CColorButton::Automatic automatic, int64_t color,
                              QWidget* parent) {
    auto* button = new CColorButton(automatic, parent);
    button->setObjectName(QString::fromLatin1(id));
    // A negative value becomes -1, shown as no colour. Otherwise only the low three bytes are
    // kept, so 0x02FF0000 shows as 0xFF0000.
    button->SetColor(color < 0 ? -1 : static_cast<int32_t>(color & 0xFFFFFF));
    return button;
}

QSpinBox* MakeCountSpin(const char* id, int value, QWidget* parent) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(id));
    spin->setRange(1, 100);
    spin->setValue(value);
    return spin;
}

std::shared_ptr<const QImage> PickPicture(QWidget* parent) {
    const QString path = Picker().OpenFile(parent, QStringLiteral("打开"),
                                           QStringLiteral("图片 (*.bmp *.jpg *.jpeg *.png *.gif)"));
    // An empty path means the pick was cancelled. Null is returned silently, with no message.
    if (path.isEmpty())
        return nullptr;
    auto picture = ReadPictureFile(path, false);
    // A file that was chosen but failed to load gets a message. The null result is still returned,
    // so callers treat it like a cancel.
    if (!picture)
        Prompt().Message(QStringLiteral("图片加载失败！"));
    return picture;
}

CPenStyleComboBox* MakeDashList(int dashStyle, QWidget* parent) {
    auto* list = new CPenStyleComboBox(parent);
    list->setObjectName(QStringLiteral("14054"));
    // The items must be added before selecting one, because SetDashStyle clamps against count().
    // An empty list would turn every style into index 0.
    list->AddPenStyles();
    list->SetDashStyle(dashStyle);
    return list;
}

FontGroup::FontGroup(const LogFontW& font, QWidget* dialog)
    : QObject(dialog), dialog_(dialog), font_(font) {
    box_ = new QGroupBox(QStringLiteral("字体(F)"), dialog);
    auto* layout = new QHBoxLayout(box_);
    description_ = new QLineEdit(box_);
    description_->setObjectName(QStringLiteral("13205"));
    // The description is display only. It changes only through Pick.
    description_->setEnabled(false);
    description_->setText(FontDescription(font_));
    auto* pick = new QPushButton(QStringLiteral("选择(S)..."), box_);
    pick->setObjectName(QStringLiteral("13206"));
    pick->setAutoDefault(false);
    layout->addWidget(description_, 1);
    layout->addWidget(pick);
    connect(pick, &QPushButton::clicked, this, [this] { Pick(); });
}

void FontGroup::Pick() {
    auto picked = ElementPickers().PickFont(dialog_, ToPickerFont(font_));
    // A cancelled pick leaves font_ untouched. An unpicked font therefore comes back exactly as it
    // was given.
    if (!picked)
        return;
    // The picked font is merged onto the current font_, not used on its own. This lets
    // FromPickerFont keep what the picker font does not carry.
    font_ = FromPickerFont(font_, *picked);
    description_->setText(FontDescription(font_));
}

DataSourceGroup::DataSourceGroup(const char* boxId, const char* editId,
                                 const QStringList& fieldNames, QWidget* dialog)
    : QObject(dialog), dialog_(dialog), fieldNames_(fieldNames) {
    box_ = new QCheckBox(QStringLiteral("数据源"), dialog);
    box_->setObjectName(QString::fromLatin1(boxId));
    edit_ = new QLineEdit(dialog);
    edit_->setObjectName(QString::fromLatin1(editId));
    pick_ = new QPushButton(QStringLiteral("选择(S)..."), dialog);
    pick_->setObjectName(QStringLiteral("14046"));
    pick_->setAutoDefault(false);
    // Only the edit and the pick button are disabled here, because dependents_ is still empty.
    SetGroupEnabled(false);
    // QCheckBox::clicked fires only on user clicks, not on setChecked. This is why Init enables
    // the group itself.
    connect(box_, &QCheckBox::clicked, this, [this](bool on) { SetGroupEnabled(on); });
    connect(pick_, &QPushButton::clicked, this, [this] {
        // The picker starts at the current text. On cancel the edit is left as it was.
        if (auto name = ElementPickers().PickField(dialog_, fieldNames_, edit_->text()))
            edit_->setText(*name);
    });
}

void DataSourceGroup::AddDependent(QWidget* widget) {
    dependents_ << widget;
    // A new dependent takes the box's current state, so dependents added before or after Init
    // agree with the box.
    widget->setEnabled(box_->isChecked());
}

void DataSourceGroup::Init(const QString& fieldName) {
    // An empty name means the element is not bound. The box stays unticked and the group stays
    // disabled.
    if (fieldName.isEmpty())
        return;
    box_->setChecked(true);
    edit_->setText(fieldName);
    // This call is needed because setChecked above does not emit clicked.
    SetGroupEnabled(true);
}

std::optional<QString> DataSourceGroup::Read() const {
    // When unticked, Read returns an empty name rather than nullopt. Nullopt is kept for input
    // that must block OK.
    if (!box_->isChecked())
        return QString();
    if (edit_->text().isEmpty()) {
        Prompt().Message(QStringLiteral("数据源名称不能为空！"));
        // Nullopt lets the caller's OnOK return false, which keeps the dialog open for correction.
        return std::nullopt;
    }
    return edit_->text();
}

void DataSourceGroup::SetGroupEnabled(bool enabled) {
    edit_->setEnabled(enabled);
    pick_->setEnabled(enabled);
    for (QWidget* w : dependents_)
        w->setEnabled(enabled);
}

} // namespace vantrix
