/*
 * Provides the one-dimensional barcode wizard, along with free helpers that build and read its
 * parts. Those parts are the data group, the option boxes, the source field and the read-only
 * symbology display with its "Define" button. Barcode property editors are opened through
 * `BarcodeEditors()`, which returns the object installed by `SetBarcodeEditors`, or the built-in
 * opener when none is installed. The wizard's `Define` sends the working values to that editor and
 * takes back the result. `OnOK` checks the content with `BarcodeContentError`, then the data
 * source, and commits to `values_` only after both pass.
 */
#include "canvas/dialogs/BarcodeWizard.h"

#include "barcode/BarcodeDrawing.h"
#include "barcode/BarcodeFrontEnd.h"
#include "barcode/Rounding.h"
#include "canvas/UserPrompt.h"
#include "canvas/dialogs/BarcodeEdit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrix {

namespace {

// The built-in opener, used whenever no other opener is installed.
BarcodeEditorOpener gRealEditors;
BarcodeEditorOpener* gEditors = nullptr;

} // namespace

// Runs a modal editor on the given values and returns whatever its `Run` yields.
std::optional<BarcodeEditorValues>
BarcodeEditorOpener::EditBarcode(QWidget* parent, const BarcodeEditorValues& values) {
    CBarcodeEditor editor(values, parent);
    return editor.Run();
}

std::optional<Barcode2DEditorValues>
BarcodeEditorOpener::EditBarcode2D(QWidget* parent, const Barcode2DEditorValues& values) {
    CBarcode2DEditor editor(values, parent);
    return editor.Run();
}

BarcodeEditorOpener& BarcodeEditors() {
    return gEditors ? *gEditors : gRealEditors;
}

// The pointer is not owned; the object must outlive its installation. Passing nullptr restores the
// built-in opener.
void SetBarcodeEditors(BarcodeEditorOpener* opener) {
    gEditors = opener;
}

// Returns an empty string when the content builds at the requested size. Otherwise it returns the
// first message that applies, checked in this order: length rule, characters, bar height, width.
QString BarcodeContentError(const BarcodeEditorValues& values, const QString& text) {
    const struct {
        const char* name;
        int length; // 0: even
    } rules[] = {{"EAN 8", 7}, {"EAN 13", 12}, {"UPC A", 11}, {"UPC E", 7}, {"Code 128 C", 0}};
    for (const auto& rule : rules) {
        if (values.symbology != QLatin1String(rule.name))
            continue;
        if (rule.length == 0 && text.size() % 2 != 0)
            return QStringLiteral("[%1]内容长度必须为偶数").arg(values.symbology);
        if (rule.length != 0 && text.size() != rule.length)
            return QStringLiteral("[%1]内容长度必须等于%2").arg(values.symbology).arg(rule.length);
    }
    if (!IsValidBarcodeText(values.symbology, text))
        return QStringLiteral("[%1]内容无法编码").arg(values.symbology);
    // The content is fine; a refusal now comes from the bar height or the width it gives.
    const int barHeight =
        RoundHalfAwayFromZero(static_cast<double>(int64_t{values.barHeight} * values.dpi) / 2540.0);
    const auto builds = [&](int moduleWidth, int height) {
        QPainterPath path;
        QSize size;
        return BuildBarcodePath(path, size, values.symbology, text, moduleWidth, height,
                                values.textAlignment, values.showText, values.textAbove,
                                values.ratio, values.customFont ? &values.font : nullptr);
    };
    if (builds(values.narrowBarWidth, barHeight))
        return {};
    // If the code builds at a height of one dot, the height is the cause. The `dpi > 0` test
    // guards the divisions by `dpi` below.
    if (values.dpi > 0 && builds(values.narrowBarWidth, 1)) {
        // A tiny height converts to no dots. For example, 1 (1/100 mm) at 203 dpi gives 203/2540 =
        // 0.08, which rounds to 0.
        if (barHeight < 1)
            return QStringLiteral("[%1]条码高度太小，无法绘制").arg(values.symbology);
        // The tallest bar in dots that still draws, then in 1/100 mm at this resolution.
        int low = 1, high = std::min(barHeight, kMaxBarcodeExtent);
        // A binary search that keeps `low` buildable (height 1 built above) and `high` as the
        // upper bound. `middle` rounds up so the loop always ends. For example, with a 40-dot
        // request where 25 dots is the largest that builds, `low` ends at 25.
        while (low < high) {
            const int middle = low + (high - low + 1) / 2;
            if (builds(values.narrowBarWidth, middle))
                low = middle;
            else
                high = middle - 1;
        }
        const auto dots = [&](int64_t hundredths) {
            return RoundHalfAwayFromZero(static_cast<double>(hundredths * values.dpi) / 2540.0);
        };
        // This starts just above the tallest height and walks down until the value rounds to at
        // most `low` dots. For example, with `low` 25 at 203 dpi, it starts at 26*2540/203 = 325.
        // Values 325 down to 320 round to 26 dots, and 319 gives 25.49, which rounds to 25, so the
        // message says 3.19 mm.
        int64_t tallest = (int64_t{low} + 1) * 2540 / values.dpi;
        while (tallest > 0 && dots(tallest) > low)
            --tallest;
        return QStringLiteral("[%1]条码高度太大，不能超过%2毫米")
            .arg(values.symbology)
            .arg(static_cast<double>(tallest) / 100.0, 0, 'f', 2);
    }
    // If the code builds with one-dot narrow bars at a drawable height, the chosen narrow width
    // makes it too wide. The clamp also gives a valid height when `dpi` is not positive.
    if (builds(1, std::clamp(barHeight, 1, kMaxBarcodeExtent)))
        return QStringLiteral("[%1]条码太宽，无法绘制，请减小窄条宽度或缩短内容")
            .arg(values.symbology);
    return QStringLiteral("[%1]内容无法编码").arg(values.symbology);
}

// Creates the three boxes for editable, keyword and fixed size, each checked from its argument.
WizardOptionBoxes MakeWizardOptionBoxes(bool editable, bool keyword, bool fixedSize,
                                        QWidget* parent) {
    auto make = [parent](const char* id, const QString& text, bool checked) {
        auto* box = new QCheckBox(text, parent);
        box->setObjectName(QString::fromLatin1(id));
        box->setChecked(checked);
        return box;
    };
    return {make("15211", QStringLiteral("预览可编辑"), editable),
            make("15220", QStringLiteral("关键词"), keyword),
            make("15225", QStringLiteral("固定大小"), fixedSize)};
}

void LayOutWizardData(QGroupBox* data, DataSourceGroup& source, QWidget* content,
                      const QList<QCheckBox*>& options, const QList<QWidget*>& dependents,
                      const QString& fieldName) {
    // There is one column per option plus one. With three options: the source box is in column 0,
    // the edit spans columns 1 and 2, the pick button is in column 3, the content spans all four,
    // and column 2 stretches.
    const int columns = static_cast<int>(options.size()) + 1;
    auto* layout = new QGridLayout(data);
    layout->addWidget(source.Box(), 0, 0);
    layout->addWidget(source.Edit(), 0, 1, 1, columns - 2);
    layout->addWidget(source.PickButton(), 0, columns - 1);
    layout->addWidget(content, 1, 0, 1, columns);
    for (int i = 0; i < options.size(); ++i)
        layout->addWidget(options[i], 2, i);
    layout->setColumnStretch(columns - 2, 1);
    // Dependents are registered before `Init`, which receives the stored field name. The wizard
    // passes the fixed-size box as an option but not as a dependent.
    for (QWidget* dependent : dependents)
        source.AddDependent(dependent);
    source.Init(fieldName);
}

// An unchecked source box gives an empty name, meaning no field. A checked box with an empty name
// shows a balloon and gives nullopt, which keeps the dialog open.
std::optional<QString> ReadWizardSource(const DataSourceGroup& source) {
    if (!source.Box()->isChecked())
        return QString();
    if (source.Edit()->text().isEmpty()) {
        Prompt().Balloon(source.Edit(), QStringLiteral("数据源名称不能为空！"));
        return std::nullopt;
    }
    return source.Edit()->text();
}

QGroupBox* MakeSymbologyGroup(const QString& symbology, const char* defineId, QLineEdit*& shown,
                              QPushButton*& define, QWidget* parent) {
    auto* group = new QGroupBox(QStringLiteral("条码类型(T)"), parent);
    shown = new QLineEdit(symbology, group);
    shown->setObjectName(QStringLiteral("13219"));
    // The symbology is shown but disabled; it changes only through the "Define" button.
    shown->setEnabled(false);
    define = new QPushButton(QStringLiteral("定义(D)..."), group);
    define->setObjectName(QString::fromLatin1(defineId));
    // With auto-default off, the button never becomes the default when it gets focus, so Enter
    // still goes to the dialog's own default button.
    define->setAutoDefault(false);
    auto* layout = new QHBoxLayout(group);
    layout->addWidget(shown, 1);
    layout->addWidget(define);
    return group;
}

CBarcodeWizard::CBarcodeWizard(const QStringList& fieldNames, const BarcodeWizardValues& values,
                               QWidget* parent)
    : ElementDialog("13251", QStringLiteral("一维码向导"), parent), values_(values) {
    SetBand(new HeaderBand(QStringLiteral("条码对象"), QStringLiteral("定义条码对象的内容和样式。"),
                           this));
    auto* data = new QGroupBox(QStringLiteral("条码数据(B)"), this);
    dataSource_ = new DataSourceGroup("13220", "13222", fieldNames, data);
    content_ = new CBarcodeEdit(data);
    content_->setObjectName(QStringLiteral("13221"));
    // The symbology is set before the text. `setPlainText` bypasses the key filter of
    // `CBarcodeEdit`, so the stored text is loaded as it is.
    content_->SetSymbology(values_.symbology);
    content_->setPlainText(values_.text);
    content_->setFixedHeight(60);
    const WizardOptionBoxes boxes =
        MakeWizardOptionBoxes(values_.editableInPreview, values_.keyword, values_.fixedSize, data);
    editable_ = boxes.editable;
    keyword_ = boxes.keyword;
    fixedSize_ = boxes.fixedSize;
    LayOutWizardData(data, *dataSource_, content_, {editable_, keyword_, fixedSize_},
                     {editable_, keyword_}, values_.dataFieldName);
    Body()->addWidget(data);

    QPushButton* define = nullptr;
    Body()->addWidget(MakeSymbologyGroup(values_.symbology, "13000", symbology_, define, this));
    connect(define, &QPushButton::clicked, this, [this] { Define(); });
    rotation_ = new RotationGroup(values_.rotation, this);
    Body()->addWidget(rotation_);
}

// A cancelled editor leaves everything unchanged. Only the editor part of `values_` is replaced,
// and `dpi` is restored because the paper's resolution is not the editor's to change.
void CBarcodeWizard::Define() {
    const auto edited = BarcodeEditors().EditBarcode(nullptr, values_);
    if (!edited)
        return;
    const int dpi = values_.dpi;
    static_cast<BarcodeEditorValues&>(values_) = *edited;
    values_.dpi = dpi;
    if (values_.symbology != symbology_->text()) {
        symbology_->setText(values_.symbology);
        // The content edit now filters typing for the new symbology. It also empties a text that
        // the new symbology refuses.
        content_->SetSymbology(values_.symbology);
    }
}

// The checks run in this order: empty content, content error, data source. Each failure shows a
// balloon and keeps the dialog open. The content is checked against `values_` as `Define` last
// left it, and fields are written only after every check passes.
bool CBarcodeWizard::OnOK() {
    const QString text = content_->toPlainText();
    if (text.isEmpty()) {
        Prompt().Balloon(content_, QStringLiteral("内容不能为空"));
        return false;
    }
    const QString error = BarcodeContentError(values_, text);
    if (!error.isEmpty()) {
        Prompt().Balloon(content_, error);
        return false;
    }
    const auto fieldName = ReadWizardSource(*dataSource_);
    if (!fieldName)
        return false;
    values_.text = text;
    values_.dataFieldName = *fieldName;
    values_.editableInPreview = editable_->isChecked();
    values_.keyword = keyword_->isChecked();
    values_.fixedSize = fixedSize_->isChecked();
    values_.rotation = rotation_->Rotation();
    return true;
}

} // namespace vantrix
