/*
 * Builds the single-line and multi-line text dialogs from one body, TextDialog, which the two
 * small subclasses select with a flag. The constructor lays out a content group (data source, text
 * edit and option boxes), then the font, the colours, the rotation and the alignment radios.
 * UpdateAlignmentEnabled keeps the alignment and area-inverse controls in step with the auto-size
 * and inverse boxes. OnOK fills a copy of the values, applies the data-source rule through
 * ApplyTextSource, and stores the copy only when no error is returned. This way, a refused OK
 * leaves values_ unchanged.
 */
#include "canvas/dialogs/TextDialogs.h"

#include "canvas/UserPrompt.h"
#include "canvas/dialogs/ColorButton.h"
#include "print/Placeholders.h"
#include "resources/ArtResources.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vantrix {

namespace {

QCheckBox* MakeCheck(const char* id, const char* text, bool checked, QWidget* parent) {
    auto* box = new QCheckBox(QString::fromUtf8(text), parent);
    // The id becomes the object name, matching how the other controls here are named.
    box->setObjectName(QString::fromLatin1(id));
    box->setChecked(checked);
    return box;
}

} // namespace

QString ApplyTextSource(bool sourceTicked, const QString& fieldName, bool formatTicked,
                        TextDialogValues& values) {
    // With the source unticked, the field name is cleared but formatString keeps its previous
    // value.
    if (!sourceTicked) {
        values.dataFieldName.clear();
        return {};
    }
    if (fieldName.isEmpty())
        return QStringLiteral("数据源名称不能为空！");
    // The checks run in order: an empty name first, then the placeholders. A ticked format string
    // whose text has no placeholders according to HasPlaceholders returns the message, and nothing
    // has been stored yet.
    if (formatTicked && !HasPlaceholders(values.text))
        return QStringLiteral("格式串格式不正确！");
    values.dataFieldName = fieldName;
    values.formatString = formatTicked;
    return {};
}

TextDialog::TextDialog(bool multiline, const QStringList& fieldNames,
                       const TextDialogValues& values, QWidget* parent)
    : ElementDialog(multiline ? "15016" : "13250",
                    multiline ? QStringLiteral("多行文本向导") : QStringLiteral("单行文本向导"),
                    parent),
      multiline_(multiline), values_(values) {
    // A single line has no vertical alignment, so any incoming value is reset here and never
    // offered.
    if (!multiline_)
        values_.verticalAlignment = 0;
    SetBand(new HeaderBand(QPixmap(BitmapResourcePath(13251)), this));

    auto* content = new QGroupBox(QStringLiteral("内容(C)"), this);
    auto* contentLayout = new QVBoxLayout(content);
    dataSource_ = new DataSourceGroup("13203", "13202", fieldNames, this);
    auto* sourceRow = new QHBoxLayout;
    sourceRow->addWidget(dataSource_->Box());
    sourceRow->addWidget(dataSource_->Edit(), 1);
    sourceRow->addWidget(dataSource_->PickButton());
    contentLayout->addLayout(sourceRow);
    // Only one of the two text widgets is created; the other stays nullptr. Text() chooses between
    // them by multiline_, so the two must stay in step.
    if (multiline_) {
        multiText_ = new QPlainTextEdit(content);
        multiText_->setObjectName(QStringLiteral("13208"));
        multiText_->setPlainText(values_.text);
        multiText_->setTabChangesFocus(true);
        multiText_->setFixedHeight(72);
        contentLayout->addWidget(multiText_);
    } else {
        singleText_ = new QLineEdit(values_.text, content);
        singleText_->setObjectName(QStringLiteral("13204"));
        contentLayout->addWidget(singleText_);
    }
    autoSize_ = MakeCheck("13209", "自适应大小", values_.autoSize, content);
    notPrinted_ = MakeCheck("13210", "不打印", !values_.printable, content);
    inverse_ = MakeCheck("13211", "反色", values_.inverse, content);
    areaInverse_ = MakeCheck("13213", "区域反色", values_.areaInverse, content);
    formatString_ = MakeCheck("13212", "格式串", false, content);
    editable_ = MakeCheck("15211", "预览可编辑", values_.editableInPreview, content);
    keyword_ = MakeCheck("15220", "关键词", values_.keyword, content);
    auto* options = new QGridLayout;
    const QList<QCheckBox*> boxes = {autoSize_,     notPrinted_, inverse_, areaInverse_,
                                     formatString_, editable_,   keyword_};
    // Places the boxes four per row: index i goes to row i / 4 and column i % 4. The seven boxes
    // fill four cells in the first row and three in the second.
    for (int i = 0; i < boxes.size(); ++i)
        options->addWidget(boxes[i], i / 4, i % 4);
    contentLayout->addLayout(options);
    Body()->addWidget(content);
    for (QCheckBox* dependent : {formatString_, editable_, keyword_})
        dataSource_->AddDependent(dependent);
    dataSource_->Init(values_.dataFieldName);
    // The format-string box is restored only when a field name is stored; otherwise it stays
    // unticked as created.
    if (!values_.dataFieldName.isEmpty())
        formatString_->setChecked(values_.formatString);

    font_ = new FontGroup(values_.font, this);
    textColor_ = MakeColorButton("13218", CColorButton::Automatic::None, values_.textColor, this);
    background_ =
        MakeColorButton("13219", CColorButton::Automatic::NoColor, values_.backgroundColor, this);
    rotation_ = new RotationGroup(values_.rotation, this);

    auto* alignBox = new QGroupBox(QStringLiteral("对齐(A)"), this);
    auto* alignLayout = new QGridLayout(alignBox);
    const struct {
        const char* id;
        const char* text;
    } radios[] = {{"13249", "左对齐"}, {"13250", "右对齐"}, {"13251", "水平居中"},
                  {"13255", "上对齐"}, {"13256", "下对齐"}, {"13257", "垂直居中"}};
    auto* horizontal = new QButtonGroup(this);
    auto* vertical = new QButtonGroup(this);
    // A single line creates only the three horizontal radios, so alignment_ then has three
    // entries. Indices 3 to 5 are used only behind multiline_ checks.
    for (int i = 0; i < (multiline_ ? 6 : 3); ++i) {
        auto* radio = new QRadioButton(QString::fromUtf8(radios[i].text), alignBox);
        radio->setObjectName(QString::fromLatin1(radios[i].id));
        (i < 3 ? horizontal : vertical)->addButton(radio);
        alignLayout->addWidget(radio, i / 3, i % 3);
        alignment_ << radio;
    }
    // Radio order: left, right, centre; the value order: left, centre, right.
    const int hIndex[] = {0, 2, 1};
    const int h = values_.horizontalAlignment;
    // Value 1 (centre) maps to hIndex[1] = 2, the centre radio, and value 2 (right) maps to radio
    // 1. Any other value checks the left radio.
    alignment_[h == 1 || h == 2 ? hIndex[h] : 0]->setChecked(true);
    if (multiline_) {
        const int v = values_.verticalAlignment;
        // The vertical radios start at index 3, so value 2 (bottom) checks alignment_[4].
        alignment_[3 + (v == 1 || v == 2 ? hIndex[v] : 0)]->setChecked(true);
    }

    auto* grid = new QGridLayout;
    grid->addWidget(font_->Box(), 0, 0, 1, 2);
    grid->addWidget(MakeGroup(QStringLiteral("字体颜色(C)"), textColor_, this), 1, 0);
    grid->addWidget(MakeGroup(QStringLiteral("背景颜色(C)"), background_, this), 1, 1);
    grid->addWidget(rotation_, 2, 0, 1, 2);
    grid->addWidget(alignBox, 3, 0, 1, 2);
    Body()->addLayout(grid);

    // Called once so the enabled state matches the initial boxes. The clicked signals that follow
    // fire only on user clicks.
    UpdateAlignmentEnabled();
    connect(autoSize_, &QCheckBox::clicked, this, [this] { UpdateAlignmentEnabled(); });
    connect(inverse_, &QCheckBox::clicked, this, [this] { UpdateAlignmentEnabled(); });
}

void TextDialog::UpdateAlignmentEnabled() {
    const bool autoSize = autoSize_->isChecked();
    for (QRadioButton* radio : alignment_)
        radio->setEnabled(!autoSize);
    // Area inverse needs inverse ticked and auto size off. A disabled box keeps its checked state,
    // and OnOK still reads it.
    areaInverse_->setEnabled(!autoSize && inverse_->isChecked());
}

QString TextDialog::Text() const {
    return multiline_ ? multiText_->toPlainText() : singleText_->text();
}

bool TextDialog::OnOK() {
    TextDialogValues v = values_;
    v.autoSize = autoSize_->isChecked();
    v.printable = !notPrinted_->isChecked();
    v.inverse = inverse_->isChecked();
    v.areaInverse = areaInverse_->isChecked();
    v.editableInPreview = editable_->isChecked();
    v.keyword = keyword_->isChecked();
    v.rotation = rotation_->Rotation();
    // This reverses the mapping used in the constructor: radio 1 (right) gives 2, radio 2 (centre)
    // gives 1, and anything else gives 0.
    v.horizontalAlignment = alignment_[1]->isChecked() ? 2 : (alignment_[2]->isChecked() ? 1 : 0);
    if (multiline_)
        v.verticalAlignment = alignment_[4]->isChecked() ? 2 : (alignment_[5]->isChecked() ? 1 : 0);
    v.text = Text();
    const QString error =
        ApplyTextSource(dataSource_->Box()->isChecked(), dataSource_->Edit()->text(),
                        formatString_->isChecked(), v);
    // Returning false keeps the dialog open. values_ is still untouched because only the copy v
    // was filled.
    if (!error.isEmpty()) {
        Prompt().Message(error);
        return false;
    }
    v.textColor = static_cast<ColorRef>(textColor_->GetColor());
    v.backgroundColor = background_->GetColor();
    v.font = font_->Font();
    values_ = v;
    return true;
}

CLabelWizard::CLabelWizard(const QStringList& fieldNames, const TextDialogValues& values,
                           QWidget* parent)
    : TextDialog(false, fieldNames, values, parent) {}

CLabelMultiline::CLabelMultiline(const QStringList& fieldNames, const TextDialogValues& values,
                                 QWidget* parent)
    : TextDialog(true, fieldNames, values, parent) {}

} // namespace vantrix
