#pragma once

#include "canvas/ui/UIControl.h"
#include "data/RowForms.h"
#include "model/DElement.h"
#include "model/DPaper.h"
#include "model/PathPoint.h"
#include "print/PrintJob.h"

#include <QByteArray>
#include <QImage>
#include <QStringList>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace vantrix {

// Decodes a Base64 picture of a record as the job prints it (DecodeImage); null when there is
// no picture or it gives no pixels.
std::shared_ptr<const QImage> DecodeRecordPicture(const QString& base64);

// The print list: one thumbnail per page and copy of the print data, each the whole label
// sheet with its records bound, a counter and the item's print result; its own scroll bar.
class UIBasePrint : public UIControl {
public:
    static constexpr int kScrollBarWidth = 17;
    static constexpr int kItemSpacingX = 13;
    static constexpr int kItemSpacingY = 12;
    static constexpr ColorRef kBackColor = MakeColorRef(237, 237, 237);
    enum PressState { kPressNone = 0, kPressUp = 2, kPressDown = 4, kPressThumb = 6 };

    explicit UIBasePrint(UIBaseManager* manager);
    ~UIBasePrint() override;

    void Layout() override;
    void OnLButtonDown(const QPoint& pt) override;
    void OnLButtonUp(const QPoint& pt) override;
    void OnMouseMove(const QPoint& pt) override;
    void OnLButtonDblClk(const QPoint& pt) override;
    bool OnMouseWheel(int keys, int delta, const QPoint& pt) override;
    void PaintContent(QPainter* dc, const Rect& rect) override;
    virtual int FirstVisibleIndex() const;
    virtual int LastVisibleIndex() const;
    virtual void UpdateLayout();

    // Decodes a ZLF label (the first argument is not used): 0, or -1 with the control left
    // empty.
    int LoadLabel(int unused, const char* data, int size);
    void Reset();
    void ClearPages();
    // Appends pages in page order (the dialog's loader).
    void AppendPages(std::vector<PrintDataPage>&& newPages);
    void SetCopies(int value);
    void SetPrintDefaultValues(bool on);

    // Data field names of every text, picture, 1D and 2D code element, in element order.
    QStringList CollectFieldNames() const;
    // The editable fields with the texts of the first record of the item's page (empty texts
    // for a missing member or an item out of range); empty without editable fields.
    FieldTexts FillItemFields(int item) const;
    // Writes the texts into the item's page; true when a member was set.
    bool ApplyItemFields(int item, const FieldTexts& fields);
    // The batch list: one row per page.
    std::vector<FieldTexts> FillRows() const;
    // Row i goes into page i; true when a member was set.
    bool ApplyRows(const std::vector<FieldTexts>& rows);
    // Sets the result of an item; an item out of range changes nothing.
    void SetItemState(int item, int state, const QString& message);
    // Repaints the thumbnail of one item when it is in view.
    void InvalidateItem(int item);

    int64_t ItemCount() const { return PrintItemCount(static_cast<int64_t>(pages.size()), copies); }
    // Page size in 1/100 mm (margins, labels and gaps).
    int64_t PageWidth() const;
    int64_t PageHeight() const;
    // The thumbnail of one item at the given item rectangle size (without the frame), as
    // PaintContent draws it.
    QImage RenderThumbnail(int item, int width, int height);

    DPaper paper;
    ElementMap elements;
    std::vector<std::shared_ptr<const QImage>> images;
    std::vector<std::shared_ptr<const PathPointList>> paths;
    QByteArray labelBytes;
    bool labelLoaded = false;
    bool printDefaultValues = false;
    int copies = 1;
    QStringList keyFields;
    QStringList editableFields;
    std::vector<PrintDataPage> pages;
    // Decoded record pictures by (page, record in the page); null: nothing decodes.
    std::map<std::pair<int, int>, std::shared_ptr<const QImage>> pictureCache;

    int scrollBarWidth = kScrollBarWidth;
    int itemSpacingX = kItemSpacingX;
    int itemSpacingY = kItemSpacingY;
    Rect viewRect;
    int itemWidth = 0;
    int itemHeight = 0;
    int64_t offset = 0; // at most 0
    int64_t contentHeight = 0;
    Rect upArrow, downArrow, track, thumb;
    int pressState = kPressNone;
    QPoint dragPoint;
    Rect dragThumb;
    LogFontW counterFont;
    OnDataItemDbClickListener* itemListener = nullptr;

private:
    void buildFieldLists();
    void moveThumbTo(int top);
    void scrollFromThumb();
    void drawItem(QPainter& g, int item, const Rect& r);
    void drawCell(QPainter& g, const PrintDataPage& page, int pageIndex, int record, double scale,
                  int cellWidth, int cellHeight);
    std::unique_ptr<DElement> bindElement(const DElement& element, const PrintDataPage& page,
                                          int pageIndex, int record);
    void dropPictures(int pageIndex);
};

} // namespace vantrix
