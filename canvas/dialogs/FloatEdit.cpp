/*
 * Edits lengths and other decimal values as whole numbers of scale-ths. FormatScaled turns a held
 * integer into text and ParseScaled turns text back, so the edit stores no number of its own:
 * GetValue re-parses the current text each time. SetValue and StepBy keep the value inside the
 * edit's range, and keyPressEvent limits what can be typed. CFloatStepper connects its two arrow
 * buttons to StepBy on one edit.
 */
#include "canvas/dialogs/FloatEdit.h"

#include "barcode/Rounding.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <charconv>
#include <climits>
#include <cmath>

namespace vantrix {

QString FormatScaled(int held, int scale) {
    int digits = 0;
    // The loop counts one digit per factor of ten: scale 100 gives 2, 1000 gives 3, and 1 gives 0.
    // For example, held 1234 with scale 100 gives "12.34", and held 5 gives "0.05".
    for (int s = scale; s >= 10; s /= 10)
        ++digits;
    if (digits == 0)
        return QString::number(held / scale);
    // Truncating division and remainder, as the C expression does.
    return QStringLiteral("%1.%2").arg(held / scale).arg(held % scale, digits, 10, QChar('0'));
}

int ParseScaled(const QString& text, int scale) {
    const QByteArray bytes = text.toLatin1();
    const char* p = bytes.constData();
    const char* end = p + bytes.size();
    while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
        ++p;
    // std::from_chars does not accept a leading '+', so it is skipped here. It is not skipped
    // before a '-', so "+-1" still fails to parse and gives 0.
    if (p < end && *p == '+' && p + 1 < end && *(p + 1) != '-')
        ++p;
    double value = 0;
    auto [stop, ec] = std::from_chars(p, end, value, std::chars_format::general);
    // An out-of-range result becomes an infinity with the text's sign. The clamps below turn it
    // into INT_MAX or INT_MIN.
    if (ec == std::errc::result_out_of_range)
        value = (p < end && *p == '-') ? -HUGE_VAL : HUGE_VAL;
    else if (ec != std::errc() || std::isnan(value))
        return 0;
    const double x = value * scale;
    // Halves round away from zero. With scale 100, "0.125" gives 12.5 and then 13, and "-0.125"
    // gives -13.
    const double rounded = x > 0 ? std::floor(x + 0.5) : std::ceil(x - 0.5);
    // The comparisons are done in double, so infinities and huge values saturate before the cast
    // to int.
    if (rounded >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (rounded <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(rounded);
}

CFloatEdit::CFloatEdit(QWidget* parent, int scale, int step, int minimum, int maximum)
    : QLineEdit(parent), scale_(scale > 0 ? scale : 100), step_(step), minimum_(minimum),
      maximum_(maximum) {}

void CFloatEdit::SetScale(int scale) {
    if (scale > 0)
        scale_ = scale;
}

void CFloatEdit::GetRange(int& minimum, int& maximum) const {
    minimum = minimum_;
    maximum = maximum_;
}

void CFloatEdit::SetRange(int minimum, int maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
}

bool CFloatEdit::StepBy(int steps) {
    // The arithmetic is done in 64 bits so that steps * step cannot overflow before clamping. For
    // example, 995 + 1 * 10 with maximum 1000 gives 1000, which shows as "10.00".
    int64_t v = static_cast<int64_t>(GetValue()) + static_cast<int64_t>(steps) * step_;
    if (v > maximum_)
        v = maximum_;
    else if (v < minimum_)
        v = minimum_;
    return SetValue(static_cast<int>(v));
}

bool CFloatEdit::SetValue(int held) {
    // The range is checked before the text is touched, so a refused value leaves the old text
    // showing.
    if (held < minimum_ || held > maximum_)
        return false;
    setText(FormatScaled(held, scale_));
    return true;
}

int CFloatEdit::GetValue() const {
    return ParseScaled(text(), scale_);
}

void CFloatEdit::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    // Control characters such as Backspace and Enter, and any key with Ctrl, Alt or Meta held, go
    // to QLineEdit unfiltered. This keeps editing keys and shortcuts working.
    if (typed.isEmpty() || typed.at(0).unicode() < 32 ||
        (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QChar c = typed.at(0);
    const bool accepted =
        (c >= QChar('0') && c <= QChar('9')) || (c == QChar('.') && !text().contains('.'));
    if (accepted)
        QLineEdit::keyPressEvent(event);
    else
        event->accept();
}

CFloatStepper::CFloatStepper(CFloatEdit* edit, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto makeArrow = [&](Qt::ArrowType arrow, const char* name, int steps) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(name));
        button->setArrowType(arrow);
        button->setAutoRepeat(true);
        button->setFixedSize(16, 11);
        // The arrows take no focus, so the edit keeps the caret and the keyboard while they are
        // clicked.
        button->setFocusPolicy(Qt::NoFocus);
        // The edit is the context object, so the connection ends with the edit.
        QObject::connect(button, &QToolButton::clicked, edit,
                         [edit, steps] { edit->StepBy(steps); });
        layout->addWidget(button);
        return button;
    };
    up_ = makeArrow(Qt::UpArrow, "up", 1);
    down_ = makeArrow(Qt::DownArrow, "down", -1);
}

} // namespace vantrix
