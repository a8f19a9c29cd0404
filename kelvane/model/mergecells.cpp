#include "kelvane/model/mergecells.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "kelvane/model/sheet.h"

namespace kelvane {

namespace {

// last + 1 as a count, without overflow for the largest index.
int32_t CountToReach(int32_t last) {
  return last < std::numeric_limits<int32_t>::max() ? last + 1 : last;
}

// (Top, Left) of a stored area, both non-negative, in the order of the pair.
uint64_t Key(int64_t top, int64_t left) {
  return (static_cast<uint64_t>(top) << 32) | static_cast<uint64_t>(left);
}

int32_t TopOf(uint64_t key) {
  return static_cast<int32_t>(key >> 32);
}

// Areas whose heights differ by less than a factor of two share a class: the bit width of
// Bottom - Top.
constexpr int kHeightClasses = 32;

int HeightClass(const TRect& area) {
  return std::bit_width(static_cast<uint32_t>(area.Bottom - area.Top));
}

// An ordered map from keys to area indexes, kept as a list of sorted chunks: searches are
// binary, an insertion moves at most one chunk's entries, and areas added in order only
// append. Far fewer allocations and cache misses than a node per entry.
class TKSortedChunks {
 public:
  struct Entry {
    uint64_t key;
    int32_t index;
  };

  bool Empty() const { return chunks_.empty(); }
  // The smallest and the largest key; only when not empty.
  uint64_t FirstKey() const { return chunks_.front().front().key; }
  uint64_t LastKey() const { return lasts_.back(); }

  // The first entry with a key >= key, or nullptr.
  const Entry* Next(uint64_t key) const {
    const std::size_t chunk = ChunkFor(key);
    if (chunk == chunks_.size()) return nullptr;
    const std::vector<Entry>& entries = chunks_[chunk];
    return &*std::partition_point(entries.begin(), entries.end(),
                                  [key](const Entry& e) { return e.key < key; });
  }

  // The last entry with a key < key, or nullptr.
  const Entry* Previous(uint64_t key) const {
    std::size_t chunk = ChunkFor(key);
    if (chunk == chunks_.size() || chunks_[chunk].front().key >= key) {
      if (chunk == 0) return nullptr;
      return &chunks_[chunk - 1].back();
    }
    const std::vector<Entry>& entries = chunks_[chunk];
    return &*(std::partition_point(entries.begin(), entries.end(),
                                   [key](const Entry& e) { return e.key < key; }) -
              1);
  }

  void Insert(uint64_t key, int32_t index) {
    if (chunks_.empty() || key > lasts_.back()) {
      if (chunks_.empty() || chunks_.back().size() >= kChunkSize) {
        chunks_.emplace_back().reserve(kChunkSize);
        lasts_.push_back(key);
      }
      chunks_.back().push_back({key, index});
      lasts_.back() = key;
      return;
    }
    const std::size_t chunk = ChunkFor(key);
    std::vector<Entry>& entries = chunks_[chunk];
    entries.insert(std::partition_point(entries.begin(), entries.end(),
                                        [key](const Entry& e) { return e.key < key; }),
                   {key, index});
    if (entries.size() >= 2 * kChunkSize) {
      std::vector<Entry> upper(entries.begin() + kChunkSize, entries.end());
      entries.resize(kChunkSize);
      lasts_[chunk] = entries.back().key;
      chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(chunk) + 1, std::move(upper));
      lasts_.insert(lasts_.begin() + static_cast<std::ptrdiff_t>(chunk) + 1,
                    chunks_[chunk + 1].back().key);
    }
  }

  void Erase(uint64_t key) {
    const std::size_t chunk = ChunkFor(key);
    if (chunk == chunks_.size()) return;
    std::vector<Entry>& entries = chunks_[chunk];
    const auto found = std::partition_point(entries.begin(), entries.end(),
                                            [key](const Entry& e) { return e.key < key; });
    if (found == entries.end() || found->key != key) return;
    entries.erase(found);
    if (entries.empty()) {
      chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(chunk));
      lasts_.erase(lasts_.begin() + static_cast<std::ptrdiff_t>(chunk));
    } else {
      lasts_[chunk] = entries.back().key;
    }
  }

  void Clear() {
    chunks_.clear();
    lasts_.clear();
  }

 private:
  static constexpr std::size_t kChunkSize = 256;

  // The first chunk whose last key is >= key; chunks_.size() when none.
  std::size_t ChunkFor(uint64_t key) const {
    return static_cast<std::size_t>(std::lower_bound(lasts_.begin(), lasts_.end(), key) -
                                    lasts_.begin());
  }

  std::vector<std::vector<Entry>> chunks_;  // each sorted and non-empty, in key order
  std::vector<uint64_t> lasts_;             // the last key of each chunk
};

}  // namespace

// The stored areas by height class, each by (Top, Left). The areas of a class differ in
// height by less than a factor of two, so those that may reach a row start at most a known
// distance above it; the areas that start on one row never share a column, so among them
// a search by Left finds the one that can meet a range. A collision test or a lookup costs
// a few binary searches per row on which a candidate starts.
// The stored areas in blocks that never move, so the list grows without copying.
class TKAreaBlocks {
 public:
  TKAreaBlocks() = default;
  TKAreaBlocks(TKAreaBlocks&&) noexcept = default;
  TKAreaBlocks& operator=(TKAreaBlocks&&) noexcept = default;
  // Copies the blocks that hold the first count areas.
  void CopyFrom(const TKAreaBlocks& other, std::size_t count) {
    std::vector<std::unique_ptr<TRect[]>> blocks;
    const std::size_t used = (count + kBlockSize - 1) >> kBlockBits;
    blocks.reserve(used);
    for (std::size_t b = 0; b < used; ++b) {
      blocks.push_back(std::make_unique_for_overwrite<TRect[]>(kBlockSize));
      const std::size_t n = std::min(kBlockSize, count - (b << kBlockBits));
      std::copy_n(other.blocks_[b].get(), n, blocks.back().get());
    }
    blocks_ = std::move(blocks);
  }

  const TRect& operator[](std::size_t index) const {
    return blocks_[index >> kBlockBits][index & (kBlockSize - 1)];
  }

  // Stores area at index count, the number already stored; a block left by an addition
  // that was undone is used again.
  void Store(std::size_t count, const TRect& area) {
    if ((count >> kBlockBits) == blocks_.size())
      blocks_.push_back(std::make_unique_for_overwrite<TRect[]>(kBlockSize));
    blocks_[count >> kBlockBits][count & (kBlockSize - 1)] = area;
  }

  void Clear() { blocks_.clear(); }

 private:
  static constexpr std::size_t kBlockBits = 12;  // 64 KiB per block
  static constexpr std::size_t kBlockSize = std::size_t{1} << kBlockBits;
  std::vector<std::unique_ptr<TRect[]>> blocks_;
};

class TKMergeIndex {
 public:
  TKMergeIndex() = default;
  TKMergeIndex(const TKMergeIndex& other)
      : byTop(other.byTop), usedClasses(other.usedClasses), count(other.count) {
    areas.CopyFrom(other.areas, static_cast<std::size_t>(other.count));
  }
  TKMergeIndex(TKMergeIndex&&) noexcept = default;
  TKMergeIndex& operator=(TKMergeIndex&&) noexcept = default;
  TKMergeIndex& operator=(const TKMergeIndex&) = delete;

  TKAreaBlocks areas;
  std::array<TKSortedChunks, kHeightClasses> byTop;
  uint32_t usedClasses = 0;  // bit h set while byTop[h] holds an area
  int32_t count = 0;
};

TKMergeAreas::TKMergeAreas() : index_(std::make_unique<TKMergeIndex>()) {}

TKMergeAreas::TKMergeAreas(const TKMergeAreas& other)
    : index_(std::make_unique<TKMergeIndex>(*other.index_)) {}

TKMergeAreas& TKMergeAreas::operator=(const TKMergeAreas& other) {
  // Built whole before it replaces the areas, so running out of memory changes nothing; the
  // index object itself stays, as a TKMergeCells points at it.
  if (this != &other) {
    TKMergeIndex copy(*other.index_);
    *index_ = std::move(copy);
  }
  return *this;
}

TKMergeAreas::TKMergeAreas(TKMergeAreas&& other) noexcept
    : index_(std::make_unique<TKMergeIndex>()) {
  std::swap(*index_, *other.index_);
}

TKMergeAreas& TKMergeAreas::operator=(TKMergeAreas&& other) noexcept {
  if (this != &other) {
    *index_ = std::move(*other.index_);
    *other.index_ = TKMergeIndex();
  }
  return *this;
}

TKMergeAreas::~TKMergeAreas() = default;

TKMergeCells::TKMergeCells(TKSheet* parentSheet)
    : parentSheet_(parentSheet),
      own_(std::make_unique<TKMergeAreas>()),
      index_(own_->index_.get()) {}

TKMergeCells::TKMergeCells(TKSheet* parentSheet, TKMergeAreas& areas)
    : parentSheet_(parentSheet), index_(areas.index_.get()) {}

TKMergeCells::~TKMergeCells() = default;

int32_t TKMergeCells::Count() const {
  return index_->count;
}

TRect TKMergeCells::Items(int32_t index) const {
  if (index < 0 || index >= Count()) return TRect{0, 0, 0, 0};
  return index_->areas[static_cast<std::size_t>(index)];
}

int TKMergeCells::AddRect(const TRect& rect) {
  TRect area = rect;
  if (area.Left > area.Right) std::swap(area.Left, area.Right);
  if (area.Top > area.Bottom) std::swap(area.Top, area.Bottom);
  if (area.Left < 0 || area.Top < 0) return 1;
  if (area.Left == area.Right && area.Top == area.Bottom) return 3;
  if (FindShared(area) >= 0) return 2;
  // Stored first so that a grid growth that runs out of memory leaves no half-added area.
  index_->areas.Store(static_cast<std::size_t>(index_->count), area);
  ++index_->count;
  const int heightClass = HeightClass(area);
  TKSortedChunks& index = index_->byTop[static_cast<std::size_t>(heightClass)];
  const uint32_t usedClasses = index_->usedClasses;
  bool indexed = false;
  const int32_t columns = parentSheet_ != nullptr ? parentSheet_->ColumnCount() : 0;
  try {
    index.Insert(Key(area.Top, area.Left), Count() - 1);
    indexed = true;
    index_->usedClasses |= uint32_t{1} << heightClass;
    if (parentSheet_ != nullptr) {
      if (parentSheet_->ColumnCount() - 1 < area.Right) {
        parentSheet_->SetColumnCount(CountToReach(area.Right));
      }
      if (parentSheet_->RowCount() - 1 < area.Bottom) {
        parentSheet_->SetRowCount(CountToReach(area.Bottom));
      }
    }
  } catch (...) {
    // Rows that could not grow leave no grown columns behind (shrinking frees only).
    if (parentSheet_ != nullptr) parentSheet_->SetColumnCount(columns);
    if (indexed) index.Erase(Key(area.Top, area.Left));
    index_->usedClasses = usedClasses;
    --index_->count;
    throw;
  }
  return 0;
}

int32_t TKMergeCells::FindShared(const TRect& rect) const {
  for (uint32_t classes = index_->usedClasses; classes != 0; classes &= classes - 1) {
    const int heightClass = std::countr_zero(classes);
    const TKSortedChunks& index = index_->byTop[static_cast<std::size_t>(heightClass)];
    const int64_t maxHeight = (int64_t{1} << heightClass) - 1;
    const int64_t firstTop = std::max<int64_t>(0, rect.Top - maxHeight);
    // No area of the class starts on the rows that can reach rect: areas added from the
    // top down only ever meet this test.
    if (TopOf(index.LastKey()) < firstTop || TopOf(index.FirstKey()) > rect.Bottom) continue;
    uint64_t from = Key(firstTop, 0);
    while (const TKSortedChunks::Entry* next = index.Next(from)) {
      const int32_t top = TopOf(next->key);
      if (top > rect.Bottom) break;
      // Back from the last area starting on this row with Left <= rect.Right: their
      // columns are disjoint and ordered, so once one ends left of rect, all before do.
      uint64_t before = Key(top, rect.Right) + 1;
      while (const TKSortedChunks::Entry* candidate = index.Previous(before)) {
        if (TopOf(candidate->key) != top) break;
        const TRect& area = index_->areas[static_cast<std::size_t>(candidate->index)];
        if (area.Right < rect.Left) break;
        if (area.Bottom >= rect.Top) return candidate->index;
        before = candidate->key;
      }
      if (top == std::numeric_limits<int32_t>::max()) break;
      from = Key(int64_t{top} + 1, 0);
    }
  }
  return -1;
}

int TKMergeCells::AddRectXY(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return AddRect(TRect{left, top, right, bottom});
}

int32_t TKMergeCells::InLeftTopCorner(int32_t column, int32_t row) const {
  if (column < 0 || row < 0) return -1;
  const uint64_t key = Key(row, column);
  for (uint32_t classes = index_->usedClasses; classes != 0; classes &= classes - 1) {
    const TKSortedChunks& index =
        index_->byTop[static_cast<std::size_t>(std::countr_zero(classes))];
    const TKSortedChunks::Entry* found = index.Next(key);
    if (found != nullptr && found->key == key) return found->index;
  }
  return -1;
}

int32_t TKMergeCells::InMergeRange(int32_t column, int32_t row) const {
  if (column < 0 || row < 0) return -1;
  return FindShared(TRect{column, row, column, row});
}

void TKMergeCells::Clear() {
  index_->count = 0;
  index_->areas.Clear();
  for (TKSortedChunks& index : index_->byTop)
    index.Clear();
  index_->usedClasses = 0;
}

}  // namespace kelvane
