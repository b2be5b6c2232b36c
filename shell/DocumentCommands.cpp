/*
 * Turns command ids into operations on the document's canvas, and copies format values between the
 * selection and the font toolbar. RunDocumentCommand switches on the id: most cases call one
 * canvas method, while the font and colour cases read the FormatControls, or use fixed defaults
 * when there are none, and pass the canvas result through Refresh, so views are redrawn only when
 * something changed. The local helpers follow one order: change the selection, push one undo step,
 * tell the properties listener, then redraw. AgainstReference drives the right-align and same-size
 * commands. ShowSelectionFormat works the other way, writing one selected element's values into
 * the controls.
 */
#include "shell/DocumentCommands.h"

#include "canvas/UIBaseCanvas.h"
#include "model/DLabel.h"
#include "model/DLine.h"
#include "model/DPath.h"
#include "model/DShapes.h"
#include "model/DTable.h"
#include "model/DWordArt.h"
#include "shell/LabelDocument.h"

#include <functional>

namespace vantrix {

namespace {

// The two kinds that the helpers below treat as DLabel when they cast.
bool IsTextKind(ElementKind k) {
    return k == ElementKind::SingleLineText || k == ElementKind::MultiLineText;
}

// "Refresh": when the operation changed something, every view of the label is drawn again.
void Refresh(UIBaseCanvas& canvas, bool changed) {
    // Without a manager nothing is redrawn here, even when `changed` is true.
    if (changed && canvas.GetManager())
        canvas.GetManager()->InvalidateAll();
}

void PropertiesChanged(UIBaseCanvas& canvas) {
    // The listener is optional; when it is null, nobody is told.
    if (canvas.propertiesListener)
        canvas.propertiesListener->OnPropetiesChanged(&canvas);
}

// After a layout change of the selection: repaint, one undo step, the properties pane.
void LayoutChanged(UIBaseCanvas& canvas, int undoCode) {
    canvas.Invalidate();
    canvas.PushUndo(undoCode);
    PropertiesChanged(canvas);
}

// Applies `change` to every selected element with the reference's rotated bounding box
// (the first selected); true when one changed.
bool AgainstReference(UIBaseCanvas& canvas,
                      const std::function<bool(DElement&, const Rect& reference)>& change) {
    // With fewer than two selected there is nothing to compare against, so `change` is never
    // called. The reference is the first entry of selectionMap in map order.
    if (canvas.selectionMap.size() < 2)
        return false;
    const Rect reference = canvas.selectionMap.begin()->second->GetRotatedRect();
    bool changed = false;
    // The reference element is passed to `change` too; its box equals the reference, so the
    // callers' checks return false for it.
    for (auto& [number, e] : canvas.selectionMap) {
        (void)number;
        // `|=` rather than `||`, so every element is visited even after one has changed.
        changed |= change(*e, reference);
    }
    return changed;
}

// The font flags commands (bold, italic, underline): `flip` changes one font record.
void ToggleFontFlag(UIBaseCanvas& canvas, const std::function<void(LogFontW&)>& flip,
                    const std::function<bool(UIBaseCanvas&)>& several) {
    // Nothing selected: only currentFont, the font for new texts, is changed, with no undo step
    // and no redraw.
    if (canvas.selectionMap.empty()) {
        flip(canvas.currentFont);
        return;
    }
    // Several selected: `several` applies one target value to all of them, and its result decides
    // the redraw. This branch pushes no undo step itself.
    if (canvas.selectionMap.size() > 1) {
        Refresh(canvas, several(canvas));
        return;
    }
    DElement* e = canvas.selectionMap.begin()->second;
    if (IsTextKind(e->GetKind())) {
        auto& text = static_cast<DLabel&>(*e);
        flip(text.font);
        // A new font can change the text's size, so the label is laid out again with its own
        // autoSize setting.
        text.Relayout(text.autoSize);
    } else if (e->GetKind() == ElementKind::WordArt) {
        flip(static_cast<DWordArt&>(*e).font);
    } else {
        // Any other single element: nothing changes, so no undo step and no redraw.
        return;
    }
    canvas.PushUndo(3);
    PropertiesChanged(canvas);
    Refresh(canvas, true);
}

void FlipWeight(LogFontW& f) {
    // Anything lighter than bold becomes bold, and bold or heavier becomes normal; for example,
    // 600 gives FW_BOLD and 900 gives FW_NORMAL.
    f.lfWeight = f.lfWeight < FW_BOLD ? FW_BOLD : FW_NORMAL;
}

// Font colour (word art included) and background colour (texts only) of the selection;
// when nothing changes the colour becomes the default for new texts.
void SetTextColours(UIBaseCanvas& canvas, int32_t color, bool background) {
    bool changed = false;
    // Texts take either colour; word art takes only the font colour, so a background request skips
    // it. The background is compared as int32_t and the text colour as ColorRef.
    for (auto& [number, e] : canvas.selectionMap) {
        (void)number;
        if (IsTextKind(e->GetKind())) {
            auto& t = static_cast<DLabel&>(*e);
            if (background && t.backgroundColor != color) {
                t.backgroundColor = color;
                changed = true;
            } else if (!background && t.textColor != static_cast<ColorRef>(color)) {
                t.textColor = static_cast<ColorRef>(color);
                changed = true;
            }
        } else if (!background && e->GetKind() == ElementKind::WordArt) {
            auto& w = static_cast<DWordArt&>(*e);
            if (w.fontColor != static_cast<ColorRef>(color)) {
                w.fontColor = static_cast<ColorRef>(color);
                changed = true;
            }
        }
    }
    // One undo step covers the whole selection. An empty selection, or one whose elements already
    // have the colour, sets only the default.
    if (changed) {
        canvas.PushUndo(3);
        Refresh(canvas, true);
    } else if (background) {
        canvas.currentTextBackColor = static_cast<ColorRef>(color);
    } else {
        canvas.currentTextColor = static_cast<ColorRef>(color);
    }
}

void Zoom(UIBaseCanvas& canvas, int index) {
    canvas.SetZoomIndex(index); // clamped; nothing happens when the index stays
}

} // namespace

bool ParseFontSizeText(const QString& text, int& size) {
    // A leading "+" is skipped. The rest must be digits only, so "", "+", "-5", " 12" and "12pt"
    // all fail.
    qsizetype i = text.startsWith(QLatin1Char('+')) ? 1 : 0;
    if (i >= text.size())
        return false;
    int value = 0;
    for (; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
        value = value * 10 + (ch.unicode() - '0');
        // The value is checked after each digit, so a long string fails before the int can
        // overflow; for example, "1001" fails on its last digit.
        if (value > 1000)
            return false;
    }
    // Leading zeros are accepted ("0012" gives 12), but an all-zero value such as "0" fails here.
    if (value < 1)
        return false;
    size = value;
    return true;
}

QString FontSizeBoxText(int32_t fontHeight) {
    // Points, as the text dialog and the properties pane show them.
    return QString::number(MulDiv(fontHeight, 72, 2540));
}

bool AlignSelectionRight(UIBaseCanvas& canvas) {
    // Each element is shifted horizontally only, so that its rotated box's right edge meets the
    // reference's. For example, with a reference right of 500 and an element right of 420, the
    // element moves by 80.
    const bool moved = AgainstReference(canvas, [](DElement& e, const Rect& ref) {
        const int r = e.GetRotatedRect().right;
        if (r == ref.right)
            return false;
        e.Offset(ref.right - r, 0);
        return true;
    });
    if (moved)
        LayoutChanged(canvas, 4);
    return moved;
}

// Equal width or height: the rotated bounding box gets the reference's extent from its left
// or top edge.
static bool MakeSameExtent(UIBaseCanvas& canvas, bool width) {
    const bool changed = AgainstReference(canvas, [width](DElement& e, const Rect& ref) {
        // The left or top edge stays and the opposite edge moves. For example, with a left of 100
        // and a reference width of 250, the right becomes 350.
        Rect r = e.GetRotatedRect();
        if (width ? r.Width() == ref.Width() : r.Height() == ref.Height())
            return false;
        if (width)
            r.right = r.left + ref.Width();
        else
            r.bottom = r.top + ref.Height();
        e.SetRect(r);
        return true;
    });
    if (changed)
        LayoutChanged(canvas, 3);
    return changed;
}

bool MakeSameWidth(UIBaseCanvas& canvas) {
    return MakeSameExtent(canvas, true);
}

bool MakeSameHeight(UIBaseCanvas& canvas) {
    return MakeSameExtent(canvas, false);
}

// Returns true for every id it recognises, even when the canvas call changes nothing. Only unknown
// ids return false, so the caller can route them elsewhere.
bool RunDocumentCommand(CQVRStandardDoc& doc, int id, FormatControls* controls) {
    UIBaseCanvas& c = doc.Canvas();
    switch (id) {
    case 32800:
        doc.SaveLabel();
        return true;
    case 32935:
        doc.SaveLabelAs();
        return true;
    case 32802:
        doc.PrintLabel();
        return true;
    case 32807:
    case 32808:
        // The restored selection has new counters: the selection listener follows.
        if (id == 32807 ? c.Undo() : c.Redo())
            c.NotifySelectionChanged();
        return true;
    case 32815:
        c.Cut();
        return true;
    case 32816:
        c.Copy();
        return true;
    case 33817:
        c.Paste();
        return true;
    case 32814:
        c.DeleteSelection();
        return true;
    case 32818:
        c.SelectAll();
        // SelectAll does not notify by itself here, so the selection listener is told explicitly.
        c.NotifySelectionChanged();
        return true;
    case 32805:
        c.ToggleRulers();
        return true;
    case 32806:
        c.ToggleGrid();
        return true;
    case 32809:
        // Zoom steps one index up or down from the current one; 32811 goes straight to index 10.
        Zoom(c, c.zoomIndex + 1);
        return true;
    case 32810:
        Zoom(c, c.zoomIndex - 1);
        return true;
    case 32811:
        Zoom(c, 10);
        return true;
    case 32812:
        // Turning the painter off also clears the selection and notifies. Arming it needs a
        // selection to copy the format from, so with nothing selected the command does nothing.
        if (c.formatPainterOn) {
            c.ToggleFormatPainter();
            c.SelectOnly(nullptr);
            c.NotifySelectionChanged();
        } else if (!c.selectionMap.empty()) {
            c.ToggleFormatPainter(); // clears the selection and notifies when it arms
        }
        return true;
    case 32820:
    case 32821:
    case 32822:
    case 32823:
    case 32824:
        // The five ids map in order to alignment codes 0 to 4.
        c.AlignSelection(id - 32820);
        return true;
    case 32825:
        AlignSelectionRight(c);
        return true;
    case 32826:
        MakeSameWidth(c);
        return true;
    case 32827:
        MakeSameHeight(c);
        return true;
    case 32828:
        c.SpaceEvenlyHorizontal();
        return true;
    case 32829:
        c.SpaceEvenlyVertical();
        return true;
    case 32880:
        c.CenterHorizontallyOnPaper();
        return true;
    case 32881:
        c.CenterVerticallyOnPaper();
        return true;
    case 32891:
        c.RotateSelection(-1);
        return true;
    case 32892:
        c.RotateSelection(1);
        return true;
    case 32893:
        c.RotateSelection(-90);
        return true;
    case 32894:
        c.RotateSelection(90);
        return true;
    case 32906:
        c.SendToBack();
        return true;
    case 32907:
        c.BringToFront();
        return true;
    case 32830:
        c.SetTool(kToolSelect);
        return true;
    case 32831:
        c.SetTool(kToolLine);
        return true;
    case 32832:
        c.SetTool(kToolRectangle);
        return true;
    case 32833:
        c.SetTool(kToolEllipse);
        return true;
    case 32834:
        c.SetTool(kToolDiamond);
        return true;
    case 32835:
        c.SetTool(kToolTable);
        return true;
    case 32913:
        c.SetTool(kToolSingleLineText);
        return true;
    case 32914:
        c.SetTool(kToolMultiLineText);
        return true;
    case 32838:
        c.SetTool(kToolPicture);
        return true;
    case 32839:
        c.SetTool(kToolBarcode);
        return true;
    case 32840:
        c.SetTool(kToolBarcode2D);
        return true;
    case 32841:
        c.SetTool(kToolWordArt);
        return true;
    case 32850:
        // Without controls there is no text to read, so the font name and size commands do
        // nothing.
        if (controls)
            Refresh(c, c.SetFontName(controls->FontNameText()));
        return true;
    case 32851: {
        int size = 0;
        // Text that is not a valid size is ignored, and the font stays as it is.
        if (controls && ParseFontSizeText(controls->FontSizeText(), size))
            Refresh(c, c.SetFontSize(size));
        return true;
    }
    case 32852:
        ToggleFontFlag(c, FlipWeight, [](UIBaseCanvas& canvas) {
            // For several elements, the target comes from currentFont, not from the elements. Bold
            // is set when the default font is lighter than bold.
            return canvas.SetBold(canvas.currentFont.lfWeight < FW_BOLD); // as the button shows
        });
        return true;
    case 32853:
        ToggleFontFlag(
            c, [](LogFontW& f) { f.lfItalic = f.lfItalic ? 0 : 1; },
            [](UIBaseCanvas& canvas) { return canvas.SetItalic(!canvas.currentFont.lfItalic); });
        return true;
    case 32854:
        ToggleFontFlag(
            c, [](LogFontW& f) { f.lfUnderline = f.lfUnderline ? 0 : 1; },
            [](UIBaseCanvas& canvas) {
                return canvas.SetUnderline(!canvas.currentFont.lfUnderline);
            });
        return true;
    case 32855:
        Refresh(c, c.ToggleInverse());
        return true;
    case 32856:
        // Without controls, the font colour falls back to 0 and the background to 0xFFFFFF.
        SetTextColours(c, controls ? controls->FontColor() : 0, false);
        return true;
    case 32857:
        SetTextColours(c, controls ? controls->BackColor() : 0xFFFFFF, true);
        return true;
    case 32859:
    case 32860:
    case 32861:
        // The three horizontal ids map to 0 to 2, and the three vertical ids below map the same
        // way.
        Refresh(c, c.SetTextAlignH(id - 32859));
        return true;
    case 32862:
    case 32863:
    case 32864:
        Refresh(c, c.SetTextAlignV(id - 32862));
        return true;
    case 32867:
        Refresh(c, c.SetLineColor(static_cast<ColorRef>(controls ? controls->LineColor() : 0)));
        return true;
    case 32868:
        Refresh(c, c.SetFillColor(controls ? controls->FillColor() : 0xFFFFFF));
        return true;
    case 32869:
        // -1 means no entry is chosen, and the command is then ignored. Otherwise index 0 gives
        // width 10, index 2 gives 30.
        if (controls && controls->LineWidthIndex() != -1)
            Refresh(c, c.SetLineWidth(controls->LineWidthIndex() * 10 + 10));
        return true;
    case 32870:
        if (controls && controls->LineStyleIndex() != -1)
            Refresh(c, c.SetLineStyle(controls->LineStyleIndex()));
        return true;
    case 32865:
    case 32866:
    case 32872:
        return true; // routed here, no action
    default:
        return false;
    }
}

void ShowSelectionFormat(const UIBaseCanvas& canvas, FormatControls& controls) {
    // Any selection size other than one leaves every box as it is.
    if (canvas.selectionMap.size() != 1)
        return;
    const DElement& e = *canvas.selectionMap.begin()->second;
    // Writes the two colour boxes that shapes share.
    auto shape = [&controls](ColorRef line, int32_t fill) {
        controls.ShowLineColor(static_cast<int32_t>(line));
        controls.ShowFillColor(fill);
    };
    switch (e.GetKind()) {
    case ElementKind::Line:
        controls.ShowLineColor(static_cast<int32_t>(static_cast<const DLine&>(e).lineColor));
        break;
    case ElementKind::SingleLineText:
    case ElementKind::MultiLineText: {
        const auto& t = static_cast<const DLabel&>(e);
        const QString face = QString::fromStdU16String(t.font.faceName());
        // An empty face name leaves the font-name box showing its previous text.
        if (!face.isEmpty())
            controls.ShowFontName(face);
        controls.ShowFontSize(FontSizeBoxText(t.font.lfHeight));
        controls.ShowFontColor(static_cast<int32_t>(t.textColor));
        controls.ShowBackColor(t.backgroundColor);
        break;
    }
    case ElementKind::Ellipse: {
        const auto& s = static_cast<const DEllipse&>(e);
        shape(s.lineColor, s.fillColor);
        break;
    }
    case ElementKind::Box: {
        const auto& s = static_cast<const DBox&>(e);
        shape(s.lineColor, s.fillColor);
        break;
    }
    case ElementKind::Diamond: {
        const auto& s = static_cast<const DDiamond&>(e);
        shape(s.lineColor, s.fillColor);
        break;
    }
    case ElementKind::Table: {
        const auto& s = static_cast<const DTable&>(e);
        shape(s.lineColor, s.fillColor);
        break;
    }
    case ElementKind::Path: {
        const auto& s = static_cast<const DPath&>(e);
        shape(s.fillColor, s.backgroundColor);
        break;
    }
    // Other kinds write nothing, so the boxes keep their previous values.
    default:
        break;
    }
}

} // namespace vantrix
