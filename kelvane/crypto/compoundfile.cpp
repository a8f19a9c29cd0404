// Laying out and writing a compound file: large streams first, each in consecutive sectors,
// then the mini stream, the directory, the mini allocation table, the allocation table and
// the sectors that list the table's sectors beyond the header's 109.
#include "kelvane/crypto/detail/compoundfile.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <utility>

#include "kelvane/toolkit/errors.h"

namespace kelvane::crypto {

namespace {

constexpr uint32_t kSectorSize = 512;
constexpr uint32_t kMiniSectorSize = 64;
// A table entry takes four bytes, so one sector describes 128 sectors.
constexpr uint32_t kEntriesPerSector = kSectorSize / 4;
constexpr uint32_t kDirectoryEntrySize = 128;
// The list starts at byte 76 of the header and fills it to the end: (512 - 76) / 4 = 109.
constexpr uint32_t kHeaderFatSlots = 109;
// The last entry of such a sector holds the number of the next one, which leaves 127 for the list.
constexpr uint32_t kFatSlotsPerDifatSector = kEntriesPerSector - 1;

// These marks share the tables with ordinary sector numbers, so they sit at the very top of the
// range, where they do not collide with real ones.
constexpr uint32_t kFreeSector = 0xFFFFFFFF;
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFatSector = 0xFFFFFFFD;
constexpr uint32_t kDifatSector = 0xFFFFFFFC;
constexpr uint32_t kNoStream = 0xFFFFFFFF;

constexpr uint8_t kStorageType = 1;
constexpr uint8_t kStreamType = 2;
constexpr uint8_t kRootType = 5;
constexpr uint8_t kBlack = 1;

// The sum is made in 64 bits so that it does not wrap for sizes near 4 GiB. Size 0 needs 0 units,
// and 513 bytes need 2 sectors of 512.
uint32_t Ceiling(uint64_t size, uint32_t unit) {
  return static_cast<uint32_t>((size + unit - 1) / unit);
}

void Put16(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

void Put32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Directory order: shorter names first, then by their upper-case letters.
bool NameBefore(const std::string& a, const std::string& b) {
  // Length decides before any letter does, so "Z" sorts ahead of "AA". Readers search the tree by
  // this order, and plain alphabetical sorting would make them miss entries.
  if (a.size() != b.size()) return a.size() < b.size();
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto x = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(a[i])));
    const auto y = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(b[i])));
    if (x != y) return x < y;
  }
  return false;
}

// Counts what a stream's writer puts out, so that a writer that gives another size than it
// announced is caught before the file is taken as complete.
class TKCountingStream : public TStream {
 public:
  explicit TKCountingStream(TStream& out) : out_(out) {}
  std::size_t Write(const void* buffer, std::size_t count) override {
    out_.WriteBuffer(buffer, count);
    written_ += count;
    return count;
  }
  uint64_t Written() const { return written_; }

 private:
  TStream& out_;
  uint64_t written_ = 0;
};

void WriteZeros(TStream& out, uint64_t count) {
  static constexpr std::array<uint8_t, kSectorSize> kZeros{};
  while (count > 0) {
    const auto piece = static_cast<std::size_t>(std::min<uint64_t>(count, kZeros.size()));
    out.WriteBuffer(kZeros.data(), piece);
    count -= piece;
  }
}

void WriteTable(TStream& out, const std::vector<uint32_t>& table) {
  std::vector<uint8_t> bytes(table.size() * 4);
  for (std::size_t i = 0; i < table.size(); ++i)
    Put32(bytes.data() + 4 * i, table[i]);
  out.WriteBuffer(bytes.data(), bytes.size());
}

// Links consecutive sectors: start 5 and count 3 set entry 5 to 6, entry 6 to 7 and entry 7 to the
// end mark. A count of 0 changes nothing.
void Chain(std::vector<uint32_t>& table, uint32_t start, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i)
    table[start + i] = i + 1 < count ? start + i + 1 : kEndOfChain;
}

}  // namespace

// Walks the path from node 0, the root, and creates each missing part on the way. It returns an
// index and not a reference, because adding a node can move the others in memory.
std::size_t TKCompoundFile::Node(const std::string& path, bool storage) {
  std::size_t parent = 0;
  std::size_t begin = 0;
  for (;;) {
    const std::size_t slash = path.find('/', begin);
    const bool last = slash == std::string::npos;
    const std::string name = path.substr(begin, last ? std::string::npos : slash - begin);
    // A directory entry has 64 bytes for the name, which is 32 UTF-16 units, one of them the
    // closing zero. The empty test also refuses leading, trailing and doubled slashes.
    if (name.empty() || name.size() > 31) throw EKelvaneError("compound file: bad name");
    // The current node count means "not found" and is at the same time the index a new node will
    // get, so found is right in both cases.
    std::size_t found = nodes_.size();
    for (const std::size_t child : nodes_[parent].children)
      if (nodes_[child].name == name) found = child;
    if (found == nodes_.size()) {
      // Parts before the last one become storages whatever the caller asked for, since they have
      // to hold children.
      nodes_.push_back(TKNode{name, !last || storage, {}, 0, {}, {}});
      nodes_[parent].children.push_back(found);
    } else if (last) {
      throw EKelvaneError("compound file: " + path + " added twice");
    }
    if (last) return found;
    parent = found;
    begin = slash + 1;
  }
}

void TKCompoundFile::AddStream(const std::string& path, std::string bytes) {
  // Taking a reference is fine here because Node has finished adding entries by the time it
  // returns.
  TKNode& node = nodes_[Node(path, false)];
  // The size must be read before the move empties the string.
  node.size = bytes.size();
  node.bytes = std::move(bytes);
}

void TKCompoundFile::AddStream(const std::string& path, uint64_t size,
                               std::function<void(TStream&)> write) {
  // Checked before Node is called, so a refused stream leaves no entry behind.
  if (size > kMaxStreamSize)
    throw EKelvaneError("the encrypted package is larger than the 2 GiB a compound file holds");
  TKNode& node = nodes_[Node(path, false)];
  node.size = size;
  // The writer is only stored here. It runs inside Write, so whatever it refers to must live until
  // then, and it must put out exactly the announced size.
  node.write = std::move(write);
}

// Works out every position before writing the first byte, because the header comes first and
// already names sectors that follow, while the output is only ever appended to. The write order
// further down must therefore match the order in which sectors are numbered here.
void TKCompoundFile::Write(TStream& out) const {
  const std::size_t count = nodes_.size();
  // Where each stream starts: in sectors for the large ones, in mini sectors for the small.
  std::vector<uint32_t> start(count, kEndOfChain);
  // Sector numbers start after the header, so sector 0 begins at byte 512 of the file.
  uint32_t sectors = 0;
  for (std::size_t i = 0; i < count; ++i)
    if (!nodes_[i].storage && nodes_[i].size >= kMiniStreamCutoff) {
      start[i] = sectors;
      sectors += Ceiling(nodes_[i].size, kSectorSize);
    }
  uint32_t miniSectors = 0;
  for (std::size_t i = 0; i < count; ++i)
    if (!nodes_[i].storage && nodes_[i].size > 0 && nodes_[i].size < kMiniStreamCutoff) {
      // The same vector now holds a mini sector number. Which unit applies follows from the
      // stream's size against the cutoff, and readers decide it the same way. Empty streams keep
      // the end mark.
      start[i] = miniSectors;
      miniSectors += Ceiling(nodes_[i].size, kMiniSectorSize);
    }
  const uint64_t miniStreamSize = uint64_t{miniSectors} * kMiniSectorSize;
  // The mini stream is stored as one ordinary chain of sectors, and the root's directory entry
  // points to it.
  const uint32_t miniStreamStart = miniSectors > 0 ? sectors : kEndOfChain;
  const uint32_t miniStreamSectors = Ceiling(miniStreamSize, kSectorSize);
  sectors += miniStreamSectors;
  const uint32_t directoryStart = sectors;
  // Four entries fit in a sector, so 5 nodes take 640 bytes and 2 sectors.
  const uint32_t directorySectors = Ceiling(count * kDirectoryEntrySize, kSectorSize);
  sectors += directorySectors;
  const uint32_t miniFatSectors = Ceiling(miniSectors, kEntriesPerSector);
  const uint32_t miniFatStart = miniFatSectors > 0 ? sectors : kEndOfChain;
  sectors += miniFatSectors;
  // The allocation table covers itself and the sectors that list it.
  uint32_t fatSectors = 1;
  uint32_t difatSectors = 0;
  // The table's size depends on itself, so it grows until it fits. With 127 other sectors, one
  // table sector makes 128 and is enough. With 128 the total is 129, which needs two, and 130
  // still fits in two. The count only rises, so the loop ends.
  for (;;) {
    difatSectors = fatSectors > kHeaderFatSlots
                       ? Ceiling(fatSectors - kHeaderFatSlots, kFatSlotsPerDifatSector)
                       : 0;
    const uint32_t needed =
        Ceiling(uint64_t{sectors} + fatSectors + difatSectors, kEntriesPerSector);
    if (needed <= fatSectors) break;
    fatSectors = needed;
  }
  const uint32_t fatStart = sectors;
  const uint32_t difatStart = fatStart + fatSectors;

  // Entries past the last sector of the file keep the free mark.
  std::vector<uint32_t> fat(std::size_t{fatSectors} * kEntriesPerSector, kFreeSector);
  for (std::size_t i = 0; i < count; ++i)
    if (!nodes_[i].storage && nodes_[i].size >= kMiniStreamCutoff)
      Chain(fat, start[i], Ceiling(nodes_[i].size, kSectorSize));
  if (miniStreamSectors > 0) Chain(fat, miniStreamStart, miniStreamSectors);
  Chain(fat, directoryStart, directorySectors);
  if (miniFatSectors > 0) Chain(fat, miniFatStart, miniFatSectors);
  // The table's own sectors are marked and not chained, since readers find them through the lists
  // in the header and the overflow sectors.
  for (uint32_t i = 0; i < fatSectors; ++i)
    fat[fatStart + i] = kFatSector;
  for (uint32_t i = 0; i < difatSectors; ++i)
    fat[difatStart + i] = kDifatSector;

  // This table is indexed by mini sector, so its entries do not mix with those of the main table.
  std::vector<uint32_t> miniFat(std::size_t{miniFatSectors} * kEntriesPerSector, kFreeSector);
  for (std::size_t i = 0; i < count; ++i)
    if (!nodes_[i].storage && nodes_[i].size > 0 && nodes_[i].size < kMiniStreamCutoff)
      Chain(miniFat, start[i], Ceiling(nodes_[i].size, kMiniSectorSize));

  // The children of each storage as a balanced binary tree in directory order, all black.
  std::vector<uint32_t> left(count, kNoStream), right(count, kNoStream), child(count, kNoStream);
  for (std::size_t i = 0; i < count; ++i) {
    // A copy is sorted because the order of nodes_ must stay as it is: a node's index is also its
    // directory entry number.
    std::vector<std::size_t> sorted = nodes_[i].children;
    std::sort(sorted.begin(), sorted.end(), [&](std::size_t a, std::size_t b) {
      return NameBefore(nodes_[a].name, nodes_[b].name);
    });
    // The middle child becomes the top and each half is built the same way. Of four sorted
    // children, number 2 is on top, with two to its left and one to its right. The lambda takes
    // itself as a parameter because it cannot name itself.
    const auto build = [&](auto& self, std::size_t from, std::size_t to) -> uint32_t {
      if (from >= to) return kNoStream;
      const std::size_t middle = from + (to - from) / 2;
      const std::size_t node = sorted[middle];
      left[node] = self(self, from, middle);
      right[node] = self(self, middle + 1, to);
      return static_cast<uint32_t>(node);
    };
    child[i] = build(build, 0, sorted.size());
  }

  // The header.
  std::array<uint8_t, kSectorSize> header{};
  static constexpr std::array<uint8_t, 8> kSignature = {0xD0, 0xCF, 0x11, 0xE0,
                                                        0xA1, 0xB1, 0x1A, 0xE1};
  // Header bytes that are not set below stay zero.
  std::memcpy(header.data(), kSignature.data(), kSignature.size());
  Put16(&header[24], 0x003E);  // minor version
  Put16(&header[26], 0x0003);  // major version
  Put16(&header[28], 0xFFFE);  // little-endian
  // Sector sizes are stored as powers of two: 9 stands for 2^9 = 512, and the 6 on the next line
  // for 2^6 = 64.
  Put16(&header[30], 9);       // 512-byte sectors
  Put16(&header[32], 6);       // 64-byte mini sectors
  Put32(&header[44], fatSectors);
  Put32(&header[48], directoryStart);
  Put32(&header[56], static_cast<uint32_t>(kMiniStreamCutoff));
  Put32(&header[60], miniFatStart);
  Put32(&header[64], miniFatSectors);
  Put32(&header[68], difatSectors > 0 ? difatStart : kEndOfChain);
  Put32(&header[72], difatSectors);
  // The first 109 table sectors are listed here and any others in the extra sectors written last.
  // Unused slots hold the free mark.
  for (uint32_t i = 0; i < kHeaderFatSlots; ++i)
    Put32(&header[76 + 4 * i], i < fatSectors ? fatStart + i : kFreeSector);
  out.WriteBuffer(header.data(), header.size());

  // The large streams, then the mini stream.
  for (std::size_t i = 0; i < count; ++i) {
    const TKNode& node = nodes_[i];
    if (node.storage || node.size < kMiniStreamCutoff) continue;
    // Only the stream's own bytes pass through the counter. The padding goes straight to out and
    // is not counted.
    TKCountingStream counted(out);
    if (node.write)
      node.write(counted);
    else
      counted.WriteBuffer(node.bytes.data(), node.bytes.size());
    // A stream of another length would shift everything behind it away from the sectors already
    // recorded. The bytes are in the output by now, so after this error what was written is
    // incomplete.
    if (counted.Written() != node.size)
      throw EKelvaneError("compound file: stream " + node.name + " changed its size");
    // Fills the last sector: 10000 bytes take 20 sectors, or 10240 bytes, so 240 zeros follow.
    WriteZeros(out, uint64_t{Ceiling(node.size, kSectorSize)} * kSectorSize - node.size);
  }
  // Small streams follow one another on 64-byte boundaries, so one of 100 bytes takes 128.
  // Together they form the mini stream.
  for (std::size_t i = 0; i < count; ++i) {
    const TKNode& node = nodes_[i];
    if (node.storage || node.size == 0 || node.size >= kMiniStreamCutoff) continue;
    TKCountingStream counted(out);
    if (node.write)
      node.write(counted);
    else
      counted.WriteBuffer(node.bytes.data(), node.bytes.size());
    if (counted.Written() != node.size)
      throw EKelvaneError("compound file: stream " + node.name + " changed its size");
    WriteZeros(out, uint64_t{Ceiling(node.size, kMiniSectorSize)} * kMiniSectorSize - node.size);
  }
  // Brings the mini stream up to a whole sector, so that the directory starts where it was placed:
  // 3 mini sectors are 192 bytes and need 320 zeros.
  WriteZeros(out, uint64_t{miniStreamSectors} * kSectorSize - miniStreamSize);

  // The directory.
  std::vector<uint8_t> directory(std::size_t{directorySectors} * kSectorSize, 0);
  // Covers every slot of the directory's sectors, used or not, because an unused entry must also
  // carry the no-stream mark in its links. Zero there would refer to entry 0.
  for (std::size_t i = 0; i < directorySectors * (kSectorSize / kDirectoryEntrySize); ++i) {
    uint8_t* entry = directory.data() + i * kDirectoryEntrySize;
    Put32(entry + 68, kNoStream);
    Put32(entry + 72, kNoStream);
    Put32(entry + 76, kNoStream);
    if (i >= count) continue;
    const TKNode& node = nodes_[i];
    // Each byte of the name becomes one UTF-16 unit. The closing zero is already there, since the
    // buffer starts zeroed.
    for (std::size_t c = 0; c < node.name.size(); ++c)
      Put16(entry + 2 * c, static_cast<unsigned char>(node.name[c]));
    // The length is in bytes and includes the closing zero, so a name of 3 letters gives 8.
    Put16(entry + 64, static_cast<uint32_t>(2 * (node.name.size() + 1)));
    entry[66] = i == 0 ? kRootType : node.storage ? kStorageType : kStreamType;
    entry[67] = kBlack;
    Put32(entry + 68, left[i]);
    Put32(entry + 72, right[i]);
    Put32(entry + 76, child[i]);
    // The root has no data of its own, so its start and size describe the mini stream.
    if (i == 0) {
      Put32(entry + 116, miniStreamStart);
      Put32(entry + 120, static_cast<uint32_t>(miniStreamSize));
    } else if (!node.storage) {
      Put32(entry + 116, node.size > 0 ? start[i] : kEndOfChain);
      // Only the low half of the eight-byte size field is written, and the upper half stays zero.
      Put32(entry + 120, static_cast<uint32_t>(node.size));
    }
  }
  out.WriteBuffer(directory.data(), directory.size());
  // With no small streams this table is empty and adds no bytes, which agrees with the layout
  // giving it no sectors.
  WriteTable(out, miniFat);
  WriteTable(out, fat);
  // The table's sectors beyond the header's, 127 to a sector with the next one's number.
  for (uint32_t d = 0; d < difatSectors; ++d) {
    std::vector<uint32_t> slots(kEntriesPerSector, kFreeSector);
    for (uint32_t s = 0; s < kFatSlotsPerDifatSector; ++s) {
      // The list goes on where the previous sector stopped: the first extra sector starts at table
      // sector 109, the second at 109 + 127 = 236.
      const uint32_t index = kHeaderFatSlots + d * kFatSlotsPerDifatSector + s;
      if (index < fatSectors) slots[s] = fatStart + index;
    }
    // The last slot links to the next extra sector, and the final one carries the end mark.
    slots[kFatSlotsPerDifatSector] = d + 1 < difatSectors ? difatStart + d + 1 : kEndOfChain;
    WriteTable(out, slots);
  }
}

}  // namespace kelvane::crypto
