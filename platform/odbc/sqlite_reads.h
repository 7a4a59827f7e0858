#pragma once
// Internal to the ODBC layer: how the SQLite library of this process reads a database file
// sequentially. SQLite reads its pages through a memory map only up to its build's limit (2 GB on
// Debian, whatever mmap_size asks) and beyond it with one read call per page; a scan of a large
// library then spends much of its time in those calls. installSqliteReads() makes the library's
// default file layer one that reads what a scan asks for next in pieces of kSqliteReadPiece
// bytes, and hands each page from the piece; every other call goes to the library's own layer.
//
// The piece is the file's content as read within one lock state of the connection: it is
// dropped whenever the connection's locks change (a transaction begins or ends, in either
// journal mode) and whenever the connection writes or truncates the file, so a page is never
// older than SQLite's own view of the file. The ODBC driver uses the same SQLite library, so the
// layer takes effect for every SQLite data source the process opens from then on.

#include <cstddef>

namespace platform::odbc_detail {

inline constexpr std::size_t kSqliteReadPiece = 1 << 20;

// Installs the layer, once per process; later calls do nothing. False when SQLite refused it
// (the library's own layer stays then).
bool installSqliteReads();

}  // namespace platform::odbc_detail
