#include "LocaleTextOrder.h"

#include <QLocale>
#include <QThread>

#include <unicode/ucol.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>

namespace {

struct CollatorCloser
{
    void operator()(UCollator *collator) const { ucol_close(collator); }
};
using Collator = std::unique_ptr<UCollator, CollatorCloser>;

/// The collator that QCollator opens for the default locale with its default options
/// (case-sensitive, digits one by one, punctuation counted), which localeAwareCompare uses;
/// none for the C locale, which compares code units instead.
Collator openDefaultCollator()
{
    const QLocale locale;
    if (locale.language() == QLocale::C)
        return {};
    const QByteArray name = locale.bcp47Name().replace(u'-', u'_').toLatin1();
    UErrorCode status = U_ZERO_ERROR;
    Collator collator(ucol_open(name.constData(), &status));
    if (U_FAILURE(status))
        return {};
    ucol_setAttribute(collator.get(), UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    ucol_setAttribute(collator.get(), UCOL_STRENGTH, UCOL_DEFAULT_STRENGTH, &status);
    ucol_setAttribute(collator.get(), UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
    ucol_setAttribute(collator.get(), UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    if (U_FAILURE(status))
        return {};
    return collator;
}

/// One text to sort: the first eight bytes of its sort key, big-endian, and where the whole key
/// lies in the arena of its chunk of texts.
struct Entry
{
    quint64 prefix = 0;
    quint32 index = 0;
    quint32 offset = 0;
};

/// A run of texts that one thread works out the keys of, into one arena, and sorts.
struct Chunk
{
    qsizetype first = 0;
    qsizetype last = 0;
    std::vector<uint8_t> keys;
    std::vector<Entry> entries; ///< the run's texts but the missing and empty ones, in order

    /// Keys end with a zero byte and have none before it: equal prefixes with a zero in them
    /// are equal keys; others compare on from the ninth byte.
    static int compare(const Entry &a, const Chunk &ofA, const Entry &b, const Chunk &ofB)
    {
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix ? -1 : 1;
        if ((a.prefix & 0xff) == 0)
            return 0;
        return std::strcmp(reinterpret_cast<const char *>(ofA.keys.data() + a.offset + 8),
                           reinterpret_cast<const char *>(ofB.keys.data() + b.offset + 8));
    }
};

/// Missing texts take `missingRank` and empty ones rank 0 at once; the others get their keys.
void makeKeys(const UCollator *collator, const LocaleTextOrder::TextAt &textAt, qint64 missingRank, Chunk &chunk,
              qint64 *ranks)
{
    QString scratch;
    std::vector<uint8_t> &arena = chunk.keys;
    arena.reserve(size_t(chunk.last - chunk.first) * 16);
    chunk.entries.reserve(size_t(chunk.last - chunk.first));
    for (qsizetype i = chunk.first; i < chunk.last; ++i) {
        const QStringView text = textAt(i, scratch);
        if (text.isEmpty()) {
            ranks[i] = text.isNull() ? missingRank : 0;
            continue;
        }
        const auto *chars = reinterpret_cast<const UChar *>(text.utf16());
        const auto length = int32_t(text.size());
        const size_t at = arena.size();
        int32_t room = length * 4 + 16;
        arena.resize(at + size_t(room));
        int32_t size = ucol_getSortKey(collator, chars, length, arena.data() + at, room);
        if (size > room) {
            arena.resize(at + size_t(size));
            size = ucol_getSortKey(collator, chars, length, arena.data() + at, size);
        }
        if (size <= 0) { // the collator failed: an empty key, ending at once
            arena[at] = 0;
            size = 1;
        }
        arena.resize(at + size_t(size));
        quint64 prefix = 0;
        for (int32_t b = 0; b < 8; ++b)
            prefix = prefix << 8 | (b < size ? arena[at + size_t(b)] : 0u);
        chunk.entries.push_back({prefix, quint32(i), quint32(at)});
    }
}

void makeAndSortKeys(const UCollator *collator, const LocaleTextOrder::TextAt &textAt, qint64 missingRank,
                     Chunk &chunk, qint64 *ranks)
{
    makeKeys(collator, textAt, missingRank, chunk, ranks);
    std::sort(chunk.entries.begin(), chunk.entries.end(),
              [&chunk](const Entry &a, const Entry &b) { return Chunk::compare(a, chunk, b, chunk) < 0; });
}

/// The texts in runs, each run's keys worked out and sorted on a thread of its own (with its own
/// collator) when there are many.
std::vector<Chunk> sortedRuns(const UCollator *collator, qsizetype count, const LocaleTextOrder::TextAt &textAt,
                              qint64 missingRank, qint64 *ranks)
{
    constexpr qsizetype TextsPerThread = 20000;
    const qsizetype threads = std::clamp<qsizetype>(count / TextsPerThread, 1, std::clamp(QThread::idealThreadCount(), 1, 8));
    const qsizetype chunkSize = (count + threads - 1) / threads;
    std::vector<Chunk> chunks(static_cast<size_t>(threads));
    for (qsizetype t = 0; t < threads; ++t) {
        chunks[size_t(t)].first = t * chunkSize;
        chunks[size_t(t)].last = std::min(count, (t + 1) * chunkSize);
    }
    std::vector<Collator> clones;
    std::vector<std::thread> workers;
    // A failure on another thread (out of memory) is thrown again here, once all have ended.
    std::vector<std::exception_ptr> failures(chunks.size());
    for (size_t t = 1; t < chunks.size(); ++t) {
        UErrorCode status = U_ZERO_ERROR;
        clones.emplace_back(ucol_clone(collator, &status));
        const UCollator *own = U_SUCCESS(status) && clones.back() ? clones.back().get() : nullptr;
        if (!own) { // no copy to spare: this thread does the run itself
            makeAndSortKeys(collator, textAt, missingRank, chunks[t], ranks);
            continue;
        }
        const auto run = [own, &textAt, missingRank, &chunk = chunks[t], ranks, &failure = failures[t]] {
            try {
                makeAndSortKeys(own, textAt, missingRank, chunk, ranks);
            } catch (...) {
                failure = std::current_exception();
            }
        };
        try {
            workers.emplace_back(run);
        } catch (const std::system_error &) { // no thread to be had
            run();
        }
    }
    try {
        makeAndSortKeys(collator, textAt, missingRank, chunks.front(), ranks);
    } catch (...) {
        failures.front() = std::current_exception();
    }
    for (std::thread &worker : workers)
        worker.join();
    for (const std::exception_ptr &failure : failures)
        if (failure)
            std::rethrow_exception(failure);
    return chunks;
}

void ranksBySortKeys(const UCollator *collator, qsizetype count, const LocaleTextOrder::TextAt &textAt,
                     qint64 missingRank, std::vector<qint64> &ranks)
{
    ranks.resize(size_t(count));
    const std::vector<Chunk> chunks = sortedRuns(collator, count, textAt, missingRank, ranks.data());
    // The runs merged, smallest head first; texts rank from 1, after the empty ones.
    std::vector<size_t> heads(chunks.size(), 0);
    const Entry *previous = nullptr;
    const Chunk *previousChunk = nullptr;
    qint64 rank = 0;
    for (;;) {
        size_t best = chunks.size();
        for (size_t t = 0; t < chunks.size(); ++t) {
            if (heads[t] == chunks[t].entries.size())
                continue;
            if (best == chunks.size()
                || Chunk::compare(chunks[t].entries[heads[t]], chunks[t], chunks[best].entries[heads[best]], chunks[best]) < 0)
                best = t;
        }
        if (best == chunks.size())
            break;
        const Entry &entry = chunks[best].entries[heads[best]++];
        if (!previous || Chunk::compare(*previous, *previousChunk, entry, chunks[best]) != 0)
            ++rank;
        ranks[entry.index] = rank;
        previous = &entry;
        previousChunk = &chunks[best];
    }
}

/// Without a collator (the C locale): compared one pair at a time.
void ranksByComparing(qsizetype count, const LocaleTextOrder::TextAt &textAt, qint64 missingRank,
                      std::vector<qint64> &ranks)
{
    ranks.assign(size_t(count), missingRank);
    std::vector<QString> texts(static_cast<size_t>(count));
    std::vector<qsizetype> order;
    QString scratch;
    for (qsizetype i = 0; i < count; ++i) {
        const QStringView text = textAt(i, scratch);
        if (text.isNull())
            continue;
        texts[size_t(i)] = text.toString();
        order.push_back(i);
    }
    const auto compare = [&texts](qsizetype a, qsizetype b) {
        return QString::localeAwareCompare(texts[size_t(a)], texts[size_t(b)]);
    };
    std::sort(order.begin(), order.end(), [&compare](qsizetype a, qsizetype b) { return compare(a, b) < 0; });
    qint64 rank = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && compare(order[i - 1], order[i]) != 0)
            ++rank;
        ranks[size_t(order[i])] = rank;
    }
}

} // namespace

std::vector<qint64> LocaleTextOrder::ranks(qsizetype count, const TextAt &textAt, qint64 missingRank)
{
    std::vector<qint64> result;
    ranks(count, textAt, missingRank, result);
    return result;
}

void LocaleTextOrder::ranks(qsizetype count, const TextAt &textAt, qint64 missingRank, std::vector<qint64> &result)
{
    const Collator collator = openDefaultCollator();
    if (collator)
        ranksBySortKeys(collator.get(), count, textAt, missingRank, result);
    else
        ranksByComparing(count, textAt, missingRank, result);
}
