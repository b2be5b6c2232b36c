#pragma once

#include "model/DElement.h"

#include <QImage>
#include <memory>

namespace vantrix {

// A picture stretched into its box. The picture belongs to the label's picture list;
// elements, their copies and undo snapshots only share it.
class DImage : public DElement {
public:
    DImage(DPaper* paper, const QPoint& topLeft);
    // Keeps the id and shares the picture.
    DImage(const DImage& other) = default;

    QString GetTypeName() const override;
    bool IsDataBound() const override { return !dataFieldName.isEmpty(); }
    Rect GetRect() const override;
    void SetRect(const Rect& r) override;
    // The whole picture stretched into the pixel box; nothing without a picture.
    void Draw(QPainter& g, bool selected, float pixelsPerUnit) const override;
    std::unique_ptr<DElement> Clone() const override;

    int32_t width = 0;
    int32_t height = 0;
    QString dataFieldName; // non-empty: the printed picture comes from this field
    std::shared_ptr<const QImage> picture;
};

} // namespace vantrix
