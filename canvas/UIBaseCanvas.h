#pragma once

#include "canvas/DataBindingItem.h"
#include "canvas/ui/UIControl.h"
#include "model/DAction.h"
#include "model/DElement.h"
#include "model/DPaper.h"
#include "model/PathPoint.h"

#include <QImage>
#include <QPainterPath>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class QPainter;

namespace Json {
class Value;
}

namespace vantrix {

class DLabel;
class DLine;
class DBox;
class DEllipse;
class DDiamond;
class DTable;
class DLabelMultiline;
class DLabelSingleline;
class DImage;
class DBarcode;
class DBarcode2D;
class DPath;
class DWordArt;

// The drawing tool, numbered like the element kinds (there is no tool 11).
enum CanvasTool : int32_t {
    kToolSelect = 0,
    kToolLine = 1,
    kToolPicture = 2,
    kToolSingleLineText = 3,
    kToolMultiLineText = 4,
    kToolEllipse = 5,
    kToolRectangle = 6,
    kToolTable = 7,
    kToolBarcode2D = 8,
    kToolBarcode = 9,
    kToolDiamond = 10,
    kToolWordArt = 12,
};

// The paper's outline for a pw x ph pixel label: the rectangle, or with a corner radius of r
// pixels (r >= 1) the rounded figure.
QPainterPath PaperOutline(int pw, int ph, int r);

// The shape a drag with a drawing tool (line, ellipse, rectangle, diamond) makes from start
// to current; with shift a line keeps to its longer axis. Null for other tools.
std::unique_ptr<DElement> MakeDrawnShape(DPaper* paper, int tool, const QPoint& start,
                                         const QPoint& current, bool shift);

// Whether two font records are byte for byte the same (all 92 bytes as stored).
bool SameFontRecord(const LogFontW& a, const LogFontW& b);

class OnZoomChangedListener {
public:
    virtual ~OnZoomChangedListener() = default;
    virtual void OnZoomChanged(UIBaseCanvas* sender, float zoom) { (void)sender, (void)zoom; }
};
class OnFormatAppliedListener {
public:
    virtual ~OnFormatAppliedListener() = default;
    virtual void OnFormatApplied(UIBaseCanvas* sender) { (void)sender; }
};

// The label design surface: the label being edited (paper and elements), the selection,
// the drawing tool, the view (zoom, scrolling, rulers, grid) and the undo history.
// Clipboard, inserting and editing through dialogs and the cursor are left to a subclass.
class UIBaseCanvas : public UIControl {
public:
    static constexpr int kScrollBarThickness = 15;
    static constexpr int kScrollArrowLength = 16;
    static constexpr int kZoomBarWidth = 200;
    static constexpr int kZoomLevels = 21;
    static constexpr size_t kMaxUndoSnapshots = 100; // kept before a new one is appended

    explicit UIBaseCanvas(UIBaseManager* manager);
    ~UIBaseCanvas() override;

    void Layout() override;
    void OnLButtonDown(const QPoint& pt) override;
    void OnLButtonUp(const QPoint& pt) override;
    void OnMouseMove(const QPoint& pt) override;
    void OnLButtonDblClk(const QPoint& pt) override;
    bool OnKeyDown(int vk, int shiftState) override;
    bool OnMouseWheel(int keys, int delta, const QPoint& pt) override;
    void PaintContent(QPainter* dc, const Rect& rect) override;

    virtual bool Cut();
    virtual bool Copy() = 0;
    virtual bool Paste() = 0;
    virtual bool CanPaste() = 0;
    virtual bool InsertTable(const QPoint& at) = 0;
    virtual bool InsertText(bool multiline, const QPoint& at) = 0;
    virtual bool InsertImage(const QPoint& at) = 0;
    virtual bool InsertBarcode(const QPoint& at) = 0;
    virtual bool InsertBarcode2D(const QPoint& at) = 0;
    virtual bool InsertWordArt(const QPoint& at) = 0;
    virtual bool EditPaper() = 0;
    virtual bool EditLine(DLine& element) = 0;
    virtual bool EditBox(DBox& element) = 0;
    virtual bool EditEllipse(DEllipse& element) = 0;
    virtual bool EditDiamond(DDiamond& element) = 0;
    virtual bool EditTable(DTable& element) = 0;
    virtual bool EditMultilineText(DLabelMultiline& element) = 0;
    virtual bool EditSinglelineText(DLabelSingleline& element) = 0;
    virtual bool EditImage(DImage& element) = 0;
    virtual bool EditBarcode(DBarcode& element) = 0;
    virtual bool EditBarcode2D(DBarcode2D& element) = 0;
    virtual bool EditPath(DPath& element) = 0;
    virtual bool EditWordArt(DWordArt& element) = 0;
    // Handle code -1 = none; returns the previous cursor.
    virtual int SetCursor(int handleCode) = 0;

    // ---- conversions (model units are 1/100 mm) ----
    void PixelSizeToUnits(QPoint& v) const;
    // The box of a picture at its own size (a picture decoded reduced gets that of its
    // stored bytes), in model units.
    QPoint PictureSize(const std::shared_ptr<const QImage>& picture) const;
    void PixelPointToUnits(QPoint& p) const;
    QPoint& ClientPointToUnits(QPoint& out, const QPoint& in) const;
    // The host point of the design area's top-left corner (inside the rulers): host points
    // minus this are what ClientPointToUnits takes.
    QPoint DesignAreaOrigin() const;
    // Pixels per model unit at the current zoom.
    float Scale() const { return paper.PixelsPerUnit(zoom); }

    // ---- document ----
    void SetFilePath(const QString& path) { filePath = path; }
    void SetTool(int newTool);
    void ClearDocument();
    void ResetView();
    void PushUndo(int actionCode);
    // The host's undo and redo: restore the previous or next snapshot. False at either end.
    bool Undo();
    bool Redo();
    // Saving: the current snapshot is the saved one; any other state is modified.
    void MarkSaved();
    bool IsModified() const;

    // ---- selection and elements ----
    void SelectOnly(DElement* element);
    void SelectAll();
    void RebuildSelection();
    void NotifySelectionChanged();
    void ResetToolToSelect();
    void AddElement(std::unique_ptr<DElement> element);
    int DeleteSelection();
    void ClearKeywordFlags();
    int SelectedCount() const { return static_cast<int>(selectionMap.size()); }

    // ---- mouse and keyboard editing (points in model units) ----
    // Topmost element containing p; null when none.
    DElement* HitTestElement(const QPoint& p) const;
    // The first selected element (topmost first) with a handle under p fills info.
    bool HitTestSelectedHandles(const QPoint& p, ElementHitInfo& info, bool beginTrack);
    // The host's format-painter command: arms the painter from the first selected text
    // element, or disarms it when on. True when the painter state changed.
    bool ToggleFormatPainter();

    // ---- formatting, alignment and order of the selection; true when an element changed ----
    bool SetFontName(const QString& face);
    bool SetFontSize(int points);
    bool SetBold(bool bold);
    bool SetItalic(bool italic);
    bool SetUnderline(bool underline);
    bool SetTextAlignH(int alignment);
    bool SetTextAlignV(int alignment);
    bool ToggleInverse();
    bool SetFillColor(int32_t color); // negative = none
    bool SetLineColor(ColorRef color);
    bool SetLineWidth(int width);
    bool SetLineStyle(int dashStyle);
    bool RotateSelection(int degrees);
    bool AlignSelection(int type); // 0 top, 1 middle, 2 bottom, 3 left, 4 centre, 5 right
    bool SpaceEvenlyHorizontal();
    bool SpaceEvenlyVertical();
    bool CenterHorizontallyOnPaper();
    bool CenterVerticallyOnPaper();
    bool BringToFront();
    bool SendToBack();

    // ---- the properties pane ----
    // Element id 0 is the paper. Lengths come as millimetres (any QVariant that converts to
    // float), counts, colours and degrees as integers, the rest as text.
    bool ApplyProperty(int elementId, const QString& name, const QVariant& value);
    // The font height is in the pane's form: negative pixels or positive points.
    bool ApplyFontProperty(int elementId, const QString& name, const LogFontW* font);
    // Selected copies of the selection moved by (dx, dy); the originals stay, unselected.
    void DuplicateSelection(int dx, int dy);
    // Codes are built in printer dots: after a change of the paper's resolution their size
    // on the label follows it, as print and the reopened file have it.
    void RebuildCodesForResolution();

    // ---- export ----
    // PNG bytes of the label, or of the whole sheet when the paper holds several labels.
    // False (out untouched) when the picture cannot be allocated or encoded.
    bool RenderToImage(std::vector<char>& out) const;
    // The bound elements in id order; the list is emptied first.
    void CollectDataBindings(DataBindingList& items) const;
    // Distinct bound field names (UTF-8 strings) and the copies member.
    void CollectBoundFieldNames(Json::Value& array) const;
    void GetBoundFieldNamesJson(QString& out) const;
    // Field name -> designed content of the bound texts and codes.
    void BuildSampleRecord(Json::Value& record) const;
    // One page of sample records as styled JSON (UTF-8).
    void BuildSamplePrintData(std::string& out) const;
    // The names the element dialogs offer: the label's distinct bound field names, then the
    // names of the field list not among them.
    QStringList DialogFieldNames() const;

    // ---- view ----
    void SetZoom(float z);
    void SetZoomIndex(int index);
    void ScrollHorizontal(int delta);
    void ScrollVertical(int delta);
    void ApplyHorizontalThumb();
    void ApplyVerticalThumb();
    void ToggleRulers();
    void ToggleGrid();
    void PaintRulerCorner(QPainter& g);
    float PaintHorizontalRuler(QPainter& g);
    float PaintVerticalRuler(QPainter& g);
    void PaintPaper(QPainter& g, float stepX, float stepY);
    void DrawSnapGuides(QPainter& g, float s);
    void PaintZoomBar(QPainter& g);
    void PaintHorizontalScrollBar(QPainter& g);
    void PaintVerticalScrollBar(QPainter& g);
    // The frame parts of the mouse handlers: true when the frame took the event.
    bool FrameLButtonDown(const QPoint& pt);
    bool FrameMouseMove(const QPoint& pt);
    bool FrameLButtonUp(const QPoint& pt);
    // The ruler tick step in whole millimetres at the current zoom, and in pixels.
    int RulerStepMillimetres() const;
    float RulerStepPixels() const;

    // Format-painter state.
    int32_t formatRotation = 0;
    ColorRef formatTextColor = 0;
    ColorRef formatBackColor = 0xFFFFFFFF;
    LogFontW formatFont = FormatPainterDefaultFont();

    // Frame of the view, canvas pixels.
    int32_t pressedPart = 0; // 0 view, 1..4 arrows, 5/6 thumbs, 7 zoom knob
    Rect upArrow, downArrow, verticalTrack;
    Rect leftArrow, rightArrow, horizontalTrack;
    Rect horizontalThumb, verticalThumb;
    Rect pressRect;
    QPoint pressPoint;
    int32_t minZoomIndex = 0;
    int32_t maxZoomIndex = 20;
    int32_t zoomIndex = 10;
    int32_t pressZoomIndex = 10;
    static const float kZoomTable[kZoomLevels];
    Rect zoomBar;
    Rect zoomKnob{0, 0, 7, 12};
    int32_t rulerThickness = 18;
    int32_t catalogueFlag = 1;
    QString filePath;
    float fitZoom = 1.0f;
    float zoom = 1.0f;
    int32_t tool = kToolSelect;
    int32_t selectionCounter = 0;
    bool rulersShown = true;
    bool gridShown = false;
    bool formatPainterOn = false;
    bool notifyWhileDragging = true;
    bool formatPainterPressed = false;
    int32_t dragState = 0; // 0 idle, 1 band or shape, 2 moving, 3 resizing, 4 duplicating
    int32_t undoPosition = -1;
    QPoint dragStart, previousPoint, currentPoint; // model units
    QPoint pointerPosition;                        // view pixels
    Rect viewRect;
    Rect paperRect; // view pixels
    Rect verticalRuler, horizontalRuler;
    int32_t horizontalStep = 1, verticalStep = 1;                       // model units
    float paperLeft = 0, paperRight = 0, paperTop = 0, paperBottom = 0; // view pixels
    DPaper paper;
    ElementHitInfo hitInfo{-1, -1, -1, nullptr, {}};
    std::vector<std::shared_ptr<const QImage>> pictureList;
    std::vector<std::shared_ptr<const PathPointList>> pathList;
    std::vector<std::unique_ptr<DAction>> undoHistory; // oldest first
    ElementMap elements;
    std::map<int32_t, DElement*> selectionMap; // selection number -> element, not owning

    OnCheckIndexChangedListener* checkIndexListener = nullptr;
    OnSelectItemsChangedListener* selectItemsListener = nullptr;
    OnZoomChangedListener* zoomChangedListener = nullptr;
    OnPropetiesChangedListener* propertiesListener = nullptr;
    OnDataSourceChangedListener* dataSourceListener = nullptr;
    OnFormatAppliedListener* formatAppliedListener = nullptr;

    // Format state.
    bool currentInverse = false;
    LogFontW currentFont = CurrentDefaultFont();
    ColorRef currentTextColor = 0;
    ColorRef currentTextBackColor = 0xC0C0C0;
    ColorRef currentFillColor = 0xFFFFFFFF;
    ColorRef currentLineColor = 0;
    int32_t currentLineWidth = 20;
    int32_t currentDashStyle = 0;
    int32_t currentHorizontalAlignment = 0;
    int32_t currentVerticalAlignment = 0;
    QStringList dataFieldNames;

    static LogFontW FormatPainterDefaultFont();
    static LogFontW CurrentDefaultFont();

protected:
    void notifyDataSourceChanged();
    // Lays the canvas out again with invalidation held, then repaints everything.
    void LayoutAndRepaint();
    // A host point inside the view: sets the pointer position and the model point m.
    bool ViewPointToUnits(const QPoint& hostPt, QPoint& m);
    void restoreSnapshot(int position);
    // Where the paper lies horizontally or vertically after a zoom; fills the thumb.
    void placeAxis(float& lo, float& hi, float viewLength, const Rect& track, bool horizontal,
                   Rect& thumb);

private:
    // Serial of each snapshot of the undo history (same order); the saved one is kept.
    std::vector<uint64_t> undoSerials_;
    uint64_t nextSerial_ = 0;
    uint64_t savedSerial_ = 0;
};

} // namespace vantrix
