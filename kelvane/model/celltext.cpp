/*
 * Keeps short texts in place and longer ones in a heap block, with the last byte holding either
 * the length or the heap mark that Release checks.
 */
#include "kelvane/model/celltext.h"

#include <new>

namespace kelvane {

static_assert(sizeof(char*) <= TCellText::kInlineCapacity, "a block address fits in place");

void TCellText::Assign(std::string_view text) {
  if (text.size() <= kInlineCapacity) {
    // Copied aside first: text may be these very bytes, or lie in the block released below.
    unsigned char copy[kInlineCapacity];
    if (!text.empty()) std::memcpy(copy, text.data(), text.size());
    Release();
    if (!text.empty()) std::memcpy(bytes_, copy, text.size());
    bytes_[kTag] = static_cast<unsigned char>(text.size());
    return;
  }
  // The new block is complete before the old one goes: text may point into the old block, and a
  // failed allocation must leave it intact.
  const std::size_t size = text.size();
  auto* block = static_cast<char*>(::operator new(sizeof size + size));
  std::memcpy(block, &size, sizeof size);
  std::memcpy(block + sizeof size, text.data(), size);
  Release();
  std::memcpy(bytes_, &block, sizeof block);
  bytes_[kTag] = kHeapTag;
}

void TCellText::Release() noexcept {
  if (bytes_[kTag] == kHeapTag) ::operator delete(Block());
  bytes_[kTag] = 0;
}

}  // namespace kelvane
