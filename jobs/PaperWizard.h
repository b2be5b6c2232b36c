#pragma once

#include "model/DPaper.h"
#include "print/PrinterCatalog.h"

#include <QComboBox>
#include <QDialog>
#include <QString>
#include <array>
#include <functional>
#include <optional>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace vantrix {

class CColorButton;
class CFloatEdit;

// ---- The paper dialog's rules, without widgets ----

// Largest length a millimetre box holds: 1000.00 mm in hundredths.
inline constexpr int kPaperBoxMaximum = 100000;

// Width and length in whole millimetres of a paper-size code (DMPAPER); nothing for a code
// the table does not hold.
std::optional<std::pair<int, int>> PaperSizeOfCode(int code);

// The DPI a printer's defaults give: print quality when flagged, else Y resolution when
// flagged, else a positive print quality, else a positive Y resolution, else nothing.
std::optional<int> ResolutionOfDeviceMode(const DeviceModeInfo& dm);

// Width and height in hundredths of a millimetre: width and length when both are flagged,
// else the paper-size code's size when flagged and known, else nothing.
std::optional<std::pair<int, int>> PaperSizeOfDeviceMode(const DeviceModeInfo& dm);

// The text a millimetre box shows for a held value: "%d.%02d", or empty outside 0..100000.
QString PaperBoxText(int hundredths);

// The fields of the paper that the OK check looks at, with the texts refused.
struct PaperCheck {
    enum class Field { None, Width, Height, Dpi, Rows, Columns, Radius };
    Field field = Field::None;
    QString message;
};
// Width or height of 0, DPI, rows or columns below 1, a radius over half the width or height;
// `field` names the first box that is wrong.
PaperCheck CheckPaper(const DPaper& paper);

// ---- The printer choice ----

class DbWaitLine;

// "请选择打印机": lists the installed printers once shown and reads the chosen one's defaults
// on 确定, each behind the dialog's wait line.
class CDevModeDlg : public QDialog {
public:
    explicit CDevModeDlg(QWidget* parent = nullptr);
    // The chosen printer's defaults after Accepted.
    const DeviceModeInfo& deviceMode() const { return deviceMode_; }
    // Whether the list has been asked for and the answer is in.
    bool Listed() const { return listed_; }
    QString ListNote() const;
    DbWaitLine* waitLine() const { return wait_; }
    void FillList();
    void accept() override;
    void reject() override;

private:
    QComboBox* printers_;
    QLabel* note_;
    DbWaitLine* wait_;
    DeviceModeInfo deviceMode_;
    bool listed_ = false;
};

// ---- The paper dialog ----

class CPaperWizard : public QDialog {
public:
    // A new label: 65.00 x 45.00 mm at 203 DPI, a new label id. `useSwitch` has no effect.
    explicit CPaperWizard(int useSwitch, QWidget* parent = nullptr);
    // A copy of an existing label's paper.
    CPaperWizard(int useSwitch, const DPaper& paper, QWidget* parent = nullptr);
    ~CPaperWizard() override;

    // The caller reads the copy after Accepted.
    DPaper paper;

    // How "导入打印机参数" asks for a printer: by default CDevModeDlg; false = cancelled.
    using PrinterChooser = std::function<bool(QWidget* parent, DeviceModeInfo& out)>;
    void SetPrinterChooser(PrinterChooser chooser) { chooser_ = std::move(chooser); }

    // Takes resolution and size from a printer's defaults into the boxes.
    void ImportDeviceMode(const DeviceModeInfo& dm);
    void ImportFromPrinter();
    void accept() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    enum Box {
        kWidth,
        kHeight,
        kColumnGap,
        kRowGap,
        kLeft,
        kRight,
        kRadius,
        kTop,
        kBottom,
        kHorizontalOffset,
        kVerticalOffset,
        kBoxCount
    };
    void Build();
    void Load();
    int32_t GetField(Box box) const;
    void SetField(Box box, int32_t value);

    std::array<CFloatEdit*, kBoxCount> boxes_{};
    // Whether the box could show the paper's value; a box that could not keeps it on OK
    // unless something was typed.
    std::array<bool, kBoxCount> shown_{};
    std::array<int32_t, kBoxCount> hidden_{};
    QLineEdit* rows_ = nullptr;
    QLineEdit* columns_ = nullptr;
    QLineEdit* dpi_ = nullptr;
    CColorButton* color_ = nullptr;
    QComboBox* language_ = nullptr;
    QButtonGroup* patterns_ = nullptr;
    PrinterChooser chooser_;
};

} // namespace vantrix
