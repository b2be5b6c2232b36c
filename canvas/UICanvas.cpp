/*
 * Implements the canvas operations that need a user interface: copying and pasting selected
 * elements through the clipboard as encoded label bytes, inserting new elements, editing existing
 * ones, and choosing a cursor for a resize handle. Dialogs come from a DialogFactory, file choice
 * from a FilePicker and messages from a UserPrompt; each can be injected, and each falls back when
 * null. Every insert and edit follows one path: build input values from the element or paper, run
 * the dialog, and return false when it yields an empty result. Otherwise the values are written
 * back, and other elements' keyword flags are cleared when the element becomes a keyword bound to
 * a data field. Pictures from new images and 2D-code logos are appended to pictureList, the same
 * list that pasting decodes into.
 */
#include "canvas/UICanvas.h"

#include "canvas/CanvasRounding.h"
#include "canvas/DialogFactory.h"
#include "canvas/PictureFile.h"
#include "canvas/UserPrompt.h"
#include "canvas/ui/UIHostWidget.h"
#include "model/DBarcode.h"
#include "model/DImage.h"
#include "model/DLabel.h"
#include "model/DLine.h"
#include "model/DPath.h"
#include "model/DShapes.h"
#include "model/DTable.h"
#include "model/DWordArt.h"
#include "model/ImageHelpers.h"
#include "model/LabelFile.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <cmath>

namespace vantrix {

namespace {

// File filter for the picker in InsertImage; only these five extensions are offered.
const QString kPictureFilter = QStringLiteral("图片 (*.bmp *.jpg *.jpeg *.png *.gif)");

// Returns null unless the running application object is a QGuiApplication, so Copy, CanPaste and
// Paste report failure instead of touching a clipboard that needs a GUI application.
QClipboard* Clipboard() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
               ? QGuiApplication::clipboard()
               : nullptr;
}

// Packs shape fields into editor input; the ellipse, diamond and table callers pass 0 as corner
// radius because only EditBox uses it.
ShapeEditorValues ShapeValues(int rotation, int penWidth, int cornerRadius, ColorRef lineColor,
                              int32_t fillColor, int dashStyle) {
    ShapeEditorValues v;
    v.rotation = rotation;
    v.penWidth = penWidth;
    v.cornerRadius = cornerRadius;
    v.lineColor = lineColor;
    v.fillColor = fillColor;
    v.dashStyle = dashStyle;
    return v;
}

// Rotation, pen, colours and dash of the ellipse and diamond editors written back.
template <typename Shape> void StoreShape(Shape& s, const ShapeEditorValues& v) {
    // The corner radius is deliberately not written here; EditBox clamps and stores it itself.
    s.rotation = v.rotation;
    s.penWidth = v.penWidth;
    s.lineColor = v.lineColor;
    s.fillColor = v.fillColor;
    s.dashStyle = v.dashStyle;
}

// Stores the flags that insert and edit of a 1D barcode share. printable goes into both printable
// and barcodePrintable, while BarcodeValues reads back barcodePrintable. Symbology, text and sizes
// are left to the caller: InsertBarcode sets them field by field, EditBarcode through
// SetProperties.
void StoreBarcodeFlags(DBarcode& b, const BarcodeWizardValues& v) {
    b.printable = v.printable;
    b.barcodePrintable = v.printable;
    b.reservedFlag = v.reservedFlag;
    b.printAsGraphic = v.printAsGraphic;
    b.editableInPreview = v.editableInPreview;
    b.keyword = v.keyword;
    b.fixedSize = v.fixedSize;
    b.rotation = v.rotation;
    b.dataFieldName = v.dataFieldName;
}

// Pre-fills the barcode wizard from the element's current state so an edit starts from what is on
// the label.
BarcodeWizardValues BarcodeValues(const DBarcode& b) {
    BarcodeWizardValues v;
    v.printable = b.barcodePrintable;
    v.reservedFlag = b.reservedFlag;
    v.showText = b.showText;
    v.textAbove = b.textAbove;
    v.autoCheckDigit = b.autoCheckDigit;
    v.includeCheckDigit = b.includeCheckDigit;
    v.customFont = b.customFont;
    v.printAsGraphic = b.printAsGraphic;
    v.editableInPreview = b.editableInPreview;
    v.keyword = b.keyword;
    v.fixedSize = b.fixedSize;
    v.narrowBarWidth = b.narrowBarWidth;
    v.barHeight = b.barHeight;
    v.rotation = b.rotation;
    v.textAlignment = b.textAlignment;
    v.ratio = b.ratio;
    v.symbology = b.symbology;
    v.dataFieldName = b.dataFieldName;
    v.text = b.text;
    v.font = b.font;
    return v;
}

// Pre-fills the 2D wizard, including the current logo; a replacement logo comes back separately in
// newLogo.
Barcode2DWizardValues Barcode2DValues(const DBarcode2D& c) {
    Barcode2DWizardValues v;
    v.printable = c.printable;
    v.formatString = c.formatString;
    v.printAsGraphic = c.printAsGraphic;
    v.editableInPreview = c.editableInPreview;
    v.keyword = c.keyword;
    v.fixedSize = c.fixedSize;
    v.rotation = c.rotation;
    v.dataFieldName = c.dataFieldName;
    v.text = c.text;
    v.symbology = c.symbology;
    v.moduleWidth = c.moduleWidth;
    v.moduleHeight = c.moduleHeight;
    v.qrVersion = c.qrVersion;
    v.qrMask = c.qrMask;
    v.qrErrorLevel = c.qrErrorLevel;
    v.qrAutoExtent = c.qrAutoExtent;
    v.logo = c.logo;
    return v;
}

// Pre-fill used by editText; InsertText passes empty values instead.
TextDialogValues TextValues(const DLabel& t) {
    TextDialogValues v;
    v.printable = t.printable;
    v.formatString = t.formatString;
    v.inverse = t.inverse;
    v.autoSize = t.autoSize;
    v.areaInverse = t.areaInverse;
    v.editableInPreview = t.editableInPreview;
    v.keyword = t.keyword;
    v.horizontalAlignment = t.horizontalAlignment;
    v.verticalAlignment = t.verticalAlignment;
    v.rotation = t.rotation;
    v.textColor = t.textColor;
    v.backgroundColor = t.backgroundColor;
    v.text = t.text;
    v.dataFieldName = t.dataFieldName;
    v.font = t.font;
    return v;
}

// Field names differ between element and dialog: fontColor becomes textColor, arcAngle becomes
// textAngle and outlineWidth becomes outlineThickness. StoreWordArt maps them back the other way.
WordArtDialogValues WordArtValues(const DWordArt& w) {
    WordArtDialogValues v;
    v.printable = w.printable;
    v.hollow = w.hollow;
    v.rotation = w.rotation;
    v.textColor = w.fontColor;
    v.warpStyle = w.warpStyle;
    v.textAngle = w.arcAngle;
    v.outlineThickness = w.outlineWidth;
    v.text = w.text;
    v.font = w.font;
    return v;
}

// Shared by insert and edit; it performs no relayout, so the element uses the values exactly as
// the wizard returned them.
void StoreWordArt(DWordArt& w, const WordArtDialogValues& v) {
    w.printable = v.printable;
    w.hollow = v.hollow;
    w.font = v.font;
    w.fontColor = v.textColor;
    w.warpStyle = v.warpStyle;
    w.rotation = v.rotation;
    w.arcAngle = v.textAngle;
    w.outlineWidth = v.outlineThickness;
    w.text = v.text;
}

} // namespace

// Clones each selected element into a new map keyed 1..n in the selection's key order, then
// encodes the paper together with those clones. For example, selection keys 3 and 7 are written
// under keys 1 and 2, so the stored order matches the selection order, not the source ids.
std::vector<char> EncodeSelection(const DPaper& paper,
                                  const std::map<int32_t, DElement*>& selection) {
    // The writer stores a map in key order: key the copies by their place in the selection.
    ElementMap ordered;
    int32_t position = 0;
    for (const auto& [number, element] : selection) {
        (void)number;
        ordered[++position] = element->Clone();
    }
    std::vector<char> bytes;
    EncodeZLFLabel(&paper, ordered, bytes);
    return bytes;
}

// Converts dpi to dots per millimetre (dpi / 25.4) and multiplies by 20, rounding through
// RoundToInt. For example, 203 dpi gives 203 / 25.4 * 20 = 159.84, and 300 dpi gives 236.22.
int PasteOffset(int32_t dpi) {
    const float d = static_cast<float>(dpi) / 25.4f * 20.0f;
    return RoundToInt(d);
}

// When no dialog factory is given, the canvas owns one in ownDialogs_, so dialogs() can always
// dereference dialogs_. Picker and prompt stay null and are resolved at each call.
UICanvas::UICanvas(UIBaseManager* manager, DialogFactory* dialogs, FilePicker* picker,
                   UserPrompt* prompt)
    : UIBaseCanvas(manager), dialogs_(dialogs), picker_(picker), prompt_(prompt) {
    if (!dialogs_) {
        ownDialogs_ = std::make_unique<WidgetDialogFactory>();
        dialogs_ = ownDialogs_.get();
    }
}

UICanvas::~UICanvas() = default;

// The host widget is the parent for most dialogs and the target for cursor changes; it is null
// when the manager is not a UIManager.
QWidget* UICanvas::hostWindow() const {
    auto* m = dynamic_cast<UIManager*>(manager);
    return m ? m->host : nullptr;
}

DialogFactory& UICanvas::dialogs() const {
    return *dialogs_;
}

FilePicker& UICanvas::picker() const {
    // Uses the injected picker if there is one, otherwise the one Picker() returns.
    return picker_ ? *picker_ : Picker();
}

UserPrompt& UICanvas::prompt() const {
    return prompt_ ? *prompt_ : Prompt();
}

// ---- clipboard ----

bool UICanvas::Copy() {
    // With nothing selected the clipboard is left untouched and false is returned.
    if (selectionMap.empty())
        return false;
    QClipboard* clipboard = Clipboard();
    if (!clipboard)
        return false;
    const std::vector<char> bytes = EncodeSelection(paper, selectionMap);
    // The mime data stays in a unique_ptr until it is handed over, so it is freed if anything
    // before the hand-over throws.
    auto data = std::make_unique<QMimeData>();
    data->setData(QString::fromLatin1(kZlfMimeType),
                  QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    clipboard->setMimeData(data.release()); // the clipboard owns it now
    return true;
}

// Checks only that the label format is present; whether the bytes decode is known only once
// PasteBytes runs.
bool UICanvas::CanPaste() {
    QClipboard* clipboard = Clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    return data && data->hasFormat(QString::fromLatin1(kZlfMimeType));
}

bool UICanvas::Paste() {
    QClipboard* clipboard = Clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data || !data->hasFormat(QString::fromLatin1(kZlfMimeType)))
        return false;
    return PasteBytes(data->data(QString::fromLatin1(kZlfMimeType)));
}

// Decodes into a separate map so the canvas is not changed when decoding fails. The decoder is
// also given pictureList and pathList, which receive the pasted elements' pictures and paths.
bool UICanvas::PasteBytes(const QByteArray& bytes) {
    ElementMap pasted;
    const ZLFStatus status = DecodeZLFLabel(bytes.constData(), static_cast<size_t>(bytes.size()),
                                            &paper, pasted, pictureList, pathList, false);
    // A failed decode shows the status text as an error and returns false; an empty but valid
    // payload returns false with no message.
    if (status != ZLFStatus::Ok) {
        prompt().Message(ZLFStatusText(status), UserPrompt::Buttons::Ok, UserPrompt::Icon::Error);
        return false;
    }
    if (pasted.empty())
        return false;
    // Every existing element is deselected first, so after the paste only the pasted elements are
    // selected.
    selectionMap.clear();
    for (auto& [id, e] : elements) {
        (void)id;
        e->selection = 0;
    }
    // Each pasted element is shifted by the same offset on both axes, so a paste does not land
    // exactly on top of its source. At 203 dpi that is about 160 units right and down.
    const int d = PasteOffset(paper.EffectiveDpi());
    int32_t n = 0;
    for (auto& [id, e] : pasted) {
        e->Offset(d, d);
        // Pasted elements are numbered 1..n in the decoded map's order, and both their selection
        // field and selectionMap use that number.
        e->selection = ++n;
        selectionMap[n] = e.get();
        elements[id] = std::move(e);
    }
    // Later selections must number after the pasted ones.
    selectionCounter = std::max(selectionCounter, n);
    // An undo step is pushed before listeners are notified and the canvas repaints.
    PushUndo(2);
    NotifySelectionChanged();
    Invalidate();
    return true;
}

// ---- inserts ----

bool UICanvas::InsertTable(const QPoint&) {
    TableWizardValues in;
    // The dialog is given the label size; the click position is ignored and the table is always
    // placed at (100, 100).
    in.paperWidth = paper.labelWidth;
    in.paperHeight = paper.labelHeight;
    const auto v = dialogs().TableWizard(hostWindow(), in);
    if (!v)
        return false;
    auto table = std::make_unique<DTable>(&paper, QPoint(100, 100), v->rows, v->columns,
                                          v->columnWidth, v->rowHeight, v->penWidth, v->lineColor,
                                          v->fillColor, v->dashStyle);
    table->rotation = v->rotation;
    AddElement(std::move(table));
    NotifySelectionChanged();
    return true;
}

bool UICanvas::InsertText(bool multiline, const QPoint& at) {
    const auto v = dialogs().TextDialog(hostWindow(), multiline, DialogFieldNames(), {});
    if (!v)
        return false;
    std::unique_ptr<DLabel> text;
    if (multiline)
        text = std::make_unique<DLabelMultiline>(&paper);
    else
        text = std::make_unique<DLabelSingleline>(&paper);
    // ClearKeywordFlags runs only when the new text is a keyword and has a data field name.
    if (v->keyword && !v->dataFieldName.isEmpty())
        ClearKeywordFlags();
    text->printable = v->printable;
    text->formatString = v->formatString;
    text->inverse = v->inverse;
    text->autoSize = v->autoSize;
    text->areaInverse = v->areaInverse;
    text->editableInPreview = v->editableInPreview;
    text->keyword = v->keyword;
    text->dataFieldName = v->dataFieldName;
    text->font = v->font;
    text->textColor = v->textColor;
    text->backgroundColor = v->backgroundColor;
    text->horizontalAlignment = v->horizontalAlignment;
    // Single-line texts always get vertical alignment 0, whatever the dialog returned.
    text->verticalAlignment = multiline ? v->verticalAlignment : 0;
    text->rotation = v->rotation;
    text->text = v->text;
    text->x = at.x();
    text->y = at.y();
    // Laid out before being added, so the element's size reflects its text and font from the
    // start.
    text->Relayout(true);
    AddElement(std::move(text));
    NotifySelectionChanged();
    return true;
}

bool UICanvas::InsertImage(const QPoint& at) {
    const QString path =
        picker().OpenFile(hostWindow(), QStringLiteral("打开"), kPictureFilter, QString());
    // An empty path means the picker was cancelled.
    if (path.isEmpty())
        return false;
    auto picture = LoadPicture(path, prompt());
    if (!picture)
        return false;
    // The picture joins pictureList before the element is created, and the image takes its size
    // from the picture's own dimensions.
    pictureList.push_back(picture);
    const QPoint size = PictureSize(picture);
    auto image = std::make_unique<DImage>(&paper, at);
    image->width = size.x();
    image->height = size.y();
    image->picture = picture;
    AddElement(std::move(image));
    NotifySelectionChanged();
    return true;
}

bool UICanvas::InsertBarcode(const QPoint& at) {
    // Unlike the text and table dialogs, this wizard gets no parent window; it is given the
    // paper's effective dpi.
    const auto v = dialogs().BarcodeWizard(nullptr, DialogFieldNames(), paper.EffectiveDpi(), {});
    if (!v)
        return false;
    auto barcode = std::make_unique<DBarcode>(&paper);
    if (v->keyword && !v->dataFieldName.isEmpty())
        ClearKeywordFlags();
    StoreBarcodeFlags(*barcode, *v);
    barcode->showText = v->showText;
    barcode->textAbove = v->textAbove;
    barcode->autoCheckDigit = v->autoCheckDigit;
    barcode->includeCheckDigit = v->includeCheckDigit;
    barcode->customFont = v->customFont;
    barcode->narrowBarWidth = v->narrowBarWidth;
    barcode->barHeight = v->barHeight;
    barcode->textAlignment = v->textAlignment;
    barcode->ratio = v->ratio;
    barcode->symbology = v->symbology;
    barcode->text = v->text;
    barcode->font = v->font;
    barcode->x = at.x();
    barcode->y = at.y();
    // The path is rebuilt only after every field and the position are set, because it depends on
    // all of them.
    barcode->RebuildPath();
    AddElement(std::move(barcode));
    NotifySelectionChanged();
    return true;
}

// The 2D code fields the wizard hands back; a new logo moves into the picture list.
static void StoreBarcode2D(DBarcode2D& c, const Barcode2DWizardValues& v,
                           std::vector<std::shared_ptr<const QImage>>& pictures) {
    c.printable = v.printable;
    c.formatString = v.formatString;
    c.printAsGraphic = v.printAsGraphic;
    c.editableInPreview = v.editableInPreview;
    c.keyword = v.keyword;
    c.fixedSize = v.fixedSize;
    c.rotation = v.rotation;
    c.dataFieldName = v.dataFieldName;
    // The logo is replaced only when the wizard returns a new one; otherwise the element keeps its
    // current logo.
    if (v.newLogo) {
        pictures.push_back(v.newLogo);
        c.logo = v.newLogo;
    }
    // SetProperties comes last and receives the content and geometry fields together, after the
    // flags above are stored.
    c.SetProperties(v.text, v.symbology, v.moduleWidth, v.moduleHeight, v.qrVersion, v.qrMask,
                    v.qrErrorLevel, v.qrAutoExtent);
}

bool UICanvas::InsertBarcode2D(const QPoint& at) {
    const auto v = dialogs().Barcode2DWizard(nullptr, DialogFieldNames(), {});
    if (!v)
        return false;
    auto code = std::make_unique<DBarcode2D>(&paper);
    if (v->keyword && !v->dataFieldName.isEmpty())
        ClearKeywordFlags();
    // The position is written before StoreBarcode2D, whose final step is SetProperties.
    code->x = at.x();
    code->y = at.y();
    StoreBarcode2D(*code, *v, pictureList);
    AddElement(std::move(code));
    NotifySelectionChanged();
    return true;
}

bool UICanvas::InsertWordArt(const QPoint& at) {
    const auto v = dialogs().WordArtWizard(hostWindow(), {});
    if (!v)
        return false;
    auto art = std::make_unique<DWordArt>(&paper);
    StoreWordArt(*art, *v);
    art->x = at.x();
    art->y = at.y();
    AddElement(std::move(art));
    NotifySelectionChanged();
    return true;
}

// ---- edits ----

bool UICanvas::EditPaper() {
    // A nonzero catalogueFlag is passed to the wizard as true.
    const auto edited = dialogs().PaperWizard(hostWindow(), catalogueFlag != 0, paper);
    if (!edited)
        return false;
    // The dpi comparison is made before any field is copied, while paper still holds the old
    // value.
    const bool newResolution = edited->dpi != paper.dpi;
    // Declining the question discards every change from the wizard, not only the new dpi.
    if (newResolution &&
        !prompt().AskYesNo(QStringLiteral("修改DPI可能导致部分控件失真，是否继续？")))
        return false;
    paper.leftMargin = edited->leftMargin;
    paper.topMargin = edited->topMargin;
    paper.rightMargin = edited->rightMargin;
    paper.bottomMargin = edited->bottomMargin;
    paper.labelWidth = edited->labelWidth;
    paper.labelHeight = edited->labelHeight;
    paper.rows = edited->rows;
    paper.columns = edited->columns;
    paper.rowGap = edited->rowGap;
    paper.columnGap = edited->columnGap;
    paper.backgroundColor = edited->backgroundColor;
    paper.backgroundPattern = edited->backgroundPattern;
    paper.cornerRadius = edited->cornerRadius;
    paper.horizontalOffset = edited->horizontalOffset;
    paper.verticalOffset = edited->verticalOffset;
    paper.printerLanguage = edited->printerLanguage;
    paper.dpi = edited->dpi;
    // Codes are rebuilt only when dpi changed, and only after paper.dpi holds the new value.
    if (newResolution)
        RebuildCodesForResolution();
    LayoutAndRepaint();
    return true;
}

bool UICanvas::EditLine(DLine& line) {
    LineEditorValues in;
    in.penWidth = line.penWidth;
    in.lineColor = line.lineColor;
    in.dashStyle = line.dashStyle;
    // Only pen width, colour and dash style can be edited for a line.
    const auto v = dialogs().LineEditor(nullptr, in);
    if (!v)
        return false;
    line.penWidth = v->penWidth;
    line.lineColor = v->lineColor;
    line.dashStyle = v->dashStyle;
    return true;
}

bool UICanvas::EditBox(DBox& box) {
    const auto v =
        dialogs().BoxEditor(nullptr, ShapeValues(box.rotation, box.penWidth, box.cornerRadius,
                                                 box.lineColor, box.fillColor, box.dashStyle));
    if (!v)
        return false;
    StoreShape(box, *v);
    // The radius is clamped to between 0 and half the shorter side. For a 40 by 100 box, a
    // requested radius of 30 becomes min(30, 20) = 20, and a negative radius becomes 0.
    int r = std::max(v->cornerRadius, 0);
    r = box.width < box.height ? std::min(r, box.width / 2) : std::min(r, box.height / 2);
    if (r != box.cornerRadius)
        box.cornerRadius = r;
    return true;
}

bool UICanvas::EditEllipse(DEllipse& ellipse) {
    const auto v = dialogs().EllipseEditor(
        nullptr, ShapeValues(ellipse.rotation, ellipse.penWidth, 0, ellipse.lineColor,
                             ellipse.fillColor, ellipse.dashStyle));
    if (!v)
        return false;
    StoreShape(ellipse, *v);
    return true;
}

bool UICanvas::EditDiamond(DDiamond& diamond) {
    const auto v = dialogs().DiamondEditor(
        nullptr, ShapeValues(diamond.rotation, diamond.penWidth, 0, diamond.lineColor,
                             diamond.fillColor, diamond.dashStyle));
    if (!v)
        return false;
    StoreShape(diamond, *v);
    return true;
}

bool UICanvas::EditTable(DTable& table) {
    TableEditorValues in;
    in.paperWidth = paper.labelWidth;
    in.paperHeight = paper.labelHeight;
    in.rows = table.GetRowCount();
    in.columns = table.GetColumnCount();
    in.totalWidth = table.GetTotalWidth();
    in.totalHeight = table.GetTotalHeight();
    in.rotation = table.rotation;
    in.penWidth = table.penWidth;
    in.lineColor = table.lineColor;
    in.fillColor = table.fillColor;
    in.dashStyle = table.dashStyle;
    const auto v = dialogs().TableEditor(hostWindow(), in);
    if (!v)
        return false;
    // Corner radius 0 is passed only to fill the struct; StoreShape does not write it.
    StoreShape(table,
               ShapeValues(v->rotation, v->penWidth, 0, v->lineColor, v->fillColor, v->dashStyle));
    // In batch mode, a positive cell width or height is applied to every column or row; zero or
    // negative values leave those sizes unchanged.
    if (v->batch) {
        if (v->cellWidth > 0)
            table.SetAllColumnWidths(v->cellWidth);
        if (v->cellHeight > 0)
            table.SetAllRowHeights(v->cellHeight);
    }
    return true;
}

bool UICanvas::editText(DLabel& t, bool multiline) {
    const auto v = dialogs().TextDialog(hostWindow(), multiline, DialogFieldNames(), TextValues(t));
    if (!v)
        return false;
    // Applied whatever the text: an emptied unbound text is what the user confirmed.
    t.printable = v->printable;
    t.formatString = v->formatString;
    t.inverse = v->inverse;
    t.areaInverse = v->areaInverse;
    t.editableInPreview = v->editableInPreview;
    // ClearKeywordFlags runs before this element's keyword flag is written, so whatever it clears,
    // the edited element's own flag is the one left set.
    if (v->keyword && !v->dataFieldName.isEmpty())
        ClearKeywordFlags();
    t.keyword = v->keyword;
    t.dataFieldName = v->dataFieldName;
    t.textColor = v->textColor;
    t.backgroundColor = v->backgroundColor;
    if (!multiline)
        t.verticalAlignment = 0;
    t.rotation = v->rotation;
    // Counts the changes that need a new layout. Changes to auto-size, font or text always count.
    // Alignment changes count only when auto-size is off after this edit. For example, a multiline
    // auto-sized text whose only change is horizontal alignment is not laid out again.
    int relayout = 0;
    if (t.autoSize != v->autoSize) {
        t.autoSize = v->autoSize;
        relayout = 1;
    }
    if (t.horizontalAlignment != v->horizontalAlignment) {
        t.horizontalAlignment = v->horizontalAlignment;
        if (!t.autoSize)
            ++relayout;
    }
    if (multiline && t.verticalAlignment != v->verticalAlignment) {
        t.verticalAlignment = v->verticalAlignment;
        if (!t.autoSize)
            ++relayout;
    }
    if (!SameFontRecord(t.font, v->font)) {
        t.font = v->font;
        ++relayout;
    }
    if (t.text != v->text) {
        t.text = v->text;
        ++relayout;
    }
    // A single-line text always lays out with true; a multiline text passes its auto-size flag.
    if (relayout != 0)
        t.Relayout(multiline ? t.autoSize : true);
    return true;
}

bool UICanvas::EditMultilineText(DLabelMultiline& element) {
    return editText(element, true);
}

bool UICanvas::EditSinglelineText(DLabelSingleline& element) {
    return editText(element, false);
}

bool UICanvas::EditImage(DImage& image) {
    ImageEditorValues in;
    in.dataFieldName = image.dataFieldName;
    in.rotation = image.rotation;
    in.notPrinted = !image.printable;
    // The dialog works with notPrinted, the inverse of the element's printable flag, and the
    // result is inverted back below.
    const auto v = dialogs().ImageEditor(nullptr, DialogFieldNames(), in);
    if (!v)
        return false;
    image.dataFieldName = v->dataFieldName;
    image.rotation = v->rotation;
    image.printable = !v->notPrinted;
    // A new picture resets the image's size to that picture's dimensions and is added to
    // pictureList; without one, the size and picture stay as they were.
    if (v->newPicture) {
        const QPoint size = PictureSize(v->newPicture);
        image.width = size.x();
        image.height = size.y();
        image.picture = v->newPicture;
        pictureList.push_back(v->newPicture);
    }
    return true;
}

bool UICanvas::EditBarcode(DBarcode& barcode) {
    const auto v = dialogs().BarcodeWizard(nullptr, DialogFieldNames(), paper.EffectiveDpi(),
                                           BarcodeValues(barcode));
    if (!v)
        return false;
    if (v->keyword && !v->dataFieldName.isEmpty())
        ClearKeywordFlags();
    // The flags are stored first; SetProperties then applies the content, symbology and geometry
    // in one call, taking the font from the wizard's result.
    StoreBarcodeFlags(barcode, *v);
    barcode.SetProperties(v->text, v->symbology, v->narrowBarWidth, v->barHeight, v->textAlignment,
                          v->ratio, v->autoCheckDigit, v->showText, v->textAbove,
                          v->includeCheckDigit, v->customFont, &v->font);
    return true;
}

bool UICanvas::EditBarcode2D(DBarcode2D& code) {
    const auto v = dialogs().Barcode2DWizard(nullptr, DialogFieldNames(), Barcode2DValues(code));
    if (!v)
        return false;
    if (v->keyword && !v->dataFieldName.isEmpty())
        ClearKeywordFlags();
    StoreBarcode2D(code, *v, pictureList);
    return true;
}

bool UICanvas::EditPath(DPath& path) {
    PathEditorValues in;
    in.rotation = path.rotation;
    in.fillColor = path.fillColor;
    in.backgroundColor = path.backgroundColor;
    // Only rotation, fill colour and background colour can be edited for a path.
    const auto v = dialogs().PathEditor(nullptr, in);
    if (!v)
        return false;
    path.rotation = v->rotation;
    path.fillColor = v->fillColor;
    path.backgroundColor = v->backgroundColor;
    return true;
}

bool UICanvas::EditWordArt(DWordArt& art) {
    const auto v = dialogs().WordArtWizard(hostWindow(), WordArtValues(art));
    if (!v)
        return false;
    StoreWordArt(art, *v);
    return true;
}

// ---- cursor ----

Qt::CursorShape UICanvas::CursorForHandle(int code) {
    // Maps handle codes 0..10 to cursors. Codes 0 and 4 share one diagonal, 2 and 6 the other, 1,
    // 5 and 9 are vertical, 3, 7 and 10 are horizontal, and 8 moves. Any other code gives the
    // arrow.
    switch (code) {
    case 0:
    case 4:
        return Qt::SizeFDiagCursor;
    case 2:
    case 6:
        return Qt::SizeBDiagCursor;
    case 1:
    case 5:
    case 9:
        return Qt::SizeVerCursor;
    case 3:
    case 7:
    case 10:
        return Qt::SizeHorCursor;
    case 8:
        return Qt::SizeAllCursor;
    default:
        return Qt::ArrowCursor;
    }
}

// cursor_ is updated even when there is no host widget. The previous shape is returned as an int
// so the caller can restore it.
int UICanvas::SetCursor(int handleCode) {
    const Qt::CursorShape previous = cursor_;
    cursor_ = CursorForHandle(handleCode);
    if (QWidget* host = hostWindow())
        host->setCursor(cursor_);
    return previous;
}

} // namespace vantrix
