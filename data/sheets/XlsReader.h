#pragma once

#include "data/sheets/SheetCell.h"

#include <QString>
#include <QStringList>

namespace vantrix {

// .xls workbooks through freexl; its date, date-time and time cells become dates.
bool ReadXlsSheetNames(const QString& path, QStringList& names, QString& error);
bool ReadXlsSheet(const QString& path, int index, SheetRows& rows, QString& error);

} // namespace vantrix
