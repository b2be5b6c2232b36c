#pragma once

#include <QString>
#include <json/value.h>
#include <string>

namespace vantrix {

// Format strings hold two kinds of placeholder: {0} for the element's own data key and
// {"name"} for the record member "name". White space inside the braces follows ECMAScript's
// \s (ideographic space U+3000 included).

// True when the text holds an own-key or a member placeholder.
bool HasPlaceholders(const QString& text);

// Fills the placeholders of formatText from one record; a member that is missing or not a JSON
// string becomes empty. Always true.
bool ReplacePlaceholders(const QString& formatText, const QString& key, const Json::Value& record,
                         QString& out);

// As ReplacePlaceholders on one row of data (an object or null is row 0; an array has one row
// per element). False, out untouched, when the row does not exist.
bool ReplacePlaceholdersForRow(const QString& formatText, const QString& key,
                               const Json::Value& data, unsigned row, QString& out);

// The text of member `name` when the record is null or an object and the member is a JSON string;
// else false and out untouched.
bool GetRecordValueText(const Json::Value& record, const QString& name, QString& out);
bool GetRecordValueUtf8(const Json::Value& record, const QString& name, std::string& out);
bool GetRowValueText(const Json::Value& data, unsigned row, const QString& name, QString& out);
bool GetRowValueUtf8(const Json::Value& data, unsigned row, const QString& name, std::string& out);

} // namespace vantrix
