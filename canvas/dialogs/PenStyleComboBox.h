#pragma once

#include <QComboBox>

namespace vantrix {

// Qt's pen style for a stored dash style (0 solid, 1 dash, 2 dot, 3 dash-dot,
// 4 dash-dot-dot); anything else draws solid.
Qt::PenStyle PenStyleForDash(int dashStyle);

// The list index that shows dash style s in a list of `count` items: above the last item
// gives the last, a negative value the first.
int ClampDashIndex(int dashStyle, int count);

// A list of the five pen styles drawn as sample lines two pixels thick; the texts are kept
// as item texts for accessibility but not drawn.
class CPenStyleComboBox : public QComboBox {
public:
    explicit CPenStyleComboBox(QWidget* parent = nullptr);
    // Adds "实线", "虚线", "点线", "点虚线", "双点虚线" with item data 0 to 4.
    void AddPenStyles();
    // Selects the item for `dashStyle` (clamped).
    void SetDashStyle(int dashStyle);
    int GetDashStyle() const { return currentIndex(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace vantrix
