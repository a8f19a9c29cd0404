// The row-major cell store of a sheet and the on-demand row and column options.
#include <algorithm>
#include <memory>
#include <new>

#include "kelvane/model/sheet.h"

namespace kelvane {

namespace {

// A chunk of a band's rows takes at most this many bytes, unless one row alone needs more.
constexpr std::size_t kChunkBytes = 64 * 1024;

}  // namespace

// Finds the last band whose first is not above column. This needs bands_ sorted by first and a
// column inside the grid: with bands at 0 and 10, column 9 stops the search at the second band and
// yields the first. With no band at or before column, after - 1 would lie before the vector.
const TKCellStore::Band& TKCellStore::BandOf(int32_t column) const noexcept {
  const auto after = std::upper_bound(bands_.begin(), bands_.end(), column,
                                      [](int32_t c, const Band& band) { return c < band.first; });
  return *(after - 1);
}

// Doubles the rows per chunk as long as they fit in kChunkBytes; no memory is allocated yet. If a
// cell took 40 bytes, 10 columns would make a row of 400: 128 rows need 51200 bytes but 256 need
// 102400, so shift ends at 7.
TKCellStore::Band TKCellStore::NewBand(int32_t first, int32_t capacity) noexcept {
  Band band;
  band.first = first;
  band.width = capacity;
  band.capacity = capacity;
  const std::size_t rowBytes = static_cast<std::size_t>(capacity) * sizeof(TKCell);
  while (band.shift < 20 && (rowBytes << (band.shift + 1)) <= kChunkBytes)
    ++band.shift;
  band.chunkRows = uint32_t{1} << band.shift;
  return band;
}

namespace {

// The rows chunk k of a band holds: 1, 1, 2, 4 ... up to chunkRows, then chunkRows each.
uint32_t ChunkRows(uint32_t chunk, uint32_t shift, uint32_t chunkRows) {
  if (chunk == 0) return 1;
  // Chunks 0 to shift together hold chunkRows rows, so each later chunk starts at a multiple of
  // chunkRows.
  return chunk <= shift ? uint32_t{1} << (chunk - 1) : chunkRows;
}

// The number of chunks that hold rows 0 .. rows - 1.
std::size_t ChunksFor(uint32_t rows, uint32_t shift, uint32_t chunkRows) {
  if (rows == 0) return 0;
  const uint32_t last = rows - 1;
  // Five rows give last = 4 with bit width 3, hence 4 chunks holding 1 + 1 + 2 + 4 rows.
  if (last < chunkRows) return static_cast<std::size_t>(std::bit_width(last)) + 1;
  // With shift 7, 300 rows give last = 299 and 7 + 2 + 1 = 10 chunks, room for 384 rows.
  return static_cast<std::size_t>(shift + (last >> shift)) + 1;
}

}  // namespace

// Adds raw memory only; the caller builds the cells afterwards. Existing chunks are not moved, so
// cells keep their addresses when rows are added.
void TKCellStore::AddChunks(Band& band, int32_t rows) {
  const std::size_t had = band.chunks.size();
  const std::size_t need = ChunksFor(static_cast<uint32_t>(rows), band.shift, band.chunkRows);
  if (need <= had) return;
  try {
    // Room for every new chunk first, so the pushes below cannot throw; grown
    // geometrically, as a grid that gains a row at a time adds one chunk per step.
    if (band.chunks.capacity() < need)
      band.chunks.reserve(std::max(need, 2 * band.chunks.capacity()));
    for (std::size_t k = had; k < need; ++k) {
      const std::size_t cells = static_cast<std::size_t>(ChunkRows(static_cast<uint32_t>(k),
                                                                   band.shift, band.chunkRows)) *
                                static_cast<std::size_t>(band.capacity);
      band.chunks.push_back(static_cast<TKCell*>(::operator new(cells * sizeof(TKCell))));
    }
  } catch (...) {
    FreeChunks(band, had);
    throw;
  }
}

// Releases memory without running destructors, so cells in the dropped chunks must already be
// destroyed.
void TKCellStore::FreeChunks(Band& band, std::size_t keep) noexcept {
  while (band.chunks.size() > keep) {
    ::operator delete(band.chunks.back());
    band.chunks.pop_back();
  }
}

// Columns count from the band's own first column, and both ranges exclude their end. The memory
// must not hold live cells, as they would be overwritten without being destroyed.
void TKCellStore::BuildCells(Band& band, int32_t fromColumn, int32_t toColumn, int32_t fromRow,
                             int32_t toRow) noexcept {
  for (int32_t r = fromRow; r < toRow; ++r) {
    TKCell* row = RowOf(band, r);
    for (int32_t c = fromColumn; c < toColumn; ++c)
      std::construct_at(row + c);
  }
}

void TKCellStore::DestroyCells(Band& band, int32_t fromColumn, int32_t toColumn, int32_t fromRow,
                               int32_t toRow) noexcept {
  for (int32_t r = fromRow; r < toRow; ++r) {
    TKCell* row = RowOf(band, r);
    for (int32_t c = fromColumn; c < toColumn; ++c)
      std::destroy_at(row + c);
  }
}

void TKCellStore::SetColumnCount(int32_t count) {
  if (count < 0 || count == columns_) return;
  if (rows_ == 0) {
    // No cells yet: one band exactly as wide as the grid.
    bands_.resize(count > 0 ? 1 : 0);
    if (count > 0) bands_.front() = NewBand(0, count);
    columns_ = count;
    return;
  }
  if (count < columns_) {
    while (!bands_.empty() && bands_.back().first >= count) {
      Band& band = bands_.back();
      DestroyCells(band, 0, band.width, 0, rows_);
      FreeChunks(band, 0);
      bands_.pop_back();
    }
    if (!bands_.empty()) {
      Band& band = bands_.back();
      const int32_t keep = count - band.first;
      // The last band narrows but keeps its capacity: cut from 10 columns to 6, it has 4 spare
      // ones for later growth.
      if (keep < band.width) {
        DestroyCells(band, keep, band.width, 0, rows_);
        band.width = keep;
      }
    }
    columns_ = count;
    return;
  }
  // Growth uses up the last band's spare columns first. A single band of width 6 and capacity 10
  // that gains 6 columns gets refill 4 and rest 2, so a new band starts at column 10.
  const int32_t added = count - columns_;
  const int32_t spare = bands_.empty() ? 0 : bands_.back().capacity - bands_.back().width;
  const int32_t refill = std::min(added, spare);
  const int32_t rest = added - refill;
  // The new band comes before the refill because only these steps can throw; a failure then leaves
  // the existing bands' cells and columns_ as they were.
  if (rest > 0) {
    bands_.reserve(bands_.size() + 1);
    Band band = NewBand(columns_ + refill, rest);
    AddChunks(band, rows_);
    BuildCells(band, 0, rest, 0, rows_);
    bands_.push_back(std::move(band));  // cannot throw: reserved
  }
  if (refill > 0) {
    Band& band = bands_[bands_.size() - (rest > 0 ? 2 : 1)];
    BuildCells(band, band.width, band.width + refill, 0, rows_);
    band.width += refill;
  }
  columns_ = count;
}

void TKCellStore::SetRowCount(int32_t count) {
  if (count < 0 || count == rows_) return;
  if (count < rows_) {
    for (Band& band : bands_) {
      DestroyCells(band, 0, band.width, count, rows_);
      // A chunk that still holds a kept row stays, with the memory of its destroyed cells ready
      // for the next growth.
      FreeChunks(band, ChunksFor(static_cast<uint32_t>(count), band.shift, band.chunkRows));
    }
    rows_ = count;
    if (rows_ == 0 && columns_ > 0) {
      // No cells left: one band exactly as wide as the grid again (never grows the vector).
      bands_.resize(1);
      bands_.front() = NewBand(0, columns_);
    }
    return;
  }
  // Memory for all bands is obtained before a single cell is built. If one band fails, AddChunks
  // has already trimmed that band, and the handler trims those before it, so the chunks match the
  // unchanged rows_ again.
  std::size_t grown = 0;
  try {
    for (; grown < bands_.size(); ++grown)
      AddChunks(bands_[grown], count);
  } catch (...) {
    for (std::size_t b = 0; b < grown; ++b) {
      Band& band = bands_[b];
      FreeChunks(band, ChunksFor(static_cast<uint32_t>(rows_), band.shift, band.chunkRows));
    }
    throw;
  }
  for (Band& band : bands_)
    BuildCells(band, 0, band.width, rows_, count);
  rows_ = count;
}

void TKCellStore::Clear() noexcept {
  for (Band& band : bands_) {
    DestroyCells(band, 0, band.width, 0, rows_);
    FreeChunks(band, 0);
  }
  bands_.clear();
  rows_ = 0;
  columns_ = 0;
}

// Row and column options.

template <typename Options>
Options* TKOptionsTable<Options>::Own(int32_t index) const noexcept {
  // The high bits of index pick the page and the low kPageBits bits the slot in it. A missing page
  // or an empty slot gives null, meaning the index still uses its run's defaults.
  const auto page = static_cast<std::size_t>(index) >> kPageBits;
  if (page >= pages_.size() || !pages_[page]) return nullptr;
  return (*pages_[page])[static_cast<std::size_t>(index) & ((std::size_t{1} << kPageBits) - 1)]
      .get();
}

template <typename Options>
const Options* TKOptionsTable<Options>::Find(int32_t index) const noexcept {
  if (const Options* own = Own(index)) return own;
  // The last run starting at or before index supplies the shared defaults. The index must lie in 0
  // .. count_ - 1; the first run starts at 0, since Grow begins a run at the old count.
  const auto after = std::upper_bound(runs_.begin(), runs_.end(), index,
                                      [](int32_t i, const Run& run) { return i < run.first; });
  return (after - 1)->defaults.get();
}

template <typename Options>
Options* TKOptionsTable<Options>::Get(int32_t index) {
  if (Options* own = Own(index)) return own;
  const auto page = static_cast<std::size_t>(index) >> kPageBits;
  // Filled through Find before it is stored, so the new object starts with the values in effect
  // for this index, and changing it leaves the run's shared defaults alone.
  auto made = std::make_unique<Options>(sheet_);
  made->Assign(Find(index));
  if (page >= pages_.size()) pages_.resize(page + 1);
  if (!pages_[page]) pages_[page] = std::make_unique<Page>();
  auto& slot =
      (*pages_[page])[static_cast<std::size_t>(index) & ((std::size_t{1} << kPageBits) - 1)];
  slot = std::move(made);
  return slot.get();
}

template <typename Options>
void TKOptionsTable<Options>::Grow(int32_t count, double size) {
  if (count <= count_) return;
  // A run is added only when the size changes. With 10 entries of size 15, growing to 20 at size
  // 15 just extends the run, while growing on to 30 at size 18 starts a run at 20.
  if (runs_.empty() || runs_.back().defaults->Size() != size) {
    auto defaults = std::make_unique<Options>(sheet_);
    defaults->SetSize(size);
    runs_.push_back({count_, std::move(defaults)});
  }
  count_ = count;
}

template <typename Options>
void TKOptionsTable<Options>::Shrink(int32_t count) noexcept {
  if (count >= count_) return;
  while (!runs_.empty() && runs_.back().first >= count)
    runs_.pop_back();
  const std::size_t pageSize = std::size_t{1} << kPageBits;
  // Rounded up, so a partly used page stays. If pages had 4 slots, count 6 would keep 2 pages and
  // clear slots 2 and 3 of the second; left filled, those would hide the defaults after the next
  // Grow.
  const std::size_t keepPages = (static_cast<std::size_t>(count) + pageSize - 1) / pageSize;
  if (pages_.size() > keepPages) pages_.resize(keepPages);
  if (count % static_cast<int32_t>(pageSize) != 0 && keepPages > 0 && pages_.size() == keepPages &&
      pages_.back()) {
    for (std::size_t i = static_cast<std::size_t>(count) % pageSize; i < pageSize; ++i)
      (*pages_.back())[i].reset();
  }
  count_ = count;
}

template <typename Options>
void TKOptionsTable<Options>::CopyFrom(const TKOptionsTable& other) {
  if (&other == this) return;
  // Everything that can fail first: the new defaults.
  std::vector<Run> runs;
  runs.reserve(other.runs_.size());
  for (const Run& run : other.runs_) {
    auto defaults = std::make_unique<Options>(sheet_);
    defaults->Assign(run.defaults.get());
    runs.push_back({run.first, std::move(defaults)});
  }
  // Objects below the new count are reassigned instead of replaced, so pointers obtained from Get
  // for those indexes stay valid.
  Shrink(other.count_);
  // Own objects of this table take the other's values; the other's own objects get theirs.
  const auto count = static_cast<std::size_t>(other.count_);
  const std::size_t pageSize = std::size_t{1} << kPageBits;
  for (std::size_t page = 0; page < pages_.size(); ++page) {
    if (!pages_[page]) continue;
    for (std::size_t i = 0; i < pageSize && page * pageSize + i < count; ++i) {
      if (auto& own = (*pages_[page])[i])
        own->Assign(other.Find(static_cast<int32_t>(page * pageSize + i)));
    }
  }
  // Must come before the Get calls below: Get fills a new object through Find, which reads runs_.
  runs_.swap(runs);
  count_ = other.count_;
  for (std::size_t page = 0; page < other.pages_.size(); ++page) {
    if (!other.pages_[page]) continue;
    for (std::size_t i = 0; i < pageSize; ++i) {
      if (const auto& theirs = (*other.pages_[page])[i])
        Get(static_cast<int32_t>(page * pageSize + i))->Assign(theirs.get());
    }
  }
}

// The member bodies are defined in this source file, so another options type needs its own
// instantiation here to link.
template class TKOptionsTable<TKRowOptions>;
template class TKOptionsTable<TKColOptions>;

}  // namespace kelvane
