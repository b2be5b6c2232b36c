#pragma once

// Untrusted quick-entry input: the designer's field list and the sheet's cell texts, through
// the heading rule and every print command, shared by the fuzz target and the corpus
// regression test. Bytes: command, four corner bytes, then UTF-8 lines: the field list, then
// rows of tab-separated cells from row 1 on. Returns false when a promise is broken.

#include "quickentry/QuickEntryRows.h"

#include <QByteArray>
#include <json/reader.h>
#include <memory>

namespace fuzzharness {

inline bool BuildQuickEntryRows(const QByteArray& bytes) {
    using namespace vantrix;
    if (bytes.size() < 5)
        return true;
    const auto at = [&](int i) { return int(uint8_t(bytes[i])); };
    const auto command = PrintCommand(at(0) % 4);
    const CellPos a{at(1) % 40, at(2) % 24};
    const CellPos b{at(3) % 40, at(4) % 24};
    const QStringList lines = QString::fromUtf8(bytes.mid(5)).split(u'\n');

    const FieldListHeadings list = HeadingsFromFieldList(lines.value(0));
    QuickSheet sheet;
    for (qsizetype c = 0; c < list.headings.size() && c < 24; ++c)
        sheet.SetText(0, int(c), list.headings[c]);
    for (qsizetype r = 1; r < lines.size() && r < 40; ++r) {
        const QStringList cells = lines[r].split(u'\t');
        for (qsizetype c = 0; c < cells.size() && c < 24; ++c)
            sheet.SetText(int(r), int(c), cells[c]);
    }
    SelectionAreas areas;
    areas.Start(a);
    areas.ExtendTo(b);
    areas.Add(b);
    const PrintRowsResult result = BuildPrintRows(command, sheet, areas.Areas(), b, list.printable);
    if (result.send && !result.message.isEmpty())
        return false; // a message means nothing is sent
    if (!result.send)
        return result.payload.empty();
    // What is sent is a JSON array of objects.
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    const char* begin = result.payload.data();
    if (!reader->parse(begin, begin + result.payload.size(), &root, nullptr) || !root.isArray())
        return false;
    for (const Json::Value& row : root)
        if (!row.isObject())
            return false;
    return true;
}

} // namespace fuzzharness
