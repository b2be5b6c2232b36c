/*
 * Maps stored dash styles to Qt pen styles and shows them as sample lines in a combo box. The
 * delegate draws each list item, and paintEvent draws the closed box. Both call DrawSampleLine
 * with the item's data, so the open list and the closed box show the same line. Item data and item
 * index are the same number, 0 to 4, which GetDashStyle relies on when it returns currentIndex().
 */
#include "canvas/dialogs/PenStyleComboBox.h"

#include <QPainter>
#include <QStylePainter>
#include <QStyledItemDelegate>

namespace vantrix {

namespace {

constexpr int kItemWidth = 120;
constexpr int kItemHeight = 16;
// A selected item gets this fixed colour, not a colour from the palette.
const QColor kSelectedBackground(180, 201, 233);

// Two one-pixel lines of the style across `r`, two pixels in from each side.
void DrawSampleLine(QPainter& painter, const QRect& r, int dashStyle) {
    painter.save();
    // Antialiasing is off and the caps are flat, so each line covers whole pixels and stops
    // exactly at its two end points.
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(Qt::black, 1, PenStyleForDash(dashStyle));
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    const int top = r.top();
    // This is one past the last row. For a rect at top 0 with height 16, y is 8 and the lines fill
    // rows 8 and 9.
    const int bottom = r.top() + r.height();
    const int y = (top + bottom) / 2;
    const int left = r.left() + 2;
    const int right = r.left() + r.width() - 2;
    painter.drawLine(left, y, right, y);
    painter.drawLine(left, y + 1, right, y + 1);
    painter.restore();
}

class PenStyleDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The background is filled before the line is drawn, so the item text is never painted.
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(option.rect,
                          selected ? kSelectedBackground : option.palette.color(QPalette::Base));
        // QComboBox::addItem stores its data argument under Qt::UserRole, which is where the style
        // number comes from.
        DrawSampleLine(*painter, option.rect, index.data(Qt::UserRole).toInt());
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        // Every item has the same fixed size, whatever its text.
        return QSize(kItemWidth, kItemHeight);
    }
};

} // namespace

Qt::PenStyle PenStyleForDash(int dashStyle) {
    switch (dashStyle) {
    case 1:
        return Qt::DashLine;
    case 2:
        return Qt::DotLine;
    case 3:
        return Qt::DashDotLine;
    case 4:
        return Qt::DashDotDotLine;
    default:
        return Qt::SolidLine;
    }
}

int ClampDashIndex(int dashStyle, int count) {
    // The index is clamped to the list. With 5 items, style 7 gives 4, and -2 gives 0.
    if (dashStyle > count - 1)
        dashStyle = count - 1;
    return dashStyle < 0 ? 0 : dashStyle;
}

CPenStyleComboBox::CPenStyleComboBox(QWidget* parent) : QComboBox(parent) {
    // The combo box parents the delegate and owns it.
    setItemDelegate(new PenStyleDelegate(this));
    // The 24 extra pixels leave room for the drop-down arrow beside a full sample.
    setMinimumWidth(kItemWidth + 24);
}

void CPenStyleComboBox::AddPenStyles() {
    const char* names[] = {"实线", "虚线", "点线", "点虚线", "双点虚线"};
    // Each item's data equals its index, so GetDashStyle's currentIndex() is also the stored
    // style.
    for (int i = 0; i < 5; ++i)
        addItem(QString::fromUtf8(names[i]), i);
}

void CPenStyleComboBox::SetDashStyle(int dashStyle) {
    setCurrentIndex(ClampDashIndex(dashStyle, count()));
}

void CPenStyleComboBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The text and icon are cleared, so the style draws only the frame and the arrow. The sample
    // line then fills the edit field.
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // With no item selected, only the empty frame is drawn.
    if (currentIndex() >= 0)
        DrawSampleLine(painter, field, currentData().toInt());
}

} // namespace vantrix
