/*
 * Presents a spreadsheet for label data and turns the chosen rows into print data for a host
 * callback. The constructor builds a top bar of command buttons, a SheetView over the form's own
 * model_, and a hidden find bar, and it wires each button to a slot. Every print button goes
 * through PrintRows. PrintRows commits any open cell editor, builds the payload, keeps it in
 * memo1_ and hands it on through btnSendMesClick to the callback stored by SetHost. The heading
 * row is filled from MyFDataSource only on the first show, so MyFDataSource must be set before the
 * form is shown. Find, undo and redo are window-level actions that are active only while focus is
 * inside this form.
 */
#include "quickentry/TFrmLabelTool.h"

#include "barcode/FontResolver.h"
#include "canvas/UserPrompt.h"
#include "data/OpenEditor.h"
#include "data/sheets/SheetFiles.h"
#include "quickentry/SheetView.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrix {

namespace {

// Takes the family from ResolveDrawnFace rather than the face as given, and sizes the font in
// pixels rather than points.
QFont PixelFont(const QString& face, int pixels) {
    QFont font;
    font.setFamily(ResolveDrawnFace(face).family);
    font.setPixelSize(pixels);
    return font;
}

// Buttons appear left to right in the order the constructor calls this function, because each one
// is appended to the same layout.
QPushButton* AddButton(QWidget* parent, QHBoxLayout* layout, const char* name,
                       const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    // Enter in the sheet must not press a button.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setMinimumHeight(30);
    layout->addWidget(button);
    return button;
}

} // namespace

// These flags give a title bar with a system menu, a maximise button and a close button but no
// minimise button; changeEvent handles minimise requests.
TFrmLabelTool::TFrmLabelTool(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("FrmLabelTool"));
    setWindowTitle(QStringLiteral("快速打印工具"));
    setFont(PixelFont(QStringLiteral("微软雅黑"), 14));
    resize(1001, 668);

    auto* layout = new QVBoxLayout(this);
    // Zero margins and spacing let the bar, the sheet and the find bar meet the dialog's edges and
    // each other directly.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pnlTop"));
    bar->setFixedHeight(43);
    auto* buttons = new QHBoxLayout(bar);
    buttons->setContentsMargins(8, 6, 8, 6);
    buttons->setSpacing(6);
    // Each connect takes the button that AddButton has just created and added to the bar.
    connect(AddButton(bar, buttons, "btnInport", QStringLiteral("导入Excel")),
            &QPushButton::clicked, this, &TFrmLabelTool::btnInportClick);
    connect(AddButton(bar, buttons, "btnOutPut", QStringLiteral("导出Excel")),
            &QPushButton::clicked, this, &TFrmLabelTool::btnOutPutClick);
    connect(AddButton(bar, buttons, "btnPrintOne", QStringLiteral("打印本行")),
            &QPushButton::clicked, this, &TFrmLabelTool::btnPrintOneClick);
    connect(AddButton(bar, buttons, "btnPrintAll", QStringLiteral("打印本页")),
            &QPushButton::clicked, this, &TFrmLabelTool::btnPrintAllClick);
    connect(AddButton(bar, buttons, "Button2", QStringLiteral("选择打印")), &QPushButton::clicked,
            this, &TFrmLabelTool::Button2Click);
    connect(AddButton(bar, buttons, "Button3", QStringLiteral("范围段打印")), &QPushButton::clicked,
            this, &TFrmLabelTool::Button3Click);
    connect(AddButton(bar, buttons, "btnClose", QStringLiteral("退出")), &QPushButton::clicked,
            this, &TFrmLabelTool::btnCloseClick);
    auto* hint = new QLabel(QStringLiteral("提示：搜索功能用Ctrl+F"), bar);
    hint->setObjectName(QStringLiteral("Label1"));
    hint->setStyleSheet(QStringLiteral("color: blue;"));
    buttons->addSpacing(12);
    buttons->addWidget(hint);
    // The stretch after the hint keeps the buttons and the hint packed against the left edge when
    // the form widens.
    buttons->addStretch(1);
    // Its state is the data word of every send; never shown.
    chPreview_ = new QCheckBox(QStringLiteral("打印预览"), bar);
    chPreview_->setObjectName(QStringLiteral("chPreview"));
    // The box starts checked and is hidden, so btnSendMesClick passes 1 for as long as nothing
    // calls setChecked(false).
    chPreview_->setChecked(true);
    chPreview_->hide();
    layout->addWidget(bar);

    // model_ is a member and is fully constructed before this body runs, so the view can be given
    // it here; stretch factor 1 gives the sheet all the spare height.
    sheet_ = new SheetView(model_, this);
    sheet_->setObjectName(QStringLiteral("cxSpreadBook"));
    sheet_->setFont(PixelFont(QStringLiteral("宋体"), 14));
    layout->addWidget(sheet_, 1);

    findBar_ = new QWidget(this);
    findBar_->setObjectName(QStringLiteral("findBar"));
    auto* find = new QHBoxLayout(findBar_);
    find->setContentsMargins(8, 4, 8, 4);
    find->addWidget(new QLabel(QStringLiteral("查找内容："), findBar_));
    findText_ = new QLineEdit(findBar_);
    findText_->setObjectName(QStringLiteral("findText"));
    findText_->setMinimumWidth(240);
    find->addWidget(findText_);
    auto* next = new QPushButton(QStringLiteral("查找下一个"), findBar_);
    next->setObjectName(QStringLiteral("findNext"));
    next->setAutoDefault(false);
    find->addWidget(next);
    findResult_ = new QLabel(findBar_);
    findResult_->setObjectName(QStringLiteral("findResult"));
    find->addWidget(findResult_);
    find->addStretch(1);
    auto* closeFind = new QPushButton(QStringLiteral("关闭"), findBar_);
    closeFind->setObjectName(QStringLiteral("findClose"));
    closeFind->setAutoDefault(false);
    find->addWidget(closeFind);
    findBar_->hide();
    layout->addWidget(findBar_);
    // Enter in the text field and the button run the same search.
    connect(findText_, &QLineEdit::returnPressed, this, &TFrmLabelTool::FindNext);
    connect(next, &QPushButton::clicked, this, &TFrmLabelTool::FindNext);
    // Closing the bar hands focus back to the sheet so that typing goes on there.
    connect(closeFind, &QPushButton::clicked, this, [this] {
        findBar_->hide();
        sheet_->setFocus();
    });

    auto* findAction = new QAction(this);
    findAction->setShortcut(QKeySequence::Find);
    // WidgetWithChildrenShortcut makes Ctrl+F work while focus is in the sheet or the find bar,
    // but not while another window is active.
    findAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(findAction, &QAction::triggered, this, &TFrmLabelTool::ShowFindBar);
    addAction(findAction);
    // The action comes from the model's own undo stack, so its enabled state follows that stack.
    QAction* undo = model_.UndoStack().createUndoAction(this);
    undo->setShortcut(QKeySequence::Undo);
    undo->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(undo);
    QAction* redo = model_.UndoStack().createRedoAction(this);
    // Keeps the platform's redo keys and adds Ctrl+Y only when it is missing. On a platform whose
    // only Redo binding is Ctrl+Shift+Z, both keys then redo, and Ctrl+Y is never listed twice.
    QList<QKeySequence> redoKeys = QKeySequence::keyBindings(QKeySequence::Redo);
    if (!redoKeys.contains(QKeySequence(Qt::CTRL | Qt::Key_Y)))
        redoKeys << QKeySequence(Qt::CTRL | Qt::Key_Y);
    redo->setShortcuts(redoKeys);
    redo->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(redo);

    sheet_->setFocus();
}

TFrmLabelTool::~TFrmLabelTool() = default;

// Only the two fields are copied. A null host clears both, so btnSendMesClick then delivers
// nothing.
void TFrmLabelTool::SetHost(const QvrQuickEntryHost* host) {
    context_ = host ? host->context : nullptr;
    deliverRows_ = host ? host->deliverRows : nullptr;
}

void TFrmLabelTool::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // showEvent runs on every show, including after a hide. Without the guard, each later show
    // would rewrite the heading row and clear the undo history.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

// The headings of the field list go into the first row once, when the form opens.
void TFrmLabelTool::FormShow() {
    // FieldCount is at least 1 even for an empty field list. Three headings give FieldCount 3,
    // columns 0 to 2 filled and columns 3 to 50 emptied; an empty list gives FieldCount 1 and an
    // empty first row.
    const FieldListHeadings list = HeadingsFromFieldList(MyFDataSource);
    FieldCount = std::max<int>(1, int(list.headings.size()));
    for (int column = 0; column < 51; ++column)
        model_.SetTextDirect(0, column, QString());
    for (qsizetype n = 0; n < list.headings.size(); ++n)
        model_.SetTextDirect(0, int(n), list.headings[n]);
    // Clearing the stack after filling makes the heading row the starting state for undo.
    model_.UndoStack().clear();
}

void TFrmLabelTool::PrintRows(PrintCommand command) {
    // Commits first, so text still being typed in a cell is part of the print.
    CommitOpenEditor(sheet_);
    const QuickSheet& sheet = model_.Sheet();
    // The printable headings are worked out again from MyFDataSource on every print, and the
    // selection and current cell are read from the view at this moment.
    const PrintRowsResult result =
        BuildPrintRows(command, sheet, sheet_->Areas(), sheet_->Current(),
                       HeadingsFromFieldList(MyFDataSource).printable);
    // A message means the command could not run, so it is shown and nothing is sent. A result with
    // no message and no send returns silently.
    if (!result.message.isEmpty()) {
        Prompt().Message(result.message);
        return;
    }
    if (!result.send)
        return;
    // After a print, FieldCount counts the headings the sheet actually uses, not the entries of
    // the field list.
    FieldCount = int(HeadingsInUse(sheet).size());
    memo1_ = result.payload;
    btnSendMesClick();
}

void TFrmLabelTool::btnSendMesClick() {
    // A blank payload produces a prompt and never reaches the host.
    if (IsBlank(QString::fromStdString(memo1_))) {
        Prompt().Message(QString::fromUtf8(kMsgNothingToPrint));
        return;
    }
    // The host prints inside the call; the form waits for it.
    if (deliverRows_)
        deliverRows_(context_, chPreview_->isChecked() ? 1u : 0u, memo1_.data(), memo1_.size());
}

void TFrmLabelTool::btnInportClick() {
    const QString path = Picker().OpenFile(this, QStringLiteral("导入Excel"),
                                           QStringLiteral("Microsoft Excel (*.xls *.xlsx)"));
    // An empty path means the open dialog was cancelled.
    if (path.isEmpty())
        return;
    QStringList names;
    SheetRows rows;
    bool date1904 = false;
    QString error;
    // A readable workbook with no sheets gets its own message. If the read fails, names stays
    // empty and error keeps the reader's text; both cases stop at the next check.
    if (ReadSheetNames(path, names, error) && names.isEmpty())
        error = QStringLiteral("工作簿中没有工作表：%1").arg(QDir::toNativeSeparators(path));
    if (names.isEmpty() || !ReadSheet(path, names.first(), rows, error, &date1904)) {
        Prompt().Message(error, UserPrompt::Buttons::Ok, UserPrompt::Icon::Error);
        return;
    }
    // Only the first sheet is imported. Its 1904-date flag is passed along so that dates keep
    // their values in the model.
    model_.ReplaceSheet(SheetFromRows(names.first(), rows, date1904), QStringLiteral("导入Excel"));
}

void TFrmLabelTool::btnOutPutClick() {
    CommitOpenEditor(sheet_);
    QString path =
        Picker().SaveFile(this, QStringLiteral("导出Excel"),
                          QStringLiteral("Microsoft Excel (*.xlsx)"), {}, QStringLiteral("xlsx"));
    // An empty path means the save dialog was cancelled.
    if (path.isEmpty())
        return;
    // The save dialog asked about the name as chosen; a name completed here is asked about
    // again before an existing file is replaced.
    if (!path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)) {
        // The check ignores case, so "a.XLSX" is kept as chosen, while "a" becomes "a.xlsx".
        // Default No means that pressing Enter on the prompt keeps the existing file.
        path += QLatin1String(".xlsx");
        if (QFileInfo::exists(path) &&
            Prompt().Message(
                QStringLiteral("%1 已存在。\n要替换它吗？").arg(QDir::toNativeSeparators(path)),
                UserPrompt::Buttons::YesNoDefaultNo,
                UserPrompt::Icon::Question) != UserPrompt::Answer::Yes)
            return;
    }
    // Imported numbers, dates and booleans go back as values; typed cells as their texts.
    const QuickSheet& sheet = model_.Sheet();
    QString error;
    // An error is prompted only when the result is not Ok; success is silent.
    if (WriteWorkbook(path, sheet.Name(), CellsToWrite(sheet), sheet.Date1904(), error) !=
        SheetWriteResult::Ok)
        Prompt().Message(error, UserPrompt::Buttons::Ok, UserPrompt::Icon::Error);
}

void TFrmLabelTool::ShowFindBar() {
    findBar_->show();
    findResult_->clear();
    // Selecting the old text lets a new search term replace it with one keystroke.
    findText_->setFocus();
    findText_->selectAll();
}

void TFrmLabelTool::FindNext() {
    // The search starts from the sheet's current cell. GoTo moves the view to the cell it finds,
    // and the next search starts from whatever cell is current at that time.
    const auto found = model_.Sheet().FindNext(findText_->text(), sheet_->Current());
    if (!found) {
        findResult_->setText(QStringLiteral("找不到“%1”").arg(findText_->text()));
        return;
    }
    findResult_->clear();
    sheet_->GoTo(*found);
}

void TFrmLabelTool::keyPressEvent(QKeyEvent* event) {
    // Escape closes the find bar; it never closes the form (only "退出" and the close box do).
    if (event->key() == Qt::Key_Escape) {
        if (findBar_->isVisible()) {
            findBar_->hide();
            sheet_->setFocus();
        }
        // Accepting the event and returning keeps it away from QDialog::keyPressEvent, whose
        // Escape handling calls reject().
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The form has no minimise button; a minimise request minimises the designer instead.
void TFrmLabelTool::changeEvent(QEvent* event) {
    // The base class runs first, so windowState() already shows the new state.
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized) &&
        parentWidget()) {
        // Clearing only the minimised bit keeps any other state, such as maximised. The request is
        // passed to the top-level window of the parent; a form without a parent minimises as
        // usual.
        setWindowState(windowState() & ~Qt::WindowMinimized);
        parentWidget()->window()->showMinimized();
    }
}

} // namespace vantrix
