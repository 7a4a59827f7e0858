#include "identification/spectra_cache.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xxhash.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <thread>
#include <optional>
#include <unordered_map>
#include <utility>

#include "identification/background_writes.h"
#include "identification/parallel_for.h"
#include "identification/safe_file.h"

namespace identification {

namespace {

constexpr std::size_t kPoints = static_cast<std::size_t>(kComparedPoints);
// Changes whenever the layout does, so that a file of another version is never misread.
constexpr char kMagic[24] = "celvane-spectra 4\n";
constexpr std::size_t kHeaderBytes = 4096;
constexpr std::size_t kRowValueBytes = kPoints * sizeof(std::int32_t);
// Powers of ten a row may be scaled by: 10^9 keeps every product of a 32-bit number exact.
constexpr int kMaxDecimals = 9;
constexpr double kPowersOfTen[kMaxDecimals + 1] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
// Rows whose numbers cannot be scaled keep 11 KB of doubles each; a library with more than
// this many of them is not worth caching.
constexpr std::size_t kMaxExceptionalRows = 1 << 14;
constexpr std::int32_t kExceptional = -1;
// Texts a row's record keeps: ID, Name, Image, Rpath and, in a file of row keys, the row's key,
// else where its spectrum text's tail lies.
constexpr std::size_t kRecordTexts = 5;

// A row's text past its compared points, in the tails section (the file's last, outside the
// sections' digest, so that opening a large library does not read it): each tail has a digest
// of its own, checked when it is read.
struct TailRef {
  std::uint64_t offset;  // into the tails section
  std::uint64_t digest;  // of its bytes
  std::uint32_t bytes;
  std::uint32_t lines;  // of the compared points the text holds
};
static_assert(sizeof(TailRef) == 24);

// The lower bound of the first pass: the intensities' sums over kSummaryBlocks blocks of
// kSummaryPoints consecutive points each.
constexpr std::size_t kSummaryBlocks = 27;
constexpr std::size_t kSummaryPoints = kPoints / kSummaryBlocks;
static_assert(kSummaryBlocks * kSummaryPoints == kPoints);

// What a row is summed up as, for a bound on its distance that costs a few of its bytes.
struct RowSummary {
  double absoluteSum;            // the sum of |y[i]|: the scale of the sums' rounding
  float sums[kSummaryBlocks];    // of each block's y[i], in order, rounded to a float
  float unused;
};
static_assert(sizeof(RowSummary) == 8 + 4 * (kSummaryBlocks + 1));

struct Header {
  char magic[sizeof kMagic];
  std::uint64_t points, rows, blockRows;
  std::uint64_t metaOffset, valuesOffset, rowDigestsOffset, summariesOffset;
  std::uint64_t axesOffset, axes;
  std::uint64_t exceptionsOffset, exceptions;
  std::uint64_t recordsOffset, recordsBytes;
  std::uint64_t tailsOffset, tailsBytes;
  std::uint64_t rowKeys;  // 1: the records keep the rows' keys, and there are no tails; else 0
  std::uint64_t fileBytes;
  std::uint64_t sectionsDigest;  // of every byte after the values
  std::uint32_t markerBytes, digestBytes;
};
static_assert(sizeof(Header) + 2 * kMaxVersionText + sizeof(std::uint64_t) <= kHeaderBytes);

// What a row is stored as, beside its values.
struct RowMeta {
  std::uint32_t axis;       // index of its abscissae
  std::int32_t decimals;    // its values are m / 10^decimals; kExceptional: doubles instead
  std::uint32_t exception;  // for an exceptional row, its index among them
  std::uint32_t largest;    // the largest |m| of the row
};

std::uint64_t digestOf(const void* p, std::size_t n) { return XXH3_64bits(p, n); }


using Lanes = double __attribute__((vector_size(32)));
using LaneBits = std::int64_t __attribute__((vector_size(32)));
using IntLanes = std::int32_t __attribute__((vector_size(16)));
static_assert(kPoints % 4 == 0);

// Whether every y[i] is exactly m / p with a 32-bit m (rounded from y[i] * p), the m written to
// `out` and the largest |m| to `largest`; `outOfRange` tells whether some y[i] * p is beyond a
// 32-bit number (or not a number). Four values at a time, without a branch per value: every row
// of a library is put in this form once.
[[gnu::target_clones("avx2", "default")]] bool scaledExactly(const double* y, double p, std::int32_t* out,
                                                             std::uint32_t* largest, bool* outOfRange) {
  const Lanes scale = {p, p, p, p}, limit = {2147483647.0, 2147483647.0, 2147483647.0, 2147483647.0};
  // Adding and taking away 1.5 * 2^52 rounds a number below 2^51 to the nearest whole number, ties
  // to even, as nearbyint does in the default rounding mode.
  const Lanes round = {0x1.8p52, 0x1.8p52, 0x1.8p52, 0x1.8p52};
  const LaneBits magnitude = {INT64_MAX, INT64_MAX, INT64_MAX, INT64_MAX};
  LaneBits inexact = {0, 0, 0, 0}, beyond = {0, 0, 0, 0};
  Lanes top = {0, 0, 0, 0};
  for (std::size_t i = 0; i < kPoints; i += 4) {
    Lanes v;
    std::memcpy(&v, y + i, sizeof v);
    const Lanes scaled = v * scale;
    const LaneBits within = reinterpret_cast<Lanes>(reinterpret_cast<LaneBits>(scaled) & magnitude) < limit;
    beyond |= ~within;
    const Lanes whole = reinterpret_cast<Lanes>(reinterpret_cast<LaneBits>((scaled + round) - round) & within);
    const IntLanes m = __builtin_convertvector(whole, IntLanes);
    const Lanes back = __builtin_convertvector(m, Lanes) / scale;
    inexact |= reinterpret_cast<LaneBits>(back) != reinterpret_cast<LaneBits>(v);
    std::memcpy(out + i, &m, sizeof m);
    const Lanes size = reinterpret_cast<Lanes>(reinterpret_cast<LaneBits>(whole) & magnitude);
    top = size > top ? size : top;
  }
  *outOfRange = (beyond[0] | beyond[1] | beyond[2] | beyond[3]) != 0;
  *largest = static_cast<std::uint32_t>(std::max(std::max(top[0], top[1]), std::max(top[2], top[3])));
  return ((inexact[0] | inexact[1] | inexact[2] | inexact[3]) | (beyond[0] | beyond[1] | beyond[2] | beyond[3])) == 0;
}

// Whether y is exactly m / p with a 32-bit m rounded from y * p, as scaledExactly tells it for
// each value.
bool valueScaledExactly(double y, double p) {
  const double scaled = y * p;
  if (!(std::fabs(scaled) < 2147483647.0)) return false;
  const double m = std::nearbyint(scaled);
  return std::bit_cast<std::uint64_t>(m / p) == std::bit_cast<std::uint64_t>(y);
}

// The smallest number of decimals d for which every y[i] is exactly m / 10^d with a 32-bit m,
// the m written to `out`; -1 when there is none. No row needs fewer decimals than its first few
// values do, so the row is tried from there: for the usual row, once.
int scaleRow(const double* y, std::int32_t* out, std::uint32_t* largest) {
  constexpr std::size_t kFirstValues = 8;
  int d = 0;
  for (std::size_t i = 0; i < kFirstValues && d <= kMaxDecimals; ++i)
    while (d <= kMaxDecimals && !valueScaledExactly(y[i], kPowersOfTen[d])) ++d;
  for (; d <= kMaxDecimals; ++d) {
    bool outOfRange = false;
    if (scaledExactly(y, kPowersOfTen[d], out, largest, &outOfRange)) return d;
    // A value beyond a 32-bit number at one scale (or not a number) stays beyond it at every
    // larger one.
    if (outOfRange) return -1;
  }
  return -1;
}

void appendText(std::string& to, std::string_view text) {
  const auto n = static_cast<std::uint32_t>(text.size());
  to.append(reinterpret_cast<const char*>(&n), sizeof n);
  to.append(text);
}

// Writes the version's texts and the header, with its digest, into `page` (kHeaderBytes).
bool fillHeaderPage(Header header, const LibraryVersion& version, std::vector<char>* page) {
  if (version.marker.size() > kMaxVersionText || version.digest.size() > kMaxVersionText) return false;
  header.markerBytes = static_cast<std::uint32_t>(version.marker.size());
  header.digestBytes = static_cast<std::uint32_t>(version.digest.size());
  page->assign(kHeaderBytes, '\0');
  std::memcpy(page->data(), &header, sizeof header);
  std::memcpy(page->data() + sizeof header, version.marker.data(), version.marker.size());
  std::memcpy(page->data() + sizeof header + kMaxVersionText, version.digest.data(), version.digest.size());
  const std::uint64_t digest = digestOf(page->data(), kHeaderBytes - sizeof digest);
  std::memcpy(page->data() + kHeaderBytes - sizeof digest, &digest, sizeof digest);
  return true;
}

}  // namespace

// ---- writing

// Bytes gathered before they are handed over to be written: few enough calls, little memory.
constexpr std::size_t kFlushBytes = 1 << 20;

struct SpectraCache::Writer::State {
  std::string path;
  std::unique_ptr<FileReplacement> file;
  bool failed = false;
  std::string why;
  std::uint64_t rows = 0;
  std::string buffer;                       // values not yet written
  std::vector<std::uint64_t> rowDigests;    // of every row's values
  // The rows' summaries, kept aside until the values are all written: they follow them in the
  // file, and in memory they would grow with the library.
  std::FILE* summaries = std::tmpfile();
  std::vector<RowMeta> meta;
  std::vector<double> axes;                 // kPoints per axis
  std::unordered_multimap<std::uint64_t, std::uint32_t> axisByDigest;
  std::uint32_t lastAxis = 0;               // of the row before
  std::vector<double> exceptions;           // kPoints per exceptional row
  // The rows' records (ID, Name, Image, Rpath, the key or where the tail lies), kept aside as the summaries
  // are: at a million rows they would hold a hundred megabytes or more in memory.
  std::FILE* records = std::tmpfile();
  std::string recordBuffer;
  std::uint64_t recordBytes = 0;
  std::vector<std::uint64_t> recordStarts;
  // Whether the records keep the rows' keys instead of their tails.
  bool rowKeys = false;
  // The rows' tails, kept aside as the summaries are: they are the file's last section.
  std::FILE* tails = nullptr;
  std::uint64_t tailBytes = 0;
  // What goes to the temporary files, not yet handed over.
  std::string summaryBuffer, tailBuffer;
  const BackgroundWrites::Sink toFile = [this](std::string_view bytes) {
    file->write(bytes);  // a failure is the commit's
    return true;
  };
  const BackgroundWrites::Sink toSummaries = [this](std::string_view bytes) { return aside(summaries, bytes); };
  const BackgroundWrites::Sink toTails = [this](std::string_view bytes) { return aside(tails, bytes); };
  const BackgroundWrites::Sink toRecords = [this](std::string_view bytes) { return aside(records, bytes); };
  // Last, so that it is gone, its writes done, before what they write to.
  BackgroundWrites writes{Writer::threads() > 0};

  static bool aside(std::FILE* to, std::string_view bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), to) == bytes.size();
  }

  ~State() {
    writes.finish();
    if (summaries) std::fclose(summaries);
    if (tails) std::fclose(tails);
    if (records) std::fclose(records);
  }
  void fail(const std::string& reason) {
    if (!failed) why = reason;
    failed = true;
  }
  // Hands the buffers over to be written once they hold kFlushBytes, or whatever they hold at the
  // end (`all`).
  void flush(bool all) {
    if (all || buffer.size() >= kFlushBytes) writes.append(toFile, buffer);
    if (all || summaryBuffer.size() >= kFlushBytes) writes.append(toSummaries, summaryBuffer);
    if (all || tailBuffer.size() >= kFlushBytes) writes.append(toTails, tailBuffer);
    if (all || recordBuffer.size() >= kFlushBytes) writes.append(toRecords, recordBuffer);
  }
  // Hands the `bytes` kept aside in `aside` to `put` a piece at a time; `what` names them in the
  // failure.
  template <class Put>
  void copyAside(std::FILE* aside, std::uint64_t bytes, const char* what, Put put) {
    if (!aside || failed) return;
    std::rewind(aside);
    std::vector<char> piece(1 << 20);
    for (std::uint64_t left = bytes; left > 0 && !failed;) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, piece.size()));
      if (std::fread(piece.data(), 1, n, aside) != n) return fail(std::string(what) + " could not be read back");
      put(piece.data(), n);
      left -= n;
    }
  }
  // The index of abscissae `x` among the file's, added when new. A library's rows mostly share
  // the axis of the row before, which is compared first; any other is found by its digest.
  std::uint32_t axisOf(const double* x) {
    if (!axes.empty() && std::memcmp(axes.data() + lastAxis * kPoints, x, kPoints * sizeof(double)) == 0)
      return lastAxis;
    lastAxis = findOrAddAxis(x);
    return lastAxis;
  }
  std::uint32_t findOrAddAxis(const double* x) {
    const std::uint64_t digest = digestOf(x, kPoints * sizeof(double));
    const auto [first, last] = axisByDigest.equal_range(digest);
    for (auto k = first; k != last; ++k)
      if (std::memcmp(axes.data() + k->second * kPoints, x, kPoints * sizeof(double)) == 0) return k->second;
    const auto axis = static_cast<std::uint32_t>(axes.size() / kPoints);
    if (axis >= kMaxAxes) {
      fail("the library has more than " + std::to_string(kMaxAxes) + " different abscissae");
      return 0;
    }
    axes.insert(axes.end(), x, x + kPoints);
    axisByDigest.emplace(digest, axis);
    return axis;
  }
};

int SpectraCache::Writer::threads() { return usableProcessors() >= 3 ? 1 : 0; }

SpectraCache::Writer::Writer(std::unique_ptr<State> state) : state_(std::move(state)) {}
SpectraCache::Writer::~Writer() = default;

celvane::Expected<std::unique_ptr<SpectraCache::Writer>> SpectraCache::Writer::create(const std::string& path,
                                                                                    Drawing drawing) {
  auto state = std::make_unique<State>();
  state->path = path;
  state->rowKeys = drawing == Drawing::kByRowKey;
  if (!state->rowKeys) state->tails = std::tmpfile();
  // Written as the library cache is: under a new name of its own, exclusively, renamed when whole;
  // but not waited for on its way to the disk (a first search at a million spectra would wait
  // for gigabytes), since every part of it is checked against its digest when read.
  celvane::Expected<std::unique_ptr<FileReplacement>> file = FileReplacement::begin(path, Durability::kCheckedOnRead);
  if (!file) return file.status();
  state->file = std::move(*file);
  state->file->write(std::string(kHeaderBytes, '\0'));
  if (!state->summaries || (!state->rowKeys && !state->tails) || !state->records)
    state->fail("no temporary file for the rows' sections");
  return std::unique_ptr<Writer>(new Writer(std::move(state)));
}

namespace {

// What encode() writes: the digests of the values the file keeps and of the tail (made beside
// the parsing, so that the thread that writes the file only copies), the row's form and summary,
// then its values (int32 each for a scaled row, double each for an exceptional one).
struct EncodedRow {
  std::uint64_t valuesDigest;
  std::uint64_t tailDigest;
  std::int32_t decimals;
  std::uint32_t largest;
  RowSummary summary;
};

// The values section's bytes for an exceptional row, whose doubles are kept aside.
const std::vector<char>& noValues() {
  static const std::vector<char> kNoValues(kRowValueBytes, '\0');
  return kNoValues;
}

RowSummary summaryOf(const double* y) {
  RowSummary summary{};
  for (std::size_t b = 0; b < kSummaryBlocks; ++b) {
    double sum = 0;
    for (std::size_t i = b * kSummaryPoints; i < (b + 1) * kSummaryPoints; ++i) {
      sum += y[i];
      summary.absoluteSum += std::fabs(y[i]);
    }
    summary.sums[b] = static_cast<float>(sum);
  }
  return summary;
}

}  // namespace

void SpectraCache::Writer::encode(std::string_view text, const double* y, Drawing drawing, std::string* out) {
  EncodedRow row{0, 0, 0, 0, summaryOf(y)};
  out->resize(sizeof row + kRowValueBytes);
  auto* values = reinterpret_cast<std::int32_t*>(out->data() + sizeof row);
  row.decimals = scaleRow(y, values, &row.largest);
  if (row.decimals < 0) {
    row.decimals = kExceptional;
    row.valuesDigest = digestOf(noValues().data(), kRowValueBytes);
    out->resize(sizeof row + kPoints * sizeof(double));
    std::memcpy(out->data() + sizeof row, y, kPoints * sizeof(double));
  } else {
    row.valuesDigest = digestOf(values, kRowValueBytes);
  }
  // The rest of the text, for drawing the whole spectrum where no row key can fetch it: its lines
  // past the compared points, after how many of those the text holds.
  const SpectrumTail tail = drawing == Drawing::kFromTail ? spectrumTail(text) : SpectrumTail{};
  row.tailDigest = digestOf(tail.rest.data(), tail.rest.size());
  std::memcpy(out->data(), &row, sizeof row);
  out->append(reinterpret_cast<const char*>(&tail.lines), sizeof tail.lines);
  out->append(tail.rest);
}

void SpectraCache::Writer::add(const StoredRecord& record, const double* x, const double* y) {
  std::string encoded;
  encode(record.raman, y, state_->rowKeys ? Drawing::kByRowKey : Drawing::kFromTail, &encoded);
  addEncoded(record, x, encoded);
}

void SpectraCache::Writer::addEncoded(const StoredRecord& record, const double* x, const std::string& encoded) {
  State& s = *state_;
  EncodedRow row{};
  if (s.failed || encoded.size() < sizeof row) return s.fail("a row was not encoded");
  std::memcpy(&row, encoded.data(), sizeof row);
  const char* values = encoded.data() + sizeof row;
  const std::size_t valueBytes = row.decimals == kExceptional ? kPoints * sizeof(double) : kRowValueBytes;
  if (encoded.size() < sizeof row + valueBytes + sizeof(std::uint32_t)) return s.fail("a row was not encoded");
  const std::string_view rest(encoded.data() + sizeof row + valueBytes, encoded.size() - sizeof row - valueBytes);
  RowMeta meta{s.axisOf(x), row.decimals, 0, row.largest};
  if (row.decimals == kExceptional) {
    if (s.exceptions.size() / kPoints >= kMaxExceptionalRows) return s.fail("too many spectra hold numbers of many digits");
    meta.exception = static_cast<std::uint32_t>(s.exceptions.size() / kPoints);
    const auto* doubles = reinterpret_cast<const double*>(values);
    s.exceptions.insert(s.exceptions.end(), doubles, doubles + kPoints);
    values = noValues().data();
  }
  s.meta.push_back(meta);
  s.buffer.append(values, kRowValueBytes);
  s.rowDigests.push_back(row.valuesDigest);
  s.summaryBuffer.append(reinterpret_cast<const char*>(&row.summary), sizeof row.summary);
  ++s.rows;
  s.recordStarts.push_back(s.recordBytes);
  const std::size_t recordStart = s.recordBuffer.size();
  for (const std::string* text : {&record.id, &record.name, &record.image, &record.rpath}) appendText(s.recordBuffer, *text);
  if (s.rowKeys) {
    appendText(s.recordBuffer, record.rowId);
  } else {
    TailRef tail{s.tailBytes, 0, static_cast<std::uint32_t>(rest.size() - sizeof(std::uint32_t)), 0};
    std::memcpy(&tail.lines, rest.data(), sizeof tail.lines);
    const std::string_view text = rest.substr(sizeof(std::uint32_t));
    tail.digest = row.tailDigest;
    s.tailBuffer.append(text);
    s.tailBytes += text.size();
    appendText(s.recordBuffer, {reinterpret_cast<const char*>(&tail), sizeof tail});
  }
  s.recordBytes += s.recordBuffer.size() - recordStart;
  s.flush(false);
}

celvane::Status SpectraCache::Writer::finish(const LibraryVersion& version) {
  State& s = *state_;
  s.flush(true);
  if (!s.writes.finish()) s.fail("the rows' summaries, tails or records could not be kept");
  s.recordStarts.push_back(s.recordBytes);
  Header h{};
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.points = kPoints;
  h.rows = s.rows;
  h.blockRows = kBlockRows;
  h.valuesOffset = kHeaderBytes;
  h.metaOffset = h.valuesOffset + s.rows * kRowValueBytes;
  h.rowDigestsOffset = h.metaOffset + s.meta.size() * sizeof(RowMeta);
  h.summariesOffset = h.rowDigestsOffset + s.rowDigests.size() * sizeof(std::uint64_t);
  h.axesOffset = h.summariesOffset + s.rows * sizeof(RowSummary);
  h.axes = s.axes.size() / kPoints;
  h.exceptionsOffset = h.axesOffset + s.axes.size() * sizeof(double);
  h.exceptions = s.exceptions.size() / kPoints;
  h.recordsOffset = h.exceptionsOffset + s.exceptions.size() * sizeof(double);
  h.recordsBytes = s.recordStarts.size() * sizeof(std::uint64_t) + s.recordBytes;
  h.tailsOffset = h.recordsOffset + h.recordsBytes;
  h.tailsBytes = s.tailBytes;
  h.rowKeys = s.rowKeys ? 1 : 0;
  h.fileBytes = h.tailsOffset + h.tailsBytes;
  XXH3_state_t* sections = XXH3_createState();
  XXH3_64bits_reset(sections);
  const auto put = [&](const void* p, std::size_t n) {
    XXH3_64bits_update(sections, p, n);
    s.file->write({static_cast<const char*>(p), n});
  };
  put(s.meta.data(), s.meta.size() * sizeof(RowMeta));
  put(s.rowDigests.data(), s.rowDigests.size() * sizeof(std::uint64_t));
  s.copyAside(s.summaries, s.rows * sizeof(RowSummary), "the rows' summaries", put);
  put(s.axes.data(), s.axes.size() * sizeof(double));
  put(s.exceptions.data(), s.exceptions.size() * sizeof(double));
  put(s.recordStarts.data(), s.recordStarts.size() * sizeof(std::uint64_t));
  s.copyAside(s.records, s.recordBytes, "the rows' records", put);
  h.sectionsDigest = XXH3_64bits_digest(sections);
  XXH3_freeState(sections);
  s.copyAside(s.tails, s.tailBytes, "the spectra's tails",
              [&](const void* p, std::size_t n) { s.file->write({static_cast<const char*>(p), n}); });
  std::vector<char> page;
  if (!fillHeaderPage(h, version, &page)) s.fail("the library's version is too long to keep");
  s.file->writeAt(0, {page.data(), page.size()});
  if (s.failed) return celvane::Status::error("The spectra cache " + s.path + " was not kept: " + s.why);
  return s.file->commit();
}

// ---- reading

struct SpectraCache::Map {
  std::string path;
  const char* base = nullptr;
  std::size_t bytes = 0;
  Header header{};
  LibraryVersion version;
  const RowMeta* meta = nullptr;
  const std::uint64_t* rowDigests = nullptr;
  const RowSummary* summaries = nullptr;
  const double* axes = nullptr;
  const double* exceptions = nullptr;
  const std::uint64_t* recordStarts = nullptr;
  const char* records = nullptr;
  std::size_t recordTextBytes = 0;
  const char* tails = nullptr;  // header.tailsBytes of them

  ~Map() {
    if (base) ::munmap(const_cast<char*>(base), bytes);
  }
  const std::int32_t* values(std::size_t row) const {
    return reinterpret_cast<const std::int32_t*>(base + header.valuesOffset + row * kRowValueBytes);
  }
  // The ID, Name, Image and Rpath of `row`, then its text's tail (how many compared points the
  // text holds, and its lines past them), each a length and its bytes, every length checked
  // against the record's end; false when they do not fit it.
  bool recordTexts(std::size_t row, std::string_view (&texts)[kRecordTexts]) const {
    const char* p = records + recordStarts[row];
    const char* const end = records + recordStarts[row + 1];
    for (std::string_view& text : texts) {
      std::uint32_t n = 0;
      if (end - p < static_cast<std::ptrdiff_t>(sizeof n)) return false;
      std::memcpy(&n, p, sizeof n);
      p += sizeof n;
      if (static_cast<std::size_t>(end - p) < n) return false;
      text = {p, n};
      p += n;
    }
    return true;
  }
  bool rowIntact(std::size_t row) const { return digestOf(values(row), kRowValueBytes) == rowDigests[row]; }
  // The exact intensities of `row`.
  void intensities(std::size_t row, double* y) const {
    const RowMeta& m = meta[row];
    if (m.decimals == kExceptional) {
      std::memcpy(y, exceptions + m.exception * kPoints, kPoints * sizeof(double));
      return;
    }
    const double p = kPowersOfTen[m.decimals];
    const std::int32_t* v = values(row);
    for (std::size_t i = 0; i < kPoints; ++i) y[i] = static_cast<double>(v[i]) / p;
  }
};

SpectraCache::SpectraCache(std::unique_ptr<Map> map) : map_(std::move(map)) {}
SpectraCache::~SpectraCache() = default;

celvane::Expected<std::unique_ptr<SpectraCache>> SpectraCache::open(const std::string& path, std::uint64_t maxBytes) {
  const auto refused = [&](const std::string& why) { return celvane::Status::error("No spectra cache in " + path + ": " + why); };
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return refused(std::strerror(errno));
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (!regular || size < kHeaderBytes || size > maxBytes) {
    ::close(fd);
    return refused("not a cache file of a size this library can need");
  }
  // Mapped, not read: a search reads the summaries and the records, and the values of the few
  // rows that can be the nearest.
  void* base = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  ::close(fd);
  if (base == MAP_FAILED) return refused("it cannot be mapped");
  auto map = std::make_unique<Map>();
  map->path = path;
  map->base = static_cast<const char*>(base);
  map->bytes = size;

  std::uint64_t headerDigest = 0;
  std::memcpy(&headerDigest, map->base + kHeaderBytes - sizeof headerDigest, sizeof headerDigest);
  if (digestOf(map->base, kHeaderBytes - sizeof headerDigest) != headerDigest) return refused("its header is damaged");
  Header& h = map->header;
  std::memcpy(&h, map->base, sizeof h);
  if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0) return refused("it is of another version");
  // Every section where the previous ends, all within the file, so that nothing read below can
  // lie outside it whatever the numbers say; the products cannot overflow within these bounds.
  const std::uint64_t rowBound = size / kRowValueBytes;
  const bool shaped =
      h.points == kPoints && h.blockRows == kBlockRows && h.rows <= rowBound && h.axes <= kMaxAxes &&
      h.exceptions <= kMaxExceptionalRows && h.markerBytes <= kMaxVersionText && h.digestBytes <= kMaxVersionText &&
      h.valuesOffset == kHeaderBytes && h.metaOffset == h.valuesOffset + h.rows * kRowValueBytes &&
      h.rowDigestsOffset == h.metaOffset + h.rows * sizeof(RowMeta) &&
      h.summariesOffset == h.rowDigestsOffset + h.rows * sizeof(std::uint64_t) &&
      h.axesOffset == h.summariesOffset + h.rows * sizeof(RowSummary) &&
      h.exceptionsOffset == h.axesOffset + h.axes * kPoints * sizeof(double) &&
      h.recordsOffset == h.exceptionsOffset + h.exceptions * kPoints * sizeof(double) &&
      h.recordsBytes >= (h.rows + 1) * sizeof(std::uint64_t) && h.recordsOffset <= size &&
      h.recordsBytes <= size - h.recordsOffset && h.tailsOffset == h.recordsOffset + h.recordsBytes &&
      h.tailsBytes == size - h.tailsOffset && h.fileBytes == size && h.rowKeys <= 1 &&
      (h.rowKeys == 0 || h.tailsBytes == 0);
  if (!shaped) return refused("its layout does not hold together");
  if (digestOf(map->base + h.metaOffset, h.tailsOffset - h.metaOffset) != h.sectionsDigest) return refused("it is damaged");
  map->meta = reinterpret_cast<const RowMeta*>(map->base + h.metaOffset);
  map->rowDigests = reinterpret_cast<const std::uint64_t*>(map->base + h.rowDigestsOffset);
  map->summaries = reinterpret_cast<const RowSummary*>(map->base + h.summariesOffset);
  map->axes = reinterpret_cast<const double*>(map->base + h.axesOffset);
  map->exceptions = reinterpret_cast<const double*>(map->base + h.exceptionsOffset);
  map->recordStarts = reinterpret_cast<const std::uint64_t*>(map->base + h.recordsOffset);
  map->records = map->base + h.recordsOffset + (h.rows + 1) * sizeof(std::uint64_t);
  map->recordTextBytes = h.recordsBytes - (h.rows + 1) * sizeof(std::uint64_t);
  map->tails = map->base + h.tailsOffset;
  for (std::uint64_t r = 0; r < h.rows; ++r) {
    const RowMeta& m = map->meta[r];
    const bool fits = m.axis < h.axes && (m.decimals == kExceptional ? m.exception < h.exceptions
                                                                     : m.decimals >= 0 && m.decimals <= kMaxDecimals);
    if (!fits || map->recordStarts[r] > map->recordStarts[r + 1]) return refused("a row does not hold together");
  }
  if (map->recordStarts[h.rows] > map->recordTextBytes) return refused("its records do not hold together");
  map->version.marker.assign(map->base + sizeof h, h.markerBytes);
  map->version.digest.assign(map->base + sizeof h + kMaxVersionText, h.digestBytes);
  return std::unique_ptr<SpectraCache>(new SpectraCache(std::move(map)));
}

std::size_t SpectraCache::rows() const { return map_->header.rows; }
const LibraryVersion& SpectraCache::version() const { return map_->version; }

celvane::Status SpectraCache::rewriteVersion(const LibraryVersion& version) {
  std::vector<char> page;
  if (!fillHeaderPage(map_->header, version, &page)) return celvane::Status::error("The version is too long");
  const int fd = ::open(map_->path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return celvane::Status::error("The spectra cache " + map_->path + " cannot be written");
  const bool written = ::pwrite(fd, page.data(), page.size(), 0) == static_cast<ssize_t>(page.size());
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) return celvane::Status::error("The spectra cache " + map_->path + " cannot be written");
  map_->version = version;
  return {};
}

celvane::Status SpectraCache::row(std::size_t row, StoredRecord* record, double* x, double* y) const {
  const Map& m = *map_;
  if (row >= m.header.rows || !m.rowIntact(row))
    return celvane::Status::error("The spectra cache " + m.path + " is damaged");
  if (x) std::memcpy(x, m.axes + m.meta[row].axis * kPoints, kPoints * sizeof(double));
  if (y) m.intensities(row, y);
  if (record) {
    std::string_view texts[kRecordTexts];
    if (!m.recordTexts(row, texts)) return celvane::Status::error("The spectra cache " + m.path + " is damaged");
    record->id = texts[0];
    record->name = texts[1];
    record->image = texts[2];
    record->rpath = texts[3];
    record->raman.clear();
    record->rowId = m.header.rowKeys ? std::string(texts[4]) : std::string();
  }
  return {};
}

bool SpectraCache::keepsRowKeys() const { return map_->header.rowKeys != 0; }

celvane::Expected<SpectrumPoints> SpectraCache::wholeSpectrum(std::size_t row) const {
  const Map& m = *map_;
  std::string_view texts[kRecordTexts];
  TailRef tail{};
  const auto damaged = [&] { return celvane::Status::error("The spectra cache " + m.path + " is damaged"); };
  if (m.header.rowKeys) return celvane::Status::error("The spectra cache " + m.path + " keeps no texts");
  if (row >= m.header.rows || !m.rowIntact(row) || !m.recordTexts(row, texts) || texts[4].size() != sizeof tail)
    return damaged();
  std::memcpy(&tail, texts[4].data(), sizeof tail);
  if (tail.lines > kPoints || tail.offset > m.header.tailsBytes || tail.bytes > m.header.tailsBytes - tail.offset ||
      digestOf(m.tails + tail.offset, tail.bytes) != tail.digest)
    return damaged();
  SpectrumPoints whole = allStoredPoints({m.tails + tail.offset, tail.bytes});
  std::vector<double> x(kPoints), y(kPoints);
  std::memcpy(x.data(), m.axes + m.meta[row].axis * kPoints, kPoints * sizeof(double));
  m.intensities(row, y.data());
  whole.x.insert(whole.x.begin(), x.begin(), x.begin() + tail.lines);
  whole.y.insert(whole.y.begin(), y.begin(), y.begin() + tail.lines);
  return whole;
}

// ---- the nearest row

namespace {

// Squared distance of the test to m[i] * scale, summed in any order: the first pass.
[[gnu::target_clones("avx2", "default")]] double approximateSquare(const double* test, const std::int32_t* m,
                                                                     double scale) {
  Lanes sum0 = {0, 0, 0, 0}, sum1 = {0, 0, 0, 0};
  const Lanes s = {scale, scale, scale, scale};
  std::size_t i = 0;
  for (; i + 8 <= kPoints; i += 8) {
    IntLanes a, b;
    Lanes t0, t1;
    std::memcpy(&a, m + i, sizeof a);
    std::memcpy(&b, m + i + 4, sizeof b);
    std::memcpy(&t0, test + i, sizeof t0);
    std::memcpy(&t1, test + i + 4, sizeof t1);
    const Lanes d0 = t0 - __builtin_convertvector(a, Lanes) * s;
    const Lanes d1 = t1 - __builtin_convertvector(b, Lanes) * s;
    sum0 += d0 * d0;
    sum1 += d1 * d1;
  }
  const Lanes sum = sum0 + sum1;
  double total = sum[0] + sum[1] + sum[2] + sum[3];
  for (; i < kPoints; ++i) {
    const double d = test[i] - static_cast<double>(m[i]) * scale;
    total += d * d;
  }
  return total;
}

}  // namespace

celvane::Expected<CachedNearest> SpectraCache::nearest(const double* test, int threads) const {
  const Map& m = *map_;
  const std::size_t rows = m.header.rows;
  CachedNearest result;
  result.rows = rows;
  if (rows == 0) return result;
  // A test value that is not a finite number makes every distance one too, as reading the table
  // would find.
  for (std::size_t i = 0; i < kPoints; ++i)
    if (!std::isfinite(test[i])) {
      result.uncompared = rows;
      return result;
    }
  const int workers = std::clamp(threads, 1, 16);
  // body(k) for k = 0 .. count-1, on the workers, in pieces of kBlockRows.
  const auto inParallel = [workers](std::size_t count, const auto& body) {
    std::atomic<std::size_t> nextPiece{0};
    const auto work = [&] {
      for (std::size_t piece; (piece = nextPiece.fetch_add(1)) * kBlockRows < count;)
        for (std::size_t k = piece * kBlockRows; k < std::min(count, (piece + 1) * kBlockRows); ++k) body(k);
    };
    std::vector<std::thread> pool;
    for (int k = 1; k < workers && static_cast<std::size_t>(k) * kBlockRows < count; ++k) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
  };

  // Pass 0, over the summaries alone: a lower bound of every row's distance. By Cauchy-Schwarz,
  // the distance over a block of n points is at least the difference of the block's sums over
  // sqrt(n); the bound is lowered by what the rounding of the sums can take off it: each stored
  // sum lies within 2^-24 (the float) + 2^-46 (the double sum) of the block's absolute sum of the
  // exact one, the test's within 2^-46 of its own, so the vector of differences lies within
  // 2^-23 (|row|_1 + |test|_1) of the exact one, and the bound within that over sqrt(52) > 7;
  // the rounding of the bound's own arithmetic is well under 1e-12 of it. Rows whose numbers are
  // too large for a finite distance to be sure get no bound (NaN): they are compared exactly.
  RowSummary testSummary = summaryOf(test);
  double testSums[kSummaryBlocks];
  for (std::size_t b = 0; b < kSummaryBlocks; ++b) {
    double sum = 0;
    for (std::size_t i = b * kSummaryPoints; i < (b + 1) * kSummaryPoints; ++i) sum += test[i];
    testSums[b] = sum;
  }
  std::vector<double> lower(rows);
  inParallel(rows, [&](std::size_t r) {
    const RowSummary& row = m.summaries[r];
    double sum = 0;
    for (std::size_t b = 0; b < kSummaryBlocks; ++b) {
      const double d = testSums[b] - static_cast<double>(row.sums[b]);
      sum += d * d;
    }
    const bool sure = row.absoluteSum < 1e150 && testSummary.absoluteSum < 1e150;
    const double bound = std::sqrt(sum / static_cast<double>(kSummaryPoints)) * (1 - 1e-12) -
                         0x1p-23 * (row.absoluteSum + testSummary.absoluteSum) / 7.0 - 1e-30;
    lower[r] = sure && bound < 1e150 ? bound : NAN;
  });
  // The row of the smallest bound, compared exactly: a row whose bound lies above that distance
  // (by more than the rounding of a distance) is farther than that row, and cannot be the
  // nearest nor tie with it. The others are the candidates.
  std::size_t likeliest = rows;
  for (std::size_t r = 0; r < rows; ++r)
    if (!std::isnan(lower[r]) && (likeliest == rows || lower[r] < lower[likeliest])) likeliest = r;
  double reach = INFINITY;
  std::vector<double> y(kPoints);
  if (likeliest < rows) {
    if (!m.rowIntact(likeliest)) return celvane::Status::error("The spectra cache " + m.path + " is damaged");
    m.intensities(likeliest, y.data());
    const double distance = euclideanDistance(test, y.data());
    if (std::isfinite(distance)) reach = distance * (1 + 1e-9);
  }
  std::vector<std::size_t> candidates;
  for (std::size_t r = 0; r < rows; ++r)
    if (!(lower[r] > reach)) candidates.push_back(r);

  // First pass, over the candidates: their approximate distances and the bound on their error.
  // The bound covers the scaled values (each within 4 units in the last place of the exact one,
  // so the vector of them within 4 * 2^-53 * sqrt(points) * largest / P of the exact one, by the
  // triangle inequality) and the rounding of either sum (well under 1e-11 of the distance for
  // 1404 terms). Exceptional rows, and rows whose distance is too large to bound this way, are
  // compared exactly whatever their approximate distance.
  std::vector<double> approximate(rows, NAN), bound(rows);
  std::atomic<bool> damaged{false};
  inParallel(candidates.size(), [&](std::size_t k) {
    const std::size_t r = candidates[k];
    if (!m.rowIntact(r)) {
      damaged = true;
      return;
    }
    const RowMeta& meta = m.meta[r];
    if (meta.decimals == kExceptional) return;
    const double p = kPowersOfTen[meta.decimals];
    const double d = std::sqrt(approximateSquare(test, m.values(r), 1.0 / p));
    approximate[r] = d < 1e150 ? d : NAN;
    bound[r] = 4.0 * 0x1p-53 * 37.5 * static_cast<double>(meta.largest) / p * 2 + 1e-11 * d + 1e-300;
  });
  if (damaged) return celvane::Status::error("The spectra cache " + m.path + " is damaged");

  double upper = INFINITY;
  for (std::size_t r : candidates)
    if (!std::isnan(approximate[r])) upper = std::min(upper, approximate[r] + bound[r]);
  // Second pass, in query order: the rows that can be the nearest, compared exactly. Rows whose
  // stored numbers are the same bytes (a spectrum stored again) have the same distance: it is
  // computed once for them, the first of them being the one that can win.
  NearestSpectrum exact;
  std::unordered_multimap<std::uint64_t, std::pair<std::size_t, double>> computed;  // digest: row, distance
  for (std::size_t r : candidates) {
    if (!std::isnan(approximate[r]) && approximate[r] - bound[r] > upper) continue;
    const RowMeta& meta = m.meta[r];
    const bool scaled = meta.decimals != kExceptional;
    const std::uint64_t digest = scaled ? m.rowDigests[r] ^ static_cast<std::uint64_t>(meta.decimals) : 0;
    std::optional<double> distance;
    if (scaled) {
      const auto [first, last] = computed.equal_range(digest);
      for (auto k = first; k != last && !distance; ++k) {
        const std::size_t same = k->second.first;
        if (m.meta[same].decimals == meta.decimals && std::memcmp(m.values(same), m.values(r), kRowValueBytes) == 0)
          distance = k->second.second;
      }
    }
    if (!distance) {
      m.intensities(r, y.data());
      distance = euclideanDistance(test, y.data());
      if (scaled) computed.emplace(digest, std::make_pair(r, *distance));
    }
    exact.offer(static_cast<int>(r), *distance);
  }
  result.uncompared = static_cast<std::size_t>(exact.uncompared());
  result.found = exact.found();
  if (result.found) {
    result.row = static_cast<std::size_t>(exact.bestIndex());
    result.distance = exact.bestDistance();
  }
  return result;
}

}  // namespace identification
