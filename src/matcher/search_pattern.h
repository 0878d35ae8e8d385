// SPDX-License-Identifier: MIT
#pragma once
// The search text as the walk and the matcher take it: its bytes, and those
// typed as ?? at the hex prompt, which stand for any byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>


namespace quor {

class SearchPattern {
 public:
  // `any` is empty, or says for each byte whether it stands for any byte.
  SearchPattern(std::string bytes, std::vector<bool> any);

  size_t Length() const { return bytes_.size(); }
  const std::string& Bytes() const { return bytes_; }
  bool AnyAt(size_t k) const { return any_[k]; }
  bool Masked() const { return masked_; }
  // Whether byte k of a candidate may be this.
  bool Accepts(size_t k, uint8_t byte) const { return any_[k] || static_cast<uint8_t>(bytes_[k]) == byte; }
  // Whether a run of zeros, such as a hole, can hold a match.
  bool ZerosCanMatch() const;

 private:
  std::string bytes_;
  std::vector<bool> any_;
  bool masked_ = false;
};

}  // namespace quor
