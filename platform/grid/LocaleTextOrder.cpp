#include "LocaleTextOrder.h"

#include <QLocale>
#include <QThread>

#include <unicode/ucol.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <numeric>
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
constexpr quint32 MissingText = std::numeric_limits<quint32>::max();
constexpr quint32 EmptyText = MissingText - 1;

/// A run of texts whose keys one thread works out into one arena.
struct Chunk
{
    qsizetype first = 0;
    qsizetype last = 0;
    std::vector<uint8_t> keys;
};

void makeKeys(const UCollator *collator, const LocaleTextOrder::TextAt &textAt, Chunk &chunk, Entry *entries)
{
    QString scratch;
    std::vector<uint8_t> &arena = chunk.keys;
    arena.reserve(size_t(chunk.last - chunk.first) * 16);
    for (qsizetype i = chunk.first; i < chunk.last; ++i) {
        const QStringView text = textAt(i, scratch);
        Entry &entry = entries[i];
        entry.index = quint32(i);
        if (text.isEmpty()) {
            entry.offset = text.isNull() ? MissingText : EmptyText;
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
        entry.offset = quint32(at);
        quint64 prefix = 0;
        for (int32_t b = 0; b < 8; ++b)
            prefix = prefix << 8 | (b < size ? arena[at + size_t(b)] : 0u);
        entry.prefix = prefix;
    }
}

/// Works the keys out on several threads when there are many, each with its own collator.
std::vector<Chunk> makeAllKeys(const UCollator *collator, qsizetype count, const LocaleTextOrder::TextAt &textAt,
                               std::vector<Entry> &entries, qsizetype &chunkSize)
{
    constexpr qsizetype TextsPerThread = 20000;
    const qsizetype threads = std::clamp<qsizetype>(count / TextsPerThread, 1, std::clamp(QThread::idealThreadCount(), 1, 8));
    chunkSize = (count + threads - 1) / threads;
    std::vector<Chunk> chunks(static_cast<size_t>(threads));
    for (qsizetype t = 0; t < threads; ++t) {
        chunks[size_t(t)].first = t * chunkSize;
        chunks[size_t(t)].last = std::min(count, (t + 1) * chunkSize);
    }
    std::vector<Collator> clones;
    std::vector<std::thread> workers;
    for (size_t t = 1; t < chunks.size(); ++t) {
        UErrorCode status = U_ZERO_ERROR;
        clones.emplace_back(ucol_clone(collator, &status));
        const UCollator *own = U_SUCCESS(status) && clones.back() ? clones.back().get() : nullptr;
        if (!own) { // no copy to spare: this thread does the chunk itself
            makeKeys(collator, textAt, chunks[t], entries.data());
            continue;
        }
        workers.emplace_back([own, &textAt, &chunk = chunks[t], &entries] { makeKeys(own, textAt, chunk, entries.data()); });
    }
    makeKeys(collator, textAt, chunks.front(), entries.data());
    for (std::thread &worker : workers)
        worker.join();
    return chunks;
}

std::vector<qint64> ranksBySortKeys(const UCollator *collator, qsizetype count, const LocaleTextOrder::TextAt &textAt,
                                    qint64 missingRank)
{
    std::vector<qint64> ranks(size_t(count), 0);
    std::vector<Entry> entries(static_cast<size_t>(count));
    qsizetype chunkSize = 1;
    const std::vector<Chunk> chunks = makeAllKeys(collator, count, textAt, entries, chunkSize);

    // Missing texts take their own rank and empty ones rank 0; the others are sorted.
    const auto set = std::remove_if(entries.begin(), entries.end(), [&ranks, missingRank](const Entry &e) {
        if (e.offset == MissingText)
            ranks[e.index] = missingRank;
        return e.offset == MissingText || e.offset == EmptyText;
    });
    entries.erase(set, entries.end());

    const auto tail = [&chunks, chunkSize](const Entry &e) {
        return reinterpret_cast<const char *>(chunks[size_t(e.index / chunkSize)].keys.data() + e.offset + 8);
    };
    // A key ends with a zero byte and has none before: equal prefixes with a zero in them are
    // equal keys; others compare on from the ninth byte.
    const auto compare = [&tail](const Entry &a, const Entry &b) {
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix ? -1 : 1;
        if ((a.prefix & 0xff) == 0)
            return 0;
        return std::strcmp(tail(a), tail(b));
    };
    std::sort(entries.begin(), entries.end(), [&compare](const Entry &a, const Entry &b) { return compare(a, b) < 0; });
    qint64 rank = 1;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i > 0 && compare(entries[i - 1], entries[i]) != 0)
            ++rank;
        ranks[entries[i].index] = rank;
    }
    return ranks;
}

/// Without a collator (the C locale): compared one pair at a time.
std::vector<qint64> ranksByComparing(qsizetype count, const LocaleTextOrder::TextAt &textAt, qint64 missingRank)
{
    std::vector<qint64> ranks(size_t(count), missingRank);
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
    return ranks;
}

} // namespace

std::vector<qint64> LocaleTextOrder::ranks(qsizetype count, const TextAt &textAt, qint64 missingRank)
{
    const Collator collator = openDefaultCollator();
    if (!collator)
        return ranksByComparing(count, textAt, missingRank);
    return ranksBySortKeys(collator.get(), count, textAt, missingRank);
}
