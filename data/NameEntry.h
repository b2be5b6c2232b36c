#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QMap>
#include <QString>
#include <QValidator>

#include <functional>

class QPushButton;

namespace vantrix {

// Names that become file names or ini section names.

// The balloon shown when characters are refused. Section names refuse "[" and "]" too, and
// the list says so.
QString FileNameCharsTip(bool sectionName = false);
// True for a character a name may not hold: those a Windows file name cannot hold, the full
// stop, control characters, and for section names "[" and "]".
bool IsRefusedNameChar(QChar c, bool sectionName = false);
// The text without its refused characters.
QString FilterNameText(const QString& text, bool sectionName = false);

// Drops refused characters from whatever reaches the edit, typed or pasted, and reports it.
class FileNameValidator : public QValidator {
public:
    explicit FileNameValidator(QObject* parent = nullptr) : QValidator(parent) {}
    void SetSectionName(bool on) { sectionName_ = on; }
    bool SectionName() const { return sectionName_; }
    void SetOnRefused(std::function<void()> handler) { onRefused_ = std::move(handler); }

    State validate(QString& input, int& pos) const override;

private:
    bool sectionName_ = false;
    std::function<void()> onRefused_;
};

// The name edit: refused characters are dropped and the balloon tip shows on the edit.
class CFileNameEdit : public QLineEdit {
public:
    explicit CFileNameEdit(QWidget* parent = nullptr);
    void SetSectionName(bool on) { validator_->SetSectionName(on); }
    bool SectionName() const { return validator_->SectionName(); }

private:
    FileNameValidator* validator_;
};

// A section name as the ini file stores it and finds it again: without blanks at either end.
QString StoredSectionName(const QString& name);
// True when `name`, as stored, is one of `taken` as stored; sections compare without case.
bool SectionNameTaken(const QString& name, const QMap<QString, int>& taken);

// The rules of the name dialog, without widgets. A section name is checked and accepted as it
// will be stored.
class FileNameDialogModel {
public:
    enum class Verdict { Accepted, Empty, Taken, RefusedChars };

    QString name;             // preset by the caller; the accepted name after OK
    QMap<QString, int> taken; // names already taken (keys only matter)
    bool sectionName = false; // the name becomes an ini section name

    // Checks the edit's text; on acceptance it becomes the name.
    Verdict Check(const QString& text);
    static QString MessageFor(Verdict verdict, bool sectionName = false);
};

// Dialog 15029 "请输入名称": one edit (15063) and "确定" (1); Escape and the close box cancel.
class CFileNameDlg : public QDialog {
public:
    explicit CFileNameDlg(QWidget* parent = nullptr);

    FileNameDialogModel& Model() { return model_; }
    // Puts a non-empty preset name into the edit; exec() calls it.
    void OnInitDialog();
    // Button 1 and Enter.
    void OnOK();
    int exec() override;

    CFileNameEdit* Edit() const { return edit_; }

private:
    FileNameDialogModel model_;
    CFileNameEdit* edit_;
    QPushButton* ok_;
};

} // namespace vantrix
