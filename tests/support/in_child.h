// SPDX-License-Identifier: MIT
#pragma once
// Checks that need a process of their own: a chroot, or dropping root so that
// permissions bite.
#include <functional>
#include <optional>
#include <string>

namespace quor::test {

// Runs check in a forked child once prepare has succeeded; the child's
// verdict, "" for a pass, comes back through a pipe. Nothing means prepare was
// impossible here.
std::optional<std::string> InChild(const std::function<bool()>& prepare,
                                   const std::function<std::string()>& check);

// Becomes the unprivileged user 65534 when running as root.
bool DropRoot();

// A prepare step that makes path the root directory and enters it.
std::function<bool()> RootAt(const std::string& path);

}  // namespace quor::test
