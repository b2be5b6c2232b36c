/*
 * Implements a scrolling list control that draws one thumbnail per print item, where an item is
 * one copy of one data page (PrintItemPage and PrintItemCopy map between the two). LoadLabel
 * decodes a label into paper, elements, images and paths and builds the key and editable field
 * lists; pages are appended afterwards. UpdateLayout derives the item height, the content height
 * and the scroll bar rectangles from the paper's aspect ratio. PaintContent draws the scroll bar
 * and only the items the clip reaches; each thumbnail renders the whole sheet, binding every
 * printable element to its record through bindElement. Decoded record pictures are cached by page
 * and record and dropped when that page's fields change or the pages are cleared.
 */
#include "jobs/UIBasePrint.h"

#include "barcode/BarcodeFrontEnd.h"
#include "canvas/ui/BitmapDrawing.h"
#include "model/DBarcode.h"
#include "model/DImage.h"
#include "model/DLabel.h"
#include "model/Encoding.h"
#include "model/ImageHelpers.h"
#include "model/LabelFile.h"
#include "print/Placeholders.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>
#include <limits>

namespace vantrix {

namespace {

// a * b / c with a 128-bit intermediate, rounded half away from zero; 0 for c == 0.
int64_t MulDiv64(int64_t a, int64_t b, int64_t c) {
    // A zero divisor gives 0 instead of a division fault.
    if (c == 0)
        return 0;
    // With 128 bits the product of any two int64 values cannot overflow.
    __int128 product = static_cast<__int128>(a) * b;
    const bool negative = (product < 0) != (c < 0);
    unsigned __int128 p = product < 0 ? static_cast<unsigned __int128>(-product)
                                      : static_cast<unsigned __int128>(product);
    const unsigned __int128 d = c < 0 ? static_cast<unsigned __int128>(-static_cast<__int128>(c))
                                      : static_cast<unsigned __int128>(c);
    // Adding half the divisor rounds the magnitude half up, and the sign is applied afterwards, so
    // 7*1/2 gives 4 and -7*1/2 gives -4.
    unsigned __int128 q = (p + d / 2) / d;
    const unsigned __int128 limit = static_cast<unsigned __int128>(INT64_MAX);
    // The magnitude saturates at INT64_MAX so the cast cannot overflow; a negative result then
    // becomes -INT64_MAX.
    if (q > limit)
        q = limit;
    const int64_t v = static_cast<int64_t>(q);
    return negative ? -v : v;
}

int ClampToInt(int64_t v) {
    // Saturates to the int range, e.g. 3000000000 becomes INT32_MAX.
    return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Records of a page: an object or null page has one, an array page its size.
int RecordCount(const Json::Value& page) {
    // A null page still counts as one record, so its single cell is drawn with no data bound.
    if (page.isNull() || page.isObject())
        return 1;
    if (page.isArray())
        return static_cast<int>(std::min<Json::ArrayIndex>(page.size(), INT32_MAX));
    // Any other JSON kind, such as a string or number, has no records, so RenderThumbnail draws no
    // cells for it.
    return 0;
}

// The record object k of a page (null when missing).
const Json::Value& RecordOf(const Json::Value& page, int k) {
    // A static null lets a reference be returned for a missing record.
    static const Json::Value kNull;
    if (page.isArray())
        return k >= 0 && static_cast<Json::ArrayIndex>(k) < page.size()
                   ? page[static_cast<Json::ArrayIndex>(k)]
                   : kNull;
    return k == 0 ? page : kNull;
}

// Points into the element's own field name; other kinds return null, and callers treat null and an
// empty name alike as having no data field.
const QString* FieldNameOf(const DElement& e) {
    switch (e.GetKind()) {
    case ElementKind::SingleLineText:
    case ElementKind::MultiLineText:
        return &static_cast<const DLabel&>(e).dataFieldName;
    case ElementKind::Barcode:
        return &static_cast<const DBarcode&>(e).dataFieldName;
    case ElementKind::Barcode2D:
        return &static_cast<const DBarcode2D&>(e).dataFieldName;
    case ElementKind::Image:
        return &static_cast<const DImage&>(e).dataFieldName;
    default:
        return nullptr;
    }
}

// Key and editable flags of texts, 1D and 2D codes.
bool KeyFlagOf(const DElement& e, bool& keyword, bool& editable) {
    // Images return false here, so they never enter the key or editable lists even though they
    // have a field name.
    switch (e.GetKind()) {
    case ElementKind::SingleLineText:
    case ElementKind::MultiLineText:
        keyword = static_cast<const DLabel&>(e).keyword;
        editable = static_cast<const DLabel&>(e).editableInPreview;
        return true;
    case ElementKind::Barcode:
        keyword = static_cast<const DBarcode&>(e).keyword;
        editable = static_cast<const DBarcode&>(e).editableInPreview;
        return true;
    case ElementKind::Barcode2D:
        keyword = static_cast<const DBarcode2D&>(e).keyword;
        editable = static_cast<const DBarcode2D&>(e).editableInPreview;
        return true;
    default:
        return false;
    }
}

const QPixmap& PatternTile(int style) {
    // The tiles are loaded once, on the first call; a resource that fails to load leaves a null
    // pixmap.
    static const QPixmap tiles[3] = {
        [] {
            auto i = LoadPngResource(12519);
            return i ? QPixmap::fromImage(*i) : QPixmap();
        }(),
        [] {
            auto i = LoadPngResource(12520);
            return i ? QPixmap::fromImage(*i) : QPixmap();
        }(),
        [] {
            auto i = LoadPngResource(12518);
            return i ? QPixmap::fromImage(*i) : QPixmap();
        }(),
    };
    // Styles outside 1 to 3 clamp to the nearest tile; drawCell only passes 1 to 3.
    return tiles[std::clamp(style, 1, 3) - 1];
}

// White text with a one-pixel outline, drawn at its top-left corner.
void DrawOutlinedText(QPainter& g, const QPoint& topLeft, const QString& text,
                      const QColor& outline) {
    const QFontMetrics fm(g.font());
    // drawText takes the baseline, so the ascent is added to place the text's top at topLeft.
    const QPoint base(topLeft.x(), topLeft.y() + fm.ascent());
    g.setPen(outline);
    // Drawing the text at all eight one-pixel neighbours in the outline colour, then once in
    // white, gives the outline.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (dx != 0 || dy != 0)
                g.drawText(base + QPoint(dx, dy), text);
    g.setPen(Qt::white);
    g.drawText(base, text);
}

} // namespace

std::shared_ptr<const QImage> DecodeRecordPicture(const QString& base64) {
    if (base64.isEmpty())
        return nullptr;
    const QByteArray text = base64.toLatin1();
    // Base64Decode takes an int length, so longer text is refused.
    if (text.size() > INT32_MAX)
        return nullptr;
    std::vector<char> bytes;
    Base64Decode(text.constData(), static_cast<int>(text.size()), bytes);
    // An empty result means nothing decoded.
    if (bytes.empty())
        return nullptr;
    // The decoder the job prints with: a large picture comes reduced, one beyond its budgets
    // gives no pixels (and the designed picture is shown, as for bytes that do not decode).
    DecodedImage decoded =
        DecodeImage(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (decoded.image.isNull())
        return nullptr;
    return std::make_shared<const QImage>(std::move(decoded.image));
}

UIBasePrint::UIBasePrint(UIBaseManager* manager) : UIControl(manager) {
    counterFont = MakeLogFont(16, 0, u"Arial");
    // The qualified call names this class's Layout; a derived override is not reached from a
    // constructor in any case.
    UIBasePrint::Layout();
}

UIBasePrint::~UIBasePrint() {
    // Clears pages, the picture cache, elements and the label bytes.
    Reset();
}

int64_t UIBasePrint::PageWidth() const {
    const int64_t columns = paper.columns;
    // Width is columns × labelWidth plus (columns − 1) gaps plus both margins: 3 columns of 5000
    // with gap 200 and margins 100 + 100 give 15600. Fewer than one column counts as a single
    // label without gaps. int64 keeps the sums from overflowing.
    const int64_t body = columns < 1 ? paper.labelWidth
                                     : columns * paper.labelWidth +
                                           (columns - 1) * static_cast<int64_t>(paper.columnGap);
    return static_cast<int64_t>(paper.leftMargin) + paper.rightMargin + body;
}

int64_t UIBasePrint::PageHeight() const {
    const int64_t rows = paper.rows;
    const int64_t body =
        rows < 1 ? paper.labelHeight
                 : rows * paper.labelHeight + (rows - 1) * static_cast<int64_t>(paper.rowGap);
    return static_cast<int64_t>(paper.topMargin) + paper.bottomMargin + body;
}

int UIBasePrint::LoadLabel(int, const char* data, int size) {
    // Resetting first means any failure below leaves the control empty, as the header promises.
    Reset();
    if (data == nullptr || size <= 0)
        return -1;
    ElementMap decoded;
    std::vector<std::shared_ptr<const QImage>> decodedImages;
    std::vector<std::shared_ptr<const PathPointList>> decodedPaths;
    // The elements refer to the paper they were made with, so decode into ours directly.
    paper = DPaper();
    if (DecodeZLFLabel(data, static_cast<size_t>(size), &paper, decoded, decodedImages,
                       decodedPaths, true) != ZLFStatus::Ok) {
        // Decoding may have partly filled paper, so it is cleared again and Layout recomputes the
        // empty geometry.
        paper = DPaper();
        Layout();
        return -1;
    }
    elements = std::move(decoded);
    images = std::move(decodedImages);
    paths = std::move(decodedPaths);
    labelBytes = QByteArray(data, size);
    labelLoaded = true;
    // The key and editable lists depend on the new elements, so they are rebuilt before Layout.
    buildFieldLists();
    Layout();
    return 0;
}

void UIBasePrint::buildFieldLists() {
    keyFields.clear();
    editableFields.clear();
    // Names are kept in element order and not deduplicated, so two elements with one field name
    // add it twice.
    for (const auto& [id, element] : elements) {
        bool keyword = false, editable = false;
        const QString* name = FieldNameOf(*element);
        if (!name || name->isEmpty() || !KeyFlagOf(*element, keyword, editable))
            continue;
        if (keyword)
            keyFields << *name;
        if (editable)
            editableFields << *name;
    }
}

void UIBasePrint::Reset() {
    ClearPages();
    keyFields.clear();
    editableFields.clear();
    labelLoaded = false;
    elements.clear();
    images.clear();
    paths.clear();
    labelBytes.clear();
}

void UIBasePrint::ClearPages() {
    pages.clear();
    // Cache keys are page indexes, so the pictures must go with the pages they belong to.
    pictureCache.clear();
}

void UIBasePrint::AppendPages(std::vector<PrintDataPage>&& newPages) {
    for (PrintDataPage& page : newPages)
        pages.push_back(std::move(page));
    // The moved-from entries are cleared so the caller's vector is left empty.
    newPages.clear();
}

void UIBasePrint::SetCopies(int value) {
    // Values below 1 are ignored. The item count depends on copies, so a change needs a new
    // layout.
    if (value < 1 || value == copies)
        return;
    copies = value;
    Layout();
}

void UIBasePrint::SetPrintDefaultValues(bool on) {
    if (on == printDefaultValues)
        return;
    printDefaultValues = on;
    // Geometry does not change, only which elements bind, so a repaint is enough.
    Invalidate();
}

QStringList UIBasePrint::CollectFieldNames() const {
    QStringList names;
    for (const auto& [id, element] : elements)
        if (const QString* name = FieldNameOf(*element); name && !name->isEmpty())
            names << *name;
    return names;
}

FieldTexts UIBasePrint::FillItemFields(int item) const {
    FieldTexts fields;
    const bool exists = item >= 0 && item < ItemCount();
    for (const QString& name : editableFields) {
        QString text;
        if (exists)
            GetMemberTextW(pages[static_cast<size_t>(PrintItemPage(item, copies))].data, 0, name,
                           text);
        fields.emplace_back(name, text);
    }
    return fields;
}

bool UIBasePrint::ApplyItemFields(int item, const FieldTexts& fields) {
    if (editableFields.isEmpty() || item < 0 || item >= ItemCount())
        return false;
    const int pageIndex = PrintItemPage(item, copies);
    bool changed = false;
    for (const auto& [name, text] : fields)
        changed = SetMemberText(pages[static_cast<size_t>(pageIndex)].data, name, text) || changed;
    if (changed)
        dropPictures(pageIndex);
    return changed;
}

std::vector<FieldTexts> UIBasePrint::FillRows() const {
    std::vector<FieldTexts> rows;
    if (editableFields.isEmpty())
        return rows;
    rows.reserve(pages.size());
    // Rows follow pages, not items, so copies do not repeat rows.
    for (size_t p = 0; p < pages.size(); ++p) {
        FieldTexts fields;
        for (const QString& name : editableFields) {
            QString text;
            GetMemberTextW(pages[p].data, 0, name, text);
            fields.emplace_back(name, text);
        }
        rows.push_back(std::move(fields));
    }
    return rows;
}

bool UIBasePrint::ApplyRows(const std::vector<FieldTexts>& rows) {
    bool changed = false;
    // Only as many rows as both lists have are applied; extra rows or pages are left alone.
    for (size_t i = 0; i < rows.size() && i < pages.size(); ++i) {
        bool pageChanged = false;
        for (const auto& [name, text] : rows[i])
            pageChanged = SetMemberText(pages[i].data, name, text) || pageChanged;
        if (pageChanged)
            dropPictures(static_cast<int>(i));
        changed = changed || pageChanged;
    }
    return changed;
}

void UIBasePrint::dropPictures(int pageIndex) {
    // The map orders keys by page and then by record, so one page's entries are contiguous;
    // (pageIndex, INT32_MIN) finds its first one.
    auto it = pictureCache.lower_bound({pageIndex, INT32_MIN});
    while (it != pictureCache.end() && it->first.first == pageIndex)
        it = pictureCache.erase(it);
}

void UIBasePrint::SetItemState(int item, int state, const QString& message) {
    if (item < 0 || item >= ItemCount())
        return;
    // The result is stored per copy in the page's itemStates, keyed by the copy index.
    PrintItemState& s = pages[static_cast<size_t>(PrintItemPage(item, copies))]
                            .itemStates[PrintItemCopy(item, copies)];
    s.state = state;
    s.message = message;
}

// ---- Layout and scrolling ----

void UIBasePrint::Layout() {
    // The scroll bar's width is always kept free on the right, whether or not it is needed.
    viewRect = Rect{0, 0, width - scrollBarWidth, height};
    UpdateLayout();
}

void UIBasePrint::UpdateLayout() {
    const int64_t pw = PageWidth(), ph = PageHeight();
    if (!labelLoaded || pw <= 0 || ph <= 0) {
        contentHeight = 0;
        itemWidth = viewRect.Width();
        itemHeight = 0;
    } else {
        itemWidth = viewRect.Width();
        // The item height follows the page's aspect ratio plus spacing: itemWidth 300, spacing 13,
        // pw 20000 and ph 10000 give MulDiv64(287, 10000, 20000) = 144, plus 12 = 156.
        itemHeight = ClampToInt(MulDiv64(itemWidth - itemSpacingX, ph, pw) + itemSpacingY);
        contentHeight = itemHeight > 0 ? ItemCount() * itemHeight : 0;
    }
    const int64_t viewHeight = viewRect.Height();
    if (contentHeight > viewHeight) {
        upArrow = Rect{viewRect.right, 0, width, scrollBarWidth};
        downArrow = Rect{viewRect.right, height - scrollBarWidth, width, height};
        track = Rect{viewRect.right, scrollBarWidth, width, height - scrollBarWidth};
        // If the content shrank or the view grew, the offset is pulled back so the last item ends
        // at the view's bottom: view 500, content 800 and offset -400 reach only 400, so the
        // offset becomes -300.
        if (offset + contentHeight < viewHeight)
            offset += viewHeight - (offset + contentHeight);
        if (offset > 0)
            offset = 0;
        const int trackHeight = std::max(track.Height(), 0);
        // The thumb's height is proportional to view over content, at least 16 and at most the
        // track: view 500, track 466 and content 1000 give 233.
        const int thumbHeight = static_cast<int>(std::min<int64_t>(
            std::max<int64_t>(MulDiv64(viewHeight, trackHeight, contentHeight), 16), trackHeight));
        // Maps the scrolled distance, from 0 to content − view, onto the thumb's travel, from 0 to
        // track − thumb.
        const int top = track.top + ClampToInt(MulDiv64(-offset, trackHeight - thumbHeight,
                                                        contentHeight - viewHeight));
        thumb = Rect{viewRect.right, top, width, top + thumbHeight};
    } else {
        // Without overflow, the offset resets to 0 and the empty thumb marks the bar as idle for
        // painting and input.
        offset = 0;
        upArrow = Rect{viewRect.right, 0, width, scrollBarWidth};
        downArrow = Rect{viewRect.right, height - scrollBarWidth, width, height};
        track = Rect{viewRect.right, scrollBarWidth, width, height - scrollBarWidth};
        thumb = Rect{};
    }
    Invalidate();
}

void UIBasePrint::scrollFromThumb() {
    const int64_t range = track.Height() - thumb.Height();
    // This is the inverse of UpdateLayout's thumb mapping; a thumb that fills the track gives
    // offset 0.
    offset =
        range > 0 ? -MulDiv64(thumb.top - track.top, contentHeight - viewRect.Height(), range) : 0;
    Invalidate();
}

void UIBasePrint::moveThumbTo(int top) {
    if (thumb.IsEmpty())
        return;
    // The std::max keeps the range valid when the track is shorter than the thumb.
    top = std::clamp(top, track.top, std::max(track.top, track.bottom - thumb.Height()));
    thumb.bottom = top + thumb.Height();
    thumb.top = top;
    scrollFromThumb();
}

void UIBasePrint::OnLButtonDown(const QPoint& hostPt) {
    const Rect host = HostRect();
    // Host points are converted to control coordinates, which the scroll bar rectangles use.
    const QPoint pt = hostPt - QPoint(host.left, host.top);
    if (upArrow.Contains(pt.x(), pt.y())) {
        pressState = kPressUp;
        // The arrows move the thumb by 10 pixels, not the content by a fixed amount.
        moveThumbTo(thumb.top - 10); // nothing without a thumb
        Invalidate();
    } else if (downArrow.Contains(pt.x(), pt.y())) {
        pressState = kPressDown;
        moveThumbTo(thumb.top + 10);
        Invalidate();
    } else if (thumb.Contains(pt.x(), pt.y())) {
        pressState = kPressThumb;
        dragPoint = pt;
        dragThumb = thumb;
        Invalidate();
    }
}

void UIBasePrint::OnMouseMove(const QPoint& hostPt) {
    if (pressState != kPressThumb)
        return;
    const Rect host = HostRect();
    const QPoint pt = hostPt - QPoint(host.left, host.top);
    // Movement is measured from the press point and the thumb's place at the press, so the thumb
    // keeps the point where it was grabbed.
    moveThumbTo(dragThumb.top + (pt.y() - dragPoint.y()));
}

void UIBasePrint::OnLButtonUp(const QPoint&) {
    if (pressState != kPressNone) {
        pressState = kPressNone;
        Invalidate();
    }
}

bool UIBasePrint::OnMouseWheel(int, int delta, const QPoint&) {
    // Returns false when there is nothing to scroll, so the wheel is reported as not handled.
    if (thumb.IsEmpty())
        return false;
    moveThumbTo(delta < 0 ? thumb.top + 10 : thumb.top - 10);
    return true;
}

void UIBasePrint::OnLButtonDblClk(const QPoint& hostPt) {
    const Rect host = HostRect();
    const QPoint pt = hostPt - QPoint(host.left, host.top);
    if (upArrow.Contains(pt.x(), pt.y()) || downArrow.Contains(pt.x(), pt.y()) ||
        track.Contains(pt.x(), pt.y()) || thumb.Contains(pt.x(), pt.y()))
        return;
    if (!itemListener || editableFields.isEmpty() || pages.empty() || itemHeight < 1)
        return;
    // The item comes from the content y: y 50 with offset -300 and itemHeight 156 gives 350 / 156
    // = item 2.
    const int64_t item = (pt.y() - offset) / itemHeight;
    if (pt.y() - offset >= 0 && item < ItemCount())
        itemListener->OnDataItemDbClick(this, static_cast<int>(item));
}

int UIBasePrint::FirstVisibleIndex() const {
    const int64_t count = ItemCount();
    if (itemHeight <= 0 || count <= 0)
        return -1;
    // Scrolled distance over item height gives the item at the view's top.
    int64_t first = -offset / itemHeight;
    // If the offset points past the last item, the index backs up by one view's worth of items.
    if (first >= count)
        first -= (viewRect.Height() + itemHeight - 1) / itemHeight;
    return static_cast<int>(std::max<int64_t>(first, 0));
}

int UIBasePrint::LastVisibleIndex() const {
    const int first = FirstVisibleIndex();
    if (first < 0)
        return -1;
    const int64_t last =
        first +
        (viewRect.Height() - static_cast<int64_t>(first) * itemHeight - offset) / itemHeight;
    return static_cast<int>(std::min<int64_t>(last, ItemCount() - 1));
}

void UIBasePrint::InvalidateItem(int item) {
    if (!manager || itemHeight <= 0 || item < FirstVisibleIndex() || item > LastVisibleIndex())
        return;
    const Rect host = HostRect();
    const int64_t top = static_cast<int64_t>(item) * itemHeight + offset;
    // The rectangle is in host coordinates and cut to the view's top and bottom, so a partly
    // visible item repaints only its visible part.
    Rect r{host.left + viewRect.left,
           ClampToInt(host.top + viewRect.top + std::max<int64_t>(top, 0)),
           host.left + viewRect.left + itemWidth,
           ClampToInt(host.top + viewRect.top +
                      std::min<int64_t>(top + itemHeight, viewRect.Height()))};
    if (r.bottom > r.top)
        manager->InvalidateRect(&r);
}

// ---- Painting ----

void UIBasePrint::PaintContent(QPainter* dc, const Rect& rect) {
    dc->fillRect(QRect(rect.left, rect.top, rect.Width(), rect.Height()), QColor(237, 237, 237));
    // The scroll bar, at the control's place.
    auto at = [&rect](const Rect& r) {
        Rect out = r;
        out.Offset(rect.left, rect.top);
        return out;
    };
    const bool fits = thumb.IsEmpty();
    DrawBitmapNineGrid(dc, at(track), Rect{2, 2, 15, 32}, 12531);
    // The up arrow's bitmap depends on whether scrolling up is possible and whether the arrow is
    // pressed; the down arrow's bitmap depends only on whether scrolling down is possible.
    const unsigned up = fits || offset == 0 ? 12528 : pressState == kPressUp ? 12530 : 12529;
    const unsigned down = fits || offset + contentHeight <= viewRect.Height() ? 12521 : 12522;
    DrawBitmapStretched(dc, at(upArrow), up);
    DrawBitmapStretched(dc, at(downArrow), down);
    if (!fits)
        DrawBitmapNineGrid(dc, at(thumb), Rect{0, 4, 17, 30},
                           pressState == kPressThumb ? 12526 : 12525);

    if (!labelLoaded || viewRect.IsEmpty())
        return;
    // Only the items the painter's clip reaches are drawn.
    const QRect view(rect.left + viewRect.left, rect.top + viewRect.top, viewRect.Width(),
                     viewRect.Height());
    // Painting is limited to the clip's bounding box within the item view.
    const QRect dirty = dc->hasClipping() ? dc->clipBoundingRect().toAlignedRect() & view : view;
    if (dirty.isEmpty())
        return;
    dc->save();
    dc->setClipRect(dirty, Qt::IntersectClip);
    // After the translation, item rectangles are in view coordinates, where y 0 is the view's top.
    dc->translate(view.topLeft());
    const int first = FirstVisibleIndex(), last = LastVisibleIndex();
    for (int i = first; i >= 0 && i <= last; ++i) {
        const int64_t top = static_cast<int64_t>(i) * itemHeight + offset;
        const Rect r{0, ClampToInt(top), itemWidth, ClampToInt(top + itemHeight)};
        // Items wholly above or below the dirty band are skipped.
        if (view.top() + r.bottom <= dirty.top() || view.top() + r.top > dirty.bottom())
            continue;
        drawItem(*dc, i, r);
    }
    dc->restore();
}

void UIBasePrint::drawItem(QPainter& g, int item, const Rect& r) {
    DrawBitmapNineGrid(&g, r, Rect{7, 5, 50, 47}, 12527);
    // The thumbnail is inset by 7 and 3 pixels inside the frame, and its border is drawn one pixel
    // inside that size.
    const int w = r.Width() - itemSpacingX, h = r.Height() - itemSpacingY;
    if (w <= 0 || h <= 0)
        return;
    const QImage thumbnail = RenderThumbnail(item, r.Width(), r.Height());
    if (thumbnail.isNull())
        return;
    g.drawImage(QPoint(r.left + 7, r.top + 3), thumbnail);
    g.setPen(Qt::black);
    g.setBrush(Qt::NoBrush);
    g.drawRect(QRect(r.left + 7, r.top + 3, w - 1, h - 1));
}

QImage UIBasePrint::RenderThumbnail(int item, int itemW, int itemH) {
    const int w = itemW - itemSpacingX, h = itemH - itemSpacingY;
    const int64_t pw = PageWidth(), ph = PageHeight();
    if (!labelLoaded || w <= 0 || h <= 0 || pw <= 0 || ph <= 0 || item < 0 || item >= ItemCount())
        return {};
    // One scale fits the whole sheet in w × h and keeps its aspect: w 287, h 144, pw 20000 and ph
    // 10000 give min(0.01435, 0.0144) = 0.01435.
    const double scale = std::min(static_cast<double>(w) / static_cast<double>(pw),
                                  static_cast<double>(h) / static_cast<double>(ph));
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(192, 192, 192));
    const int pageIndex = PrintItemPage(item, copies);
    const PrintDataPage& page = pages[static_cast<size_t>(pageIndex)];
    QPainter g(&image);

    // Records fill the cells row by row, and the loops stop when the records run out, so a short
    // last page leaves cells blank.
    const int columns = std::max(paper.columns, 1), rows = std::max(paper.rows, 1);
    const int records = RecordCount(page.data);
    const int cellW = static_cast<int>(paper.labelWidth * scale);
    const int cellH = static_cast<int>(paper.labelHeight * scale);
    int k = 0;
    for (int row = 0; row < rows && k < records; ++row) {
        for (int column = 0; column < columns && k < records; ++column, ++k) {
            // A cell larger than the thumbnail comes only from a broken paper (negative
            // margins or gaps): nothing to show.
            if (cellW <= 0 || cellH <= 0 || cellW > 2 * w || cellH > 2 * h)
                continue;
            QImage cell(cellW, cellH, QImage::Format_ARGB32_Premultiplied);
            cell.fill(Qt::transparent);
            {
                QPainter cg(&cell);
                drawCell(cg, page, pageIndex, k, scale, cellW, cellH);
            }
            // A cell's position is (labelWidth + gap) × column + leftMargin, scaled and rounded;
            // the row position works the same way.
            const int x = RoundHalfAwayFromZero(
                (static_cast<double>(paper.labelWidth + static_cast<int64_t>(paper.columnGap)) *
                     column +
                 paper.leftMargin) *
                scale);
            const int y = RoundHalfAwayFromZero(
                (static_cast<double>(paper.labelHeight + static_cast<int64_t>(paper.rowGap)) * row +
                 paper.topMargin) *
                scale);
            g.drawImage(QPoint(x, y), cell);
        }
    }

    g.setFont(MakeUIFont(counterFont));
    const QString counter = QStringLiteral("%1 / %2").arg(item + 1).arg(ItemCount());
    const QFontMetrics fm(g.font());
    // The counter is right-aligned 20 pixels from the thumbnail's right edge and shows the 1-based
    // item out of the total.
    DrawOutlinedText(g, QPoint(w - 20 - fm.horizontalAdvance(counter), 20), counter, Qt::black);
    // Results are per copy; an item with no entry gets no status text.
    auto state = page.itemStates.find(PrintItemCopy(item, copies));
    if (state != page.itemStates.end()) {
        if (state->second.state == PrintItemState::kFailed)
            DrawOutlinedText(g, QPoint(20, 20), state->second.message, QColor(255, 0, 0));
        else if (state->second.state == PrintItemState::kPrinted)
            DrawOutlinedText(g, QPoint(20, 20), QStringLiteral("打印成功！"), QColor(0, 128, 0));
    }
    return image;
}

void UIBasePrint::drawCell(QPainter& g, const PrintDataPage& page, int pageIndex, int record,
                           double scale, int cellW, int cellH) {
    g.setRenderHint(QPainter::Antialiasing);
    if (paper.cornerRadius < 1) {
        // Without rounded corners, the clip keeps drawing one pixel inside the cell.
        g.setClipRect(QRect(0, 0, cellW - 1, cellH - 1));
    } else {
        // With rounded corners, the cell is first filled grey so the corners outside the clip
        // match the thumbnail background; the radius is scaled like the rest.
        g.fillRect(QRect(0, 0, cellW, cellH), QColor(192, 192, 192));
        const int radius = RoundHalfAwayFromZero(paper.cornerRadius * scale);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(0, 0, cellW - 1, cellH - 1), radius, radius);
        g.setClipPath(shape);
    }
    const QRect whole(0, 0, cellW, cellH);
    if (paper.backgroundPattern >= 1 && paper.backgroundPattern <= 3)
        g.drawTiledPixmap(whole, PatternTile(paper.backgroundPattern));
    else
        g.fillRect(whole, ColorRefToQColor(static_cast<ColorRef>(paper.backgroundColor)));
    for (const auto& [id, element] : elements) {
        if (!element->printable)
            continue;
        // A null binding means the element has nothing to print for this record, so it is not
        // drawn.
        std::unique_ptr<DElement> bound = bindElement(*element, page, pageIndex, record);
        if (bound)
            bound->Draw(g, false, static_cast<float>(scale));
    }
}

std::unique_ptr<DElement>
UIBasePrint::bindElement(const DElement& element, const PrintDataPage& page, int pageIndex, int k) {
    const QString* name = FieldNameOf(element);
    // Elements without a data field draw as designed.
    if (!name || name->isEmpty())
        return element.Clone();
    QString value;
    const bool haveValue = GetMemberTextW(page.data, static_cast<unsigned>(k), *name, value);
    switch (element.GetKind()) {
    case ElementKind::SingleLineText:
    case ElementKind::MultiLineText: {
        const auto& text = static_cast<const DLabel&>(element);
        QString result;
        // A format string fills placeholders from record k of the page, and a failed fill hides
        // the element. Otherwise the order is the record's value, then the designed text if
        // printDefaultValues is set, else nothing.
        if (text.formatString) {
            if (!ReplacePlaceholdersForRow(text.text, *name, page.data, static_cast<unsigned>(k),
                                           result))
                return nullptr;
        } else if (haveValue) {
            result = value;
        } else if (printDefaultValues) {
            result = text.text;
        } else {
            return nullptr;
        }
        // An empty result hides the element instead of drawing an empty text.
        if (result.isEmpty())
            return nullptr;
        auto copy = element.Clone();
        static_cast<DLabel&>(*copy).SetText(result);
        return copy;
    }
    case ElementKind::Barcode2D: {
        const auto& code = static_cast<const DBarcode2D&>(element);
        QString result;
        if (code.formatString) {
            // Placeholders of a 2D code are filled from the record object alone.
            if (!ReplacePlaceholders(code.text, *name, RecordOf(page.data, k), result))
                return nullptr;
        } else if (haveValue) {
            result = value;
        } else if (printDefaultValues) {
            result = code.text;
        } else {
            return nullptr;
        }
        if (result.isEmpty())
            return nullptr;
        auto copy = element.Clone();
        auto& c = static_cast<DBarcode2D&>(*copy);
        c.SetText(result);
        // Width and height are restored after SetText, so a fixed-size code keeps its designed
        // box.
        if (code.fixedSize) {
            c.width = code.width;
            c.height = code.height;
        }
        return copy;
    }
    case ElementKind::Barcode: {
        const auto& code = static_cast<const DBarcode&>(element);
        QString result;
        if (haveValue)
            result = value;
        else if (printDefaultValues)
            result = code.text;
        else
            return nullptr;
        // A 1D code has no format string, and text that its symbology rejects hides the element.
        if (result.isEmpty() || !IsValidBarcodeText(code.symbology, result))
            return nullptr;
        auto copy = element.Clone();
        auto& c = static_cast<DBarcode&>(*copy);
        c.SetText(result);
        if (code.fixedSize) {
            c.width = code.width;
            c.height = code.height;
        }
        return copy;
    }
    case ElementKind::Image: {
        const auto key = std::make_pair(pageIndex, k);
        auto it = pictureCache.find(key);
        if (it == pictureCache.end())
            it = pictureCache.emplace(key, haveValue ? DecodeRecordPicture(value) : nullptr).first;
        auto copy = element.Clone();
        if (it->second)
            static_cast<DImage&>(*copy).picture = it->second;
        return copy;
    }
    default:
        return element.Clone();
    }
}

} // namespace vantrix
