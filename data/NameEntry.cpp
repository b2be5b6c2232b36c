/*
 * Checks names that must do as file names, and optionally as ini section names. One character rule
 * serves two places. The edit's validator drops refused characters as they are typed and shows a
 * balloon tip. The dialog model checks the whole text on OK: it is trimmed for section names, then
 * tested for emptiness, refused characters and a clash with a taken name. The dialog puts these
 * pieces together and closes only on an accepted name.
 */
#include "data/NameEntry.h"

#include "canvas/UserPrompt.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace vantrix {

QString FileNameCharsTip(bool sectionName) {
    QString tip = QStringLiteral("文件名不能包含任何下列字符:\r\n\\ / : * ? \" < > |");
    if (sectionName)
        tip += QStringLiteral(" [ ]");
    return tip;
}

bool IsRefusedNameChar(QChar c, bool sectionName) {
    static const QString refused = QStringLiteral("\"*./:<>?\\|");
    if (refused.contains(c))
        return true;
    // Control characters are refused as well: codes below 0x20, DEL, and anything Unicode classes
    // as a control.
    if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.category() == QChar::Other_Control)
        return true;
    return sectionName && (c == QLatin1Char('[') || c == QLatin1Char(']'));
}

QString FilterNameText(const QString& text, bool sectionName) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (!IsRefusedNameChar(c, sectionName))
            out.append(c);
    return out;
}

QValidator::State FileNameValidator::validate(QString& input, int& pos) const {
    QString kept;
    kept.reserve(input.size());
    // The cursor moves back once for each removed character before it. For example, "ab*c" with
    // pos 4 becomes "abc" with pos 3.
    int newPos = pos;
    for (int i = 0; i < input.size(); ++i) {
        if (IsRefusedNameChar(input[i], sectionName_)) {
            if (i < pos)
                --newPos;
        } else {
            kept.append(input[i]);
        }
    }
    if (kept.size() != input.size()) {
        input = kept;
        pos = newPos;
        // The tip is shown only when something was actually removed.
        if (onRefused_)
            onRefused_();
    }
    // The text is always Acceptable because refused characters are already gone; an empty name is
    // caught by Check on OK.
    return Acceptable;
}

CFileNameEdit::CFileNameEdit(QWidget* parent)
    : QLineEdit(parent), validator_(new FileNameValidator(this)) {
    validator_->SetOnRefused(
        [this] { Prompt().Balloon(this, FileNameCharsTip(validator_->SectionName())); });
    setValidator(validator_);
}

QString StoredSectionName(const QString& name) {
    return name.trimmed();
}

bool SectionNameTaken(const QString& name, const QMap<QString, int>& taken) {
    const QString stored = StoredSectionName(name);
    // Both sides are trimmed and compared without case, so a taken "Main " rejects "MAIN".
    for (auto it = taken.cbegin(); it != taken.cend(); ++it)
        if (StoredSectionName(it.key()).compare(stored, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

FileNameDialogModel::Verdict FileNameDialogModel::Check(const QString& text) {
    // A section name is checked as the ini file will store it.
    const QString candidate = sectionName ? StoredSectionName(text) : text;
    if (candidate.isEmpty())
        return Verdict::Empty;
    // Text set around the edit's filter is checked whole once more.
    if (FilterNameText(candidate, sectionName) != candidate)
        return Verdict::RefusedChars;
    // File names are looked up as exact, case-sensitive keys.
    if (sectionName ? SectionNameTaken(candidate, taken) : taken.contains(candidate))
        return Verdict::Taken;
    // The name is set only on acceptance; for a section name it is the trimmed form.
    name = candidate;
    return Verdict::Accepted;
}

QString FileNameDialogModel::MessageFor(Verdict verdict, bool sectionName) {
    switch (verdict) {
    case Verdict::Empty:
        return QStringLiteral("名称不能为空！");
    case Verdict::Taken:
        return QStringLiteral("名称已存在！");
    case Verdict::RefusedChars:
        return FileNameCharsTip(sectionName);
    case Verdict::Accepted:
        break;
    }
    // Accepted has no message, so it gives an empty string.
    return {};
}

CFileNameDlg::CFileNameDlg(QWidget* parent)
    : QDialog(parent), edit_(new CFileNameEdit(this)), ok_(new QPushButton(this)) {
    setObjectName(QStringLiteral("15029"));
    setWindowTitle(QStringLiteral("请输入名称"));
    edit_->setObjectName(QStringLiteral("15063"));
    ok_->setObjectName(QStringLiteral("1"));
    ok_->setText(QStringLiteral("确定"));
    // Being the default button, it lets Enter in the edit run OnOK.
    ok_->setDefault(true);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(edit_, 1);
    layout->addWidget(ok_);
    resize(486, 56);
    connect(ok_, &QPushButton::clicked, this, [this] { OnOK(); });
}

void CFileNameDlg::OnInitDialog() {
    // Settings made on the model before exec() reach the edit here, including whether brackets are
    // filtered.
    edit_->SetSectionName(model_.sectionName);
    if (!model_.name.isEmpty())
        edit_->setText(model_.name);
}

void CFileNameDlg::OnOK() {
    const auto verdict = model_.Check(edit_->text());
    if (verdict != FileNameDialogModel::Verdict::Accepted) {
        // A rejected name keeps the dialog open and shows the reason at the edit.
        Prompt().Balloon(edit_, FileNameDialogModel::MessageFor(verdict, model_.sectionName));
        return;
    }
    accept();
}

int CFileNameDlg::exec() {
    OnInitDialog();
    return QDialog::exec();
}

} // namespace vantrix
