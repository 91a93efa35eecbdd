// Sorting a whole table into a new file (the entry run's closing, the books' order).
#include <algorithm>
#include <bit>
#include <memory>
#include <cstring>
#include <utility>

#include "platform/dbf_io.h"
#include "platform/dbf_table.h"
#include "platform/file_names.h"
#include "platform/late_release.h"
#include "platform/mapped_file.h"
#include "platform/pause_points.h"
#include "platform/progress.h"
#include "platform/scan_parts.h"
#include "platform/side_writer.h"

namespace fs = std::filesystem;

namespace zatrax::platform {
using namespace dbf;

namespace {

// Each record's key is one byte string that compares like the fields: text as stored,
// a number as its value plus a bias that makes it positive, big-endian in as few bytes
// as its field can need (a number read from a field of width w with d decimals stays
// below 10^(w+d), and below 10^18 always).
struct KeyPart {
  bool numeric;
  int decimals;
  std::size_t offset;
  int length;
  std::size_t bytes;
  std::uint64_t bias;
};

// The positions of the records `kept` accepts go to `words`; returns how many. `kept`
// sees the records in order, one thread: it is the caller's and may keep what it sees.
// `sure`, when given, is asked first of every record in runs side by side (it only
// reads): what it takes is kept without asking `kept`.
template <class Kept>
std::size_t keptPositions(const char* records, std::uint32_t total, std::size_t recLen, std::uint64_t* words,
                          Kept&& kept, const std::function<bool(const char*)>& sure) {
  std::size_t n = 0;
  if (!sure) {
    for (std::uint32_t i = 0; i < total; ++i)
      if (kept(records + static_cast<std::size_t>(i) * recLen)) words[n++] = i;
    return n;
  }
  std::vector<std::uint8_t> taken(total);
  const std::size_t runs = scanRuns(total, recLen);
  inRuns(runs, scanThreads(runs), [&](std::size_t r, std::size_t) {
    for (std::size_t i = total * r / runs, end = total * (r + 1) / runs; i < end; ++i)
      taken[i] = sure(records + i * recLen) ? 1 : 0;
  });
  for (std::uint32_t i = 0; i < total; ++i)
    if (taken[i] || kept(records + static_cast<std::size_t>(i) * recLen)) words[n++] = i;
  return n;
}

// The keys (keyLen bytes each) of the records at positions words[from, to) go to `keys`
// in the same places. Up to 16 bytes past a field are read and 7 bytes past the last
// key written: the buffers leave room.
//
// The keys are built a block of records at a time, one part after the other: the
// part's field, form and width stay put through the inner loop, which takes far fewer
// wrong branches than going through the parts record by record. A block's keys are
// laid out with room for wide stores past each part (up to 16 bytes past a part), then
// moved into place.
void buildKeys(const char* records, std::size_t recLen, const std::vector<KeyPart>& parts, std::size_t keyLen,
               unsigned char* keys, const std::uint64_t* words, std::size_t from, std::size_t to) {
  constexpr std::size_t kBlock = 128;
  const std::size_t stride = keyLen + 16;
  std::vector<unsigned char> block(kBlock * stride + 16);
  std::vector<std::size_t> placeOf(parts.size(), 0);
  for (std::size_t pi = 1; pi < parts.size(); ++pi) placeOf[pi] = placeOf[pi - 1] + parts[pi - 1].bytes;
  for (std::size_t b0 = from; b0 < to; b0 += kBlock) {
    const std::size_t m = std::min(kBlock, to - b0);
    const std::uint64_t* pos = words + b0;
    for (std::size_t pi = 0; pi < parts.size(); ++pi) {
      const KeyPart& p = parts[pi];
      unsigned char* out = block.data() + placeOf[pi];
      const char* base = records + p.offset;
      if (p.numeric) {
        // Copies, since a store through `out` could change `p` as far as the compiler knows.
        const int length = p.length, decimals = p.decimals;
        const unsigned shift = static_cast<unsigned>(8 * (8 - p.bytes));
        const auto bias = static_cast<std::int64_t>(p.bias);
        for (std::size_t j = 0; j < m; ++j, out += stride) {
          const char* field = base + pos[j] * recLen;
          std::int64_t v;
          if (!RecordView::readStoredForm(field, length, decimals, v))
            v = readScaled(std::string_view(field, static_cast<std::size_t>(length)), decimals);
          std::uint64_t be = __builtin_bswap64(static_cast<std::uint64_t>(v + bias) << shift);
          std::memcpy(out, &be, 8);
        }
      } else {
        const std::size_t bytes = p.bytes;
        for (std::size_t j = 0; j < m; ++j, out += stride) {
          const char* field = base + pos[j] * recLen;
          for (std::size_t b = 0; b < bytes; b += 16) std::memcpy(out + b, field + b, 16);
        }
      }
    }
    // The last key of a range is moved last: its 7 bytes past are the next range's,
    // written by another thread, so they are written back as they were read.
    for (std::size_t j = 0; j < m; ++j) {
      unsigned char* into = keys + (b0 + j) * keyLen;
      const unsigned char* key = block.data() + j * stride;
      if (b0 + j + 1 == to) {
        std::memcpy(into, key, keyLen);
        break;
      }
      for (std::size_t c = 0; c < keyLen; c += 8) std::memcpy(into + c, key + c, 8);  // 7 bytes past: the next key's
    }
  }
}

// The keys of every kept record, built in runs side by side: each record's key depends
// on its own bytes alone.
void buildAllKeys(const char* records, std::size_t recLen, const std::vector<KeyPart>& parts, std::size_t keyLen,
                  unsigned char* keys, const std::uint64_t* words, std::size_t n) {
  const std::size_t runs = scanRuns(n, recLen);
  inRuns(runs, scanThreads(runs), [&](std::size_t k, std::size_t) {
    buildKeys(records, recLen, parts, keyLen, keys, words, n * k / runs, n * (k + 1) / runs);
  });
}

// Marks in `seen` (256 a place) the bytes met in each place of the n keys. Apart from
// the building: a byte stored there could be a key's own as far as the compiler knows,
// and would make it read every key byte again. Only the places that vary are marked
// one key at a time; they are found first by comparing every key with the first,
// eight places at a time (a key's last eight bytes may reach into the next key or the
// slack: those places lie past the key).
//
// Both passes go in runs side by side, each run with marks of its own, joined after.
void markSeen(const unsigned char* keys, std::size_t n, std::size_t keyLen, std::vector<std::uint8_t>& seen) {
  if (n == 0) return;
  const std::size_t perKey = (keyLen + 7) / 8;
  std::vector<std::uint64_t> first(perKey), differ(perKey, 0);
  std::memcpy(first.data(), keys, perKey * 8);
  const std::size_t runs = scanRuns(n, keyLen), threads = scanThreads(runs);
  std::vector<std::vector<std::uint64_t>> differs(threads, std::vector<std::uint64_t>(perKey, 0));
  inRuns(runs, threads, [&](std::size_t r, std::size_t worker) {
    std::vector<std::uint64_t> d(perKey, 0);
    for (std::size_t k = n * r / runs, end = n * (r + 1) / runs; k < end; ++k) {
      const unsigned char* key = keys + k * keyLen;
      for (std::size_t w = 0; w < perKey; ++w) {
        std::uint64_t v;
        std::memcpy(&v, key + 8 * w, 8);
        d[w] |= v ^ first[w];
      }
    }
    for (std::size_t w = 0; w < perKey; ++w) differs[worker][w] |= d[w];
  });
  for (const auto& d : differs)
    for (std::size_t w = 0; w < perKey; ++w) differ[w] |= d[w];
  std::vector<std::size_t> varying;
  for (std::size_t at = 0; at < keyLen; ++at) {
    if ((differ[at / 8] >> (8 * (at % 8))) & 0xFF) varying.push_back(at);
    else seen[at * 256 + keys[at]] = 1;
  }
  std::vector<std::vector<std::uint8_t>> marks(threads, std::vector<std::uint8_t>(seen.size(), 0));
  inRuns(runs, threads, [&](std::size_t r, std::size_t worker) {
    std::uint8_t* m = marks[worker].data();
    for (std::size_t k = n * r / runs, end = n * (r + 1) / runs; k < end; ++k) {
      const unsigned char* key = keys + k * keyLen;
      for (std::size_t at : varying) m[at * 256 + key[at]] = 1;
    }
  });
  for (const auto& m : marks)
    for (std::size_t i = 0; i < seen.size(); ++i) seen[i] |= m[i];
}

// The usual keys (codes, months, years) take few distinct bytes in each place. Each
// place that varies gets as many bits as its distinct bytes need, holding the byte's
// rank among them; these ranks side by side compare exactly like the keys. With the
// record's position in the lowest bits the whole order fits one 64-bit word, which a
// stable radix sort puts in order in a few passes.
struct KeyCode {
  struct Place {
    std::size_t at;
    unsigned shift;
    std::uint64_t rank[256];
  };
  std::vector<Place> places;
  unsigned bits = 0;  // above the position's bits
};

// Null when the ranks and the position need more than 64 bits.
std::unique_ptr<KeyCode> keyCode(const std::vector<std::uint8_t>& seen, std::size_t keyLen, unsigned positionBits) {
  auto code = std::make_unique<KeyCode>();
  std::vector<unsigned> widths(keyLen, 0);
  for (std::size_t at = 0; at < keyLen; ++at) {
    unsigned distinct = 0;
    for (unsigned b = 0; b < 256; ++b) distinct += seen[at * 256 + b];
    if (distinct > 1) widths[at] = static_cast<unsigned>(std::bit_width(distinct - 1));
    code->bits += widths[at];
    if (code->bits + positionBits > 64) return nullptr;
  }
  unsigned shift = positionBits + code->bits;
  for (std::size_t at = 0; at < keyLen; ++at) {
    if (widths[at] == 0) continue;
    shift -= widths[at];
    KeyCode::Place& p = code->places.emplace_back();
    p.at = at;
    p.shift = shift;
    std::uint64_t rank = 0;
    for (unsigned b = 0; b < 256; ++b) p.rank[b] = seen[at * 256 + b] ? rank++ << shift : 0;
  }
  return code;
}

// Least-significant-digit radix sort of the words on their bits [low, high): stable,
// so equal keys keep the order they came in. Digits of at most 11 bits; the counts of
// every digit are taken in one pass.
// `spare` holds n words, or is null (one is allocated then).
//
// Many words go in runs side by side: in each pass every run counts its stretch of the
// words, and its words of a digit go after those of all lower digits and after those of
// the same digit in the runs before it, in their order, so the sort stays stable.
void radixSortWords(std::uint64_t* a, std::size_t n, unsigned low, unsigned high, std::uint64_t* spare) {
  if (high <= low || n < 2) return;
  const unsigned passes = (high - low + 10) / 11;
  const unsigned width = (high - low + passes - 1) / passes;
  const std::size_t buckets = std::size_t{1} << width;
  const std::uint64_t mask = buckets - 1;
  // Each run has counts of its own: past a few dozen runs they cost more than they give.
  const std::size_t runs = std::min<std::size_t>(scanRuns(n, sizeof *a), 64), threads = scanThreads(runs);
  auto firstOf = [&](std::size_t r) { return n * r / runs; };
  // The totals of every pass's digits, taken in one pass (per thread when in runs).
  std::vector<std::size_t> counts(passes * buckets, 0);
  if (runs == 1) {
    for (std::size_t i = 0; i < n; ++i)
      for (unsigned p = 0; p < passes; ++p) ++counts[p * buckets + ((a[i] >> (low + p * width)) & mask)];
  } else {
    std::vector<std::vector<std::size_t>> own(threads, std::vector<std::size_t>(passes * buckets, 0));
    inRuns(runs, threads, [&](std::size_t r, std::size_t worker) {
      std::size_t* c = own[worker].data();
      for (std::size_t i = firstOf(r), end = firstOf(r + 1); i < end; ++i)
        for (unsigned p = 0; p < passes; ++p) ++c[p * buckets + ((a[i] >> (low + p * width)) & mask)];
    });
    for (const auto& c : own)
      for (std::size_t i = 0; i < counts.size(); ++i) counts[i] += c[i];
  }
  std::unique_ptr<std::uint64_t[]> ownSpare;
  if (spare == nullptr) {
    ownSpare = workBuffer<std::uint64_t>(n);
    spare = ownSpare.get();
  }
  std::uint64_t* from = a;
  std::uint64_t* to = spare;
  std::vector<std::size_t> at(runs > 1 ? runs * buckets : 0);  // where each run's next word of a digit goes
  for (unsigned p = 0; p < passes; ++p) {
    std::size_t* c = &counts[p * buckets];
    if (std::find(c, c + buckets, n) != c + buckets) continue;  // one digit for all: already in order
    const unsigned shift = low + p * width;
    if (runs == 1) {
      for (std::size_t b = 0, sum = 0; b < buckets; ++b) sum += std::exchange(c[b], sum);
      for (std::size_t i = 0; i < n; ++i) to[c[(from[i] >> shift) & mask]++] = from[i];
    } else {
      std::fill(at.begin(), at.end(), 0);
      inRuns(runs, threads, [&](std::size_t r, std::size_t) {
        std::size_t* mine = &at[r * buckets];
        for (std::size_t i = firstOf(r), end = firstOf(r + 1); i < end; ++i) ++mine[(from[i] >> shift) & mask];
      });
      for (std::size_t b = 0, sum = 0; b < buckets; ++b)
        for (std::size_t r = 0; r < runs; ++r) sum += std::exchange(at[r * buckets + b], sum);
      inRuns(runs, threads, [&](std::size_t r, std::size_t) {
        std::size_t* mine = &at[r * buckets];
        for (std::size_t i = firstOf(r), end = firstOf(r + 1); i < end; ++i) to[mine[(from[i] >> shift) & mask]++] = from[i];
      });
    }
    std::swap(from, to);
  }
  if (from == a) return;
  inRuns(runs, threads, [&](std::size_t r, std::size_t) {
    std::memcpy(a + firstOf(r), from + firstOf(r), (firstOf(r + 1) - firstOf(r)) * sizeof *a);
  });
}

// For keys too wide for one word: the first 24 key bytes as three big-endian words, so
// that most comparisons are word comparisons on contiguous memory, and the key's
// ordinal, which breaks ties (equal keys keep their record order).
constexpr std::size_t kHeadBytes = 24;
struct SortEntry {
  std::uint64_t head[3];
  std::uint32_t ordinal;
};

unsigned headByte(const SortEntry& e, std::size_t byte) {
  return static_cast<unsigned>(e.head[byte >> 3] >> (56 - 8 * (byte & 7))) & 0xFF;
}

// In-place most-significant-digit radix sort on the head bytes; small buckets and
// buckets whose head bytes are all equal finish with the full comparison, so the
// result is exactly the order `less` defines. A byte that is the same in the whole
// bucket (a field's leading zeros, trailing blanks) costs one counting pass.
template <class Less>
void radixSortEntries(SortEntry* a, std::size_t n, std::size_t byte, const Less& less) {
  constexpr std::size_t kSmall = 64;
  for (; byte < kHeadBytes && n > kSmall; ++byte) {
    std::size_t count[256] = {};
    for (std::size_t i = 0; i < n; ++i) ++count[headByte(a[i], byte)];
    if (count[headByte(a[0], byte)] == n) continue;
    std::size_t next[256], end[256];
    for (std::size_t b = 0, sum = 0; b < 256; ++b) {
      next[b] = sum;
      sum += count[b];
      end[b] = sum;
    }
    for (unsigned b = 0; b < 256; ++b)
      while (next[b] < end[b]) {
        SortEntry e = a[next[b]];
        for (unsigned d = headByte(e, byte); d != b; d = headByte(e, byte)) std::swap(e, a[next[d]++]);
        a[next[b]++] = e;
      }
    for (std::size_t b = 0, start = 0; b < 256; start += count[b], ++b)
      if (count[b] > 1) radixSortEntries(a + start, count[b], byte + 1, less);
    return;
  }
  std::sort(a, a + n, less);
}

// Puts the words (one per kept record, in record order) in the order of the full
// keys, for keys whose ranks do not fit one word.
void sortWideKeys(std::uint64_t* words, std::size_t n, const unsigned char* keys, std::size_t keyLen) {
  auto entries = workBuffer<SortEntry>(n + 1);
  unsigned char head[kHeadBytes] = {};
  for (std::size_t k = 0; k < n; ++k) {
    std::memcpy(head, keys + k * keyLen, std::min(keyLen, kHeadBytes));
    SortEntry& e = entries[k];
    for (std::size_t w = 0; w < 3; ++w) {
      std::uint64_t word;
      std::memcpy(&word, head + 8 * w, 8);
      e.head[w] = __builtin_bswap64(word);
    }
    e.ordinal = static_cast<std::uint32_t>(k);
  }
  const std::size_t restLen = keyLen > kHeadBytes ? keyLen - kHeadBytes : 0;
  auto less = [keys, keyLen, restLen](const SortEntry& a, const SortEntry& b) {
    for (std::size_t w = 0; w < 3; ++w)
      if (a.head[w] != b.head[w]) return a.head[w] < b.head[w];
    if (restLen) {
      int c = std::memcmp(keys + a.ordinal * keyLen + kHeadBytes, keys + b.ordinal * keyLen + kHeadBytes, restLen);
      if (c != 0) return c < 0;
    }
    return a.ordinal < b.ordinal;
  };
  radixSortEntries(entries.get(), n, 0, less);
  // The words still stand in ordinal order: read them out in the sorted order.
  auto sorted = workBuffer<std::uint64_t>(n);
  for (std::size_t k = 0; k < n; ++k) sorted[k] = words[entries[k].ordinal];
  std::memcpy(words, sorted.get(), n * sizeof *words);
}

// The parts of the sort key, from the names of its fields; `keyLen` gets the key's bytes.
std::vector<KeyPart> keyParts(const Layout& layout, const std::vector<std::string>& keys,
                              const std::function<int(const std::string&)>& fieldOf, std::size_t& keyLen) {
  std::vector<KeyPart> parts;
  keyLen = 0;
  for (const auto& k : keys) {
    const FieldDef& d = layout[static_cast<std::size_t>(fieldOf(k))];
    KeyPart p{d.type == 'N' || d.type == 'F', d.decimals, 1 + static_cast<std::size_t>(d.offset), d.length,
              static_cast<std::size_t>(d.length), 0};
    if (p.numeric) {
      p.bias = 1;
      for (int i = 0; i < std::min(d.length + d.decimals, 18); ++i) p.bias *= 10;
      for (p.bytes = 1; p.bytes < 8 && (2 * p.bias - 1) >> (8 * p.bytes) != 0;) ++p.bytes;
    }
    parts.push_back(p);
    keyLen += p.bytes;
  }
  return parts;
}

// Orders the n words (a kept record's position in the low `positionBits` bits) by
// their records' keys: through a code of the key bytes that vary when it fits a word,
// else by the whole keys. The key bytes are spent on the way.
void sortByKeys(std::uint64_t* words, std::size_t n, std::unique_ptr<unsigned char[]>& keyBytes, std::size_t keyLen,
                unsigned positionBits) {
  std::vector<std::uint8_t> seen(keyLen * 256, 0);
  markSeen(keyBytes.get(), n, keyLen, seen);
  if (auto code = keyCode(seen, keyLen, positionBits)) {
    const std::size_t runs = scanRuns(n, keyLen);
    inRuns(runs, scanThreads(runs), [&](std::size_t r, std::size_t) {
      for (std::size_t k = n * r / runs, end = n * (r + 1) / runs; k < end; ++k) {
        const unsigned char* key = &keyBytes[k * keyLen];
        std::uint64_t w = words[k];
        for (const KeyCode::Place& p : code->places) w |= p.rank[key[p.at]];
        words[k] = w;
      }
    });
    // The key bytes are done with: their memory, already paged in, takes the passes.
    auto* spare = keyLen >= sizeof(std::uint64_t) ? reinterpret_cast<std::uint64_t*>(keyBytes.get()) : nullptr;
    radixSortWords(words, n, positionBits, positionBits + code->bits, spare);
  } else {
    sortWideKeys(words, n, keyBytes.get(), keyLen);
  }
  keyBytes.reset();
}

// Gathered a chunk at a time and handed over whole, which each writer writes from
// where it lies, each on a thread of its own (the kernel's copy into a file's pages is
// the slowest step), while the next batch is gathered into the other half of the
// buffer.
void writeInOrder(const char* records, std::size_t recLen, const std::uint64_t* words, std::size_t n,
                  std::uint64_t positionMask, const std::vector<DbfWriter*>& to) {
  const std::size_t perBatch = std::max<std::size_t>(1, kScanBytes / recLen);
  auto batches = workBuffer<char>(2 * perBatch * recLen);
  std::vector<std::unique_ptr<SideWriter>> sides;
  for (DbfWriter* w : to) sides.push_back(std::make_unique<SideWriter>(std::vector<DbfWriter*>{w}));
  constexpr std::size_t kAhead = 16;  // records are gathered out of order: fetch early
  for (std::size_t k = 0, half = 0; k < n; half ^= 1) {
    const std::size_t m = std::min(perBatch, n - k);
    char* const batch = batches.get() + half * perBatch * recLen;
    char* out = batch;
    for (std::size_t end = k + m; k < end; ++k, out += recLen) {
      if (k + kAhead < n) __builtin_prefetch(&records[(words[k + kAhead] & positionMask) * recLen]);
      std::memcpy(out, &records[(words[k] & positionMask) * recLen], recLen);
    }
    for (auto& side : sides) side->hand(batch, m);
  }
  for (auto& side : sides) side->finish();
}

}  // namespace

std::size_t Table::sortTo(const fs::path& target, const std::vector<std::string>& keys, const RecordPredicate& keep) {
  DbfWriter w(resolveFile(target), layout_, recLen_, header_, false);
  // The sorted copy is what the table is replaced with, and that is flushed; waiting
  // for the disk to take the copy as well would double the wait for nothing the table
  // depends on.
  w.skipFlush();
  std::size_t n = writeSorted(keys, keep, {&w});
  w.commit();
  return n;
}

std::size_t Table::sortInPlace(const fs::path& copy, const std::vector<std::string>& keys, const RecordPredicate& keep,
                               const std::function<void()>& beforeWriting, const RecordPredicate& surelyKept) {
  std::size_t n = 0;
  const fs::path copyFile = resolveFile(copy);
  // The sorted copy this one replaces is let go of once the table is on disk: freeing
  // its blocks would otherwise be part of the table's flush.
  int older = holdFile(copyFile);
  try {
    // Both files are written from the same sorted records in one pass, so the disk
    // starts on the table while the records are still being gathered.
    rewrite("Сортировка", [&](DbfWriter& table) {
      DbfWriter sorted(copyFile, layout_, recLen_, header_, false);
      sorted.skipFlush();
      n = writeSorted(keys, keep, {&sorted, &table}, beforeWriting, surelyKept);
      sorted.commit();
    });
  } catch (...) {
    releaseLater(older);
    throw;
  }
  releaseLater(older);
  return n;
}

std::size_t Table::writeSorted(const std::vector<std::string>& keys, const RecordPredicate& keep,
                               const std::vector<DbfWriter*>& to, const std::function<void()>& beforeWriting,
                               const RecordPredicate& surelyKept) {
  // The records are read twice, for the keys and then for the copy: only exclusive use
  // keeps another program from changing them in between.
  if (mode_ != OpenMode::Exclusive)
    throw DbfError(DbfError::Kind::Locked,
                   ru("Сортировка таблицы ") + tableName(path_) + ru(" требует монопольного доступа!"));
  std::size_t keyLen = 0;
  const std::vector<KeyPart> parts =
      keyParts(layout_, keys, [this](const std::string& name) { return fieldOrThrow(name); }, keyLen);

  refreshCount();  // the copy holds the records there are now
  const std::uint32_t total = count_;
  std::unique_ptr<char[]> readIn;
  const auto mapped = mapOrReadRecords(readIn);
  const char* const records = mapped ? mapped->data() : readIn.get();

  // Every kept record's key bytes, and one word per kept record with its position in
  // the table in the low bits.
  auto keyBytes = workBuffer<unsigned char>(static_cast<std::size_t>(total) * keyLen + 16);
  auto words = workBuffer<std::uint64_t>(total + std::size_t{1});
  std::function<bool(const char*)> sure;
  if (surelyKept)
    sure = [&](const char* rec) { return *rec != '*' && surelyKept(RecordView(layout_, rec)); };
  const std::size_t n = keptPositions(
      records, total, recLen_, words.get(),
      [&](const char* rec) { return *rec != '*' && (!keep || keep(RecordView(layout_, rec))); }, sure);
  buildAllKeys(records, recLen_, parts, keyLen, keyBytes.get(), words.get(), n);
  progressTick();
  if (beforeWriting) beforeWriting();
  for (DbfWriter* w : to) w->expect(n);
  const unsigned positionBits = static_cast<unsigned>(std::bit_width(total));
  sortByKeys(words.get(), n, keyBytes, keyLen, positionBits);
  pauseAt(PausePoint::SortKeysBuilt, path_);

  writeInOrder(records, recLen_, words.get(), n, (std::uint64_t{1} << positionBits) - 1, to);
  // Part of the table went from under the mapping (another program cut it short): what
  // was written from it must not stand.
  if (mapped && mapped->cutShort()) ioError(path_, "чтения");
  return n;
}

std::unique_ptr<MappedFile> Table::mapOrReadRecords(std::unique_ptr<char[]>& readIn) {
  // The records are used straight from the system's cache, mapped; where the table
  // cannot be mapped, they are read into one work buffer. No record is copied on the way.
  const std::uint32_t total = count_;
  const std::size_t tableBytes = static_cast<std::size_t>(total) * recLen_;
  auto mapped = MappedFile::map(fd_, recordOffset(1), tableBytes);
  if (mapped) return mapped;
  readIn = workBuffer<char>(tableBytes + 16);
  const std::size_t perChunk = std::max<std::size_t>(1, kScanBytes / recLen_);
  for (std::uint32_t first = 0; first < total;) {
    std::size_t n = std::min<std::size_t>(perChunk, total - first);
    if (!preadAll(fd_, &readIn[static_cast<std::size_t>(first) * recLen_], n * recLen_,
                  static_cast<off_t>(recordOffset(first + 1))))
      ioError(path_, "чтения");
    first += static_cast<std::uint32_t>(n);
    progressTick();
  }
  return mapped;
}

}  // namespace zatrax::platform
