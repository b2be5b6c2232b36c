#pragma once
// Labels made with the design model and the label writer, a TCP printer peer on 127.0.0.1,
// the settings file and scripted data dialogs for the print list and quick-print tests.
#include "canvas/ui/UIHostWidget.h"
#include "jobs/QuickPrintDlg.h"
#include "model/DBarcode.h"
#include "model/DImage.h"
#include "model/DLabel.h"
#include "model/IniFile.h"
#include "model/LabelFile.h"
#include "tests/common/PrinterPeer.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

// Readable texts in test failures.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace printtest {

using namespace vantrix;

inline const QString kLabelId = QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF");

struct LabelLayout {
    int columns = 1;
    int rows = 1;
    int labelWidth = 4000; // 1/100 mm
    int labelHeight = 3000;
    int columnGap = 0;
    int rowGap = 0;
    int cornerRadius = 0;
    bool keyText = true;  // text bound to "name", marked key
    bool editable = true; // ... and editable in the preview
    bool code128 = false; // Code 128 bound to "code"
    bool picture = false; // picture bound to "pic", designed picture pure red
    QString labelId = kLabelId;
};

template <typename T> T& AddElement(ElementMap& map, std::unique_ptr<T> element) {
    T& ref = *element;
    map[element->GetId()] = std::move(element);
    return ref;
}

inline QByteArray MakeLabel(const LabelLayout& layout) {
    DPaper paper;
    paper.columns = layout.columns;
    paper.rows = layout.rows;
    paper.labelWidth = layout.labelWidth;
    paper.labelHeight = layout.labelHeight;
    paper.columnGap = layout.columnGap;
    paper.rowGap = layout.rowGap;
    paper.cornerRadius = layout.cornerRadius;
    paper.backgroundColor = 0xFFFFFF;
    paper.labelId = layout.labelId;
    paper.printerLanguage = QStringLiteral("ZPLII");
    ElementMap elements;

    auto& text = AddElement(elements, std::make_unique<DLabelSingleline>(&paper));
    text.SetText(QStringLiteral("默认名称"));
    text.SetRect(Rect{100, 100, 3000, 600});
    text.dataFieldName = QStringLiteral("name");
    text.keyword = layout.keyText;
    text.editableInPreview = layout.editable;

    if (layout.code128) {
        auto& code = AddElement(elements, std::make_unique<DBarcode>(&paper));
        code.SetProperties(QStringLiteral("DESIGNED-1"), QStringLiteral("Code 128"), 2, 1000, 1,
                           2.0f, false, false, false, false, false, nullptr);
        code.x = 200;
        code.y = 900;
        code.printAsGraphic = true;
        code.dataFieldName = QStringLiteral("code");
    }
    if (layout.picture) {
        auto& image = AddElement(elements, std::make_unique<DImage>(&paper, QPoint(2000, 1000)));
        QImage red(8, 8, QImage::Format_RGB32);
        red.fill(QColor(255, 0, 0));
        image.picture = std::make_shared<const QImage>(red);
        image.width = 1500;
        image.height = 1500;
        image.dataFieldName = QStringLiteral("pic");
    }
    std::vector<char> bytes;
    EncodeZLFLabel(&paper, elements, bytes);
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// A small PNG of one colour as Base64 text.
inline std::string PngBase64(const QColor& colour, int size = 8) {
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toBase64().toStdString();
}

// A temporary program folder (settings file, data root, Solution folder) for one test.
class ProgramFolder {
public:
    ProgramFolder() {
        qputenv("QVR_PROGRAM_DIR", dir_.path().toLocal8Bit());
        QDir(dir_.path()).mkpath(QStringLiteral("Files/Logs"));
    }
    ~ProgramFolder() { qunsetenv("QVR_PROGRAM_DIR"); }
    QString path() const { return dir_.path(); }
    void Set(const QString& section, const QString& key, const QString& value) const {
        CIniFile(GetAppIniPath()).WriteString(section, key, value);
    }
    void SetNetworkPort(int port) const {
        Set("DEFAULT", "PrintPort", "NETWORK1");
        Set("DEFAULT", "PrintPortType", "NETWORK");
        Set("NETWORK1", "Address", "127.0.0.1");
        Set("NETWORK1", "Port", QString::number(port));
        Set("DEFAULT", "PrintInterval", "0");
    }
    // A queue of the system spooler.
    void SetLocalPort(const QString& printer) const {
        Set("DEFAULT", "PrintPort", printer);
        Set("DEFAULT", "PrintPortType", "LOCAL");
        Set("DEFAULT", "PrintInterval", "0");
    }

private:
    QTemporaryDir dir_;
};

using testsupport::PrinterPeer;

// Clicks a drawn control of the quick-print window through its host widget, as a user would.
inline void ClickControl(CQVRPreviewStandard& dlg, UIControl* control) {
    ASSERT_NE(control, nullptr);
    const Rect r = control->HostRect();
    QTest::mouseClick(dlg.Host(), Qt::LeftButton, {},
                      QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
}
inline void ClickControl(CQVRPreviewStandard& dlg, int id) {
    UIControl* control = dlg.FindControl(id);
    ASSERT_NE(control, nullptr) << id;
    ClickControl(dlg, control);
}

// The data dialogs answered from the test.
class ScriptedDialogs : public QuickPrintDialogs {
public:
    std::optional<std::string> solutionRows;
    std::optional<std::string> dataSourceRows;
    std::function<bool(FieldTexts&)> rowForm;
    std::function<bool(std::vector<FieldTexts>&)> rowList;
    QStringList calls;
    QString solutionPath;
    QStringList fieldNames;

    std::optional<std::string> RunSolution(const QString& path) override {
        calls << "solution";
        solutionPath = path;
        return solutionRows;
    }
    std::optional<std::string> RunDataSource(const QStringList& names) override {
        calls << "datasource";
        fieldNames = names;
        return dataSourceRows;
    }
    bool RunRowForm(FieldTexts& values) override {
        calls << "rowform";
        return rowForm && rowForm(values);
    }
    bool RunRowList(std::vector<FieldTexts>& rows) override {
        calls << "rowlist";
        return rowList && rowList(rows);
    }
    std::optional<QString> RunPortSetting(const QString&) override {
        calls << "port";
        return std::nullopt;
    }
};

// The document a proof print is given: one text "样张" on a 50 x 30 mm ZPL label.
struct ProofLabel {
    ProofLabel() {
        paper.labelWidth = 5000;
        paper.labelHeight = 3000;
        paper.dpi = 203;
        paper.labelId = kLabelId;
        paper.printerLanguage = QStringLiteral("ZPLII");
        auto text = std::make_unique<DLabelSingleline>(&paper);
        text->SetId(1);
        text->text = QStringLiteral("样张");
        text->SetRect(Rect{200, 200, 3200, 1000});
        elements[1] = std::move(text);
    }
    DPaper paper;
    ElementMap elements;
};

} // namespace printtest
