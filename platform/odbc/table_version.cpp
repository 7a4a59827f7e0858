#include "platform/odbc/table_version.h"

#include "platform/odbc/data_source_kinds.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <utility>

namespace platform {

namespace {

std::uint32_t bigEndian32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

std::string hex(std::uint64_t v) {
  char text[24];
  std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(v));
  return text;
}

// A file that closes itself; never the database file itself (databaseFile).
class File {
 public:
  explicit File(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~File() {
    if (fd_ >= 0) ::close(fd_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  bool isOpen() const { return fd_ >= 0; }
  bool readAt(void* into, std::size_t n, std::uint64_t offset) const {
    return ::pread(fd_, into, n, static_cast<off_t>(offset)) == static_cast<ssize_t>(n);
  }
  bool stat(struct stat* st) const { return ::fstat(fd_, st) == 0; }

 private:
  int fd_;
};

// A descriptor of the database file at `path` (its current inode), opened once per process and
// never closed: closing any descriptor of a file drops every POSIX lock the process holds on it,
// and SQLite's connections in this process hold theirs on this very file (a write-ahead log's
// readers keep a shared lock for as long as they are open). -1 when it cannot be opened.
int databaseFile(const std::string& path, struct stat* st) {
  static std::mutex mutex;
  static std::map<std::pair<dev_t, ino_t>, int> kept;
  if (::stat(path.c_str(), st) != 0) return -1;
  std::lock_guard<std::mutex> lock(mutex);
  if (const auto k = kept.find({st->st_dev, st->st_ino}); k != kept.end()) return k->second;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || ::fstat(fd, st) != 0) return -1;
  // Filed under the inode it opened, which a replacement in between may have made another.
  kept[{st->st_dev, st->st_ino}] = fd;
  return fd;
}

std::string identity(const struct stat& st) {
  return hex(st.st_dev) + "." + hex(st.st_ino) + "." + hex(static_cast<std::uint64_t>(st.st_size)) + "." +
         hex(static_cast<std::uint64_t>(st.st_mtim.tv_sec)) + "." + hex(static_cast<std::uint64_t>(st.st_mtim.tv_nsec));
}

// The write-ahead log's committed state, by the format's own rules: its header (page size,
// checkpoint sequence, salts) and, walking the frames while their salts are the header's, the
// number of frames up to the last commit frame (one whose "database size after commit" is not
// 0) and that frame's running checksum. Frames are not checked against their checksums: a torn
// frame at the end can only make the marker differ from the next one, never hide a change.
std::string walState(const std::string& walPath) {
  File wal(walPath);
  if (!wal.isOpen()) return "no log";
  struct stat st {};
  if (!wal.stat(&st) || st.st_size < 32) return "empty log";
  unsigned char header[32];
  if (!wal.readAt(header, sizeof header, 0)) return "unreadable log " + identity(st);
  const std::uint32_t pageSize = bigEndian32(header + 8);
  const std::uint64_t frameSize = 24 + static_cast<std::uint64_t>(pageSize);
  std::uint64_t frames = 0, committed = 0;
  std::uint32_t sum1 = 0, sum2 = 0;
  unsigned char frame[24];
  for (std::uint64_t offset = 32; pageSize >= 512 && offset + frameSize <= static_cast<std::uint64_t>(st.st_size);
       offset += frameSize) {
    if (!wal.readAt(frame, sizeof frame, offset)) break;
    if (bigEndian32(frame + 8) != bigEndian32(header + 16) || bigEndian32(frame + 12) != bigEndian32(header + 20))
      break;
    ++frames;
    if (bigEndian32(frame + 4) != 0) {
      committed = frames;
      sum1 = bigEndian32(frame + 16);
      sum2 = bigEndian32(frame + 20);
    }
  }
  std::string state = "log";
  for (int k = 0; k < 6; ++k) state += "." + hex(bigEndian32(header + 4 * k + 8));
  return state + "." + hex(committed) + "." + hex(sum1) + "." + hex(sum2) + "." + identity(st);
}

Status databaseFileMarker(const std::string& path, TableMarker* out) {
  struct stat st {};
  const int fd = databaseFile(path, &st);
  unsigned char header[100];
  if (fd < 0 || ::fstat(fd, &st) != 0 || ::pread(fd, header, sizeof header, 0) != static_cast<ssize_t>(sizeof header))
    return Status::error("The database file " + path + " cannot be read");
  // The change counter (offset 24), the page count (28), the schema cookie (40) and the version
  // the page count is valid for (92).
  out->text = "sqlite." + identity(st) + "." + hex(bigEndian32(header + 24)) + "." + hex(bigEndian32(header + 28)) +
              "." + hex(bigEndian32(header + 40)) + "." + hex(bigEndian32(header + 92)) + "|" +
              walState(path + "-wal");
  struct stat journal {};
  out->sure = !(::stat((path + "-journal").c_str(), &journal) == 0 && journal.st_size > 0);
  return Status();
}

Status serverMarker(Connection& db, TableMarker* out) {
  Result r;
  Status s = db.query(std::string(odbc_detail::kindEntry(db.properties().kind).tableMarkerQuery), {}, &r);
  if (!s.ok()) return s;
  // No row: the table is gone; the read that follows says so in the data source's words.
  if (!r.next()) return r.status();
  std::string text = "server";
  for (int c : {4, 5, 6, 0, 1, 2}) text += "|" + r.text(c);
  const bool updateKnown = !r.isNull(1);
  const bool past = r.text(3) == "1";
  if (!r.status().ok()) return r.status();
  out->text = text;
  out->sure = updateKnown && past;
  out->recent = updateKnown && !past;
  out->secondEndsInMs = std::atoi(r.text(7).c_str());
  return Status();
}

}  // namespace

Status readTableMarker(Connection& db, TableMarker* out) {
  *out = {};
  switch (db.properties().changeMarker) {
    case ChangeMarker::kDatabaseFile: return databaseFileMarker(db.properties().databaseFile, out);
    case ChangeMarker::kServerTimes: return serverMarker(db, out);
    case ChangeMarker::kNone: return Status();
  }
  return Status();
}

Status serverTableDigest(Connection& db, std::string* digest) {
  digest->clear();
  if (!db.properties().serverDigest) return Status();
  Result r;
  Status s = db.query(std::string(odbc_detail::kindEntry(db.properties().kind).rowsDigestQuery), {}, &r);
  if (!s.ok()) return s;
  if (!r.next()) return r.status().ok() ? Status::error("The table data gave no digest") : r.status();
  *digest = r.text(0) + ":" + r.text(1) + ":" + r.text(2);
  return r.status();
}

Status readRecordExtent(Connection& db, std::uint64_t* rows, std::uint64_t* textBytes) {
  *rows = *textBytes = 0;
  std::string_view bytesOf = odbc_detail::kindEntry(db.properties().kind).textBytesExpression;
  if (bytesOf.empty()) bytesOf = "length(%s)";
  std::string sum;
  for (const char* column : {"ID", "Name", "Image", "Rpath"}) {
    std::string term(bytesOf);
    term.replace(term.find("%s"), 2, column);
    sum += (sum.empty() ? "coalesce(" : " + coalesce(") + term + ", 0)";
  }
  Result r;
  Status s = db.query("select count(*), coalesce(sum(" + sum + "), 0) from data", {}, &r);
  if (!s.ok()) return s;
  if (!r.next()) return r.status().ok() ? Status::error("The table data gave no row count") : r.status();
  *rows = std::strtoull(r.text(0).c_str(), nullptr, 10);
  *textBytes = std::strtoull(r.text(1).c_str(), nullptr, 10);
  return r.status();
}

}  // namespace platform
