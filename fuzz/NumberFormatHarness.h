#pragma once

// One untrusted number format code and value through the formatter, shared by the fuzz target
// and the corpus regression test. The first eight bytes are the value (little-endian double),
// the ninth chooses the 1904 date system, the rest is the code in UTF-8. Returns false when a
// promise of the formatter is broken.

#include "data/sheets/NumberFormat.h"

#include <QByteArray>
#include <cstring>

namespace fuzzharness {

inline bool FormatNumberBytes(const QByteArray& bytes) {
    using namespace vantrix;
    if (bytes.size() < 9)
        return true;
    double value;
    std::memcpy(&value, bytes.constData(), sizeof value);
    const bool date1904 = bytes[8] & 1;
    const QString code = QString::fromUtf8(bytes.mid(9));
    const QString text = FormatNumber(value, code, date1904);
    // Each character of a code shows at most a number's General text; one digit placeholder
    // may carry all digits of the largest number.
    return text.size() <= 25 * code.size() + 500;
}

} // namespace fuzzharness
