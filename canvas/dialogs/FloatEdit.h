#pragma once

#include <QLineEdit>
#include <QString>
#include <QWidget>

class QToolButton;

namespace vantrix {

// "%d.%02d"-style text of a held value: held / scale, then held % scale with as many
// digits as the scale has zeros beyond one (two for 100).
QString FormatScaled(int held, int scale);

// The leading decimal number of `text` (leading white space skipped, conversion stops at
// the first character that does not fit; no number gives 0) times `scale`, rounded half away
// from zero and saturated to the int range. Independent of the process locale.
int ParseScaled(const QString& text, int scale);

// An edit box showing a non-negative decimal number while the program holds it as a whole
// number of `scale`ths. Typed keys are filtered (digits and one point); pasted text is not.
class CFloatEdit : public QLineEdit {
public:
    explicit CFloatEdit(QWidget* parent = nullptr, int scale = 100, int step = 10, int minimum = 0,
                        int maximum = 100000);

    int GetScale() const { return scale_; }
    void SetScale(int scale);
    int GetStep() const { return step_; }
    void SetStep(int step) { step_ = step; }
    void GetRange(int& minimum, int& maximum) const;
    void SetRange(int minimum, int maximum);
    // Moves by whole steps, clamped to the range; returns SetValue's answer.
    bool StepBy(int steps);
    // False, text untouched, when held lies outside the range.
    bool SetValue(int held);
    int GetValue() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int scale_;
    int step_;
    int minimum_;
    int maximum_;
};

// The up and down arrows beside a CFloatEdit: each click (repeating while held) steps the
// edit by one. The arrows are children named "up" and "down".
class CFloatStepper : public QWidget {
public:
    CFloatStepper(CFloatEdit* edit, QWidget* parent = nullptr);
    QToolButton* Up() const { return up_; }
    QToolButton* Down() const { return down_; }

private:
    QToolButton* up_;
    QToolButton* down_;
};

} // namespace vantrix
