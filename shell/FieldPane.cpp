/*
 * Shows a label's data-bound fields in a dockable pane. FieldPaneModel copies a DataBindingList
 * into rows that each carry a picture index, and builds a sample JSON record from the field names.
 * CDataSourceWnd owns the model, fills a tree widget from its rows, passes a double-clicked row's
 * element id to the frame's callback, and shows the sample record in a dialog. The bindings are a
 * borrowed pointer and the rows are copies, so RefreshFieldList must run after each change.
 */
#include "shell/FieldPane.h"

#include "data/DataSourceFormat.h"
#include "model/JsonWriter.h"
#include "resources/ArtResources.h"

#include <QAction>
#include <QBitmap>
#include <QHeaderView>
#include <QImage>
#include <QPixmap>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <json/value.h>

namespace vantrix {

void FieldPaneModel::Refresh(const DataBindingList& items) {
    rows_.clear();
    for (const DataBindingItem& item : items) {
        FieldPaneRow row;
        row.elementId = item.elementId;
        row.kind = item.kind;
        // For example, kind 1 without a keyword gives picture 0, and kind 2 with a keyword gives
        // 5. Kind 0 gives -1, which RefreshFieldList shows without an icon.
        row.picture = item.kind - 1 + (item.keyword ? 4 : 0);
        row.fieldName = item.fieldName;
        rows_.push_back(row);
    }
}

QString FieldPaneModel::SampleDataText() const {
    Json::Value record(Json::objectValue);
    // `number` counts rows, not distinct names. A repeated name overwrites its member, so the rows
    // a, b, a give a 3 and b 2.
    int number = 1;
    for (const FieldPaneRow& row : rows_) {
        const QByteArray name = row.fieldName.toUtf8();
        record[std::string(name.constData(), name.size())] =
            QStringLiteral("示例数据 %1").arg(number++).toStdString();
    }
    return QString::fromStdString(WriteStyledJson(record));
}

std::vector<QIcon> LoadPictureStrip(unsigned bitmapId, int cellWidth, QRgb transparent) {
    std::vector<QIcon> icons;
    QImage strip(BitmapResourcePath(bitmapId));
    // A missing image or a non-positive cell width gives no icons.
    if (strip.isNull() || cellWidth <= 0)
        return icons;
    // The conversion makes each scan line hold 32-bit QRgb values, which the loop below relies on.
    strip = strip.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < strip.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(strip.scanLine(y));
        for (int x = 0; x < strip.width(); ++x)
            if ((line[x] & 0xFFFFFF) == (transparent & 0xFFFFFF))
                line[x] = 0;
    }
    // Cells are cut left to right, and a trailing strip narrower than one cell is dropped; for
    // example, 256 pixels at 32 each give 8 icons.
    for (int x = 0; x + cellWidth <= strip.width(); x += cellWidth)
        icons.emplace_back(QPixmap::fromImage(strip.copy(x, 0, cellWidth, strip.height())));
    return icons;
}

CDataSourceWnd::CDataSourceWnd(const DataBindingList* bindings, QWidget* parent)
    : QDockWidget(QStringLiteral("数据件"), parent), bindings_(bindings) {
    setObjectName(QStringLiteral("152"));
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    toolBar_ = new QToolBar(body);
    toolBar_->setObjectName(QStringLiteral("171"));
    toolBar_->setMovable(false);
    toolBar_->setIconSize(QSize(16, 16));
    QAction* sample =
        toolBar_->addAction(QIcon(BitmapResourcePath(171)), QStringLiteral("数据源格式"), this,
                            [this] { OnSampleData(); });
    sample->setObjectName(QStringLiteral("138"));
    layout->addWidget(toolBar_);

    list_ = new QTreeWidget(body);
    list_->setObjectName(QStringLiteral("191"));
    list_->setColumnCount(2);
    list_->setHeaderLabels({QStringLiteral("#"), QStringLiteral("数据源")});
    list_->setHeaderHidden(true);
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setIconSize(QSize(kPictureWidth, 16));
    list_->setColumnWidth(0, 40);
    list_->setColumnWidth(1, 160);
    // A styled item loses the style's own selection look: the selected row is given the
    // selection colours, or its text would be drawn in the highlight colour on white.
    list_->setStyleSheet(
        QStringLiteral("QTreeWidget::item { border-bottom: 1px solid #d8d8d8; }"
                       "QTreeWidget::item:selected { background: palette(highlight);"
                       " color: palette(highlighted-text); }"));
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { OnFieldDblClk(); });
    layout->addWidget(list_);
    setWidget(body);
    // Focus given to the pane goes to the list.
    setFocusProxy(list_);

    // The pictures must be loaded before RefreshFieldList, which looks up row.picture in them.
    pictures_ = LoadPictureStrip(428, kPictureWidth, qRgb(255, 0, 0));
    RefreshFieldList();
}

void CDataSourceWnd::RefreshFieldList() {
    // Updates are held while the rows are rebuilt, so the list is repainted once rather than once
    // per item.
    list_->setUpdatesEnabled(false);
    list_->clear();
    // A null bindings pointer gives an empty list.
    model_.Refresh(bindings_ ? *bindings_ : DataBindingList{});
    for (const FieldPaneRow& row : model_.Rows()) {
        auto* item = new QTreeWidgetItem(list_);
        if (row.picture >= 0 && static_cast<size_t>(row.picture) < pictures_.size())
            item->setIcon(0, pictures_[row.picture]);
        // The kind and picture are stored in the item's data roles next to the visible text.
        item->setData(0, Qt::UserRole, row.kind);
        item->setData(0, Qt::UserRole + 1, row.picture);
        item->setTextAlignment(0, Qt::AlignCenter);
        item->setText(1, row.fieldName);
    }
    list_->setUpdatesEnabled(true);
}

void CDataSourceWnd::OnSampleData() {
    CDataSourceFormat dialog(this);
    dialog.SetText(model_.SampleDataText());
    dialog.exec();
}

void CDataSourceWnd::OnFieldDblClk() {
    // List rows are added in model order, so the row index also indexes the model. With no current
    // item the index is -1, and a missing callback returns as well.
    const int row = list_->indexOfTopLevelItem(list_->currentItem());
    if (row < 0 || static_cast<size_t>(row) >= model_.Rows().size() || !selectElement_)
        return;
    selectElement_(model_.Rows()[row].elementId);
}

} // namespace vantrix
