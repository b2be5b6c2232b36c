#include "model/IniFile.h"

#include "model/Encoding.h"
#include "model/FileWriting.h"
#include "model/LabelLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <ctime>
#include <deque>
#include <mutex>
#include <sys/stat.h>

namespace vantrix {

enum class IniFileState { Missing, Read, Refused };

namespace {

struct Line {
    enum Kind { Other, Section, Key } kind = Other;
    QString name; // section name or key name, trimmed
    QString value;
};

QString TooLargeMessage(const QString& path) {
    return QStringLiteral("设置文件过大（超过 %1 MB），未读取：%2")
        .arg(CIniFile::kMaxFileBytes >> 20)
        .arg(QDir::toNativeSeparators(path));
}

QString UnreadableMessage(const QString& path) {
    return QStringLiteral("无法读取设置文件：%1").arg(QDir::toNativeSeparators(path));
}

QString DecodeText(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xFE"))
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                  (bytes.size() - 2) / 2);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    return QString::fromUtf8(bytes);
}

QStringList SplitLines(const QByteArray& bytes) {
    QString text = DecodeText(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// What identifies one version of a file: a rename gives a new inode, a write in place new
// change times.
struct FileVersion {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    static FileVersion Of(const struct stat& st) {
        return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    }
    // File times advance in coarse steps, so two writes of the same size within one step
    // can look alike: a parse is taken on the version alone only for a file whose last
    // change is well past; before that the bytes are compared too.
    bool Settled() const {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        const time_t last = std::max(modified.tv_sec, changed.tv_sec);
        return now.tv_sec - last >= 2;
    }
    bool operator==(const FileVersion& o) const {
        return device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
               changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

// Reads the whole file within the size bound. `version` is taken from the open file before
// its bytes are read, so a change while reading makes the next look differ.
IniFileState ReadBytes(const QString& path, QByteArray& bytes, QString& problem,
                       FileVersion* version = nullptr) {
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    if (path.isEmpty() || ::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return IniFileState::Missing; // folders, pipes and devices are no settings files
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problem = UnreadableMessage(path);
        return IniFileState::Refused;
    }
    if (::fstat(file.handle(), &st) != 0 || !S_ISREG(st.st_mode)) {
        problem = UnreadableMessage(path);
        return IniFileState::Refused;
    }
    if (st.st_size > CIniFile::kMaxFileBytes) {
        problem = TooLargeMessage(path);
        return IniFileState::Refused;
    }
    if (version)
        *version = FileVersion::Of(st);
    // As much as the file holds (a buffer of the bound would be cleared on every read), and
    // what it may have grown by since.
    bytes = file.read(st.st_size + 1);
    if (bytes.size() > st.st_size)
        bytes += file.read(CIniFile::kMaxFileBytes + 1 - bytes.size());
    if (bytes.size() > CIniFile::kMaxFileBytes) {
        problem = TooLargeMessage(path);
        return IniFileState::Refused;
    }
    if (file.error() != QFileDevice::NoError) {
        problem = UnreadableMessage(path);
        return IniFileState::Refused;
    }
    return IniFileState::Read;
}

// One line under the profile rules: the name and value as views into the text.
struct LineView {
    Line::Kind kind = Line::Other;
    QStringView name;
    QStringView value;
};

LineView parseLineView(QStringView raw) {
    LineView line;
    const QStringView text = raw.trimmed();
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        line.kind = Line::Section;
        line.name = (close < 0 ? text.mid(1) : text.mid(1, close - 1)).trimmed();
        return line;
    }
    if (text.isEmpty() || text.startsWith(u';'))
        return line;
    const qsizetype eq = text.indexOf(u'=');
    if (eq < 0)
        return line;
    line.kind = Line::Key;
    line.name = text.left(eq).trimmed();
    QStringView value = text.mid(eq + 1).trimmed();
    if (value.size() >= 2 && ((value.startsWith(u'"') && value.endsWith(u'"')) ||
                              (value.startsWith(u'\'') && value.endsWith(u'\''))))
        value = value.mid(1, value.size() - 2);
    line.value = value;
    return line;
}

Line parseLine(const QString& raw) {
    const LineView line = parseLineView(raw);
    return {line.kind, line.name.toString(), line.value.toString()};
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Names compare without case: the index holds them case-folded.
QString Folded(const QString& name) {
    for (QChar c : name)
        if (c.unicode() >= 0x80 || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
            return name.toCaseFolded();
    return name;
}

// Writes the lines with CR LF ends through a temporary file.
bool writeLines(const QString& path, const QStringList& lines) {
    QByteArray bytes = lines.join(QLatin1String("\r\n")).toUtf8();
    if (!lines.isEmpty())
        bytes += "\r\n";
    return WriteFileReplacing(path, bytes);
}

} // namespace

// One parse of a file: the section names in file order and, for the first section of every
// name, its keys in file order. The index by name is built on the first look-up only, so a
// reader that takes the keys in one pass pays nothing for it.
struct IniDocument {
    struct Section {
        IniKeys keys;
        mutable std::once_flag indexed;
        mutable QHash<QString, qsizetype> at; // case-folded name -> its first key

        const QString* Find(const QString& key) const {
            std::call_once(indexed, [this] {
                at.reserve(qsizetype(keys.size()));
                for (size_t i = 0; i < keys.size(); ++i) {
                    QString folded = Folded(keys[i].first);
                    if (!at.contains(folded)) // the first key of a name wins
                        at.insert(std::move(folded), qsizetype(i));
                }
            });
            const auto k = at.constFind(Folded(key.trimmed()));
            return k == at.constEnd() ? nullptr : &keys[size_t(*k)].second;
        }
    };
    IniFileState state = IniFileState::Missing;
    QString problem;
    QStringList sectionNames;
    std::deque<Section> sections;
    QHash<QString, size_t> sectionAt; // case-folded name -> index into sections

    static std::shared_ptr<const IniDocument> Parse(const QByteArray& bytes) {
        auto doc = std::make_shared<IniDocument>();
        doc->state = IniFileState::Read;
        const QString text = DecodeText(bytes);
        const QStringView all(text);
        Section* current = nullptr;
        for (qsizetype from = 0; from < all.size();) {
            qsizetype end = all.indexOf(u'\n', from);
            if (end < 0)
                end = all.size();
            const LineView line = parseLineView(all.mid(from, end - from));
            from = end + 1;
            if (line.kind == Line::Section) {
                const QString name = line.name.toString();
                doc->sectionNames.append(name);
                const QString folded = Folded(name);
                current = nullptr;
                if (!doc->sectionAt.contains(folded)) { // only the first section of a name
                    doc->sectionAt.insert(folded, doc->sections.size());
                    current = &doc->sections.emplace_back();
                }
            } else if (line.kind == Line::Key && current) {
                current->keys.emplace_back(line.name.toString(), line.value.toString());
            }
        }
        return doc;
    }

    const Section* FindSection(const QString& section) const {
        const auto s = sectionAt.constFind(Folded(section));
        return s == sectionAt.constEnd() ? nullptr : &sections[*s];
    }
    const QString* Find(const QString& section, const QString& key) const {
        const Section* s = FindSection(section);
        return s ? s->Find(key) : nullptr;
    }
};

namespace {

struct CachedParse {
    FileVersion version;
    std::shared_ptr<const IniDocument> doc;
    bool settled = false;
    QByteArray bytes; // kept while not settled: the same version is compared byte for byte
};

// Parses by path, kept for as long as the file's version stays the same.
class ParseCache {
public:
    std::shared_ptr<const IniDocument> Load(const QString& path) {
        struct stat st {};
        const QByteArray native = QFile::encodeName(path);
        CachedParse earlier;
        if (!path.isEmpty() && ::stat(native.constData(), &st) == 0 && S_ISREG(st.st_mode)) {
            std::lock_guard lock(mutex_);
            const auto it = parses_.constFind(path);
            if (it != parses_.constEnd() && it->version == FileVersion::Of(st)) {
                if (it->settled)
                    return it->doc;
                earlier = *it;
            }
        }
        QByteArray bytes;
        QString problem;
        FileVersion version;
        const IniFileState state = ReadBytes(path, bytes, problem, &version);
        if (state != IniFileState::Read) {
            auto doc = std::make_shared<IniDocument>();
            doc->state = state;
            doc->problem = problem;
            Forget(path);
            return doc;
        }
        CachedParse parse{version, earlier.doc, version.Settled(), {}};
        if (!parse.doc || earlier.bytes != bytes)
            parse.doc = IniDocument::Parse(bytes);
        if (!parse.settled)
            parse.bytes = std::move(bytes);
        std::lock_guard lock(mutex_);
        if (parses_.size() >= kKeptFiles)
            parses_.clear();
        parses_.insert(path, parse);
        return parse.doc;
    }
    void Forget(const QString& path) {
        std::lock_guard lock(mutex_);
        parses_.remove(path);
    }

private:
    static constexpr qsizetype kKeptFiles = 32;
    std::mutex mutex_;
    QHash<QString, CachedParse> parses_;
};

ParseCache& Parses() {
    static ParseCache cache;
    return cache;
}

} // namespace

int ProfileInt(const QString& text, int defaultValue) {
    if (text.isEmpty())
        return defaultValue;
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    int64_t value = 0;
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        if (value > 0xFFFFFFFFll)
            value = 0xFFFFFFFFll; // saturate; the low 32 bits are kept like the platform
    }
    return static_cast<int>(static_cast<uint32_t>(negative ? -value : value));
}

namespace {

// Reads for writing: the lines as they stand, or false when the file is there but not read.
bool LinesForWriting(const QString& path, QStringList& lines, bool* exists = nullptr) {
    QByteArray bytes;
    QString problem;
    const IniFileState state = ReadBytes(path, bytes, problem);
    if (exists)
        *exists = state != IniFileState::Missing;
    if (state == IniFileState::Refused)
        return false;
    lines = SplitLines(bytes);
    return true;
}

} // namespace

bool IniSnapshot::ReadString(const QString& section, const QString& key, QString& value) const {
    value.clear();
    const QString* found = doc_ ? doc_->Find(section, key) : nullptr;
    if (!found)
        return false;
    value = found->left(CIniFile::kMaxValueLength);
    return true;
}

int IniSnapshot::ReadInt(const QString& section, const QString& key, int defaultValue) const {
    QString text;
    ReadString(section, key, text);
    return ProfileInt(text, defaultValue);
}

const IniKeys& IniSnapshot::Keys(const QString& section) const {
    static const IniKeys none;
    const IniDocument::Section* s = doc_ ? doc_->FindSection(section) : nullptr;
    return s ? s->keys : none;
}

QString IniSnapshot::Problem() const {
    return doc_ ? doc_->problem : QString();
}

IniSnapshot CIniFile::Snapshot() const {
    return IniSnapshot(Parses().Load(path_));
}

QString CIniFile::Problem() const {
    return Snapshot().Problem();
}

int CIniFile::GetSectionNames(QStringList& out) const {
    out.clear();
    const std::shared_ptr<const IniDocument> doc = Parses().Load(path_);
    QSet<QString> seen;
    int count = 0;
    for (const QString& name : doc->sectionNames) {
        if (name.isEmpty() || out.size() >= kMaxSections)
            continue;
        const QString folded = Folded(name);
        if (seen.contains(folded))
            continue;
        seen.insert(folded);
        out.append(name);
        count += static_cast<int>(name.size()) + 1;
    }
    return count;
}

int CIniFile::ReadString(const QString& section, const QString& key, QString& value) const {
    Snapshot().ReadString(section, key, value);
    return static_cast<int>(value.size());
}

int CIniFile::ReadInt(const QString& section, const QString& key, int defaultValue) const {
    return Snapshot().ReadInt(section, key, defaultValue);
}

bool CIniFile::WriteInt(const QString& section, const QString& key, int value) const {
    return WriteString(section, key, QString::number(value));
}

bool CIniFile::WriteString(const QString& section, const QString& key, const QString& value) const {
    if (path_.isEmpty() || section.trimmed().isEmpty() || key.trimmed().isEmpty())
        return false;
    QStringList lines;
    if (!LinesForWriting(path_, lines))
        return false; // never replace a file that was not read
    const QString entry = key.trimmed() + QLatin1Char('=') + value;

    qsizetype sectionAt = -1;
    qsizetype insertAt = -1; // after the last key line of the section
    bool replaced = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        Line line = parseLine(lines[i]);
        if (line.kind == Line::Section) {
            if (sectionAt >= 0)
                break;
            if (sameName(line.name, section.trimmed())) {
                sectionAt = i;
                insertAt = i + 1;
            }
        } else if (sectionAt >= 0 && line.kind == Line::Key) {
            if (sameName(line.name, key.trimmed())) {
                lines[i] = line.name + QLatin1Char('=') + value; // the stored key name stays
                replaced = true;
                break;
            }
            insertAt = i + 1;
        }
    }
    if (!replaced) {
        if (sectionAt >= 0) {
            lines.insert(insertAt, entry);
        } else {
            lines.append(QLatin1Char('[') + section.trimmed() + QLatin1Char(']'));
            lines.append(entry);
        }
    }

    Parses().Forget(path_);
    return writeLines(path_, lines);
}

bool CIniFile::DeleteSection(const QString& section) const {
    if (path_.isEmpty() || section.trimmed().isEmpty())
        return false;
    bool exists = false;
    QStringList lines;
    if (!LinesForWriting(path_, lines, &exists))
        return false;
    if (!exists)
        return true;
    QStringList kept;
    bool inSection = false;
    bool removed = false;
    for (const QString& raw : lines) {
        const Line line = parseLine(raw);
        if (line.kind == Line::Section)
            inSection = sameName(line.name, section.trimmed());
        if (inSection)
            removed = true;
        else
            kept.append(raw);
    }
    if (!removed)
        return true;
    Parses().Forget(path_);
    return writeLines(path_, kept);
}

QString GetProgramDir() {
    const QByteArray overrideDir = qgetenv("QVR_PROGRAM_DIR");
    if (!overrideDir.isEmpty())
        return PathAsOpened(QString::fromLocal8Bit(overrideDir));
    QString file = GetProgramFilePath();
    qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0)
        return file;
    return file.left(slash);
}

QString GetProgramFilePath() {
    QString exe = QCoreApplication::instance()
                      ? QCoreApplication::applicationFilePath()
                      : QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    const QByteArray overrideDir = qgetenv("QVR_PROGRAM_DIR");
    if (!overrideDir.isEmpty())
        return PathAsOpened(QString::fromLocal8Bit(overrideDir)) + QLatin1Char('/') +
               QFileInfo(exe).fileName();
    return exe;
}

QString GetAppIniPath() {
    return GetProgramFilePath() + QStringLiteral(".ini");
}

QString GetBindIniPath() {
    return GetProgramDir() + QStringLiteral("/bind.ini");
}

bool GetSolutionIniPath(const QString& name, QString& path) {
    path.clear();
    if (!IsGuidText(name))
        return false;
    path = GetProgramDir() + QStringLiteral("/Solution/") + name + QStringLiteral(".ini");
    QFileInfo info(path);
    return info.exists() && info.isFile();
}

} // namespace vantrix
