#include "platform/odbc/data_source_kinds.h"

#include <odbcinst.h>

#include <algorithm>
#include <array>

namespace platform::odbc_detail {

namespace {

// How much of an SQLite database file is read through a memory map rather than with a read
// call per page: the whole file, up to what the library allows (SQLite clamps the request to its
// build's limit, 2 GB on Debian). A scan of the stored spectra spends about half its time
// copying pages out of the kernel otherwise. The mapped pages are the file's page cache: they
// count in the program's resident size but are not its own memory, and the system reclaims them.
// The cost: a disk failing under the map ends the program with SIGBUS instead of failing a
// statement.
constexpr std::string_view kSqliteMapWholeFile = "PRAGMA mmap_size = 1099511627776";

constexpr KindEntry kUnknownKind{
    .kind = DataSourceKind::kUnknown,
    // Braces are ODBC's rule, but a driver not known to keep it is not trusted with them.
    .bracesHold = false,
};

constexpr std::array kKinds = {
    KindEntry{
        .kind = DataSourceKind::kSqlite,
        .product = "SQLite",
        .driverFiles = {"libsqlite3odbc", "libsqliteodbc"},
        .bracesHold = false,
        .databaseIsFile = true,
        .rowIdColumn = "rowid",
        .afterOpen = kSqliteMapWholeFile,
        // Counts commits by other connections; within a transaction it stays as the
        // transaction's snapshot saw it.
        .changeCounterQuery = "PRAGMA data_version",
        // A deferred transaction: its first read fixes what every later read sees (a WAL
        // snapshot, or a shared lock that holds writers off until the end).
        .beginSnapshot = "BEGIN",
        .endSnapshot = "COMMIT",
        // The driver copies each text twice on its way to the caller: a read of the stored spectra
        // takes its rows from the file through the library itself.
        .tableReads = TableReads::kDatabaseFile,
        .changeMarker = ChangeMarker::kDatabaseFile,
        // length() counts a text's characters, a blob's bytes.
        .textBytesExpression = "length(cast(%s as blob))",
        .storageFullErrors = {13},  // SQLITE_FULL: "database or disk is full"
    },
    KindEntry{
        .kind = DataSourceKind::kMariaDb,
        .product = "MariaDB",
        .driverFiles = {"libmaodbc"},
        .bracesHold = true,
        // A statement larger than this makes the server drop the connection.
        .statementLimitQuery = "select @@max_allowed_packet",
        // The driver ignores ODBC's query timeout. The server keeps the limit per session, in
        // seconds (0: none); it ends a statement waiting for a lock as well as a long one.
        .sessionTimeoutPrefix = "SET SESSION max_statement_time = ",
        // Connector/ODBC 3.1 reads every result whole into the client's memory whatever it is told.
        .tableReads = TableReads::kServerStream,
        .changeMarker = ChangeMarker::kServerTimes,
        .tableMarkerQuery =
            // InnoDB stamps a change with the coarse system clock, which in the first milliseconds
            // of a second may still give the second before: only an update time two seconds past
            // is one that every later change must move.
            "select CREATE_TIME, UPDATE_TIME, ENGINE, unix_timestamp(UPDATE_TIME) < unix_timestamp() - 1, "
            "@@hostname, @@port, database(), 1000 - mod(floor(unix_timestamp(now(3)) * 1000), 1000) "
            "from information_schema.TABLES where TABLE_SCHEMA = database() and TABLE_NAME = 'data'",
        // Two 32-bit checksums of each row's texts and its position (a user variable counted up
        // in scan order, the order the table is read in), summed: one pass on the server, only
        // the sums sent. The position makes the digest see rows that changed places.
        .rowsDigestQuery =
            "select count(*), sum(crc32(concat_ws(0x1f, @row := @row + 1, ID, Name, Image, Rpath, Raman))), "
            "sum(crc32c(concat_ws(0x1f, @row, ID, Name, Image, Rpath, Raman))) from data, (select @row := 0) start",
        .textBytesExpression = "length(%s)",
        .storageFullErrors = {1114, 1021},  // ER_RECORD_FILE_FULL, ER_DISK_FULL
    },
};

// "libsqlite3odbc" from "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc-0.9998.so".
std::string_view libraryStem(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  return path.substr(0, path.find_first_of(".-"));
}

std::string profileValue(const std::string& section, const char* key, const char* file) {
  char value[1024] = {};
  if (SQLGetPrivateProfileString(section.c_str(), key, "", value, sizeof value, file) <= 0) return {};
  return value;
}

}  // namespace

const KindEntry& kindByProduct(std::string_view product) {
  for (const KindEntry& entry : kKinds)
    if (entry.product == product) return entry;
  return kUnknownKind;
}

const KindEntry& kindEntry(DataSourceKind kind) {
  for (const KindEntry& entry : kKinds)
    if (entry.kind == kind) return entry;
  return kUnknownKind;
}

DataSourceKind kindOfDataSourceName(const std::string& dsn) {
  if (dsn.empty()) return DataSourceKind::kUnknown;
  // An entry's Driver names a driver of odbcinst.ini, or the library itself by its path. An
  // empty section name would read the first section of odbcinst.ini.
  const std::string driver = profileValue(dsn, "Driver", "odbc.ini");
  if (driver.empty()) return DataSourceKind::kUnknown;
  const std::string library =
      driver.find('/') != std::string::npos ? driver : profileValue(driver, "Driver", "odbcinst.ini");
  const std::string_view stem = libraryStem(library);
  if (stem.empty()) return DataSourceKind::kUnknown;
  for (const KindEntry& entry : kKinds)
    if (std::find(entry.driverFiles.begin(), entry.driverFiles.end(), stem) != entry.driverFiles.end())
      return entry.kind;
  return DataSourceKind::kUnknown;
}

std::string dataSourceValue(const std::string& dsn, const char* key) {
  // An empty section name would read the first section.
  return dsn.empty() ? std::string() : profileValue(dsn, key, "odbc.ini");
}

bool meansStorageFull(const KindEntry& kind, int native) {
  if (native == 0) return false;
  return std::find(kind.storageFullErrors.begin(), kind.storageFullErrors.end(), native) !=
         kind.storageFullErrors.end();
}

}  // namespace platform::odbc_detail
