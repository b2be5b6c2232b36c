/*
 * Implements the shared core of the label design surface. It converts view pixels to model units
 * (hundredths of a millimetre) and owns the paper and its elements. It keeps a selection map of
 * non-owning pointers ordered by selection number, and a linear undo history of snapshots. An
 * undoable edit ends in PushUndo, which snapshots paper and elements. Undo and Redo move the
 * position; restoreSnapshot copies a snapshot back and rebuilds the selection from the elements'
 * stored selection numbers. A parallel list of serial numbers lets MarkSaved and IsModified
 * recognise the saved snapshot even after older ones are dropped.
 */
#include "canvas/UIBaseCanvas.h"

#include "canvas/CanvasRounding.h"
#include "model/DBarcode.h"
#include "model/DLabel.h"
#include "model/ImageHelpers.h"

#include <cmath>
#include <cstring>

namespace vantrix {

// Ascending zoom factors; index 10 is 1.0, with ten reductions below it and ten enlargements
// above.
const float UIBaseCanvas::kZoomTable[kZoomLevels] = {
    1.0f / 32, 1.0f / 16, 1.0f / 12, 1.0f / 8, 1.0f / 7, 1.0f / 6, 1.0f / 5,
    1.0f / 4,  1.0f / 3,  1.0f / 2,  1.0f,     2.0f,     3.0f,     4.0f,
    5.0f,      6.0f,      7.0f,      8.0f,     12.0f,    16.0f,    32.0f};

// Compares the serialized form, so every stored byte counts, not only the fields a font dialog
// shows.
bool SameFontRecord(const LogFontW& a, const LogFontW& b) {
    uint8_t x[92], y[92];
    a.toBytes(x);
    b.toBytes(y);
    return std::memcmp(x, y, sizeof x) == 0;
}

LogFontW UIBaseCanvas::FormatPainterDefaultFont() {
    return MakeLogFont(20, 400, u"Arial");
}

LogFontW UIBaseCanvas::CurrentDefaultFont() {
    return MakeLogFont(-12, 400, u"宋体");
}

UIBaseCanvas::UIBaseCanvas(UIBaseManager* manager) : UIControl(manager) {
    visible = false;
    enabled = false;
}

// Non-owning references (the selection map and the hit element) are dropped before the elements
// that own the objects.
UIBaseCanvas::~UIBaseCanvas() {
    selectionMap.clear();
    hitInfo.element = nullptr;
    elements.clear();
    undoHistory.clear();
    pictureList.clear();
    pathList.clear();
}

// ---- conversions ----

void UIBaseCanvas::PixelSizeToUnits(QPoint& v) const {
    const double dpi = paper.EffectiveDpi();
    // Dividing by zoom gives unzoomed pixels, and 2540/dpi turns pixels into hundredths of a
    // millimetre. For example, 300 px at zoom 1 on a 300 dpi paper gives 300 × 2540 / 300 = 2540
    // units, that is 25.4 mm.
    v = QPoint(RoundToInt(v.x() / zoom * 2540.0 / dpi), RoundToInt(v.y() / zoom * 2540.0 / dpi));
}

QPoint UIBaseCanvas::PictureSize(const std::shared_ptr<const QImage>& picture) const {
    const QSize own = StoredPictureSize(picture);
    QPoint size(own.width(), own.height());
    PixelSizeToUnits(size);
    return size;
}

void UIBaseCanvas::PixelPointToUnits(QPoint& p) const {
    const double dpi = paper.EffectiveDpi();
    // The paper's top-left pixel is subtracted first, so the result is measured from the paper's
    // corner rather than the view's.
    p = QPoint(RoundToInt((p.x() - paperRect.left) / zoom * 2540.0 / dpi),
               RoundToInt((p.y() - paperRect.top) / zoom * 2540.0 / dpi));
}

QPoint& UIBaseCanvas::ClientPointToUnits(QPoint& out, const QPoint& in) const {
    out = in;
    PixelPointToUnits(out);
    return out;
}

QPoint UIBaseCanvas::DesignAreaOrigin() const {
    QPoint origin;
    PointToRoot(origin, viewRect.left, viewRect.top);
    return origin;
}

// ---- document ----

void UIBaseCanvas::SetTool(int newTool) {
    tool = newTool;
    // Switching tools abandons any drag that was in progress.
    dragState = 0;
    Invalidate();
}

void UIBaseCanvas::ClearDocument() {
    visible = false;
    enabled = false;
    selectionMap.clear();
    hitInfo.element = nullptr;
    undoHistory.clear();
    undoSerials_.clear();
    elements.clear();
    pictureList.clear();
    pathList.clear();
}

void UIBaseCanvas::ResetView() {
    visible = true;
    enabled = true;
    zoomIndex = 10;
    zoom = fitZoom;
    undoPosition = -1;
    dragState = 0;
    rulersShown = true;
    if (tool != kToolSelect && checkIndexListener) {
        tool = kToolSelect;
        checkIndexListener->OnCheckIndexChanged(this, 0);
    }
    if (selectItemsListener)
        selectItemsListener->OnSelectItemsChanged(this, SelectedCount());
    const float s = Scale();
    paperLeft = 0;
    paperTop = 0;
    paperRight = paper.labelWidth * s;
    paperBottom = paper.labelHeight * s;
    if (manager) {
        // Invalidation is held during layout so the intermediate states are not repainted
        // piecemeal; one full repaint follows.
        manager->invalidationEnabled = false;
        if (manager->root)
            manager->root->Layout();
        manager->invalidationEnabled = true;
        manager->InvalidateAll();
    }
}

void UIBaseCanvas::notifyDataSourceChanged() {
    if (dataSourceListener)
        dataSourceListener->OnDataSourceChanged(this);
}

void UIBaseCanvas::PushUndo(int actionCode) {
    // Only snapshots up to the current position survive; the redo branch is discarded. For
    // example, with 5 snapshots and position 2, keep is 3 and snapshots 3 and 4 are removed.
    const size_t keep = undoPosition < 0 ? 0 : static_cast<size_t>(undoPosition) + 1;
    if (undoHistory.size() > keep) {
        undoHistory.resize(keep);
        undoSerials_.resize(keep);
    }
    // The oldest snapshots are dropped until 100 remain, and each remaining action's position
    // shifts down by one. After the append, the history holds at most 101 snapshots.
    while (undoHistory.size() > kMaxUndoSnapshots) {
        undoHistory.erase(undoHistory.begin());
        undoSerials_.erase(undoSerials_.begin());
        for (auto& action : undoHistory)
            --action->position;
    }
    const int position = static_cast<int>(undoHistory.size());
    auto action = std::make_unique<DAction>(position, actionCode);
    action->TakeSnapshot(paper, elements);
    undoHistory.push_back(std::move(action));
    // Pre-incrementing from 0 makes every real serial at least 1, so 0 can mean that there is no
    // current snapshot.
    undoSerials_.push_back(++nextSerial_);
    undoPosition = position;
    notifyDataSourceChanged();
}

void UIBaseCanvas::restoreSnapshot(int position) {
    undoPosition = position;
    selectionMap.clear();
    hitInfo.element = nullptr;
    // The paper's size and resolution are captured before Restore overwrites them, so a change can
    // be detected afterwards.
    const int32_t width = paper.labelWidth, height = paper.labelHeight;
    const double dpi = paper.EffectiveDpi();
    undoHistory[static_cast<size_t>(position)]->Restore(paper, elements);
    // Selection numbers travel with the restored elements, so the map is rebuilt from them.
    RebuildSelection();
    // A paper of another size or resolution is laid out again, as the paper dialog does.
    if (paper.labelWidth != width || paper.labelHeight != height || paper.EffectiveDpi() != dpi)
        LayoutAndRepaint();
    else
        Invalidate();
    notifyDataSourceChanged();
}

bool UIBaseCanvas::Undo() {
    // Position 0 is the oldest snapshot, so there is nothing earlier to restore.
    if (undoPosition <= 0 || undoPosition > static_cast<int>(undoHistory.size()))
        return false;
    restoreSnapshot(undoPosition - 1);
    return true;
}

bool UIBaseCanvas::Redo() {
    if (undoPosition < 0 || undoPosition >= static_cast<int>(undoHistory.size()) - 1)
        return false;
    restoreSnapshot(undoPosition + 1);
    return true;
}

void UIBaseCanvas::MarkSaved() {
    // Keeping the serial rather than the position stays correct when trimming shifts positions. A
    // document with no snapshot saves 0, which matches the 0 IsModified reports for it.
    savedSerial_ = undoPosition >= 0 && undoPosition < static_cast<int>(undoSerials_.size())
                       ? undoSerials_[static_cast<size_t>(undoPosition)]
                       : 0;
}

bool UIBaseCanvas::IsModified() const {
    const uint64_t current =
        undoPosition >= 0 && undoPosition < static_cast<int>(undoSerials_.size())
            ? undoSerials_[static_cast<size_t>(undoPosition)]
            : 0;
    return current != savedSerial_;
}

// ---- selection and elements ----

void UIBaseCanvas::SelectOnly(DElement* element) {
    selectionMap.clear();
    for (auto& [id, e] : elements) {
        (void)id;
        if (e.get() == element) {
            // The counter only grows, so selectionMap, ordered by key, lists elements in the order
            // they were selected.
            e->selection = ++selectionCounter;
            selectionMap[e->selection] = e.get();
        } else {
            e->selection = 0;
        }
    }
    Invalidate();
}

void UIBaseCanvas::SelectAll() {
    selectionMap.clear();
    for (auto& [id, e] : elements) {
        (void)id;
        e->selection = ++selectionCounter;
        selectionMap[e->selection] = e.get();
    }
    Invalidate();
}

void UIBaseCanvas::RebuildSelection() {
    selectionMap.clear();
    for (auto& [id, e] : elements) {
        (void)id;
        if (e->selection > 0)
            selectionMap[e->selection] = e.get();
    }
}

void UIBaseCanvas::NotifySelectionChanged() {
    if (selectItemsListener)
        selectItemsListener->OnSelectItemsChanged(this, SelectedCount());
}

void UIBaseCanvas::ResetToolToSelect() {
    if (tool != kToolSelect && checkIndexListener) {
        tool = kToolSelect;
        checkIndexListener->OnCheckIndexChanged(this, 0);
    }
}

void UIBaseCanvas::AddElement(std::unique_ptr<DElement> element) {
    if (!element)
        return;
    DElement* raw = element.get();
    // Elements are keyed by id; an element whose id already exists replaces the old one.
    elements[raw->GetId()] = std::move(element);
    SelectOnly(raw);
    PushUndo(2);
}

int UIBaseCanvas::DeleteSelection() {
    // The map is emptied first because it would point at erased elements. hitInfo is cleared for
    // the same reason.
    selectionMap.clear();
    int count = 0;
    for (auto it = elements.begin(); it != elements.end();) {
        if (it->second->selection >= 1) {
            if (hitInfo.element == it->second.get())
                hitInfo.element = nullptr;
            it = elements.erase(it);
            ++count;
        } else {
            ++it;
        }
    }
    // An undo step and the listener call happen only when something was removed.
    if (count > 0) {
        PushUndo(6);
        Invalidate();
        if (selectItemsListener)
            selectItemsListener->OnSelectItemsChanged(this, 0);
    }
    return count;
}

// Only data-bound single-line and multi-line texts and one- and two-dimensional codes lose their
// keyword flag. The kind chooses which class to cast to.
void UIBaseCanvas::ClearKeywordFlags() {
    for (auto& [id, e] : elements) {
        (void)id;
        switch (e->GetKind()) {
        case ElementKind::SingleLineText:
        case ElementKind::MultiLineText:
            if (auto* label = dynamic_cast<DLabel*>(e.get()); label && label->IsDataBound())
                label->keyword = false;
            break;
        case ElementKind::Barcode2D:
            if (auto* code = dynamic_cast<DBarcode2D*>(e.get()); code && code->IsDataBound())
                code->keyword = false;
            break;
        case ElementKind::Barcode:
            if (auto* code = dynamic_cast<DBarcode*>(e.get()); code && code->IsDataBound())
                code->keyword = false;
            break;
        default:
            break;
        }
    }
}

bool UIBaseCanvas::Cut() {
    // When Copy fails, nothing is deleted. True means at least one element was removed.
    if (!Copy())
        return false;
    return DeleteSelection() > 0;
}

} // namespace vantrix
