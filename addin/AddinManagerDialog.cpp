/*
 * Shows the add-in manager as a dialog over an AddinManagerModel that it owns. The first tab lists
 * the model's rows, each with a picture, title, description and an install or remove button that
 * calls PressButton. The second tab is a fixed notice. The model's Changed signal arrives queued
 * at ShowState. ShowState rebuilds the list through ShowRows when the row count changed; otherwise
 * it updates the button texts, enabled states and footer, finding the buttons again by their
 * object names. Closing goes through reject, which asks the model to cancel first.
 */
#include "addin/AddinManagerDialog.h"

#include "addin/AddinArt.h"

#include <QApplication>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vantrix {

namespace {

QLabel* PictureLabel(int id, int pictureSize, int boxSize, QWidget* parent) {
    // The picture is centred in a larger fixed square: a 48-pixel picture in a 64-pixel box keeps
    // 8 pixels of margin on each side. An id without a picture leaves the box empty.
    auto* label = new QLabel(parent);
    label->setPixmap(QPixmap::fromImage(AddinPicture(id, pictureSize)));
    label->setFixedSize(boxSize, boxSize);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

AddinManagerDialog::AddinManagerDialog(const QString& designerPath, QWidget* parent)
    : QDialog(parent), model_(designerPath) {
    setObjectName(QStringLiteral("327"));
    setWindowTitle(QStringLiteral("插件管理"));

    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));

    auto* system = new QWidget(tabs);
    system->setObjectName(QStringLiteral("tabSystemContainer"));
    auto* scroll = new QScrollArea(system);
    scroll->setObjectName(QStringLiteral("tdAddinList"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    list_ = new QWidget(scroll);
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(list_);
    auto* separator = new QFrame(system);
    separator->setFrameShape(QFrame::HLine);
    separator->setStyleSheet(QStringLiteral("color: #EBEBEB;"));
    footer_ = new QLabel(system);
    footer_->setObjectName(QStringLiteral("footer"));
    footer_->setMinimumHeight(38);
    footer_->setContentsMargins(20, 0, 0, 0);
    auto* systemLayout = new QVBoxLayout(system);
    systemLayout->addWidget(scroll, 1);
    systemLayout->addWidget(separator);
    systemLayout->addWidget(footer_);
    tabs->addTab(system, QStringLiteral("预置插件"));

    auto* rfid = new QWidget(tabs);
    rfid->setObjectName(QStringLiteral("tabRFIDContainer"));
    auto* rfidLayout = new QVBoxLayout(rfid);
    rfidLayout->addStretch(1);
    auto* rfidPicture = new QLabel(rfid);
    rfidPicture->setPixmap(QPixmap::fromImage(AddinPicture(3081, 108)));
    rfidPicture->setAlignment(Qt::AlignCenter);
    rfidLayout->addWidget(rfidPicture);
    auto* notice = new QLabel(QStringLiteral("RFID插件需针对具体的RFID打印机型号定制开发，\n"
                                             "如有需要，请与我们联系。"),
                              rfid);
    notice->setAlignment(Qt::AlignCenter);
    rfidLayout->addWidget(notice);
    rfidLayout->addStretch(1);
    tabs->addTab(rfid, QStringLiteral("RFID插件"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    resize(747, 548);

    // Queued: a change may come from inside a button's click, and the list is rebuilt.
    connect(&model_, &AddinManagerModel::Changed, this, &AddinManagerDialog::ShowState,
            Qt::QueuedConnection);
    // Refresh may already start a listing. Its Changed signal is queued, so it reaches ShowState
    // only after this constructor, while ShowRows draws the rows at once.
    model_.Refresh();
    ShowRows();
}

void AddinManagerDialog::reject() {
    // Cancel refuses while an install or removal runs; the dialog then stays open and the footer
    // shows the running work.
    if (!model_.Cancel()) {
        QApplication::beep();
        ShowState();
        return;
    }
    QDialog::reject();
}

void AddinManagerDialog::ShowState() {
    // A different row count means different widgets, so the list is rebuilt instead of updated.
    if (model_.Rows().size() != shownRows_) {
        ShowRows();
        return;
    }
    for (size_t i = 0; i < shownRows_; ++i) {
        // This lookup relies on the names given in ShowRows, where i is the row's index in the
        // model.
        if (auto* button = list_->findChild<QPushButton*>(QStringLiteral("btnAction%1").arg(i))) {
            button->setText(model_.ButtonText(i));
            button->setEnabled(model_.ButtonEnabled());
        }
    }
    footer_->setText(model_.StatusText());
}

void AddinManagerDialog::ShowRows() {
    // Every item is removed, including the trailing stretch. A spacer item has no widget, and
    // deleting a null pointer does nothing.
    while (QLayoutItem* item = listLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto& rows = model_.Rows();
    shownRows_ = rows.size();
    if (rows.empty()) {
        auto* empty = new QWidget(list_);
        auto* emptyLayout = new QVBoxLayout(empty);
        emptyLayout->addStretch(1);
        emptyLayout->addWidget(PictureLabel(3079, 48, 64, empty), 0, Qt::AlignHCenter);
        auto* text = new QLabel(model_.FooterText(), empty);
        text->setObjectName(QStringLiteral("emptyText"));
        text->setAlignment(Qt::AlignCenter);
        emptyLayout->addWidget(text);
        emptyLayout->addStretch(1);
        listLayout_->addWidget(empty, 1);
        // With no rows, the centred text shows the same footer text, so the footer itself is
        // hidden.
        footer_->hide();
        return;
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        auto* rowWidget = new QWidget(list_);
        auto* rowLayout = new QHBoxLayout(rowWidget);
        rowLayout->addWidget(PictureLabel(rows[i].icon, 48, 64, rowWidget), 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        auto* title = new QLabel(rows[i].title, rowWidget);
        title->setObjectName(QStringLiteral("tdTitle"));
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        title->setMinimumHeight(20);
        auto* description = new QLabel(rows[i].description, rowWidget);
        description->setObjectName(QStringLiteral("tdDesc"));
        description->setWordWrap(true);
        description->setStyleSheet(QStringLiteral("color: #666666;"));
        texts->addWidget(title);
        texts->addWidget(description);
        texts->addStretch(1);
        rowLayout->addLayout(texts, 1);
        auto* button = new QPushButton(model_.ButtonText(i), rowWidget);
        button->setObjectName(QStringLiteral("btnAction%1").arg(i));
        button->setFixedSize(80, 32);
        auto* buttonBox = new QWidget(rowWidget);
        buttonBox->setFixedWidth(120);
        auto* buttonLayout = new QVBoxLayout(buttonBox);
        buttonLayout->addWidget(button, 0, Qt::AlignCenter);
        rowLayout->addWidget(buttonBox);
        button->setEnabled(model_.ButtonEnabled());
        // The lambda captures the row index, not the row, and each rebuild replaces the buttons
        // with new ones.
        connect(button, &QPushButton::clicked, this, [this, i] { model_.PressButton(i); });
        listLayout_->addWidget(rowWidget);
    }
    // The stretch keeps the rows at the top of the scroll area.
    listLayout_->addStretch(1);
    footer_->setText(model_.StatusText());
    footer_->show();
}

} // namespace vantrix
