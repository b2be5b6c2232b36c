#include "model/DImage.h"

#include "model/DShapes.h"

#include <QPainter>

namespace vantrix {

DImage::DImage(DPaper* paper, const QPoint& topLeft) : DElement(ElementKind::Image, paper) {
    x = topLeft.x();
    y = topLeft.y();
}

QString DImage::GetTypeName() const {
    return QStringLiteral("图片");
}

Rect DImage::GetRect() const {
    return BoxRect(x, y, width, height);
}

void DImage::SetRect(const Rect& r) {
    SetBoxFromRect(r, x, y, width, height);
}

void DImage::Draw(QPainter& g, bool selected, float s) const {
    const QRectF box(ToPixels(x, s), ToPixels(y, s), ToPixels(width, s), ToPixels(height, s));
    RotationScope rotate(g, rotation, box.topLeft());
    if (picture && !picture->isNull())
        g.drawImage(box, *picture, QRectF(0, 0, picture->width(), picture->height()));
    if (selected)
        DrawSelectionFrame(g, box);
}

std::unique_ptr<DElement> DImage::Clone() const {
    return std::make_unique<DImage>(*this);
}

} // namespace vantrix
