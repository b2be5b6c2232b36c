/*
 * Lists the data-field names, sorted, in a single-selection list and returns the chosen one. The
 * caller's current text preselects a matching entry, and OK is refused while nothing is selected.
 */
#include "canvas/dialogs/DataItemDlg.h"

#include "canvas/UserPrompt.h"

#include <QCollator>
#include <QListWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace vantrix {

QStringList SortedFieldNames(const QStringList& names) {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QStringList sorted = names;
    // stable_sort keeps names the collator ranks equal, such as ones that differ only in case, in
    // their given order.
    std::stable_sort(sorted.begin(), sorted.end(), [&collator](const QString& a, const QString& b) {
        return collator.compare(a, b) < 0;
    });
    return sorted;
}

CDataItemDlg::CDataItemDlg(const QStringList& names, const QString& current, QWidget* parent)
    : ElementDialog("14041", QStringLiteral("数据源列表"), parent), picked_(current) {
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("13007"));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list_->addItems(SortedFieldNames(names));
    list_->setMinimumSize(220, 200);
    Body()->addWidget(list_);
    if (!current.isEmpty()) {
        // MatchFixedString without MatchCaseSensitive compares the whole text ignoring case. The
        // first match is selected, and no match leaves nothing selected.
        const auto found = list_->findItems(current, Qt::MatchFixedString);
        if (!found.isEmpty())
            list_->setCurrentItem(found.front());
    }
}

bool CDataItemDlg::OnOK() {
    const auto selected = list_->selectedItems();
    if (selected.isEmpty()) {
        // Returning false refuses the OK, and picked_ keeps its earlier value.
        Prompt().Message(QStringLiteral("请选择一个设备！"));
        return false;
    }
    picked_ = selected.front()->text();
    return true;
}

} // namespace vantrix
