// SPDX-License-Identifier: MIT
#include "statefiles/file_key.h"

#include <dirent.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/loop.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string_view>
#include <vector>

namespace quor {
namespace {

// The first line of a small system file, without its trailing blanks; empty
// when there is none.
std::string FirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  if (!std::getline(in, line)) return "";
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.pop_back();
  return line;
}

// Passes over a missing file and an empty one alike, so the order of names is the order of
// preference.
std::string FirstOf(const std::string& folder, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (std::string line = FirstLine(folder + "/" + name); !line.empty()) return line;
  }
  return "";
}

std::string Canonical(const std::string& path) {
  // With a null buffer realpath allocates the result, which is freed here once copied; it fails
  // when nothing is at the path, and that gives the empty string.
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return "";
  std::string text = real;
  std::free(real);
  return text;
}

// The name in /dev/disk/by-id of the whole disk at node, a WWN first; empty
// without udev's links.
std::string ByIdName(const std::string& node) {
  constexpr std::string_view kFolder = "/dev/disk/by-id";
  DIR* folder = ::opendir(kFolder.data());
  if (folder == nullptr) return "";
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string name = entry->d_name;
    // A link counts only when it resolves to node itself, so one to a partition (sda1 when node is
    // sda) is left out; names starting with a dot, the folder's own two entries among them, are
    // skipped.
    if (name[0] != '.' && Canonical(std::string(kFolder) + "/" + name) == node) names.push_back(name);
  }
  ::closedir(folder);
  // readdir promises no order, so the names are sorted to make the choice repeatable: of ata-A and
  // wwn-B the second wins, and among names of one kind the alphabetically first.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const bool wwnA = a.rfind("wwn-", 0) == 0, wwnB = b.rfind("wwn-", 0) == 0;
    return wwnA != wwnB ? wwnA : a < b;
  });
  return names.empty() ? "" : names.front();
}

// The identity of the disk the device rdev is, or is a partition of; empty
// when the system gives none.
std::string DiskKey(dev_t rdev) {
  char link[64];
  std::snprintf(link, sizeof link, "/sys/dev/block/%u:%u", major(rdev), minor(rdev));
  const std::string device = Canonical(link);
  if (device.empty()) return "";
  const std::string partition = FirstLine(device + "/partition");
  // In sysfs a partition's folder lies inside its disk's: .../sda/sda1 is cut to .../sda, where
  // the disk's own attributes are.
  const std::string whole = partition.empty() ? device : device.substr(0, device.rfind('/'));
  std::string key;
  // The first source that answers decides the key, so changing this order could give a disk a new
  // key and part it from the state kept under the old one.
  if (const std::string backing = FirstLine(whole + "/loop/backing_file"); !backing.empty()) {
    key = "loop:" + backing + "@" + FirstLine(whole + "/loop/offset");
  } else if (const std::string wwid = FirstOf(whole, {"wwid", "device/wwid"}); !wwid.empty()) {
    key = "disk:wwid:" + wwid;
  } else if (const std::string name = ByIdName("/dev/" + whole.substr(whole.rfind('/') + 1)); !name.empty()) {
    key = "disk:by-id:" + name;
  } else if (const std::string serial = FirstOf(whole, {"serial", "device/serial"}); !serial.empty()) {
    key = "disk:serial:" + serial;
  } else {
    return "";
  }
  return partition.empty() ? key : key + "#part" + partition;
}

}  // namespace

std::string FileKeyOf(const std::string& path, const PageFile& file) {
  struct stat info;
  // An open file is asked through its descriptor, so the answer holds even if the path was renamed
  // or replaced since; info may be read only where known is true.
  const bool known = file.IsOpen() ? ::fstat(file.Descriptor(), &info) == 0 : ::stat(path.c_str(), &info) == 0;
  if (known && S_ISBLK(info.st_mode)) {
    // A block device without an identity falls through and is keyed by path as a regular file is.
    if (std::string disk = DiskKey(info.st_rdev); !disk.empty()) return disk;
  }
  const std::string real = Canonical(path);
  struct stat named;
  // Another file put at the path since it was opened has a key of its own.
  if (real.empty() || (known && (::stat(real.c_str(), &named) != 0 || named.st_dev != info.st_dev ||
                                 named.st_ino != info.st_ino))) {
    return path;
  }
  return real;
}

FileIdentity IdentityOf(const PageFile& file) {
  FileIdentity id;
  struct stat info;
  // Without an open file or its status the defaults come back: no block device, and zeros.
  if (!file.IsOpen() || ::fstat(file.Descriptor(), &info) != 0) return id;
  id.BlockDevice = S_ISBLK(info.st_mode);
  if (!id.BlockDevice) {
    id.Device = info.st_dev;
    id.Inode = info.st_ino;
    return id;
  }
#ifdef LOOP_GET_STATUS64
  loop_info64 loop{};
  if (::ioctl(file.Descriptor(), LOOP_GET_STATUS64, &loop) == 0) {
    id.Device = loop.lo_device;
    id.Inode = loop.lo_inode;
  }
#endif
  return id;
}

}  // namespace quor
