#pragma once

#include <QDialog>
#include <QString>

#include <set>

class QPlainTextEdit;

namespace vantrix {

// A set of strings kept as the text of a JSON array of strings. Elements of other JSON types
// are skipped and repeats count once; the set's own order (std::set) is the order of every
// enumeration.

// False for an empty text, a parse error, or a root that is neither an array nor null; true
// otherwise, also for an empty array.
bool ParseStringSet(const QString& text, std::set<QString>& out);
// The styled array text (one line when it fits in 74 columns, else one element a line, with a
// line feed at the end).
QString StyledSetText(const std::set<QString>& elements);
// The array on one line without a line feed: the form an ini value can hold.
QString CompactSetText(const std::set<QString>& elements);

// The set editor's rules: the lines shown for a set text, and the set text of the edit's
// lines (every line one element, an empty line the empty element).
QString SetEditorLines(const QString& setText);
QString SetTextFromLines(const QString& editText);

// Dialog 15034 "集合 - 一行代表一个元素": the multi-line edit 15094 with one element a line.
class CArrayEditDlg : public QDialog {
public:
    explicit CArrayEditDlg(QWidget* parent = nullptr);

    QString setText; // given before exec(); the result after OK

    void OnInitDialog();
    void OnOK();
    int exec() override;

    QPlainTextEdit* Edit() const { return edit_; }

private:
    QPlainTextEdit* edit_;
};

} // namespace vantrix
