/*
 * Keeps a set of strings as the text of a JSON array and converts it to and from the
 * one-element-a-line text of the set editor. ParseStringSet reads the text with jsoncpp into a
 * std::set; SetArray turns a set back into an array, which StyledSetText and CompactSetText write
 * out. The dialog fills its edit from setText when exec() starts and, on OK, replaces setText with
 * the array built from the edit's lines; Cancel leaves setText as it was given.
 */
#include "data/SetEditor.h"

#include "model/JsonWriter.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <json/reader.h>
#include <json/writer.h>

#include <exception>
#include <memory>

namespace vantrix {

namespace {

Json::Value SetArray(const std::set<QString>& elements) {
    // Elements are appended in std::set order, so the array comes out sorted and without repeats.
    Json::Value array(Json::arrayValue);
    for (const QString& element : elements)
        array.append(Json::Value(element.toStdString()));
    return array;
}

} // namespace

bool ParseStringSet(const QString& text, std::set<QString>& out) {
    // Cleared first, so every false return leaves `out` empty.
    out.clear();
    if (text.isEmpty())
        return false;
    const std::string utf8 = text.toStdString();
    Json::CharReaderBuilder builder;
    // Caps how deep the reader follows nested arrays and objects; deeper input makes it throw,
    // which the catch below turns into false.
    builder["stackLimit"] = 200;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    try {
        // The reader throws when nesting goes past its stack limit.
        if (!reader->parse(utf8.data(), utf8.data() + utf8.size(), &root, &errors))
            return false;
    } catch (const std::exception&) {
        return false;
    }
    // A root of "null" passes and iterates as empty, giving true with an empty set.
    if (!root.isArray() && !root.isNull())
        return false;
    // Only string elements count: ["a", 1, "a"] gives the set {"a"}.
    for (const Json::Value& element : root)
        if (element.isString())
            out.insert(QString::fromStdString(element.asString()));
    return true;
}

QString StyledSetText(const std::set<QString>& elements) {
    return QString::fromStdString(WriteStyledJson(SetArray(elements)));
}

QString CompactSetText(const std::set<QString>& elements) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return QString::fromStdString(Json::writeString(builder, SetArray(elements)));
}

QString SetEditorLines(const QString& setText) {
    std::set<QString> elements;
    // An unparseable text and an empty set both show as an empty edit.
    if (!ParseStringSet(setText, elements) || elements.empty())
        return {};
    QStringList lines(elements.begin(), elements.end());
    return lines.join(QLatin1Char('\n'));
}

QString SetTextFromLines(const QString& editText) {
    QString text = editText;
    // Line ends are normalized first so a carriage return never ends up inside an element.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Every piece is an element: "a\nb\n" gives {"", "a", "b"}, and an empty edit gives the set
    // holding only the empty string.
    const QStringList lines = text.split(QLatin1Char('\n'));
    return StyledSetText(std::set<QString>(lines.begin(), lines.end()));
}

CArrayEditDlg::CArrayEditDlg(QWidget* parent) : QDialog(parent), edit_(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("15034"));
    setWindowTitle(QStringLiteral("集合 - 一行代表一个元素"));
    edit_->setObjectName(QStringLiteral("15094"));
    edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit_->setTabChangesFocus(true);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    ok->setObjectName(QStringLiteral("1"));
    cancel->setObjectName(QStringLiteral("2"));
    // Enter belongs to the edit; only the buttons end the dialog.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    // OnOK stores the new set text before accepting, so setText is final when exec() returns.
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edit_);
    layout->addWidget(buttons);
    resize(320, 280);
}

void CArrayEditDlg::OnInitDialog() {
    edit_->setPlainText(SetEditorLines(setText));
}

void CArrayEditDlg::OnOK() {
    setText = SetTextFromLines(edit_->toPlainText());
    accept();
}

int CArrayEditDlg::exec() {
    // The edit is filled here rather than in the constructor so it shows the setText the caller
    // assigned after construction.
    OnInitDialog();
    return QDialog::exec();
}

} // namespace vantrix
