/*
 * Shows a stored text in a read-only edit box that wraps at its own width and fills the dialog.
 * SetText only keeps the text; exec() copies it into the edit just before the dialog runs.
 */
#include "data/DataSourceFormat.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace vantrix {

CDataSourceFormat::CDataSourceFormat(QWidget* parent)
    : QDialog(parent), edit_(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("13425"));
    setWindowTitle(QStringLiteral("数据源格式"));
    edit_->setObjectName(QStringLiteral("13278"));
    edit_->setReadOnly(true);
    edit_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(edit_);
    resize(474, 294);
}

void CDataSourceFormat::OnInitDialog() {
    // Replaces whatever the edit held, so each exec() shows the text from the latest SetText.
    edit_->setPlainText(text_);
}

int CDataSourceFormat::exec() {
    OnInitDialog();
    return QDialog::exec();
}

} // namespace vantrix
