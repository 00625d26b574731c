#pragma once

namespace db {
class Connection;
}

/// What the ledger needs of its database file before any window uses it: every table and
/// column that the windows read or write, and readable pages in the short list tables. It
/// reads the schema and the lists only, so it costs the same for ten records as for a million.
namespace DatabaseCheck {

/// Throws db::DbError, with a message that names the file and says what is wrong (not a
/// database of this program; a database of the former version, to be upgraded; a table or a
/// column missing; damaged), when the open file does not fit.
void verify(db::Connection &connection);

} // namespace DatabaseCheck
