// Reading a fuzzer's bytes as a sequence of small values, for the targets
// whose input is more than one blob of bytes.
#pragma once

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace korva::fuzz {

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Empty() const { return pos_ >= size_; }
  uint8_t Byte() { return Empty() ? 0 : data_[pos_++]; }
  uint32_t Uint32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | Byte();
    return v;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// A scratch folder of the run's own, made on first use, for the targets whose
// bytes the program must find in a file.
inline const std::string& ScratchDir() {
  static const std::string dir = [] {
    char pattern[] = "/tmp/korva-fuzz-XXXXXX";
    return std::string(mkdtemp(pattern) != nullptr ? pattern : "/tmp");
  }();
  return dir;
}

}  // namespace korva::fuzz
