#pragma once

#include <QDialog>
#include <QString>

class QLabel;

namespace vantrix {

// The program's product version: four parts; false when the build names no version.
bool GetModuleVersion(int& a, unsigned& b, unsigned& c, int& d);
// "Lumetta标准版 V%d.%d.%d Build %d", or empty when the version is not known.
QString AboutVersionText();

// The about box: a frameless 502 x 350 dialog centred on the primary screen, dragged by its
// title row. Controls are named after the page's element ids.
class CAboutDlg : public QDialog {
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    const QString& VersionText() const { return version_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString version_;
    QWidget* titleRow_;
};

} // namespace vantrix
