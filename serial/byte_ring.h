#pragma once
// A receive ring: holds exactly its size in bytes, the oldest at the read position. The FOSSIL
// driver's receive buffer and the UART's input ring are both one.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace sonavex {

class ByteRing {
 public:
  // Empty, of size bytes (at least 1).
  void resize(std::size_t size) {
    bytes_.assign(std::max<std::size_t>(size, 1), 0);
    clear();
  }
  void clear() { read_ = count_ = 0; }
  bool empty() const { return count_ == 0; }
  bool full() const { return count_ == bytes_.size(); }

  // Stores the byte after the newest; the ring must not be full.
  void push(std::uint8_t byte) {
    std::size_t at = read_ + count_;
    if (at >= bytes_.size()) at -= bytes_.size();
    bytes_[at] = byte;
    ++count_;
  }
  // Takes the oldest byte; the ring must not be empty.
  std::uint8_t pop() {
    const std::uint8_t byte = bytes_[read_];
    if (++read_ == bytes_.size()) read_ = 0;
    --count_;
    return byte;
  }

  // The free room after the newest byte up to the end of the storage (empty when full), for a
  // line to receive into; commit counts the first n bytes of it as stored.
  std::span<std::uint8_t> free_run() {
    if (full()) return {};
    std::size_t at = read_ + count_;
    if (at >= bytes_.size()) at -= bytes_.size();
    const std::size_t end = at < read_ ? read_ : bytes_.size();
    return {bytes_.data() + at, end - at};
  }
  void commit(std::size_t n) { count_ += n; }

 private:
  std::vector<std::uint8_t> bytes_ = std::vector<std::uint8_t>(1);
  std::size_t read_ = 0;
  std::size_t count_ = 0;
};

}  // namespace sonavex
