#pragma once

#include <QDate>
#include <QString>

/// The generated files the benchmarks run on, and the ledger's start-up timed in a process of its own.
namespace BenchDatabase {

inline constexpr int Users = 8;
inline constexpr int Categories = 30;
inline constexpr int Clients = 200;
inline constexpr int Partners = 100;
/// The records spread evenly over this many days from firstDay(), in the order they were entered.
inline constexpr int Days = 3650;
inline QDate firstDay() { return {2010, 1, 1}; }

/// `DIR/bench-review-N/base.money2`, made with N records the first time it is asked for (8
/// users, 30 categories, 200 clients and 100 partners, the balance index) and reused after.
QString fileFor(const QString &folder, int records);

/// The child's part of startUpTime(): when the arguments say so, runs the ledger's start-up
/// routine in `argv[2]` up to the login window, which is then refused, prints the wall clock
/// at the moment the window is about to show, and returns true; else false.
bool runStartUpChild(int argc, char *argv[], int *exitCode);

/// Milliseconds from starting a process of this program to its login window, the ledger's
/// start-up run in `folder` (see runStartUpChild, which main() must call first).
double startUpTime(const QString &folder);

} // namespace BenchDatabase
