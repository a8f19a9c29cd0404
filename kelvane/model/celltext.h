// The text of a cell in 16 bytes.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "kelvane/export.h"

namespace kelvane {

/// Bytes held in 16 bytes: up to 15 of them in place, a longer text in one block of its
/// own. Any byte may occur, NUL included.
class KELVANE_API TCellText {
 public:
  /// The longest text held in place.
  static constexpr std::size_t kInlineCapacity = 15;

  TCellText() noexcept { bytes_[kTag] = 0; }
  TCellText(const TCellText& other) : TCellText() { Assign(other.View()); }
  TCellText& operator=(const TCellText& other) {
    Assign(other.View());
    return *this;
  }
  ~TCellText() { Release(); }

  /// Copies text; on std::bad_alloc the old text stays. text may be a part of this one.
  void Assign(std::string_view text);

  /// Valid until the next Assign or the end of this object.
  std::string_view View() const noexcept {
    const unsigned char tag = bytes_[kTag];
    if (tag != kHeapTag) return {reinterpret_cast<const char*>(bytes_), tag};
    const char* block = Block();
    std::size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    return {block + sizeof size, size};
  }
  bool Empty() const noexcept { return bytes_[kTag] == 0; }

 private:
  static constexpr std::size_t kTag = 15;
  static constexpr unsigned char kHeapTag = 0xFF;

  // A heap block is the size followed by the bytes; its address sits in the first bytes.
  char* Block() const noexcept {
    char* block = nullptr;
    std::memcpy(&block, bytes_, sizeof block);
    return block;
  }
  void Release() noexcept;

  alignas(8) unsigned char bytes_[16];
};

static_assert(sizeof(TCellText) == 16);

}  // namespace kelvane
