// The properties pane: element chooser, toolbar and grid; edits go to the canvas.
#include "shell/PropertiesPane.h"

#include "canvas/PictureFile.h"
#include "canvas/UIBaseCanvas.h"
#include "canvas/UserPrompt.h"
#include "model/DImage.h"
#include "model/DPaper.h"
#include "shell/PropertyGrid.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QPainter>
#include <QToolBar>
#include <QVBoxLayout>

namespace vantrix {

namespace {

// The three 16 x 15 pictures of toolbar 184: categories, A to Z, a property page.
QIcon ToolbarPicture(int which) {
    // The pictures are drawn in code at the 16 x 15 icon size the toolbar is set to. 0 gives two
    // blue squares with lines beside them, 1 gives "A" over "Z" with a down arrow, and any other
    // value gives a white page with three lines.
    QPixmap pixmap(16, 15);
    pixmap.fill(Qt::transparent);
    QPainter g(&pixmap);
    g.setPen(QColor(0x30, 0x30, 0x30));
    if (which == 0) {
        for (int y : {2, 8}) {
            g.fillRect(1, y, 4, 4, QColor(0x30, 0x60, 0xC0));
            g.drawLine(7, y + 1, 14, y + 1);
            g.drawLine(7, y + 3, 12, y + 3);
        }
    } else if (which == 1) {
        QFont font = g.font();
        font.setPixelSize(7);
        font.setBold(true);
        g.setFont(font);
        g.drawText(QRect(0, 0, 9, 7), Qt::AlignCenter, QStringLiteral("A"));
        g.drawText(QRect(0, 7, 9, 8), Qt::AlignCenter, QStringLiteral("Z"));
        g.drawLine(12, 1, 12, 13);
        g.drawLine(10, 11, 12, 13);
        g.drawLine(14, 11, 12, 13);
    } else {
        g.fillRect(2, 1, 12, 13, Qt::white);
        g.drawRect(2, 1, 11, 12);
        for (int y : {4, 7, 10})
            g.drawLine(4, y, 11, y);
    }
    return QIcon(pixmap);
}

} // namespace

PropertiesPane::PropertiesPane(QWidget* parent)
    : QWidget(parent), chooser_(new QComboBox(this)), toolbar_(new QToolBar(this)),
      grid_(new PropertyGrid(this)) {
    chooser_->setObjectName(QStringLiteral("192"));
    chooser_->setMaxVisibleItems(12);
    chooser_->installEventFilter(this);
    toolbar_->setObjectName(QStringLiteral("184"));
    toolbar_->setIconSize(QSize(16, 15));
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);
    QAction* expand = toolbar_->addAction(ToolbarPicture(0), QStringLiteral("展开"));
    expand->setObjectName(QStringLiteral("156"));
    alphabetical_ = toolbar_->addAction(ToolbarPicture(1), QStringLiteral("按字母排序"));
    alphabetical_->setObjectName(QStringLiteral("153"));
    alphabetical_->setCheckable(true);
    QAction* pages = toolbar_->addAction(ToolbarPicture(2), QStringLiteral("属性页"));
    pages->setObjectName(QStringLiteral("154"));
    grid_->setObjectName(QStringLiteral("193"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(chooser_);
    layout->addWidget(toolbar_);
    layout->addWidget(grid_, 1);
    setFocusProxy(grid_);

    connect(expand, &QAction::triggered, grid_, &PropertyGrid::ExpandAll);
    connect(alphabetical_, &QAction::toggled, grid_, &PropertyGrid::SetAlphabetical);
    // FillElementChooser and ShowNothing change the index while they refill the chooser. Without
    // the `filling_` guard, each refill would call selectElementById and select an element while a
    // page is being shown.
    connect(chooser_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!filling_)
            OnElementChosen(index);
    });
    connect(grid_, &PropertyGrid::propertyChanged, this, &PropertiesPane::OnPropertyChanged);
}

PropertiesPane::~PropertiesPane() = default;

// Row 0 is always the paper, with data 0, and each element row holds its id as data. For elements
// 3 and 7 with current pointing at element 7, the rows are paper, 3, 7 and row 2 is selected. A
// paper pointer or an unknown pointer leaves row 0 selected.
void PropertiesPane::FillElementChooser(ElementMap& elements, const void* current) {
    filling_ = true;
    chooser_->setUpdatesEnabled(false);
    chooser_->clear();
    chooser_->addItem(QStringLiteral("纸张"), 0);
    int selected = 0;
    for (const auto& [id, element] : elements) {
        chooser_->addItem(QStringLiteral("%1 %2").arg(element->GetTypeName()).arg(id), id);
        if (element.get() == current)
            selected = chooser_->count() - 1;
    }
    chooser_->setCurrentIndex(selected);
    chooser_->setUpdatesEnabled(true);
    filling_ = false;
}

void PropertiesPane::ShowPaperPage(ElementMap& elements, DPaper* paper) {
    // The chooser is refilled even for a null paper, but the grid then keeps its old page.
    FillElementChooser(elements, paper);
    if (!paper)
        return;
    // An id of 0 marks the paper page for RebuildFromCanvas.
    shownId_ = 0;
    grid_->SetPage(BuildPaperPage(*paper));
}

void PropertiesPane::ShowElementPage(ElementMap& elements, DElement* element) {
    FillElementChooser(elements, element);
    if (!element)
        return;
    auto page = BuildElementPage(*element);
    // When no page can be built, the grid and `shownId_` keep whatever was shown before.
    if (!page)
        return;
    shownId_ = element->GetId();
    grid_->SetPage(std::move(*page));
}

// Shows the last element again if the canvas still has it; otherwise, for example after that
// element was deleted, it falls back to the paper.
void PropertiesPane::RebuildFromCanvas(UIBaseCanvas& canvas) {
    const auto it = canvas.elements.find(shownId_);
    if (shownId_ != 0 && it != canvas.elements.end())
        ShowElementPage(canvas.elements, it->second.get());
    else
        ShowPaperPage(canvas.elements, &canvas.paper);
}

void PropertiesPane::ShowNothing() {
    filling_ = true;
    chooser_->clear();
    filling_ = false;
    shownId_ = 0;
    grid_->Clear();
}

void PropertiesPane::OnElementChosen(int index) {
    // clear() reports index -1, which is ignored here, as is any call while the host has no active
    // canvas.
    if (index < 0 || index >= chooser_->count() || !host_.activeCanvas || !host_.activeCanvas())
        return;
    if (host_.selectElementById)
        host_.selectElementById(chooser_->itemData(index).toInt());
}

bool PropertiesPane::ApplyPicture(UIBaseCanvas& canvas, int elementId, const QString& path) {
    const auto it = canvas.elements.find(elementId);
    if (it == canvas.elements.end() || it->second->GetKind() != ElementKind::Image)
        return false;
    // LoadPicture is given the prompt so that it can report a file it cannot read, and a null
    // result changes nothing.
    auto picture = LoadPicture(path, Prompt());
    if (!picture)
        return false;
    canvas.pictureList.push_back(picture);
    // The static_cast matches the Image kind checked above.
    static_cast<DImage&>(*it->second).picture = picture;
    canvas.PushUndo(3);
    canvas.Invalidate();
    return true;
}

void PropertiesPane::OnPropertyChanged(const QString& name, const QVariant& value, int data) {
    if (!value.isValid() || !host_.activeCanvas)
        return;
    UIBaseCanvas* canvas = host_.activeCanvas();
    if (!canvas)
        return;
    const PropertyRow* row = grid_->Page().Find(name);
    // When the grid has no row for the name, the grid's name goes to the canvas as it is.
    const QString key = row ? row->CanvasName() : name;
    bool applied = false;
    if (row && row->kind == PropertyKind::Font) {
        const QByteArray bytes = value.toByteArray();
        // A font value of any other length leaves `applied` false, so the grid is rebuilt from the
        // canvas.
        if (bytes.size() == 92) {
            const LogFontW font =
                LogFontW::fromBytes(reinterpret_cast<const uint8_t*>(bytes.constData()));
            // `data` is handed over as the element id, as ApplyPicture's parameter shows.
            applied = canvas->ApplyFontProperty(data, key, &font);
        }
    } else if (row && row->kind == PropertyKind::File) {
        applied = ApplyPicture(*canvas, data, value.toString());
    } else {
        applied = canvas->ApplyProperty(data, key, value);
    }
    if (applied) {
        if (host_.updateAllViews)
            host_.updateAllViews();
        return;
    }
    // A refused value must not look applied: show what the canvas holds, once the grid's
    // editor has closed.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // `activeCanvas` is checked again because the active label may have changed or closed
            // before the queued call runs.
            if (host_.activeCanvas)
                if (UIBaseCanvas* c = host_.activeCanvas())
                    RebuildFromCanvas(*c);
        },
        Qt::QueuedConnection);
}

bool PropertiesPane::eventFilter(QObject* watched, QEvent* event) {
    // A wheel turn over the closed chooser is swallowed so that scrolling the pane does not switch
    // the shown element; once the popup is open, it still scrolls.
    if (watched == chooser_ && event->type() == QEvent::Wheel && !chooser_->view()->isVisible())
        return true;
    return QWidget::eventFilter(watched, event);
}

} // namespace vantrix
