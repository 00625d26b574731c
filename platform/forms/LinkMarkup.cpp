/*
 * Parses link-label mark-up in a single pass from left to right. Each character is tried as a tag,
 * then as an entity, then as a line break, and otherwise appended to the current run. append()
 * compares the current bold state and link number against the last run, so a new run starts only
 * where the formatting changes or a line breaks.
 */
#include "LinkMarkup.h"

namespace {

bool startsAt(const QString &text, qsizetype pos, QStringView what, Qt::CaseSensitivity cs)
{
    return QStringView(text).mid(pos).startsWith(what, cs);
}

} // namespace

LinkMarkup::LinkMarkup(const QString &markup)
{
    qsizetype pos = 0;
    while (pos < markup.size()) {
        const QChar c = markup.at(pos);
        // When '<' or '&' starts no known tag or entity, both tests fail and the character falls
        // through to be appended as text.
        if (c == u'<' && takeTag(markup, pos))
            continue;
        if (c == u'&' && takeEntity(markup, pos))
            continue;
        if (c == u'\r' || c == u'\n') {
            lineBreak();
            // A CR LF pair counts as one break: "a\r\nb" gives the runs "a", a break and "b".
            pos += (c == u'\r' && startsAt(markup, pos, u"\r\n", Qt::CaseSensitive)) ? 2 : 1;
            continue;
        }
        append(c);
        ++pos;
    }
}

bool LinkMarkup::takeTag(const QString &markup, qsizetype &pos)
{
    static const struct { QStringView tag; int kind; } tags[] = {
        {u"<b>", 0}, {u"</b>", 1}, {u"<br>", 2}, {u"<link>", 3}, {u"</link>", 4},
    };
    for (const auto &entry : tags) {
        if (!startsAt(markup, pos, entry.tag, Qt::CaseInsensitive))
            continue;
        pos += entry.tag.size();
        switch (entry.kind) {
        case 0: m_bold = true; break;
        case 1: m_bold = false; break;
        case 2: lineBreak(); break;
        case 3:
            // A link opened inside a link does not start another one.
            if (m_link < 0) {
                // Example: "<link>a<link>b</link>c</link>" makes a single link, number 0, with the
                // text "ab"; "c" is plain text and the second "</link>" changes nothing.
                m_link = int(m_links.size());
                m_links.append(QString());
            }
            break;
        case 4: m_link = -1; break;
        }
        return true;
    }
    return false;
}

bool LinkMarkup::takeEntity(const QString &markup, qsizetype &pos)
{
    static const struct { QStringView entity; QChar c; } entities[] = {
        {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&amp;", u'&'},
    };
    for (const auto &entry : entities) {
        if (startsAt(markup, pos, entry.entity, Qt::CaseSensitive)) {
            append(entry.c);
            pos += entry.entity.size();
            return true;
        }
    }
    return false;
}

void LinkMarkup::append(QChar c)
{
    // A break run never receives text, so the first character after a break always opens a new
    // run.
    if (m_runs.isEmpty() || m_runs.last().lineBreak || m_runs.last().bold != m_bold
        || m_runs.last().link != m_link) {
        m_runs.append(Run{QString(), m_bold, m_link, false});
    }
    m_runs.last().text += c;
    if (m_link >= 0)
        m_links[m_link] += c;
}

void LinkMarkup::lineBreak()
{
    m_runs.append(Run{QString(), m_bold, m_link, true});
}

QString LinkMarkup::plainText() const
{
    QString text;
    for (const Run &run : m_runs)
        text += run.lineBreak ? QStringLiteral("\n") : run.text;
    return text;
}

QString LinkMarkup::escaped(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'&')
            result += u"&amp;";
        else if (c == u'<')
            result += u"&lt;";
        else if (c == u'>')
            result += u"&gt;";
        else
            result += c;
    }
    return result;
}
