#pragma once

#include "barcode/LogFont.h"
#include "model/DElement.h"

#include <QImage>
#include <QPainterPath>
#include <memory>

namespace vantrix {

// The built bars or modules of a barcode element; immutable once built, shared by an
// element, its copies and undo snapshots.
struct DPathInfo {
    int extentX = 0;   // dots for a 1D barcode, module columns for a 2D symbol
    int extentY = 0;   // dots, or module rows
    QPainterPath path; // odd-even fill, origin (0, 0)

    bool IsDrawable() const { return extentX > 0 && extentY > 0 && path.elementCount() > 0; }
};

// Module sizes of 2D symbols and the narrow bar width sized by the mouse stay in these.
constexpr int32_t kMaxModuleSize = 100;
constexpr int32_t kMaxDraggedBarWidth = 10;

// A one-dimensional barcode with an optional human-readable line. Its size follows from
// the built bars; it is resized in whole steps of the narrow bar width.
class DBarcode : public DElement {
public:
    explicit DBarcode(DPaper* paper);
    // Keeps the id, shares the path.
    DBarcode(const DBarcode& other) = default;

    // Rebuilds when the size differs from the press rectangle's.
    void EndTrack(const Rect& pressRect) override;
    bool IsDataBound() const override { return !dataFieldName.isEmpty(); }
    QString GetTypeName() const override;
    Rect GetRect() const override;
    // Turns the width into a narrow bar width and the height into a bar height.
    void SetRect(const Rect& r) override;
    void MoveHandle(int code, int index, int third, int stepDx, int stepDy, int totalDx,
                    int totalDy, int shift, const Rect& pressRect) override;
    void Draw(QPainter& g, bool selected, float pixelsPerUnit) const override;
    std::unique_ptr<DElement> Clone() const override;

    // Returns whether anything changed; rebuilds the bars then. font may be null.
    bool SetProperties(const QString& text, const QString& symbology, int narrowBarWidth,
                       int barHeight, int textAlignment, float ratio, bool autoCheckDigit,
                       bool showText, bool textAbove, bool includeCheckDigit, bool customFont,
                       const LogFontW* font);
    // False for an equal text or one the symbology refuses; otherwise stores and rebuilds.
    bool SetText(const QString& text);
    // Builds the bars; on failure (or without text, name or sizes) drops them, size 0 x 0.
    void RebuildPath();
    // The human-readable text height in model units.
    int32_t GetTextHeight() const;
    // Arial, regular, size factor 9.
    static LogFontW DefaultFont();

    std::shared_ptr<const DPathInfo> path;
    bool barcodePrintable = true; // the barcode's own printable flag (the one the file keeps)
    uint8_t reservedFlag = 0;     // carried, not interpreted
    bool showText = false;
    bool textAbove = false;
    bool autoCheckDigit = false;    // "自动生成校验位"
    bool includeCheckDigit = false; // "包括校验位"
    bool customFont = false;
    bool printAsGraphic = false; // "以图形方式打印条码"
    bool editableInPreview = false;
    bool keyword = false;
    bool fixedSize = false;    // "固定大小"
    int32_t textAlignment = 1; // 0 left, 1 centre, 2 right, 3 spread
    int32_t width = 0;         // as last built
    int32_t height = 0;
    int32_t narrowBarWidth = 0;    // dots
    int32_t barHeight = 0;         // 1/100 mm
    float ratio = 2.0f;            // wide to narrow
    LogFontW font = DefaultFont(); // lfHeight: size factor 7..20 (else 9)
    QString dataFieldName;
    QString text;
    QString symbology;
};

// A QR Code, PDF 417 or Data Matrix symbol with an optional logo. Its size is the module
// count times the module size; it is resized in whole modules.
class DBarcode2D : public DElement {
public:
    explicit DBarcode2D(DPaper* paper);
    // Keeps the id, shares the path and the logo.
    DBarcode2D(const DBarcode2D& other) = default;

    bool IsDataBound() const override { return !dataFieldName.isEmpty(); }
    QString GetTypeName() const override;
    Rect GetRect() const override;
    // Moves, and turns the new size into module sizes; an element without a symbol only
    // moves.
    void SetRect(const Rect& r) override;
    void MoveHandle(int code, int index, int third, int stepDx, int stepDy, int totalDx,
                    int totalDy, int shift, const Rect& pressRect) override;
    void Draw(QPainter& g, bool selected, float pixelsPerUnit) const override;
    std::unique_ptr<DElement> Clone() const override;

    // Returns whether anything changed.
    bool SetProperties(const QString& text, const QString& symbology, int moduleWidth,
                       int moduleHeight, int qrVersion, int qrMask, int qrErrorLevel,
                       bool qrAutoExtent);
    // False for an equal text; otherwise stores and rebuilds (no validity test).
    bool SetText(const QString& text);
    // Builds the modules; a failed build keeps the previous symbol. Then UpdateSize.
    void RebuildPath();
    // Size from the module count and the module sizes (0 x 0 without a symbol).
    void UpdateSize();
    // The module sizes clamped to 1..100, whatever is stored.
    int32_t ModuleWidth() const;
    int32_t ModuleHeight() const;

    std::shared_ptr<const DPathInfo> path;
    bool formatString = false; // "格式串"
    bool printAsGraphic = false;
    bool qrAutoExtent = true;
    bool editableInPreview = false;
    bool keyword = false;
    bool fixedSize = false; // "固定大小"
    int32_t width = 0;
    int32_t height = 0;
    int32_t moduleWidth = 1;  // dots, "横向放大因子"
    int32_t moduleHeight = 1; // dots, "纵向放大因子"
    int32_t qrErrorLevel = 1; // 0 L, 1 M, 2 Q, 3 H
    int32_t qrVersion = 0;    // 0 automatic, 1..40
    int32_t qrMask = -1;      // -1 automatic, 0..7
    QString dataFieldName;
    QString text;      // the content
    QString symbology; // "QR Code", "PDF 417" or "Data Matrix"
    std::shared_ptr<const QImage> logo;
};

} // namespace vantrix
