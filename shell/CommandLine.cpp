/*
 * Turns the argument list into a start mode by comparing the first word, minus one leading "/" or
 * "-", against the mode words, ignoring case.
 */
#include "shell/CommandLine.h"

namespace vantrix {

CQVRCommandLineInfo ParseCommandLine(const QStringList& arguments) {
    CQVRCommandLineInfo info;
    info.words = arguments;
    if (info.words.isEmpty())
        return info;
    QString& first = info.words.first();
    if (first.startsWith(QLatin1Char('/')) || first.startsWith(QLatin1Char('-')))
        first.remove(0, 1);
    const auto is = [&first](const char* word) {
        return first.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    };
    // preview needs two more words and open one more; for example "-Preview a.zlf" has two words
    // and stays Normal.
    if (is("install"))
        info.mode = StartMode::Install;
    else if (is("uninstall"))
        info.mode = StartMode::Uninstall;
    else if (is("preview") && info.words.size() >= 3)
        info.mode = StartMode::Preview;
    else if (is("open") && info.words.size() >= 2)
        info.mode = StartMode::Open;
    return info;
}

} // namespace vantrix
