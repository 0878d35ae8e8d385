// SPDX-License-Identifier: MIT
#pragma once
// Which file the state kept of it (its journal, its markers) belongs to. A file
// has one key whatever name it is opened by; a block device's follows the
// disk, not the node that holds it now.
#include <cstdint>
#include <string>

#include "core/page_file.h"

namespace quor {

// The key of the file open as file (or, closed, named by path):
// its full canonical path, every link resolved, the last one too. A block
// device's is the disk's identity where the system gives one: for a loop
// device "loop:" and its backing file's path "@" its offset; for a disk
// "disk:" and its WWID, its /dev/disk/by-id name or its serial; a partition
// adds "#part" and its number.
std::string FileKeyOf(const std::string& path, const PageFile& file);

// What a record of a write holds to tell this file from another at the same key.
struct FileIdentity {
  bool BlockDevice = false;
  // A regular file's device and inode; a loop device's backing file's; 0 for another device.
  uint64_t Device = 0;
  uint64_t Inode = 0;
};
FileIdentity IdentityOf(const PageFile& file);

}  // namespace quor
