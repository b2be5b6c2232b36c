#pragma once

#include <QPainterPath>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;

namespace vantrix {

// A balloon tip pointing at a control of an open dialog. It stays up until the user presses a
// key or a mouse button, the control goes away or another balloon takes its place; moving the
// dialog takes the balloon along. (QToolTip is no use here: it hides itself at the focus
// change that follows every refusal.)
class BalloonTip : public QWidget {
public:
    enum class Icon { None, Information, Warning, Error };

    // Shows the balloon under `anchor` (when it is on the screen), replacing any balloon
    // already up. Texts are plain.
    static void Show(QWidget* anchor, const QString& text, const QString& title = {},
                     Icon icon = Icon::None);
    static void HideCurrent();
    // The balloon on the screen, or null.
    static BalloonTip* Current();

    QString Text() const;
    QString Title() const;
    QWidget* Anchor() const { return anchor_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    BalloonTip(QWidget* anchor, const QString& text, const QString& title, Icon icon);
    // Places the balloon at its control; returns where it is on the screen.
    QRect place();
    QPainterPath Outline() const;
    void watchInput();

    QPointer<QWidget> anchor_;
    QPointer<QWidget> anchorWindow_;
    QLabel* title_ = nullptr;
    QLabel* text_ = nullptr;
    bool pointsUp_ = true; // the tail at the top edge, the balloon below the control
    int tailX_ = 0;
};

} // namespace vantrix
