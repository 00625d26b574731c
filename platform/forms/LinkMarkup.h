#pragma once

#include <QList>
#include <QString>
#include <QStringList>

/// The link label's simple mark-up, parsed into runs of text.
///
/// Mark-up: "<b>" and "</b>" switch bold on and off, "<br>" breaks the line, "<link>" and
/// "</link>" enclose a link (links are numbered from 0 in order of appearance), and the entities
/// "&lt;", "&gt;" and "&amp;" stand for "<", ">" and "&". Tags are matched without regard to
/// case. Everything else, a stray "<" or "&" included, is text; a line feed or carriage return in
/// the text breaks the line as "<br>" does. escaped() turns any text into mark-up that shows it
/// literally.
class LinkMarkup
{
public:
    struct Run
    {
        QString text;         ///< empty for a line break
        bool bold = false;
        int link = -1;        ///< number of the link the run belongs to, or -1
        bool lineBreak = false;
    };

    explicit LinkMarkup(const QString &markup);

    const QList<Run> &runs() const { return m_runs; }
    /// The text as shown, lines joined with "\n".
    QString plainText() const;
    /// The visible text of each link, by link number.
    QStringList linkTexts() const { return m_links; }

    static QString escaped(const QString &text);

private:
    bool takeTag(const QString &markup, qsizetype &pos);
    bool takeEntity(const QString &markup, qsizetype &pos);
    void append(QChar c);
    void lineBreak();

    QList<Run> m_runs;
    QStringList m_links;
    bool m_bold = false;
    int m_link = -1;
};
