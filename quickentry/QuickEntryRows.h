#pragma once

#include "quickentry/QuickSheet.h"

#include <QString>
#include <QStringList>
#include <string>
#include <utility>
#include <vector>

namespace vantrix {

// Text helpers of the form. Trimming removes characters up to U+0020 (blanks and control
// characters) at both ends.
QString TrimControls(const QString& text);
bool IsBlank(const QString& text);
// 1 + the number of delimiter characters, or 0 when that is below 2.
int CountFields(const QString& text, QChar delimiter);
// The n-th piece (from 1) between delimiters; empty without any delimiter or piece n.
QString GetField(const QString& text, QChar delimiter, int n);

// The headings the form writes into the first row for the designer's field list.
struct FieldListHeadings {
    QStringList headings;  // from column A on; an empty heading ends the headings in use
    bool printable = true; // false for an empty list: every print command stops silently
};
// A JSON array gives its string elements as they stand; any other text is split at commas
// after brackets and double quotes are removed.
FieldListHeadings HeadingsFromFieldList(const QString& fieldList);

// The headings in use: (column, heading) for the consecutive non-empty cells of the first row
// from column A on.
std::vector<std::pair<int, QString>> HeadingsInUse(const QuickSheet& sheet);

// The selection areas in the order they were made. The last area is the one being made: a
// drag or a Shift move stretches it from its anchor.
class SelectionAreas {
public:
    SelectionAreas() { Start({0, 0}); }

    void Start(CellPos cell);    // a plain click: one area of one cell
    void Add(CellPos cell);      // Ctrl+click: a further area
    void ExtendTo(CellPos cell); // drag or Shift: the last area reaches `cell`
    void StartSpan(CellPos anchor, CellPos end, bool add); // whole rows or columns
    const std::vector<SheetArea>& Areas() const { return areas_; }

private:
    std::vector<SheetArea> areas_;
    CellPos anchor_;
};

// The rectangle covering every area and the current cell.
SheetArea BoundingArea(const std::vector<SheetArea>& areas, CellPos current);

// The four print commands of the form.
enum class PrintCommand {
    ThisRow,       // "打印本行"
    AllRows,       // "打印本页"
    SelectedAreas, // "选择打印"
    RowRange,      // "范围段打印"
};

struct PrintRowsResult {
    QString message;     // for the user; nothing is sent when set
    bool send = false;   // payload to be sent
    std::string payload; // compact UTF-8 JSON array of row objects
};

// Takes the rows a command asks for and builds the payload.
PrintRowsResult BuildPrintRows(PrintCommand command, const QuickSheet& sheet,
                               const std::vector<SheetArea>& areas, CellPos current,
                               bool printable);

inline constexpr char kMsgHeadingRow[] = "请选择非标题的行记录打印！";
inline constexpr char kMsgNothingToPrint[] = "没有可以打印的数据！";

} // namespace vantrix
