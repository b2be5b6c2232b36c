#pragma once

// Test encoder that logs every call: the element type, its dot position at call time and the
// bound text or content.

#include "print/BaseEncoder.h"

#include <QString>
#include <string>
#include <vector>

namespace zlftest {

struct EncodedCall {
    std::string op; // "begin", "end", or the element operation
    int type = -1;
    int x = 0, y = 0;
    QString text;
    QByteArray picture;
};

class RecordingEncoder : public vantrix::BaseEncoder {
public:
    explicit RecordingEncoder(int copies) : BaseEncoder(copies) { ++Live(); }

    // Every encoder made through Factory appends its calls here.
    static std::vector<EncodedCall>& Log() {
        static std::vector<EncodedCall> log;
        return log;
    }
    static int& LastCopies() {
        static int copies = 0;
        return copies;
    }
    static QString& LastLanguage() {
        static QString language;
        return language;
    }
    static int& Live() {
        static int live = 0;
        return live;
    }
    static std::unique_ptr<vantrix::BaseEncoder> Factory(const QString& language, int copies) {
        LastCopies() = copies;
        LastLanguage() = language;
        return std::make_unique<RecordingEncoder>(copies);
    }
    // Only the element calls, begin and end left out.
    static std::vector<EncodedCall> Elements() {
        std::vector<EncodedCall> out;
        for (const EncodedCall& c : Log())
            if (c.op != "begin" && c.op != "end")
                out.push_back(c);
        return out;
    }

    RecordingEncoder(const RecordingEncoder&) = delete;
    ~RecordingEncoder() override { --Live(); }

    void BeginLabel(const vantrix::KPaper&) override {
        Log().push_back({"begin", -1, 0, 0, {}, {}});
    }
    void EndLabel() override { Log().push_back({"end", -1, 0, 0, {}, {}}); }
    void EncodeLine(vantrix::KLine* e) override { Add("line", e->type, e->x1, e->y1); }
    void EncodeBox(vantrix::KBox* e) override { Add("box", e->type, e->x, e->y); }
    void EncodeEllipse(vantrix::KEllipse* e) override { Add("ellipse", e->type, e->x, e->y); }
    void EncodeText(vantrix::KLabel* e) override { Add("text", e->type, e->x, e->y, e->text); }
    void EncodeImage(vantrix::KImage* e) override {
        Add("image", e->type, e->x, e->y);
        Log().back().picture = e->pictureToPrint;
    }
    void EncodeTable(vantrix::KTable* e) override { Add("table", e->type, e->x, e->y); }
    void EncodeBarcode(vantrix::KBarcode* e) override {
        Add("barcode", e->type, e->x, e->y, e->content);
    }
    void EncodeBarcode2D(vantrix::KBarcode2D* e) override {
        Add("barcode2d", e->type, e->x, e->y, e->content);
    }
    void EncodeDiamond(vantrix::KDiamond* e) override { Add("diamond", e->type, e->x, e->y); }
    void EncodePath(vantrix::KPath* e) override { Add("path", e->type, e->x, e->y); }
    void EncodeWordArt(vantrix::KWordArt* e) override {
        Add("wordart", e->type, e->x, e->y, e->text);
    }
    void GetOutput(std::vector<char>& out) override { out.assign({'o', 'k'}); }

private:
    static void Add(const char* op, int type, int x, int y, const QString& text = {}) {
        Log().push_back({op, type, x, y, text, {}});
    }
};

} // namespace zlftest
