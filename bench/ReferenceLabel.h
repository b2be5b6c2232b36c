#pragma once

// The reference label of the print benchmarks: two texts, a Code 128, a QR Code, a box and a
// line on 60 x 40 mm, and its print data.

#include "tests/print/ZlfTestBuilder.h"

#include <cstdio>
#include <string>
#include <vector>

namespace benchlabel {

constexpr int kRecords = 1000;

// Without its texts when withTexts is false; with every text bound unless unboundTexts.
inline QByteArray ReferenceLabel(bool withTexts, bool unboundTexts = false) {
    zlftest::Builder b;
    b.paper.width = 6000;
    b.paper.height = 4000;
    zlftest::Text title;
    title.printable = withTexts;
    title.x = 200;
    title.y = 200;
    title.w = 4000;
    title.h = 600;
    title.text = QStringLiteral("Spring water 500 ml");
    if (!unboundTexts)
        title.dataKey = QStringLiteral("name");
    b.Add(title);
    zlftest::Text note = title;
    note.y = 3200;
    note.font = zlftest::Font(300);
    note.text = QStringLiteral("Batch 7, shelf C");
    if (!unboundTexts)
        note.dataKey = QStringLiteral("note");
    b.Add(note);
    zlftest::Barcode code;
    code.x = 200;
    code.y = 1000;
    code.module = 2;
    code.barHeight = 1000;
    code.dataKey = QStringLiteral("code");
    b.Add(code);
    zlftest::Code2D qr;
    qr.x = 4300;
    qr.y = 1000;
    qr.module = 3;
    qr.moduleHeight = 3;
    qr.dataKey = QStringLiteral("qr");
    b.Add(qr);
    zlftest::Box box;
    box.x = 100;
    box.y = 100;
    box.w = 5800;
    box.h = 3800;
    box.pen = 30;
    b.Add(box);
    zlftest::Line line;
    line.x1 = 100;
    line.y1 = 900;
    line.x2 = 5900;
    line.y2 = 900;
    line.pen = 30;
    b.Add(line);
    return b.Build();
}

inline const std::vector<std::string>& Records() {
    static const std::vector<std::string> records = [] {
        std::vector<std::string> r;
        for (int i = 0; i < kRecords; ++i) {
            char json[256];
            std::snprintf(json, sizeof json,
                          R"({"name":"Item %d","note":"Batch %d, shelf %c","code":"SN%06d",)"
                          R"("qr":"https://example.com/item/%d"})",
                          i, i / 50, 'A' + i % 26, i, i);
            r.push_back(json);
        }
        return r;
    }();
    return records;
}

} // namespace benchlabel
