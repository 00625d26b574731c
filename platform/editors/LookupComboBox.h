#pragma once

#include "Value.h"

#include <QComboBox>
#include <QPointer>

class QFrame;
class QTreeView;
class LookupListModel;

namespace db {
class DataSource;
}

/// A box in which the user picks one row of a data source by the text of one of its fields
/// (the role of a lookup combo box with a fixed, editable list).
///
/// The user may type: the drop-down list opens and narrows to the rows whose text starts with
/// what is typed. Only text that names a row is taken: on Enter or when the focus leaves, a
/// partial text completes to the first row it starts (an exact name wins) or, when it starts
/// none, goes back to the previous choice; an emptied box clears the choice. Up and Down pick
/// the previous or next row; F4 and Alt+Down open the list. The list follows the data set's
/// rows as it opens, closes and filters. The list shows in the box's font, as wide as its widest
/// entry (never narrower than the box, never wider than the screen, opened to the left where it
/// would leave the screen on the right). Out of the focus the box shows its text from the
/// beginning, cut with "…" where it is too long. Set `styleFocusedColor` as on any other box.
///
///     box->setListSource(personsSource);
///     box->setKeyFieldNames(u"PersonID"_s);
///     box->setListFieldName(u"Person"_s);
///     box->setListColumnCaption(u"Пользователи"_s);
///     connect(box, &LookupComboBox::changed, this, [box] { qDebug() << box->editValue().toInteger(); });
class LookupComboBox : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(QString keyFieldNames READ keyFieldNames WRITE setKeyFieldNames)
    Q_PROPERTY(QString listFieldName READ listFieldName WRITE setListFieldName)
    Q_PROPERTY(QString listColumnCaption READ listColumnCaption WRITE setListColumnCaption)

public:
    explicit LookupComboBox(QWidget *parent = nullptr);
    ~LookupComboBox() override;

    db::DataSource *listSource() const;
    void setListSource(db::DataSource *source);

    QString keyFieldNames() const { return m_keyFieldNames; }
    void setKeyFieldNames(const QString &names);

    QString listFieldName() const;
    void setListFieldName(const QString &name);

    QString listColumnCaption() const;
    void setListColumnCaption(const QString &caption);

    /// The chosen row's list text; empty when nothing is chosen (typing alone chooses nothing).
    QString text() const { return m_text; }
    /// Chooses the row with that list text; an empty text clears the choice, and a text that
    /// names no row is not taken.
    void setText(const QString &text);

    /// The chosen row's key; null when nothing is chosen.
    db::Value editValue() const { return m_key; }
    /// Chooses the row with that key; a null key, or one the list lacks, clears the choice.
    void setEditValue(const db::Value &key);

    /// The drop-down list as shown (for tests and tooling).
    QTreeView *listView() const { return m_view; }
    bool isPopupVisible() const;

    void showPopup() override;
    void hidePopup() override;

Q_SIGNALS:
    /// The choice changed: another row, or empty, whether by the user or by code.
    void changed();
    /// Every key press, before the box handles it; a handler may look at event->key().
    void keyDown(QKeyEvent *event);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int keyColumn() const;
    int rowCount() const;
    QString listText(int row) const;
    int rowOfText(const QString &text, bool partial) const;
    int chosenRow() const;
    void chooseRow(int row);
    void setChoice(const db::Value &key, const QString &text);
    bool isBeingEdited() const;
    QString elidedText() const;
    void showChoice();
    void commitTypedText();
    void onTextEdited(const QString &text);
    void onListReset();
    void stepChoice(int delta);
    void chooseFromList(const QModelIndex &index);
    bool handleListKey(QKeyEvent *event);
    QSize popupFrame() const;
    int listWidth(int shownRows) const;
    void placePopup();

    QString m_keyFieldNames;
    LookupListModel *m_list = nullptr;
    QFrame *m_popup = nullptr;
    QTreeView *m_view = nullptr;
    db::Value m_key;
    QString m_text;
};
