#pragma once

#include "canvas/dialogs/DialogFont.h"
#include "canvas/dialogs/ElementDialog.h"
#include "canvas/dialogs/FloatEdit.h"
#include "model/BasicTypes.h"

#include <QPixmap>
#include <vector>

class QListWidget;

namespace vantrix {

class CColorButton;

// Picture (index in the strip of bitmap 13542) of each warp style.
constexpr int kWordArtStylePicture[8] = {4, 5, 1, 0, 3, 2, 6, 7};

// The eight style pictures cut from the 880 x 85 strip (110 x 85 each), pure red masked
// out, in style order. Empty pixmaps when the strip is missing.
std::vector<QPixmap> WordArtStylePictures(const QPixmap& strip);

// "艺术字样式" (15210): one of the eight warp styles, picked from pictures.
class CWordArtStyleDlg : public ElementDialog {
public:
    explicit CWordArtStyleDlg(QWidget* parent = nullptr);
    int PickedStyle() const { return picked_; }
    QListWidget* List() const { return list_; }
    std::optional<int> Run() { return RunFor(picked_); }

protected:
    bool OnOK() override;

private:
    QListWidget* list_;
    int picked_ = 0;
};

// What the word-art dialog edits. The font keeps its height in model units.
struct WordArtDialogValues {
    bool printable = true;
    bool hollow = false;
    int rotation = 0;
    ColorRef textColor = 0;
    int warpStyle = 0;
    int textAngle = 20;
    int outlineThickness = 10;
    QString text;
    LogFontW font = NewElementFont();
};

// "艺术字向导" (15209): inserts and edits a word art.
class CLabelArtWizard : public ElementDialog {
public:
    explicit CLabelArtWizard(const WordArtDialogValues& values = {}, QWidget* parent = nullptr);
    const WordArtDialogValues& Values() const { return values_; }
    std::optional<WordArtDialogValues> Run() { return RunFor(values_); }

protected:
    bool OnOK() override;

private:
    void PickStyle();
    void ShowStyle();

    WordArtDialogValues values_;
    QLineEdit* text_;
    QCheckBox* notPrinted_;
    QCheckBox* hollow_;
    FontGroup* font_;
    CColorButton* color_;
    QSpinBox* angle_;
    QLineEdit* styleName_;
    LengthField thickness_;
    RotationGroup* rotation_;
};

} // namespace vantrix
