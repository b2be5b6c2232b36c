#include "shell/ToolbarControls.h"

#include "barcode/FontResolver.h"

#include <QColorDialog>
#include <QFile>
#include <QGridLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QWidgetAction>

namespace vantrix {

QString ToolbarPicturePath(unsigned pictureId, int frame) {
    return QStringLiteral(":/toolbar/%1_%2").arg(pictureId).arg(frame);
}

ToolbarPicture ToolbarPicture::Load(unsigned pictureId) {
    ToolbarPicture picture;
    if (!picture.normal.load(ToolbarPicturePath(pictureId, 0)) ||
        !picture.disabled.load(ToolbarPicturePath(pictureId, 1)))
        return {};
    return picture;
}

QString ToolbarTooltip(const QString& tooltip, const QString& prompt) {
    return QStringLiteral("<table><tr><td><img src=\":/png/451\"></td><td><b>%1</b><br>%2"
                          "</td></tr></table>")
        .arg(tooltip.toHtmlEscaped(), prompt.toHtmlEscaped());
}

const QColor CToolbarPictureButton::kHighlightFill(10, 36, 106, 80);
const QColor CToolbarPictureButton::kHighlightBorder(10, 36, 106, 255);

CToolbarPictureButton::CToolbarPictureButton(unsigned pictureId, QWidget* parent)
    : QToolButton(parent), picture_(ToolbarPicture::Load(pictureId)) {
    setAutoRaise(true);
    if (!picture_.isNull())
        setIconSize(picture_.normal.size());
}

bool CToolbarPictureButton::isHighlighted() const {
    return underMouse() || isDown() || isChecked();
}

bool CToolbarPictureButton::paintPicture(QPainter& p, const QRect& area, const QRect& full) {
    const bool lit = isEnabled() && isHighlighted();
    if (lit) {
        p.fillRect(full, kHighlightFill);
        p.setPen(kHighlightBorder);
        p.drawRect(full.adjusted(0, 0, -1, -1));
    }
    const QPixmap& frame = isEnabled() ? picture_.normal : picture_.disabled;
    const QRect at(QPoint(area.left() + (area.width() - frame.width()) / 2,
                          area.top() + (area.height() - frame.height()) / 2),
                   frame.size());
    p.drawPixmap(at, frame);
    return lit;
}

void CToolbarPictureButton::paintWithDropDown(QPainter& p, const QRect& area, bool below) {
    const QRect full = rect();
    if (!paintPicture(p, area, full))
        return;
    // The line between the picture and the drop-down part, 12 pixels from the edge.
    p.setPen(kHighlightBorder);
    if (below) {
        const int y = full.top() + full.height() - 12;
        p.drawLine(full.left(), y, full.right(), y);
    } else {
        const int x = full.left() + full.width() - 12;
        p.drawLine(x, full.top(), x, full.bottom());
    }
}

void CToolbarPictureButton::paintEvent(QPaintEvent* event) {
    if (picture_.isNull()) {
        QToolButton::paintEvent(event);
        return;
    }
    QPainter p(this);
    paintPicture(p, rect(), rect());
}

const std::array<ColorRef, 32>& ToolbarPalette() {
    static const std::array<ColorRef, 32> palette = {
        MakeColorRef(0, 0, 0),       MakeColorRef(0, 0, 128),     MakeColorRef(0, 128, 0),
        MakeColorRef(0, 128, 128),   MakeColorRef(128, 0, 0),     MakeColorRef(128, 0, 128),
        MakeColorRef(128, 128, 0),   MakeColorRef(192, 192, 192), MakeColorRef(128, 128, 128),
        MakeColorRef(0, 0, 255),     MakeColorRef(0, 255, 0),     MakeColorRef(0, 255, 255),
        MakeColorRef(255, 0, 0),     MakeColorRef(255, 0, 255),   MakeColorRef(255, 255, 0),
        MakeColorRef(255, 255, 255), MakeColorRef(128, 128, 255), MakeColorRef(88, 48, 224),
        MakeColorRef(128, 224, 0),   MakeColorRef(0, 224, 128),   MakeColorRef(192, 96, 0),
        MakeColorRef(255, 168, 255), MakeColorRef(216, 216, 0),   MakeColorRef(236, 236, 236),
        MakeColorRef(144, 0, 255),   MakeColorRef(0, 136, 255),   MakeColorRef(128, 160, 128),
        MakeColorRef(0, 96, 192),    MakeColorRef(255, 128, 0),   MakeColorRef(255, 80, 128),
        MakeColorRef(255, 128, 192), MakeColorRef(96, 96, 96)};
    return palette;
}

std::function<bool(QWidget*, ColorRef&)>& CColorMenuButton::ColorDialog() {
    static std::function<bool(QWidget*, ColorRef&)> dialog = [](QWidget* parent, ColorRef& c) {
        const QColor chosen = QColorDialog::getColor(ColorRefToQColor(c), parent);
        if (!chosen.isValid())
            return false;
        c = MakeColorRef(static_cast<uint8_t>(chosen.red()), static_cast<uint8_t>(chosen.green()),
                         static_cast<uint8_t>(chosen.blue()));
        return true;
    };
    return dialog;
}

CColorMenuButton::CColorMenuButton(unsigned pictureId, bool noneEntry, QWidget* parent)
    : CToolbarPictureButton(pictureId, parent), noneEntry_(noneEntry) {
    setText(QStringLiteral("颜色"));
    setPopupMode(QToolButton::InstantPopup);
    if (!picture_.isNull())
        setFixedSize(picture_.normal.width() + 12 + 6, picture_.normal.height() + 12 + 6);
    auto* menu = new QMenu(this);
    if (noneEntry_) {
        QAction* none = menu->addAction(QStringLiteral("无"));
        none->setObjectName(QStringLiteral("none"));
        connect(none, &QAction::triggered, this, [this] { Choose(-1); });
        menu->addSeparator();
    }
    auto* grid = new QWidget(menu);
    auto* layout = new QGridLayout(grid);
    layout->setSpacing(2);
    layout->setContentsMargins(4, 4, 4, 4);
    const auto& palette = ToolbarPalette();
    for (int i = 0; i < 32; ++i) {
        auto* swatch = new QToolButton(grid);
        swatch->setObjectName(QStringLiteral("colour%1").arg(i));
        swatch->setFixedSize(18, 18);
        swatch->setAutoRaise(true);
        const QColor c = ColorRefToQColor(palette[static_cast<size_t>(i)]);
        swatch->setStyleSheet(QStringLiteral("QToolButton{background:%1;border:1px solid #808080}"
                                             "QToolButton:hover{border:1px solid #0A246A}")
                                  .arg(c.name()));
        const int32_t value = static_cast<int32_t>(palette[static_cast<size_t>(i)]);
        connect(swatch, &QToolButton::clicked, this, [this, menu, value] {
            menu->close();
            Choose(value);
        });
        // The table lists the palette by columns of eight.
        layout->addWidget(swatch, i % 8, i / 8);
    }
    auto* gridAction = new QWidgetAction(menu);
    gridAction->setDefaultWidget(grid);
    menu->addAction(gridAction);
    menu->addSeparator();
    QAction* other = menu->addAction(QStringLiteral("其他..."));
    other->setObjectName(QStringLiteral("other"));
    connect(other, &QAction::triggered, this, [this] { ChooseOther(); });
    setMenu(menu);
}

void CColorMenuButton::SetColor(int32_t color) {
    color_ = color;
    update();
}

void CColorMenuButton::Choose(int32_t color) {
    SetColor(color);
    if (defaultAction())
        defaultAction()->trigger();
}

void CColorMenuButton::ChooseOther() {
    ColorRef c = color_ < 0 ? 0 : static_cast<ColorRef>(color_);
    if (ColorDialog()(this, c))
        Choose(static_cast<int32_t>(c));
}

namespace {

// The small black triangle of the drop-down buttons, pointing down at the right edge.
void DrawDownTriangle(QPainter& p, const QRect& r) {
    const int right = r.left() + r.width();
    const int m = r.top() + (r.height() - 3) / 2;
    const QPoint corners[3] = {{right - 9, m}, {right - 4, m}, {right - 7, m + 3}};
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPolygon(corners, 3);
}

} // namespace

void CColorMenuButton::paintEvent(QPaintEvent* event) {
    if (picture_.isNull()) {
        QToolButton::paintEvent(event);
        return;
    }
    QPainter p(this);
    const QRect full = rect();
    paintWithDropDown(p, full.adjusted(0, 0, -12, -12), false);
    DrawDownTriangle(p, full);
    const QRect strip(full.left() + 3, full.top() + full.height() - 12, full.width() - 18, 6);
    if (color_ == -1) {
        p.setPen(Qt::black);
        p.setBrush(Qt::NoBrush);
        p.drawRect(strip.adjusted(0, 0, -1, -1));
    } else {
        p.fillRect(strip, ColorRefToQColor(static_cast<ColorRef>(color_)));
    }
}

void CMenuPictureButton::paintEvent(QPaintEvent* event) {
    if (picture_.isNull()) {
        QToolButton::paintEvent(event);
        return;
    }
    QPainter p(this);
    const QRect full = rect();
    if (full.width() >= full.height()) {
        paintWithDropDown(p, full.adjusted(0, 0, -12, 0), false);
        DrawDownTriangle(p, full);
        return;
    }
    // On a vertical toolbar the triangle points right below the picture.
    paintWithDropDown(p, full.adjusted(0, 0, 0, -12), true);
    const int c = full.left() + full.width() / 2;
    const int bottom = full.top() + full.height();
    const QPoint corners[3] = {{c, bottom - 9}, {c + 3, bottom - 6}, {c, bottom - 3}};
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPolygon(corners, 3);
}

namespace {

const QColor kSelectedItem(180, 201, 233);

// A black bar `thickness` pixels high, 2 pixels inside the left and right edges.
void DrawWidthBar(QPainter& p, const QRect& r, int thickness) {
    const int top = r.top() + (r.height() - thickness) / 2;
    p.fillRect(QRect(r.left() + 2, top, r.width() - 4, thickness), Qt::black);
}

class PenWidthDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        p->fillRect(option.rect, (option.state & QStyle::State_Selected)
                                     ? kSelectedItem
                                     : option.palette.color(QPalette::Base));
        DrawWidthBar(*p, option.rect, index.data(Qt::UserRole).toInt());
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {120, 16};
    }
};

} // namespace

CPenWidthComboBox::CPenWidthComboBox(QWidget* parent) : QComboBox(parent) {
    setItemDelegate(new PenWidthDelegate(this));
    for (int i = 1; i <= 5; ++i)
        addItem(QStringLiteral("%1 pt").arg(i), i);
    setCurrentIndex(-1);
    setFixedWidth(80);
}

void CPenWidthComboBox::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    p.drawComplexControl(QStyle::CC_ComboBox, option);
    if (currentIndex() >= 0) {
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                    QStyle::SC_ComboBoxEditField, this);
        DrawWidthBar(p, field, currentData().toInt());
    }
}

void HeldTextBox::choose(const QString& text) {
    held_ = text;
    if (apply_)
        apply_();
}

void HeldTextBox::commitIfChanged(const QString& current) {
    if (current == held_)
        return;
    held_ = current;
    if (apply_)
        apply_();
}

CFontNameBox::CFontNameBox(std::function<void()> apply, QWidget* parent) : QFontComboBox(parent) {
    apply_ = std::move(apply);
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setFontFilters(QFontComboBox::AllFonts);
    ShowFace(QStringLiteral("宋体"));
    connect(this, &QComboBox::textActivated, this, [this](const QString& text) { choose(text); });
    connect(lineEdit(), &QLineEdit::returnPressed, this,
            [this] { commitIfChanged(currentText()); });
}

void CFontNameBox::ShowFace(const QString& face) {
    const QSignalBlocker block(this);
    setCurrentFont(QFont(ResolveDrawnFace(face).family));
    setEditText(face);
    SetHeldText(face);
}

void CFontNameBox::focusOutEvent(QFocusEvent* event) {
    QFontComboBox::focusOutEvent(event);
    commitIfChanged(currentText());
}

CFontSizeBox::CFontSizeBox(std::function<void()> apply, QWidget* parent) : QComboBox(parent) {
    apply_ = std::move(apply);
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setFixedWidth(60);
    lineEdit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        addItem(QString::number(size));
    setCurrentIndex(0);
    SetHeldText(currentText());
    connect(this, &QComboBox::textActivated, this, [this](const QString& text) { choose(text); });
    connect(lineEdit(), &QLineEdit::returnPressed, this,
            [this] { commitIfChanged(currentText()); });
}

void CFontSizeBox::ShowSize(const QString& text) {
    const QSignalBlocker block(this);
    setEditText(text);
    SetHeldText(text);
}

void CFontSizeBox::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    commitIfChanged(currentText());
}

} // namespace vantrix
