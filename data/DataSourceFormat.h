#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;

namespace vantrix {

// Dialog 13425 "数据源格式": shows a text (the open label's sample print data) in a read-only,
// wrapping edit (13278) without buttons; the close box and Escape close it.
class CDataSourceFormat : public QDialog {
public:
    explicit CDataSourceFormat(QWidget* parent = nullptr);

    void SetText(const QString& text) { text_ = text; }
    const QString& Text() const { return text_; }
    // Puts the text into the edit; exec() calls it.
    void OnInitDialog();
    int exec() override;

private:
    QString text_;
    QPlainTextEdit* edit_;
};

} // namespace vantrix
