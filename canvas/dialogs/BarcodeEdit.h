#pragma once

#include <QPlainTextEdit>
#include <QString>

namespace vantrix {

// The content edit of the barcode wizard: typed characters that the symbology cannot take at
// the current length are dropped; pasted text is not filtered by the symbology. No control
// character or line break gets in, typed or pasted: Enter goes to the dialog.
class CBarcodeEdit : public QPlainTextEdit {
public:
    explicit CBarcodeEdit(QWidget* parent = nullptr);

    QString Symbology() const { return symbology_; }
    // Stores the name and empties a text the symbology refuses.
    void SetSymbology(const QString& symbology);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // The typed characters the filter lets through, in order.
    QString Filter(const QString& typed) const;

    QString symbology_;
};

} // namespace vantrix
