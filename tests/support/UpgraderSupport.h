#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>

class TForm2;

/// What the upgrader's tests share: the boxes that a press shows, the files that it leaves,
/// and the texts that it says.
namespace UpgraderSupport {

using Schema = QMap<QString, QStringList>;

/// A message box as it was shown: the text exactly as the window gave it.
struct ShownBox
{
    QString title;
    QString text;
    QMessageBox::Icon icon;
    QStringList folderEntries; ///< what the watched folder held while the box was up
};

/// Notes every message box as it appears; ModalAnswerer closes them.
class BoxRecorder : public QObject
{
public:
    explicit BoxRecorder(const QString &folder = {});
    ~BoxRecorder() override;
    QList<ShownBox> boxes;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_folder;
};

/// Presses the window's button and answers whatever boxes come up; `formerChanged` is set when
/// base.money in the window's folder changed meanwhile.
QList<ShownBox> press(TForm2 *form, bool *formerChanged);

QStringList entriesOf(const QString &folder);
QByteArray fileHash(const QString &path);
/// Every entry under `folder` with the hash of each file's bytes.
QMap<QString, QByteArray> snapshot(const QString &folder);

/// The columns of the tables that the upgrade adds to or creates, as the data layer reads
/// them; a missing table is left out.
Schema schemaOf(const QString &path);
Schema currentSchema();
/// The engine's full check of a file, opened as the ledger opens it: "ok" when sound.
QString integrityOf(const QString &path);
/// A digest of every record of MoneyTable.
QByteArray recordsDigest(const QString &path);

/// An earlier base.money2 of the current version with one record of its own.
void makeEarlierCopy(const QString &path);

extern const QString MissingText;
extern const QString SuccessText;
extern const QString InUseText;
QString successKeeping(const QString &backupName);

} // namespace UpgraderSupport
