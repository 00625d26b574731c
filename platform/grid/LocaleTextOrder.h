#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <functional>
#include <vector>

/// Ranks texts in the order of QString::localeAwareCompare in the default locale: a text that
/// compares before another gets a lower rank, texts that compare equal share one. The empty
/// text ranks before every other.
///
/// The texts are read by index through `textAt`, which may be called from several threads at
/// once; `scratch` is the calling thread's own string, for a text that has to be made first.
/// A null view is a missing text: it gets `missingRank`. Ranks of texts are 0 and up.
///
/// The texts are ranked by the sort keys of the collator behind localeAwareCompare (keys that
/// compare byte by byte as it compares their texts): many texts in runs, each run's keys worked
/// out into one byte arena and sorted on a thread of its own, by their first eight bytes and the
/// rest only on a tie; the runs are then merged. The C locale has no collator: its texts are
/// compared a pair at a time.
namespace LocaleTextOrder {

using TextAt = std::function<QStringView(qsizetype index, QString &scratch)>;

std::vector<qint64> ranks(qsizetype count, const TextAt &textAt, qint64 missingRank);
/// The same into `result`, in the room it has.
void ranks(qsizetype count, const TextAt &textAt, qint64 missingRank, std::vector<qint64> &result);

} // namespace LocaleTextOrder
