// SPDX-License-Identifier: MIT
#pragma once
#include <string>
#include <string_view>

namespace quor {

// The directory the process is in, as the system reports it; empty if it cannot say.
std::string CurrentDirectory();

// Makes name absolute against directory, its directory part resolved as the
// system resolves it (links, "." and ".."), so that the path names the very file
// any other program opens by that name. A directory part the system cannot
// resolve (missing, not searchable) stays as given, so that opening fails as it
// would anywhere else.
std::string ExpandPath(std::string_view name, std::string_view directory);

}  // namespace quor
