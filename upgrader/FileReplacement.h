#pragma once

#include <QString>

class TemporaryCopy;

/// Gives a finished copy the name of the file it replaces, in one step and only while no
/// program has that file open. The earlier file stays beside it under a backup name that
/// was free ("base.money2.bak", then "base.money2.bak2", ...), with the same bytes.
namespace FileReplacement {

enum class Outcome { Replaced, InUse, Failed };

struct Result
{
    Outcome outcome = Outcome::Failed;
    /// The file name under which the earlier file was kept; empty when there was none.
    QString backupName;
};

Result replace(TemporaryCopy &copy, const QString &target);

} // namespace FileReplacement
