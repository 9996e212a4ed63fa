/*
 * Keeps a profile file as its list of lines, each tagged as a section header, a key line or
 * anything else, so that save writes every untouched line back as read. sectionRange finds the
 * first header of a name without regard to case, together with the lines up to the next header.
 * findKey searches only that range, and the writers edit, insert or erase single lines. Callers
 * load or loadFromBytes, then read and write, then save; the line list carries everything between
 * these calls.
 */
#include "core/ini_file.h"

#include "core/safe_file.h"

#include <QFile>

namespace core {

namespace {

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString oneLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

bool IniFile::load()
{
    // Both are cleared before the file is opened, so a file that cannot be read leaves the object
    // empty rather than holding an older content.
    m_error.clear();
    m_lines.clear();
    QFile file(m_path);
    if (!file.exists())
        return true;
    if (!openForReading(file, &m_error))
        return false;
    loadFromBytes(file.readAll());
    return true;
}

void IniFile::loadFromBytes(const QByteArray& bytes)
{
    m_lines.clear();
    QString text;
    // With the UTF-8 mark, the three mark bytes are dropped and the rest is decoded as UTF-8; any
    // other file is read byte for byte as Latin-1.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        text = QString::fromUtf8(bytes.mid(3));
    else
        text = QString::fromLatin1(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList rows = text.split(QLatin1Char('\n'));
    // A final line break ends the last line; it does not start another.
    if (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast();
    // Lines before the first header stay Other even when they hold '=', so no lookup ever finds a
    // key there.
    bool inSection = false;
    for (const QString& row : rows) {
        Line line;
        line.text = row;
        const QString trimmed = row.trimmed();
        // A header without ']' takes the rest of the line as its name: "[Port" names Port.
        if (trimmed.startsWith(QLatin1Char('['))) {
            const int close = trimmed.indexOf(QLatin1Char(']'));
            line.kind = Line::Kind::Section;
            line.name = (close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1)).trimmed();
            inSection = true;
        } else if (inSection && !trimmed.startsWith(QLatin1Char(';'))) {
            const int eq = row.indexOf(QLatin1Char('='));
            if (eq > 0 && !row.left(eq).trimmed().isEmpty()) {
                line.kind = Line::Kind::Key;
                line.name = row.left(eq).trimmed();
                line.value = row.mid(eq + 1).trimmed();
            }
        }
        m_lines.push_back(std::move(line));
    }
}

QByteArray IniFile::toBytes() const
{
    QByteArray out;
    for (const Line& line : m_lines) {
        // Every line, the last one included, ends in CR LF.
        out += line.text.toLatin1();
        out += "\r\n";
    }
    return out;
}

bool IniFile::save()
{
    m_error.clear();
    return saveFile(m_path, toBytes(), &m_error);
}

std::optional<std::pair<int, int>> IniFile::sectionRange(const QString& section) const
{
    const int n = int(m_lines.size());
    for (int i = 0; i < n; ++i) {
        // Only the first header of a name counts; keys under a later header of the same name are
        // never found.
        if (m_lines[size_t(i)].kind != Line::Kind::Section || !sameName(m_lines[size_t(i)].name, section))
            continue;
        int end = i + 1;
        while (end < n && m_lines[size_t(end)].kind != Line::Kind::Section)
            ++end;
        return std::make_pair(i, end);
    }
    return std::nullopt;
}

int IniFile::findKey(const QString& section, const QString& key) const
{
    const auto range = sectionRange(section);
    if (!range)
        return -1;
    for (int i = range->first + 1; i < range->second; ++i) {
        const Line& line = m_lines[size_t(i)];
        if (line.kind == Line::Kind::Key && sameName(line.name, key))
            return i;
    }
    return -1;
}

std::optional<QString> IniFile::value(const QString& section, const QString& key) const
{
    const int i = findKey(section, key);
    if (i < 0)
        return std::nullopt;
    return m_lines[size_t(i)].value;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    return value(section, key).value_or(defaultValue);
}

bool IniFile::sectionExists(const QString& section) const
{
    return sectionRange(section).has_value();
}

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    return findKey(section, key) >= 0;
}

QStringList IniFile::sections() const
{
    QStringList out;
    for (const Line& line : m_lines)
        if (line.kind == Line::Kind::Section)
            out << line.name;
    return out;
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList out;
    const auto range = sectionRange(section);
    if (!range)
        return out;
    for (int i = range->first + 1; i < range->second; ++i)
        if (m_lines[size_t(i)].kind == Line::Kind::Key)
            out << m_lines[size_t(i)].name;
    return out;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    const QString v = oneLine(value);
    const int existing = findKey(section, key);
    if (existing >= 0) {
        Line& line = m_lines[size_t(existing)];
        // The key keeps its spelling as the file has it.
        line.value = v.trimmed();
        // The text keeps v untrimmed after '=' while the stored value is trimmed, which is what
        // loading would read back: "Port = 5" written with 6 becomes "Port=6".
        line.text = line.name + QLatin1Char('=') + v;
        return;
    }
    Line line;
    line.kind = Line::Kind::Key;
    line.name = oneLine(key).trimmed();
    line.value = v.trimmed();
    line.text = line.name + QLatin1Char('=') + v;
    const auto range = sectionRange(section);
    if (!range) {
        Line header;
        header.kind = Line::Kind::Section;
        header.name = oneLine(section).trimmed();
        header.text = QLatin1Char('[') + header.name + QLatin1Char(']');
        m_lines.push_back(std::move(header));
        m_lines.push_back(std::move(line));
        return;
    }
    // After the last line of the section that is not blank, so that the
    // blank lines separating sections stay where they are.
    int at = range->second;
    while (at - 1 > range->first && m_lines[size_t(at - 1)].text.trimmed().isEmpty())
        --at;
    m_lines.insert(m_lines.begin() + at, std::move(line));
}

void IniFile::eraseSection(const QString& section)
{
    // Repeats until no header of that name is left, so every duplicate section goes; each pass
    // removes one header with its body.
    while (const auto range = sectionRange(section))
        m_lines.erase(m_lines.begin() + range->first, m_lines.begin() + range->second);
}

void IniFile::deleteKey(const QString& section, const QString& key)
{
    const int i = findKey(section, key);
    if (i >= 0)
        m_lines.erase(m_lines.begin() + i);
}

} // namespace core
