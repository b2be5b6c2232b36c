#pragma once

// Print-time elements: a read-only model built straight from the records of a ZLF label.
// Every length is held twice, in tenths of a millimetre as loaded ("...Tenths") and in printer
// dots for the label's DPI (the plain names). Encoders read these fields directly.

#include "barcode/LogFont.h"
#include "model/BasicTypes.h"
#include "model/PathPoint.h"
#include "model/TextLayout.h"

#include <QByteArray>
#include <QImage>
#include <QPainterPath>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

class QPainter;

namespace vantrix {

class PictureCache;
class RecordReader;

// Type codes returned by KElement::GetType.
enum KElementType : int {
    kTypePaper = 0,
    kTypeLine = 1,
    kTypeImage = 2,
    kTypeLabel = 3,
    kTypeEllipse = 4,
    kTypeBox = 5,
    kTypeTable = 6,
    kTypeBarcode = 7,
    kTypeBarcode2D = 8,
    kTypeDiamond = 9,
    kTypePath = 10,
    kTypeWordArt = 11,
};

// The 196-byte paper block of a label file.
constexpr int kPaperBlockSize = 196;
using PaperBlock = std::array<uint8_t, kPaperBlockSize>;

// Unit conversions shared by all print-time elements. Results are clamped to the int range.
int TenthsFromHmm(int32_t hundredths);
int DotsFromHmm(int dpi, int32_t hundredths);
int PaperDotsFromHmm(int dpi, int32_t hundredths);
// Stored degrees to 0..359, so that a negative rotation turns the same way on every path.
int NormalizeRotation(int32_t degrees);

class KElement {
public:
    explicit KElement(int type) : type(type) {}
    virtual ~KElement() = default;
    KElement(const KElement&) = delete;
    KElement& operator=(const KElement&) = delete;

    virtual int GetType() const { return type; }
    // Current rectangle in dots.
    virtual void GetBounds(Rect& out) const { out = Rect{}; }
    // Rectangle in tenths of a millimetre as loaded.
    virtual void GetOriginalBounds(Rect& out) const { out = Rect{}; }
    // Moves the dot position (wraps on overflow, so moving back always restores it).
    virtual void Offset(int /*dx*/, int /*dy*/) {}
    // Draws with one unit per dot.
    virtual void Draw(QPainter& /*painter*/) {}

    int type;
    uint8_t printable = 1;
};

class KPaper : public KElement {
public:
    KPaper() : KElement(kTypePaper) {}
    void Load(const PaperBlock& block);
    void Draw(QPainter& painter) override;

    double dotsPerHmmX = 1.0;
    double dotsPerHmmY = 1.0;
    double dotsPerPoint = 1.0;
    int leftMarginTenths = 0, topMarginTenths = 0, rightMarginTenths = 0, bottomMarginTenths = 0;
    int labelWidthTenths = 0, labelHeightTenths = 0, rowGapTenths = 0, columnGapTenths = 0;
    int leftMargin = 0, topMargin = 0, rightMargin = 0, bottomMargin = 0;
    int labelWidth = 0, labelHeight = 0;
    int dpi = 0;
    int32_t backgroundColor = 0;
    int cornerRadius = 0;
    int backgroundPattern = 0;
    int rows = 1, columns = 1;
    int rowGap = 0, columnGap = 0;
    int printOffsetX = 0, printOffsetY = 0;
    QString labelId;
    QString printerLanguage;
};

class KLine : public KElement {
public:
    KLine() : KElement(kTypeLine) {}
    KLine(int dpi, RecordReader& record);
    void GetBounds(Rect& out) const override;
    void GetOriginalBounds(Rect& out) const override;
    void Offset(int dx, int dy) override;
    void Draw(QPainter& painter) override;

    int x1Tenths = 0, y1Tenths = 0, x2Tenths = 0, y2Tenths = 0, penWidthTenths = 0;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0, penWidth = 0;
    int32_t lineColor = 0;
    int dashStyle = 0;
};

// Ellipse and diamond share one layout.
class KShape : public KElement {
public:
    KShape(int type) : KElement(type) {}
    KShape(int type, int dpi, RecordReader& record);
    void GetBounds(Rect& out) const override;
    void GetOriginalBounds(Rect& out) const override;
    void Offset(int dx, int dy) override;

    int xTenths = 0, yTenths = 0, widthTenths = 0, heightTenths = 0, penWidthTenths = 0;
    int x = 0, y = 0, width = 0, height = 0;
    int rotation = 0;
    int penWidth = 0;
    int32_t lineColor = 0;
    int32_t fillColor = -1;
    int dashStyle = 0;
};

class KEllipse : public KShape {
public:
    KEllipse() : KShape(kTypeEllipse) {}
    KEllipse(int dpi, RecordReader& record) : KShape(kTypeEllipse, dpi, record) {}
    void Draw(QPainter& painter) override;
};

class KDiamond : public KShape {
public:
    KDiamond() : KShape(kTypeDiamond) {}
    KDiamond(int dpi, RecordReader& record) : KShape(kTypeDiamond, dpi, record) {}
    void Draw(QPainter& painter) override;
};

class KBox : public KElement {
public:
    KBox() : KElement(kTypeBox) {}
    KBox(int dpi, RecordReader& record);
    void GetBounds(Rect& out) const override;
    void GetOriginalBounds(Rect& out) const override;
    void Offset(int dx, int dy) override;
    void Draw(QPainter& painter) override;

    int xTenths = 0, yTenths = 0, widthTenths = 0, heightTenths = 0;
    int penWidthTenths = 0, cornerRadiusTenths = 0;
    int x = 0, y = 0, width = 0, height = 0;
    int rotation = 0;
    int penWidth = 0, cornerRadius = 0;
    int32_t lineColor = 0;
    int32_t fillColor = -1;
    int dashStyle = 0;
};

struct KTableCell {
    int32_t rowSpan = 1;
    int32_t columnSpan = 1;
    uint8_t hidden = 0;
};

class KTable : public KElement {
public:
    KTable() : KElement(kTypeTable) {}
    KTable(int dpi, RecordReader& record);
    void GetBounds(Rect& out) const override;
    void GetOriginalBounds(Rect& out) const override;
    void Offset(int dx, int dy) override;
    void Draw(QPainter& painter) override;

    // Width and height of the cell at (row, column) over its spans, in dots; spans count only
    // rows and columns that exist.
    int CellWidth(int row, int column) const;
    int CellHeight(int row, int column) const;
    // The dots the page render covers, the pen's width included, turned about (x, y).
    Rect DrawnArea() const;
    int TotalWidth() const;
    int TotalHeight() const;

    int xTenths = 0, yTenths = 0, penWidthTenths = 0;
    std::vector<int> rowHeightsTenths, columnWidthsTenths;
    int x = 0, y = 0;
    int rotation = 0; // clockwise about (x, y), as the designer turns it
    int rows = 0, columns = 0;
    int penWidth = 0;
    int32_t lineColor = 0;
    int32_t fillColor = -1;
    int dashStyle = 0;
    std::vector<int> rowHeights, columnWidths;
    std::vector<KTableCell> cells; // rows x columns, row by row
};

class KImage : public KElement {
public:
    KImage() : KElement(kTypeImage) {}
    KImage(int dpi, RecordReader& record);
    void GetBounds(Rect& out) const override;
    void GetOriginalBounds(Rect& out) const override;
    void Offset(int dx, int dy) override;
    void Draw(QPainter& painter) override;

    int xTenths = 0, yTenths = 0, widthTenths = 0, heightTenths = 0;
    int x = 0, y = 0;
    int rotation = 0;
    int width = 0, height = 0;
    QString dataKey;
    QByteArray designedPicture;
    QByteArray pictureToPrint; // the designed picture, or the bytes bound for one record
    // The job's decoded pictures, borrowed from the parser; null decodes on every use.
    PictureCache* pictures = nullptr;
};

class KLabel : public KElement {
public:
    KLabel() : KElement(kTypeLabel) {}
    KLabel(int dpi, RecordReader& record);
    void GetBounds(Rect& out) const override;
    void GetOriginalBounds(Rect& out) const override;
    void Offset(int dx, int dy) override;
    void Draw(QPainter& painter) override;

    int xTenths = 0, yTenths = 0, widthTenths = 0, heightTenths = 0, fontHeightTenths = 0;
    bool formatString = false, inverse = false, autoSize = false, singleLine = true;
    bool areaInverse = false, keyword = false;
    int x = 0, y = 0;
    int rotation = 0;
    int width = 0, height = 0;
    int hAlign = 0; // 1 centre, 2 right, else left
    int vAlign = 0; // 1 centre, 2 bottom, else top
    int32_t textColor = 0;
    int32_t backgroundColor = -1;
    LogFontW font;        // height in dots
    TextDesignBox design; // as the designer measured it; lines break by it
    QString dataKey;
    QString text;         // text to print
    QString designedText; // as loaded; the format string when formatString is set
};

class KBarcode : public KElement {
public:
    KBarcode() : KElement(kTypeBarcode) {}
    KBarcode(int dpi, RecordReader& record);
    void GetBounds(Rect& out) const override;
    void GetOriginalBounds(Rect& out) const override;
    void Offset(int dx, int dy) override;
    void Draw(QPainter& painter) override;

    // Bars and human-readable text black on white at the natural size; null when the
    // content cannot be drawn.
    QImage CreateBitmap() const;
    // The dots the page render covers with `bitmap` (CreateBitmap's): the box with a fixed
    // size or without a bitmap, else the bitmap's own size; turned about (x, y).
    Rect DrawnArea(const QImage& bitmap) const;

    int xTenths = 0, yTenths = 0, widthTenths = 0, heightTenths = 0;
    int moduleWidthTenths = 0, barHeightTenths = 0;
    int x = 0, y = 0, width = 0, height = 0;
    int moduleWidth = 0; // stored in dots
    int barHeight = 0;
    int rotation = 0;
    int textAlign = 0; // 0 left, 1 centre, 2 right, 3 spread
    float wideRatio = 2.0f;
    bool showText = false, textAbove = false, autoCheckDigit = false, includeCheckDigit = false;
    bool printAsGraphic = false, customFont = false, keyword = false, fixedSize = false;
    LogFontW textFont; // height is the size step, unchanged
    QString dataKey;
    QString content; // content to print
    QString symbology;
    QString designedContent;
};

class KBarcode2D : public KElement {
public:
    KBarcode2D() : KElement(kTypeBarcode2D) {}
    KBarcode2D(int dpi, RecordReader& record);
    void GetBounds(Rect& out) const override;
    void GetOriginalBounds(Rect& out) const override;
    void Offset(int dx, int dy) override;
    void Draw(QPainter& painter) override;

    QImage CreateBitmap() const;
    // Where a printer draws the symbol from its module sizes, in dots: at its own size from the
    // element's corner. Empty when the content cannot be encoded. A QR Code is not drawn for it.
    Rect SymbolBounds() const;

    int xTenths = 0, yTenths = 0, widthTenths = 0, heightTenths = 0;
    int moduleWidthTenths = 0, moduleHeightTenths = 0;
    bool formatString = false, printAsGraphic = false, qrAutoExtent = false;
    bool keyword = false, fixedSize = false;
    int x = 0, y = 0;
    int rotation = 0;
    int width = 0, height = 0;
    int moduleWidth = 0, moduleHeight = 0; // stored in dots
    int qrErrorLevel = 0;                  // 0 L, 1 M, 2 Q, 3 H
    int qrVersion = 0;
    int qrMask = -1;
    QString dataKey;
    QString content; // content to print
    QString symbology;
    QString designedContent;
};

class KPath : public KElement {
public:
    KPath() : KElement(kTypePath) {}
    KPath(int dpi, RecordReader& record);
    void GetBounds(Rect& out) const override;
    void GetOriginalBounds(Rect& out) const override;
    void Offset(int dx, int dy) override;
    void Draw(QPainter& painter) override;

    int xTenths = 0, yTenths = 0, widthTenths = 0, heightTenths = 0;
    int x = 0, y = 0, width = 0, height = 0;
    int rotation = 0;
    int32_t fillColor = 0;
    int32_t backgroundColor = -1;
    std::vector<PathPoint> points;
};

class KWordArt : public KElement {
public:
    KWordArt() : KElement(kTypeWordArt) {}
    KWordArt(int dpi, RecordReader& record);
    void GetBounds(Rect& out) const override;
    void GetOriginalBounds(Rect& out) const override;
    void Offset(int dx, int dy) override;
    void Draw(QPainter& painter) override;

    // The glyph outlines laid out for the box: origin at the box's top-left corner, one unit a
    // dot, no rotation. Empty for an empty text.
    QPainterPath BuildGlyphs() const;

    int xTenths = 0, yTenths = 0, widthTenths = 0, heightTenths = 0;
    int outlineWidthTenths = 0, fontHeightTenths = 0;
    bool hollow = false;
    int x = 0, y = 0;
    int rotation = 0;
    int width = 0, height = 0;
    int warpStyle = 0;
    int32_t fontColor = 0;
    int arcAngle = 0; // degrees per character
    int outlineWidth = 0;
    LogFontW font; // height in dots
    QString text;
};

} // namespace vantrix
