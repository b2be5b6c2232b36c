/*
 * Turns the print data's JSON text into pages of records, reads each page's copy count, and gets
 * or sets text members of a page's records. ParsePrintData must succeed first; its array goes to
 * GroupPrintRecords, which appends the pages that the other functions read. A page is either one
 * record (object or null) or an array of records, and all accessors handle both shapes. Names and
 * text cross between UTF-16 and UTF-8 at these functions.
 */
#include "print/PrintJob.h"

#include "model/Encoding.h"
#include "model/JsonWriter.h"

#include <algorithm>
#include <exception>
#include <json/reader.h>

namespace vantrix {

namespace {

constexpr int kMinCopies = 1;
constexpr int kMaxCopies = 999;

int ClampCopies(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, kMinCopies, kMaxCopies));
}

// "+5", "-3", "0005": an optional sign and then digits only; anything else is 1. Long digit
// strings saturate instead of overflowing.
int CopiesFromText(const std::string& text) {
    if (text.empty())
        return 1;
    size_t pos = 0;
    bool negative = false;
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        pos = 1;
    }
    int64_t value = 0;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c < '0' || c > '9')
            return 1;
        // The value saturates at 1000 so that long digit strings cannot overflow; ClampCopies then
        // brings it to 999. For example, "99999" gives 999.
        value = std::min<int64_t>(value * 10 + (c - '0'), kMaxCopies + 1);
    }
    // "-3" clamps to 1, "0005" gives 5, and a lone "+" has value 0, which clamps to 1.
    return ClampCopies(negative ? -value : value);
}

// The record a row addresses: an object (or null) page has row 0 only; an array page its
// element `row` when that is an object (or null).
const Json::Value* RecordOfPage(const Json::Value& page, unsigned row) {
    if (page.isObject() || page.isNull())
        return row == 0 ? &page : nullptr;
    if (!page.isArray() || row >= page.size())
        return nullptr;
    const Json::Value& record = page[row];
    return record.isObject() || record.isNull() ? &record : nullptr;
}

} // namespace

bool ParsePrintData(const std::string& text, Json::Value& records, std::string& error) {
    Json::Value parsed;
    Json::Reader reader;
    bool ok = false;
    try {
        // The final false tells the reader not to collect comments.
        ok = reader.parse(text.data(), text.data() + text.size(), parsed, false);
    } catch (const std::exception& e) {
        // The reader throws past its nesting limit.
        error = e.what();
        return false;
    }
    if (!ok) {
        error = reader.getFormattedErrorMessages();
        return false;
    }
    // `records` is replaced only on success; on every failure it keeps its old value.
    if (!parsed.isArray() && !parsed.isNull()) {
        error = "print data is not a JSON array";
        return false;
    }
    records = std::move(parsed);
    error.clear();
    return true;
}

void GroupPrintRecords(const Json::Value& records, int columns, int rows,
                       std::vector<PrintDataPage>& pages) {
    if (!records.isArray())
        return;
    const Json::ArrayIndex count = records.size();
    if (columns > 1 || rows > 1) {
        // For example, 3 columns and 2 rows give 6 records a page, so 14 records make pages of 6,
        // 6 and 2. With zero or negative values, the max against 1 keeps the divisor from being
        // zero.
        const Json::ArrayIndex perPage = static_cast<Json::ArrayIndex>(std::max(columns, 1)) *
                                         static_cast<Json::ArrayIndex>(std::max(rows, 1));
        for (Json::ArrayIndex i = 0; i < count; ++i) {
            if (i % perPage == 0) {
                pages.emplace_back();
                pages.back().data = Json::Value(Json::arrayValue);
            }
            pages.back().data.append(records[i]);
        }
        return;
    }
    // With one label per paper each element becomes its own page as it stands, even when it is not
    // an object.
    for (Json::ArrayIndex i = 0; i < count; ++i) {
        pages.emplace_back();
        pages.back().data = records[i];
    }
}

int GetRecordCopies(const PrintDataPage& page) {
    if (!page.data.isObject())
        return 1;
    const std::string name = WideStringToUtf8(QStringLiteral("$打印份数$"));
    const Json::Value* member = page.data.find(name.data(), name.data() + name.size());
    if (!member)
        return 1;
    switch (member->type()) {
    case Json::intValue:
    case Json::uintValue:
        // The reader stores large positive numbers as unsigned; those still in the signed
        // 64-bit range are integers like any other.
        return member->isInt64() ? ClampCopies(member->asInt64()) : 1;
    case Json::stringValue:
        return CopiesFromText(member->asString());
    default:
        return 1;
    }
}

bool GetMemberText(const Json::Value& page, unsigned row, const QString& name, std::string& text) {
    const Json::Value* record = RecordOfPage(page, row);
    if (!record || record->isNull())
        return false;
    const std::string key = WideStringToUtf8(name);
    const Json::Value* member = record->find(key.data(), key.data() + key.size());
    if (!member || !member->isString())
        return false;
    text = member->asString();
    return true;
}

bool GetMemberTextW(const Json::Value& page, unsigned row, const QString& name, QString& text) {
    std::string utf8;
    if (!GetMemberText(page, row, name, utf8))
        return false;
    text = Utf8StringToWide(utf8);
    return true;
}

bool SetMemberText(Json::Value& page, const QString& name, const QString& text) {
    Json::Value* record = nullptr;
    if (page.isObject() || page.isNull()) {
        record = &page;
    } else if (page.isArray() && !page.empty() && (page[0].isObject() || page[0].isNull())) {
        record = &page[0];
    }
    if (!record)
        return false;
    (*record)[WideStringToUtf8(name)] = WideStringToUtf8(text);
    return true;
}

std::string PageText(const PrintDataPage& page) {
    return WriteStyledJson(page.data);
}

} // namespace vantrix
