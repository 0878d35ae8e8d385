// SPDX-License-Identifier: MIT
#include "matcher/search_pattern.h"

#include <algorithm>
#include <utility>

namespace quor {

SearchPattern::SearchPattern(std::string bytes, std::vector<bool> any)
    : bytes_(std::move(bytes)), any_(std::move(any)) {
  // A mask made for another text says nothing about this one.
  if (any_.size() != bytes_.size()) any_.assign(bytes_.size(), false);
  masked_ = std::find(any_.begin(), any_.end(), true) != any_.end();
}

bool SearchPattern::ZerosCanMatch() const {
  for (size_t k = 0; k < bytes_.size(); ++k) {
    if (!any_[k] && bytes_[k] != '\0') return false;
  }
  return true;
}

}  // namespace quor
