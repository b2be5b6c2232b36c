#pragma once

#include <QDialog>
#include <QImage>

namespace vantrix {

// The start-up picture: a caption-less centred pop-up with the product line drawn into the
// picture; it closes itself after three seconds.
class CWelcomeDlg : public QDialog {
public:
    static constexpr int kCloseAfterMs = 3000;

    explicit CWelcomeDlg(QWidget* parent = nullptr);
    const QImage& Picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
};

// "Lumetta标准版  V%d.%d.%d Build %d", or "Lumetta" without a version.
QString WelcomeProductLine();

} // namespace vantrix
