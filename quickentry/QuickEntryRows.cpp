#include "quickentry/QuickEntryRows.h"

#include "model/JsonWriter.h"

#include <algorithm>
#include <exception>
#include <json/reader.h>
#include <json/value.h>
#include <memory>

namespace vantrix {

QString TrimControls(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

bool IsBlank(const QString& text) {
    return TrimControls(text).isEmpty();
}

int CountFields(const QString& text, QChar delimiter) {
    const int count = 1 + int(text.count(delimiter));
    return count < 2 ? 0 : count;
}

QString GetField(const QString& text, QChar delimiter, int n) {
    if (n < 1 || !text.contains(delimiter))
        return {};
    const QStringList pieces = text.split(delimiter);
    return n <= pieces.size() ? pieces[n - 1] : QString();
}

namespace {

// The field list's own rule for text that is not a JSON array.
QStringList HeadingsFromPlainText(const QString& fieldList) {
    QString text = TrimControls(fieldList);
    text.remove(QLatin1Char('['));
    text = TrimControls(text);
    text.remove(QLatin1Char(']'));
    text = TrimControls(text);
    text.remove(QLatin1Char('"'));
    const QChar comma(QLatin1Char(','));
    if (!text.contains(comma))
        return {TrimControls(text)};
    QStringList headings;
    const int count = CountFields(text, comma);
    for (int n = 1; n <= count; ++n)
        headings << TrimControls(GetField(text, comma, n));
    return headings;
}

} // namespace

FieldListHeadings HeadingsFromFieldList(const QString& fieldList) {
    const std::string utf8 = fieldList.toStdString();
    Json::Value root;
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    builder["failIfExtra"] = true;
    builder["stackLimit"] = 200;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    bool parsed = false;
    try {
        // The reader throws when nesting exceeds its stack limit: such a list is plain text.
        parsed = reader->parse(utf8.data(), utf8.data() + utf8.size(), &root, nullptr);
    } catch (const std::exception&) {
        parsed = false;
    }
    if (parsed && root.isArray()) {
        FieldListHeadings result;
        for (const Json::Value& element : root)
            if (element.isString()) {
                const char* begin = nullptr;
                const char* end = nullptr;
                element.getString(&begin, &end);
                result.headings << QString::fromUtf8(begin, end - begin);
            }
        result.printable = root.size() > 0;
        return result;
    }
    return {HeadingsFromPlainText(fieldList), fieldList != QLatin1String("[]")};
}

std::vector<std::pair<int, QString>> HeadingsInUse(const QuickSheet& sheet) {
    std::vector<std::pair<int, QString>> headings;
    for (int column = 0;; ++column) {
        QString heading = sheet.Text(0, column);
        if (heading.isEmpty())
            break;
        headings.emplace_back(column, std::move(heading));
    }
    return headings;
}

void SelectionAreas::Start(CellPos cell) {
    areas_.clear();
    Add(cell);
}

void SelectionAreas::Add(CellPos cell) {
    anchor_ = cell;
    areas_.push_back(SheetArea::Span(cell, cell));
}

void SelectionAreas::ExtendTo(CellPos cell) {
    if (areas_.empty())
        Add(anchor_);
    areas_.back() = SheetArea::Span(anchor_, cell);
}

void SelectionAreas::StartSpan(CellPos anchor, CellPos end, bool add) {
    if (!add)
        areas_.clear();
    anchor_ = anchor;
    areas_.push_back(SheetArea::Span(anchor, end));
}

SheetArea BoundingArea(const std::vector<SheetArea>& areas, CellPos current) {
    SheetArea box = SheetArea::Span(current, current);
    for (const SheetArea& a : areas) {
        box.top = std::min(box.top, a.top);
        box.left = std::min(box.left, a.left);
        box.bottom = std::max(box.bottom, a.bottom);
        box.right = std::max(box.right, a.right);
    }
    return box;
}

namespace {

std::vector<int> RowsToSend(PrintCommand command, const QuickSheet& sheet,
                            const std::vector<std::pair<int, QString>>& headings,
                            const std::vector<SheetArea>& areas, CellPos current) {
    std::vector<int> rows;
    switch (command) {
    case PrintCommand::ThisRow:
        rows.push_back(BoundingArea(areas, current).top);
        break;
    case PrintCommand::AllRows:
        for (int row = 1;; ++row) {
            const bool blank = std::all_of(headings.begin(), headings.end(), [&](const auto& h) {
                return IsBlank(sheet.Text(row, h.first));
            });
            if (blank)
                break;
            rows.push_back(row);
        }
        break;
    case PrintCommand::SelectedAreas:
        for (const SheetArea& area : areas)
            rows.push_back(area.top);
        break;
    case PrintCommand::RowRange: {
        const SheetArea box = BoundingArea(areas, current);
        for (int row = box.top; row <= box.bottom; ++row)
            rows.push_back(row);
        break;
    }
    }
    return rows;
}

} // namespace

PrintRowsResult BuildPrintRows(PrintCommand command, const QuickSheet& sheet,
                               const std::vector<SheetArea>& areas, CellPos current,
                               bool printable) {
    PrintRowsResult result;
    if (command == PrintCommand::ThisRow && BoundingArea(areas, current).top == 0) {
        result.message = QString::fromUtf8(kMsgHeadingRow);
        return result;
    }
    if (!printable)
        return result;
    const auto headings = HeadingsInUse(sheet);
    // One object for all rows: equal headings leave the right-most column's text.
    Json::Value object(Json::objectValue);
    std::string payload = "[";
    bool first = true;
    for (const int row : RowsToSend(command, sheet, headings, areas, current)) {
        for (const auto& [column, heading] : headings)
            object[heading.toStdString()] = sheet.Text(row, column).toStdString();
        if (!first)
            payload += ',';
        first = false;
        payload += WriteCompactJson(object);
    }
    payload += ']';
    if (IsBlank(QString::fromStdString(payload))) {
        result.message = QString::fromUtf8(kMsgNothingToPrint);
        return result;
    }
    result.send = true;
    result.payload = std::move(payload);
    return result;
}

} // namespace vantrix
