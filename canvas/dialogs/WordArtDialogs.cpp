/*
 * Provides the word-art style picker and the word-art wizard. WordArtStylePictures cuts eight
 * style pictures out of one bitmap strip. The style dialog shows those pictures as icons and
 * records the row the user picks. The wizard edits the text, font, colour, angle, outline
 * thickness and rotation. It gets its warp style from the picker through ElementPickers, and
 * ShowStyle refreshes the style name and the angle field.
 */
#include "canvas/dialogs/WordArtDialogs.h"

#include "canvas/UserPrompt.h"
#include "canvas/dialogs/ColorButton.h"
#include "canvas/dialogs/DialogPickers.h"
#include "model/DWordArt.h"
#include "resources/ArtResources.h"

#include <QBitmap>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vantrix {

namespace {
// These are the size of one picture cell in the strip and of each icon.
constexpr int kPictureWidth = 110;
constexpr int kPictureHeight = 85;
} // namespace

std::vector<QPixmap> WordArtStylePictures(const QPixmap& strip) {
    std::vector<QPixmap> pictures;
    for (int style = 0; style < 8; ++style) {
        // A missing strip still yields eight empty pixmaps, so callers can index styles 0 to 7
        // safely.
        if (strip.isNull()) {
            pictures.emplace_back();
            continue;
        }
        // kWordArtStylePicture chooses the strip cell for each style, and the x offset is that
        // entry times 110. For example, an entry of 3 cuts x 330 to 440.
        QPixmap picture = strip.copy(kWordArtStylePicture[style] * kPictureWidth, 0, kPictureWidth,
                                     kPictureHeight);
        // With MaskInColor, pure red pixels become transparent in the picture.
        picture.setMask(picture.createMaskFromColor(QColor(255, 0, 0), Qt::MaskInColor));
        pictures.push_back(picture);
    }
    return pictures;
}

CWordArtStyleDlg::CWordArtStyleDlg(QWidget* parent)
    : ElementDialog("15210", QStringLiteral("艺术字样式"), parent) {
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("15223"));
    list_->setViewMode(QListView::IconMode);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setIconSize(QSize(kPictureWidth, kPictureHeight));
    // The grid adds room around each icon for its name. The minimum size fits four columns and two
    // rows: 4 × 126 + 24 = 528 by 2 × 113 + 12 = 238.
    list_->setGridSize(QSize(kPictureWidth + 16, kPictureHeight + 28));
    list_->setMovement(QListView::Static);
    list_->setResizeMode(QListView::Adjust);
    list_->setWrapping(true);
    list_->setMinimumSize(4 * (kPictureWidth + 16) + 24, 2 * (kPictureHeight + 28) + 12);
    const auto pictures = WordArtStylePictures(QPixmap(BitmapResourcePath(13542)));
    for (int style = 0; style < 8; ++style)
        new QListWidgetItem(QIcon(pictures[style]), DWordArt::GetStyleName(style), list_);
    Body()->addWidget(list_);
}

bool CWordArtStyleDlg::OnOK() {
    const auto selected = list_->selectedItems();
    // With no selection, OK is refused and picked_ is left as it was.
    if (selected.isEmpty())
        return false;
    const int row = list_->row(selected.front());
    if (row < 0 || row >= list_->count())
        return false;
    picked_ = row;
    return true;
}

CLabelArtWizard::CLabelArtWizard(const WordArtDialogValues& values, QWidget* parent)
    : ElementDialog("15209", QStringLiteral("艺术字向导"), parent), values_(values) {
    SetBand(new HeaderBand(QStringLiteral("艺术字对象"),
                           QStringLiteral("定义艺术字对象的内容和样式。"), this));

    auto* content = new QGroupBox(QStringLiteral("内容(C)"), this);
    auto* contentLayout = new QVBoxLayout(content);
    text_ = new QLineEdit(values_.text, content);
    text_->setObjectName(QStringLiteral("13204"));
    contentLayout->addWidget(text_);
    auto* options = new QHBoxLayout;
    notPrinted_ = new QCheckBox(QStringLiteral("不打印"), content);
    notPrinted_->setObjectName(QStringLiteral("13210"));
    notPrinted_->setChecked(!values_.printable);
    hollow_ = new QCheckBox(QStringLiteral("空心字"), content);
    hollow_->setObjectName(QStringLiteral("15220"));
    hollow_->setChecked(values_.hollow);
    options->addWidget(notPrinted_);
    options->addWidget(hollow_);
    options->addStretch(1);
    contentLayout->addLayout(options);
    Body()->addWidget(content);

    font_ = new FontGroup(values_.font, this);
    color_ = MakeColorButton("13218", CColorButton::Automatic::None, values_.textColor, this);

    angle_ = new QSpinBox(this);
    angle_->setObjectName(QStringLiteral("15016"));
    // Setting the value after the range clamps a stored angle outside 1 to 100.
    angle_->setRange(1, 100);
    angle_->setValue(values_.textAngle);

    auto* style = new QWidget(this);
    auto* styleLayout = new QHBoxLayout(style);
    styleLayout->setContentsMargins(0, 0, 0, 0);
    styleName_ = new QLineEdit(style);
    styleName_->setObjectName(QStringLiteral("13207"));
    // The field is disabled, so the style can change only through the pick button.
    styleName_->setEnabled(false);
    auto* pickStyle = new QPushButton(QStringLiteral("选择(S)..."), style);
    pickStyle->setObjectName(QStringLiteral("13208"));
    pickStyle->setAutoDefault(false);
    styleLayout->addWidget(styleName_, 1);
    styleLayout->addWidget(pickStyle);
    connect(pickStyle, &QPushButton::clicked, this, [this] { PickStyle(); });

    auto* thicknessBox = new QGroupBox(QStringLiteral("厚度(T)  毫米"), this);
    thickness_ =
        MakeLengthField({}, "13213", "13223", values_.outlineThickness, thicknessBox, 1, false);
    // Constructing the layout with thicknessBox installs it as the box's layout, which layout()
    // then returns.
    new QVBoxLayout(thicknessBox);
    static_cast<QVBoxLayout*>(thicknessBox->layout())->addLayout(thickness_.row);
    // Outline thickness is editable only for hollow text, both at start and after each click.
    thickness_.SetEnabled(values_.hollow);
    connect(hollow_, &QCheckBox::clicked, this, [this](bool on) { thickness_.SetEnabled(on); });

    rotation_ = new RotationGroup(values_.rotation, this);

    auto* grid = new QGridLayout;
    grid->addWidget(font_->Box(), 0, 0);
    grid->addWidget(MakeGroup(QStringLiteral("字体颜色(C)"), color_, this), 0, 1);
    auto* styleBox = new QGroupBox(QStringLiteral("样式(S)"), this);
    (new QHBoxLayout(styleBox))->addWidget(style);
    grid->addWidget(styleBox, 1, 0);
    grid->addWidget(MakeGroup(QStringLiteral("文字角度(A)"), angle_, this), 1, 1);
    grid->addWidget(rotation_, 2, 0);
    grid->addWidget(thicknessBox, 2, 1);
    Body()->addLayout(grid);
    ShowStyle();
}

void CLabelArtWizard::ShowStyle() {
    // Only warp style 1 takes a text angle.
    angle_->setEnabled(values_.warpStyle == 1);
    styleName_->setText(DWordArt::GetStyleName(values_.warpStyle));
}

void CLabelArtWizard::PickStyle() {
    auto picked = ElementPickers().PickWordArtStyle(this);
    // A cancelled pick or the same style changes nothing. A new style goes into values_ at once,
    // before OK.
    if (!picked || *picked == values_.warpStyle)
        return;
    values_.warpStyle = *picked;
    ShowStyle();
}

bool CLabelArtWizard::OnOK() {
    // The empty-text check comes before any field is read back, so a refused OK leaves the other
    // values unchanged.
    if (text_->text().isEmpty()) {
        Prompt().Balloon(text_, QStringLiteral("内容不能为空！"));
        return false;
    }
    values_.printable = !notPrinted_->isChecked();
    values_.hollow = hollow_->isChecked();
    values_.rotation = rotation_->Rotation();
    values_.textAngle = angle_->value();
    values_.outlineThickness = thickness_.edit->GetValue();
    values_.text = text_->text();
    values_.textColor = static_cast<ColorRef>(color_->GetColor());
    values_.font = font_->Font();
    return true;
}

} // namespace vantrix
