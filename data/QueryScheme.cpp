/*
 * Supplies the fixed word lists a query scheme's conditions are chosen from, and turns condition
 * rows into a parameterised WHERE clause. The order of CompareTexts carries meaning:
 * ComparisonsForType slices it by index, IsSetComparison and IsNullComparison test indexes 8 to
 * 11, and BuildWhereClause maps each index to the SQL operator at the same position.
 * BuildWhereClause checks every row against the lists and the field map, quotes each field through
 * QuoteIdentifier and adds one typed parameter per "?". SchemeQueryText wraps a data set's SQL as
 * a derived table named with a caller's number and appends that clause.
 */
#include "data/QueryScheme.h"

#include "data/SetEditor.h"

#include <QDateTime>

#include <set>

namespace vantrix {

// Index 0 is the empty choice, so a row without a bracket still passes BuildWhereClause's check;
// index n holds n brackets.
const QStringList& OpeningBrackets() {
    static const QStringList list{QString(), QStringLiteral("("), QStringLiteral("(("),
                                  QStringLiteral("((("), QStringLiteral("((((")};
    return list;
}

const QStringList& ClosingBrackets() {
    static const QStringList list{QString(), QStringLiteral(")"), QStringLiteral("))"),
                                  QStringLiteral(")))"), QStringLiteral("))))")};
    return list;
}

// Index 1 adds " AND " after a row and index 2 adds " OR "; index 0 adds nothing.
const QStringList& JoinTexts() {
    static const QStringList list{QString(), QStringLiteral("与"), QStringLiteral("或")};
    return list;
}

// Indexes 0 to 5 are the ordering tests, 6 and 7 the LIKE tests, 8 and 9 the set tests, 10 and 11
// the null tests; the operator list in BuildWhereClause and the helpers below rely on these
// positions.
const QStringList& CompareTexts() {
    static const QStringList list{
        QStringLiteral("等于"),           QStringLiteral("不等于"), QStringLiteral("大于"),
        QStringLiteral("大于或等于"),     QStringLiteral("小于"),   QStringLiteral("小于或等于"),
        QStringLiteral("包含"),           QStringLiteral("不包含"), QStringLiteral("包含在集合内"),
        QStringLiteral("不包含在集合内"), QStringLiteral("为空"),   QStringLiteral("不为空")};
    return list;
}

QStringList ComparisonsForType(int adoType) {
    const QStringList& all = CompareTexts();
    // Every supported type offers the two set tests and the two null tests after its own slice.
    const QStringList setAndNull{all[8], all[9], all[10], all[11]};
    switch (adoType) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 11:
    case 14:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
    case 131:
    case 133:
    case 134:
    case 135:
        // Ten entries: indexes 0 to 5, then 8 to 11.
        return all.mid(0, 6) + setAndNull;
    case 8:
    case 200:
    case 201:
    case 202:
    case 203:
        // Equality, inequality and the two LIKE tests, then the set and null tests: eight entries.
        return all.mid(0, 2) + all.mid(6, 2) + setAndNull;
    case 72:
        return all.mid(0, 2) + setAndNull;
    default:
        return {};
    }
}

bool IsSetComparison(const QString& compareType) {
    return compareType == CompareTexts()[8] || compareType == CompareTexts()[9];
}

bool IsNullComparison(const QString& compareType) {
    return compareType == CompareTexts()[10] || compareType == CompareTexts()[11];
}

QString QuoteIdentifier(const QString& name, const QString& quote) {
    // Plain needs a first character that is not a digit and every character an ASCII letter, digit
    // or underscore: "my_field" stays as it is, while "my field" with quote "\"" becomes "\"my
    // field\"".
    bool plain = !name.isEmpty() && !name[0].isDigit();
    for (QChar c : name) {
        const char16_t u = c.unicode();
        plain = plain && ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') ||
                          (u >= u'0' && u <= u'9') || u == u'_');
    }
    if (plain || quote.isEmpty())
        return name;
    QString inner = name;
    // Doubling the quote keeps it inside the identifier: a"b becomes "a""b".
    inner.replace(quote, quote + quote);
    return quote + inner + quote;
}

WhereStatus BuildWhereClause(const std::vector<ConditionRow>& rows,
                             const QMap<QString, int>& fieldTypes, const QString& identifierQuote,
                             WhereClause& out) {
    // Cleared first, so on any failure the caller sees no SQL and no parameters; no rows gives an
    // empty clause, meaning the query has no WHERE at all.
    out = {};
    if (rows.empty())
        return WhereStatus::Ok;
    // The SQL each comparison adds after the field name; the set tests add their marks.
    static const QStringList operators{
        QStringLiteral(" = ?"),      QStringLiteral(" <> ?"),       QStringLiteral(" > ?"),
        QStringLiteral(" >= ?"),     QStringLiteral(" < ?"),        QStringLiteral(" <= ?"),
        QStringLiteral(" LIKE ?"),   QStringLiteral(" NOT LIKE ?"), QStringLiteral(" IN ("),
        QStringLiteral(" NOT IN ("), QStringLiteral(" IS NULL "),   QStringLiteral(" IS NOT NULL")};
    QString sql = QStringLiteral(" WHERE ");
    std::vector<DbParameter> parameters;
    for (size_t i = 0; i < rows.size(); ++i) {
        const ConditionRow& row = rows[i];
        const qsizetype compare = CompareTexts().indexOf(row.compareType);
        // One bad row rejects the whole clause. The field only has to be a key of fieldTypes; the
        // parameter type comes from the row's own fieldType.
        if (!OpeningBrackets().contains(row.prefixLeft) ||
            !ClosingBrackets().contains(row.prefixRight) || !JoinTexts().contains(row.connType) ||
            compare < 0 || !fieldTypes.contains(row.fieldName))
            return WhereStatus::BadCondition;
        sql += row.prefixLeft;
        sql += QuoteIdentifier(row.fieldName, identifierQuote);
        sql += operators[compare];
        if (compare < 6) {
            parameters.push_back({row.fieldType, row.fieldValue});
        } else if (compare < 8) {
            parameters.push_back(
                {row.fieldType, QLatin1Char('%') + row.fieldValue + QLatin1Char('%')});
        } else if (compare < 10) {
            // A std::set sorts and drops duplicates, so a value holding b, a, b gives " IN (?,?)"
            // with parameters a then b. The null tests reach none of these branches and bind
            // nothing, as their SQL has no "?".
            std::set<QString> elements;
            if (!ParseStringSet(row.fieldValue, elements) || elements.empty())
                return WhereStatus::EmptySet;
            QStringList marks;
            for (const QString& element : elements) {
                marks << QStringLiteral("?");
                parameters.push_back({row.fieldType, element});
            }
            sql += marks.join(QLatin1Char(',')) + QLatin1Char(')');
        }
        sql += row.prefixRight;
        // A join after the last condition would end the SQL in AND or OR.
        if (i + 1 < rows.size()) {
            if (row.connType == JoinTexts()[1])
                sql += QStringLiteral(" AND ");
            else if (row.connType == JoinTexts()[2])
                sql += QStringLiteral(" OR ");
        }
    }
    out.sql = sql;
    out.parameters = std::move(parameters);
    return WhereStatus::Ok;
}

QString WhereStatusMessage(WhereStatus status) {
    switch (status) {
    case WhereStatus::BadCondition:
        return QStringLiteral("方案条件不正确！");
    case WhereStatus::EmptySet:
        return QStringLiteral("请设置比较值！");
    case WhereStatus::Ok:
        break;
    }
    return {};
}

// Example: sql "SELECT a FROM t", number 42 and where " WHERE a = ?" give "SELECT * FROM (SELECT a
// FROM t) as t_Temp42 WHERE a = ?".
QString SchemeQueryText(const QString& sql, int32_t timeNumber, const QString& where) {
    return QStringLiteral("SELECT * FROM (") + sql + QStringLiteral(") as t_Temp") +
           QString::number(timeNumber) + where;
}

int32_t CurrentTimeNumber() {
    // Keeps the low 32 bits of the seconds count and reads them as signed.
    return static_cast<int32_t>(static_cast<uint32_t>(QDateTime::currentSecsSinceEpoch()));
}

} // namespace vantrix
