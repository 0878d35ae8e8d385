#pragma once
#include <string>
#include <string_view>

namespace quor {

// The directory the process is in, as the system reports it; empty if it cannot say.
std::string CurrentDirectory();

// Makes name absolute against directory and removes "." and ".." components as
// text, without resolving links; ".." at the root goes alone.
std::string ExpandPath(std::string_view name, std::string_view directory);

}  // namespace quor
