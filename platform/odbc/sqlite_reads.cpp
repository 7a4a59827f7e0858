#include "platform/odbc/sqlite_reads.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace platform::odbc_detail {

namespace {

sqlite3_vfs* library = nullptr;  // the library's own layer, which does the work
sqlite3_vfs pieces{};            // this one, around it

// A file of the library's layer, with the piece of a database file that a scan reads next.
struct PieceFile {
  sqlite3_file base;    // first, as SQLite requires; base.pMethods is kMethods
  sqlite3_file* real;   // the library's file, in the room after this struct
  bool database;        // a main database file: only those are read in pieces
  char* piece;          // kSqliteReadPiece bytes once a scan began, else null
  sqlite3_int64 pieceStart;
  sqlite3_int64 pieceBytes;  // 0: no piece held
  sqlite3_int64 nextRead;    // where the last read ended: a read there continues a scan
};

constexpr int kRealOffset = static_cast<int>((sizeof(PieceFile) + 15) / 16 * 16);

PieceFile* of(sqlite3_file* file) { return reinterpret_cast<PieceFile*>(file); }
sqlite3_file* real(sqlite3_file* file) { return of(file)->real; }
const sqlite3_io_methods* realMethods(sqlite3_file* file) { return real(file)->pMethods; }
void drop(sqlite3_file* file) { of(file)->pieceBytes = 0; }

int closeFile(sqlite3_file* file) {
  sqlite3_free(of(file)->piece);
  of(file)->piece = nullptr;
  return realMethods(file)->xClose(real(file));
}

int readFile(sqlite3_file* file, void* out, int amount, sqlite3_int64 offset) {
  PieceFile& f = *of(file);
  if (f.database && amount > 0) {
    const sqlite3_int64 end = offset + amount;
    const bool held = f.pieceBytes > 0 && offset >= f.pieceStart && end <= f.pieceStart + f.pieceBytes;
    // A read where the last one ended, of less than a piece, within the file: a scan goes on.
    sqlite3_int64 size = 0;
    if (!held && offset == f.nextRead && amount < static_cast<int>(kSqliteReadPiece) &&
        realMethods(file)->xFileSize(f.real, &size) == SQLITE_OK && end <= size) {
      if (!f.piece) f.piece = static_cast<char*>(sqlite3_malloc(static_cast<int>(kSqliteReadPiece)));
      const sqlite3_int64 bytes = std::min<sqlite3_int64>(kSqliteReadPiece, size - offset);
      f.pieceBytes = 0;
      if (f.piece && realMethods(file)->xRead(f.real, f.piece, static_cast<int>(bytes), offset) == SQLITE_OK) {
        f.pieceStart = offset;
        f.pieceBytes = bytes;
      }
    }
    f.nextRead = end;
    if (f.pieceBytes > 0 && offset >= f.pieceStart && end <= f.pieceStart + f.pieceBytes) {
      std::memcpy(out, f.piece + (offset - f.pieceStart), static_cast<std::size_t>(amount));
      return SQLITE_OK;
    }
  }
  return realMethods(file)->xRead(f.real, out, amount, offset);
}

// Everything that can change the file or the connection's view of it lets go of the piece.
int writeFile(sqlite3_file* file, const void* in, int amount, sqlite3_int64 offset) {
  drop(file);
  return realMethods(file)->xWrite(real(file), in, amount, offset);
}
int truncateFile(sqlite3_file* file, sqlite3_int64 size) {
  drop(file);
  return realMethods(file)->xTruncate(real(file), size);
}
int lockFile(sqlite3_file* file, int level) {
  drop(file);
  return realMethods(file)->xLock(real(file), level);
}
int unlockFile(sqlite3_file* file, int level) {
  drop(file);
  return realMethods(file)->xUnlock(real(file), level);
}
int fileControl(sqlite3_file* file, int op, void* arg) {
  drop(file);
  return realMethods(file)->xFileControl(real(file), op, arg);
}
int shmLock(sqlite3_file* file, int offset, int n, int flags) {
  drop(file);
  return realMethods(file)->xShmLock(real(file), offset, n, flags);
}

int syncFile(sqlite3_file* file, int flags) { return realMethods(file)->xSync(real(file), flags); }
int fileSize(sqlite3_file* file, sqlite3_int64* size) { return realMethods(file)->xFileSize(real(file), size); }
int checkReservedLock(sqlite3_file* file, int* out) { return realMethods(file)->xCheckReservedLock(real(file), out); }
int sectorSize(sqlite3_file* file) { return realMethods(file)->xSectorSize(real(file)); }
int deviceCharacteristics(sqlite3_file* file) { return realMethods(file)->xDeviceCharacteristics(real(file)); }
int shmMap(sqlite3_file* file, int region, int bytes, int extend, void volatile** out) {
  return realMethods(file)->xShmMap(real(file), region, bytes, extend, out);
}
void shmBarrier(sqlite3_file* file) { realMethods(file)->xShmBarrier(real(file)); }
int shmUnmap(sqlite3_file* file, int deleteFlag) { return realMethods(file)->xShmUnmap(real(file), deleteFlag); }
int fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
  return realMethods(file)->xFetch(real(file), offset, amount, out);
}
int unfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
  return realMethods(file)->xUnfetch(real(file), offset, page);
}

const sqlite3_io_methods kMethods = {
    3,          closeFile,  readFile, writeFile,  truncateFile, syncFile,   fileSize,
    lockFile,   unlockFile, checkReservedLock, fileControl, sectorSize, deviceCharacteristics,
    shmMap,     shmLock,    shmBarrier, shmUnmap, fetch,      unfetch,
};

int openFile(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  PieceFile& f = *of(file);
  std::memset(&f, 0, sizeof f);
  f.real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kRealOffset);
  f.real->pMethods = nullptr;
  f.database = (flags & SQLITE_OPEN_MAIN_DB) != 0;
  const int rc = library->xOpen(library, name, f.real, flags, outFlags);
  // A file the library's layer opened (even where it failed) is closed through this one. Its
  // methods are of the third version, as these are (the library's own, on Unix).
  f.base.pMethods = f.real->pMethods && f.real->pMethods->iVersion >= 3 ? &kMethods : nullptr;
  if (f.real->pMethods && !f.base.pMethods) {
    f.real->pMethods->xClose(f.real);
    return SQLITE_CANTOPEN;
  }
  return rc;
}

int deleteFile(sqlite3_vfs*, const char* name, int syncDir) { return library->xDelete(library, name, syncDir); }
int access(sqlite3_vfs*, const char* name, int flags, int* out) { return library->xAccess(library, name, flags, out); }
int fullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
  return library->xFullPathname(library, name, n, out);
}
void* dlOpen(sqlite3_vfs*, const char* name) { return library->xDlOpen(library, name); }
void dlError(sqlite3_vfs*, int n, char* out) { library->xDlError(library, n, out); }
void (*dlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) { return library->xDlSym(library, handle, symbol); }
void dlClose(sqlite3_vfs*, void* handle) { library->xDlClose(library, handle); }
int randomness(sqlite3_vfs*, int n, char* out) { return library->xRandomness(library, n, out); }
int sleepFor(sqlite3_vfs*, int microseconds) { return library->xSleep(library, microseconds); }
int currentTime(sqlite3_vfs*, double* out) { return library->xCurrentTime(library, out); }
int lastError(sqlite3_vfs*, int n, char* out) { return library->xGetLastError(library, n, out); }
int currentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return library->xCurrentTimeInt64(library, out); }
int setSystemCall(sqlite3_vfs*, const char* name, sqlite3_syscall_ptr call) {
  return library->xSetSystemCall(library, name, call);
}
sqlite3_syscall_ptr getSystemCall(sqlite3_vfs*, const char* name) { return library->xGetSystemCall(library, name); }
const char* nextSystemCall(sqlite3_vfs*, const char* name) { return library->xNextSystemCall(library, name); }

}  // namespace

bool installSqliteReads() {
  static bool installed = false;
  static std::once_flag once;
  std::call_once(once, [] {
    if (sqlite3_initialize() != SQLITE_OK) return;
    library = sqlite3_vfs_find(nullptr);
    // Its third version's calls are forwarded, so it must have them.
    if (!library || library->iVersion < 3) return;
    pieces = {3,          kRealOffset + library->szOsFile, library->mxPathname, nullptr, "celvane-pieces",
              nullptr,    openFile,   deleteFile,     access,        fullPathname, dlOpen,  dlError,
              dlSym,      dlClose,    randomness,     sleepFor,      currentTime,  lastError,
              currentTimeInt64, setSystemCall, getSystemCall, nextSystemCall};
    installed = sqlite3_vfs_register(&pieces, 1) == SQLITE_OK;
  });
  return installed;
}

}  // namespace platform::odbc_detail
