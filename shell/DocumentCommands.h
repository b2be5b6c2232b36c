#pragma once

#include <QString>
#include <cstdint>

namespace vantrix {

class CQVRStandardDoc;
class UIBaseCanvas;

// The eight controls of the font toolbar as the document's commands read them and as a
// selection writes them back. Colours are COLORREF values, -1 for none.
class FormatControls {
public:
    virtual ~FormatControls() = default;
    virtual QString FontNameText() const = 0;
    virtual QString FontSizeText() const = 0;
    virtual int32_t FontColor() const = 0;
    virtual int32_t BackColor() const = 0;
    virtual int32_t LineColor() const = 0;
    virtual int32_t FillColor() const = 0;
    virtual int LineWidthIndex() const = 0; // -1 when nothing is chosen
    virtual int LineStyleIndex() const = 0;

    virtual void ShowFontName(const QString& face) = 0;
    virtual void ShowFontSize(const QString& text) = 0;
    virtual void ShowFontColor(int32_t color) = 0;
    virtual void ShowBackColor(int32_t color) = 0;
    virtual void ShowLineColor(int32_t color) = 0;
    virtual void ShowFillColor(int32_t color) = 0;
};

// The size typed in the font-size box: 1 to 1000 after an optional "+"; nothing otherwise.
bool ParseFontSizeText(const QString& text, int& size);

// The size box's text for a font height in hundredths of a millimetre.
QString FontSizeBoxText(int32_t fontHeight);

// Runs one document command (see the command table of the frame). `controls` may be null:
// the commands then use their defaults. False for an id the document does not handle.
bool RunDocumentCommand(CQVRStandardDoc& doc, int id, FormatControls* controls);

// Writes the values of the one selected element into the font toolbar; more or fewer
// selected elements change nothing. The width and style boxes never follow the selection.
void ShowSelectionFormat(const UIBaseCanvas& canvas, FormatControls& controls);

// The layout commands the canvas lacks; each returns whether an element changed.
bool AlignSelectionRight(UIBaseCanvas& canvas);
bool MakeSameWidth(UIBaseCanvas& canvas);
bool MakeSameHeight(UIBaseCanvas& canvas);

} // namespace vantrix
