#pragma once

#include <QList>
#include <QString>

class EarlierFile;
class TemporaryCopy;

/// Gives a finished copy the name of the file that it replaces, in one step. The earlier file,
/// held whole (EarlierFile), stays beside it under a backup name that was free with the names
/// of its journals ("base.money2.bak", then "base.money2.bak2", ...). A journal or log that
/// stands beside the name without a file of its own is moved aside first, never deleted: the
/// engine would play it back into the new file.
///
/// Stopped at any moment, it leaves under the name either the earlier file, whole and with no
/// journal beside it, or the new one; every backup is a whole file of its own.
namespace FileReplacement {

enum class Outcome { Replaced, Failed };

/// A journal found beside the name, and the name it was moved to.
struct KeptJournal
{
    QString from;
    QString to;
};

struct Result
{
    Outcome outcome = Outcome::Failed;
    /// The system's error number when Failed.
    int error = 0;
    /// The file name under which the earlier file was kept; empty when there was none.
    QString backupName;
    QList<KeptJournal> keptJournals;
};

Result replace(TemporaryCopy &copy, const QString &target, const EarlierFile &earlier);

} // namespace FileReplacement
