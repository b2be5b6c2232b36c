#pragma once

#include "data/db/Database.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace vantrix {

// One condition of a query scheme: a row of the conditions grid and seven keys of a scheme
// section in the solution file.
struct ConditionRow {
    QString prefixLeft;  // "", "(" ... "(((("
    QString fieldName;   // a field of the data set
    QString compareType; // one of CompareTexts()
    QString fieldValue;  // empty for the null tests; a JSON array of strings for the set tests
    QString prefixRight; // "", ")" ... "))))"
    QString connType;    // "", "与", "或"
    int fieldType = 0;   // ADO type number of the field: the type of its parameters

    bool operator==(const ConditionRow&) const = default;
};

const QStringList& OpeningBrackets();
const QStringList& ClosingBrackets();
const QStringList& JoinTexts();
// The twelve comparisons, as stored in the solution file.
const QStringList& CompareTexts();
// The comparisons offered for a field of that ADO type, in the order of the drop-down list;
// empty for a type that has none.
QStringList ComparisonsForType(int adoType);
bool IsSetComparison(const QString& compareType);
bool IsNullComparison(const QString& compareType);

// A field name as it enters the SQL: unchanged when it is a plain identifier (an ASCII letter
// or underscore, then letters, digits and underscores), else between the driver's quotes with
// every quote doubled. Without a quote from the driver the name stays unchanged.
QString QuoteIdentifier(const QString& name, const QString& quote);

struct WhereClause {
    QString sql; // "" or " WHERE ..."
    std::vector<DbParameter> parameters;
};

enum class WhereStatus {
    Ok,
    BadCondition, // a bracket, join or comparison not from its list, or a field not in the data set
    EmptySet,     // a set comparison whose value does not parse or holds no element
};

// The WHERE clause of the rows: brackets, field, the comparison's SQL and the join of every row
// but the last, with one typed parameter per "?" in order. Fields must be keys of fieldTypes.
WhereStatus BuildWhereClause(const std::vector<ConditionRow>& rows,
                             const QMap<QString, int>& fieldTypes, const QString& identifierQuote,
                             WhereClause& out);
QString WhereStatusMessage(WhereStatus status);

// "SELECT * FROM (<sql>) as t_Temp<time number>" followed by the WHERE clause.
QString SchemeQueryText(const QString& sql, int32_t timeNumber, const QString& where);
// The current time in seconds since 1970-01-01 UTC, taken as a signed 32-bit number.
int32_t CurrentTimeNumber();

} // namespace vantrix
