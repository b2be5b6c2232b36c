#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <json/value.h>
#include <map>
#include <string>
#include <vector>

namespace vantrix {

// One print job handed to the quick-print dialog: the label as the bytes of a ZLF file and
// the rows as JSON print data. The caller owns it; the dialog only reads it.
struct PrintJobRecord {
    // 0: command-line preview; any other value: designer, quick entry or reprint.
    int32_t kind = 0;
    // Carried for the caller; the print dialog does not read it.
    QString labelPath;
    // UTF-8 JSON text; may be empty.
    std::string printData;
    // One whole ZLF label file; nothing prints while it is empty.
    QByteArray labelBytes;
};

// Result of one printed copy of a page.
struct PrintItemState {
    static constexpr int32_t kPrinted = 2;
    static constexpr int32_t kFailed = -1;

    int32_t state = 0;
    // The failure message; empty when printed.
    QString message;
};

// One label sheet: the record object when one label fits the paper, else an array of up to
// columns x rows records; with the results of its copies printed so far.
struct PrintDataPage {
    Json::Value data;
    // Copy index (0 based) -> result; a copy without an entry has not been printed.
    std::map<int32_t, PrintItemState> itemStates;
};

// Parses print data: a JSON array of records, or JSON null for no records. Anything else
// (broken JSON, a top-level object, string, number or boolean) gives false with the
// reader's reason in `error`.
bool ParsePrintData(const std::string& text, Json::Value& records, std::string& error);

// Groups records into pages for a paper of `columns` x `rows` labels. With more than one
// label per paper, pages are arrays of up to max(columns,1) x max(rows,1) records in array
// order; otherwise every record is a page of its own. Non-object elements keep their place.
// `records` is an array or null; pages are appended to `pages`.
void GroupPrintRecords(const Json::Value& records, int columns, int rows,
                       std::vector<PrintDataPage>& pages);

// The printer's own quantity for a page, 1 to 999, from the member "$打印份数$" of a page
// that is a single record object; every other page gives 1.
int GetRecordCopies(const PrintDataPage& page);

// Member `name` of record `row` of a page as UTF-8 text. An object (or null) page has only
// row 0; an array page gives its element `row` when that is an object (or null). True only
// for a member that is a JSON string; otherwise `text` is left as it was.
bool GetMemberText(const Json::Value& page, unsigned row, const QString& name, std::string& text);
// The same, the text converted to UTF-16.
bool GetMemberTextW(const Json::Value& page, unsigned row, const QString& name, QString& text);

// Sets member `name` of the page's first record to `text` as a JSON string: the page itself
// when it is an object (or null), element 0 of an array page when that is an object (or
// null). False for every other page, nothing changed.
bool SetMemberText(Json::Value& page, const QString& name, const QString& text);

// The page's JSON in styled form: the one text the print context, the print log and a
// reprint see.
std::string PageText(const PrintDataPage& page);

// The print list sends every page once per copy: item = page x copies + copy.
inline int64_t PrintItemCount(int64_t pages, int copies) {
    return copies > 0 ? pages * copies : 0;
}
inline int PrintItemPage(int item, int copies) {
    return copies > 0 ? item / copies : item;
}
inline int PrintItemCopy(int item, int copies) {
    return copies > 0 ? item % copies : 0;
}

} // namespace vantrix
