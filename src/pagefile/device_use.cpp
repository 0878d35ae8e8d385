// SPDX-License-Identifier: MIT
#include "pagefile/device_use.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace quor {
namespace {

std::string FirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// "8:17" as a device number.
bool ReadDevNumber(const std::string& text, dev_t& dev) {
  unsigned major = 0, minor = 0;
  char colon = 0;
  std::istringstream in(text);
  if (!(in >> major >> colon >> minor) || colon != ':') return false;
  dev = makedev(major, minor);
  return true;
}

std::string SysDirOf(dev_t dev) {
  const std::string link = "/sys/dev/block/" + std::to_string(major(dev)) + ":" + std::to_string(minor(dev));
  char real[PATH_MAX];
  return ::realpath(link.c_str(), real) != nullptr ? std::string(real) : std::string();
}

std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The block devices whose bytes a write to one device may touch, with their names.
class Overlapping {
 public:
  void Add(const std::string& dir, bool withPartitions) {
    dev_t dev = 0;
    if (dir.empty() || !ReadDevNumber(FirstLine(dir + "/dev"), dev) || names_.count(dev) != 0) return;
    names_[dev] = "/dev/" + BaseName(dir);
    for (const std::string& holder : Entries(dir + "/holders")) Add(SysDirOf(DevOf(dir + "/holders/" + holder)), true);
    if (!withPartitions) return;
    for (const std::string& entry : Entries(dir)) {
      if (Exists(dir + "/" + entry + "/partition")) Add(dir + "/" + entry, false);
    }
  }
  const std::map<dev_t, std::string>& Names() const { return names_; }

 private:
  static std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
      while (const dirent* e = ::readdir(d)) {
        if (e->d_name[0] != '.') names.emplace_back(e->d_name);
      }
      ::closedir(d);
    }
    return names;
  }
  static dev_t DevOf(const std::string& dir) {
    dev_t dev = 0;
    ReadDevNumber(FirstLine(dir + "/dev"), dev);
    return dev;
  }

  std::map<dev_t, std::string> names_;
};

// The file behind a loop device, as a device and inode; false for no loop device.
bool BackingFile(const std::string& dir, dev_t& device, ino_t& inode) {
  const std::string backing = FirstLine(dir + "/loop/backing_file");
  struct stat info;
  if (backing.empty() || ::stat(backing.c_str(), &info) != 0) return false;
  device = info.st_dev;
  inode = info.st_ino;
  return true;
}

// The other loop devices over the file behind this one (or behind the disk it is a partition of).
void AddLoopsOverSameFile(const std::string& whole, Overlapping& devices) {
  dev_t device = 0;
  ino_t inode = 0;
  if (!BackingFile(whole, device, inode)) return;
  DIR* d = ::opendir("/sys/block");
  if (d == nullptr) return;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name.rfind("loop", 0) != 0) continue;
    char real[PATH_MAX];
    if (::realpath(("/sys/block/" + name).c_str(), real) == nullptr) continue;
    dev_t otherDevice = 0;
    ino_t otherInode = 0;
    if (BackingFile(real, otherDevice, otherInode) && otherDevice == device && otherInode == inode) {
      devices.Add(real, true);
    }
  }
  ::closedir(d);
}

// A mount table's field with its blanks and backslashes written as \040 and the like.
std::string Unescaped(const std::string& field) {
  std::string text;
  for (size_t k = 0; k < field.size(); ++k) {
    if (field[k] == '\\' && k + 3 < field.size()) {
      const std::string digits = field.substr(k + 1, 3);
      if (digits.find_first_not_of("01234567") == std::string::npos) {
        text += static_cast<char>(std::strtol(digits.c_str(), nullptr, 8));
        k += 3;
        continue;
      }
    }
    text += field[k];
  }
  return text;
}

// The device a path names, if it names a block device.
bool DeviceAt(const std::string& path, dev_t& dev) {
  struct stat info;
  if (path.rfind("/dev/", 0) != 0 || ::stat(path.c_str(), &info) != 0 || !S_ISBLK(info.st_mode)) return false;
  dev = info.st_rdev;
  return true;
}

Refusal Mounted(const std::map<dev_t, std::string>& devices) {
  std::ifstream table("/proc/self/mountinfo");
  for (std::string line; std::getline(table, line);) {
    std::istringstream fields(line);
    std::string id, parent, number, root, point;
    if (!(fields >> id >> parent >> number >> root >> point)) continue;
    // The source follows the optional fields, after " - " and the type.
    std::string source;
    if (const size_t dash = line.find(" - "); dash != std::string::npos) {
      std::istringstream tail(line.substr(dash + 3));
      std::string type;
      tail >> type >> source;
    }
    dev_t dev = 0;
    auto it = devices.end();
    if (ReadDevNumber(number, dev)) it = devices.find(dev);
    if (it == devices.end() && DeviceAt(Unescaped(source), dev)) it = devices.find(dev);
    if (it != devices.end()) return it->second + " is mounted at " + Unescaped(point);
  }
  std::ifstream swaps("/proc/swaps");
  std::string header;
  std::getline(swaps, header);
  for (std::string line; std::getline(swaps, line);) {
    std::istringstream fields(line);
    std::string path;
    dev_t dev = 0;
    if (fields >> path && DeviceAt(Unescaped(path), dev)) {
      if (const auto it = devices.find(dev); it != devices.end()) return it->second + " is in use as swap";
    }
  }
  return std::nullopt;
}

bool StatOf(const PageFile& file, struct stat& info) {
  return file.IsOpen() && ::fstat(file.Descriptor(), &info) == 0 && S_ISBLK(info.st_mode);
}

}  // namespace

bool IsBlockDevice(const PageFile& file) {
  struct stat info;
  return StatOf(file, info);
}

Refusal DeviceInUse(const PageFile& file) {
  struct stat info;
  if (!StatOf(file, info)) return std::nullopt;
  const std::string own = SysDirOf(info.st_rdev);
  Overlapping devices;
  const bool partition = Exists(own + "/partition");
  const std::string whole = partition ? own.substr(0, own.rfind('/')) : own;
  devices.Add(own, !partition);
  if (partition) devices.Add(whole, false);
  AddLoopsOverSameFile(whole, devices);
  if (Refusal mounted = Mounted(devices.Names())) return mounted;
  // Whatever else claims a device for itself (a file system, a RAID or device
  // mapper member) makes the kernel refuse an exclusive open of it.
  const std::string name = "/dev/" + BaseName(own);
  const std::string reopen = "/proc/self/fd/" + std::to_string(file.Descriptor());
  const int fd = ::open(reopen.c_str(), O_RDONLY | O_EXCL | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    ::close(fd);
    return std::nullopt;
  }
  if (errno == EBUSY) return name + " is in use (the kernel refuses to open it exclusively)";
  return std::nullopt;
}

bool ReadOnlyDevice(const PageFile& file) {
  int readOnly = 0;
  return IsBlockDevice(file) && ::ioctl(file.Descriptor(), BLKROGET, &readOnly) == 0 && readOnly != 0;
}

int LogicalSectorSize(const PageFile& file) {
  int size = 0;
  if (!IsBlockDevice(file) || ::ioctl(file.Descriptor(), BLKSSZGET, &size) != 0 || size <= 0) return 0;
  return size;
}

int DropDeviceCache(const PageFile& file) {
  if (!IsBlockDevice(file)) return 0;
  if (::fsync(file.Descriptor()) != 0) return errno;
  // BLKFLSBUF needs the right to administer the system; without it the pages
  // that are clean after the sync are dropped as advice.
  if (::ioctl(file.Descriptor(), BLKFLSBUF, 0) == 0) return 0;
  return ::posix_fadvise(file.Descriptor(), 0, 0, POSIX_FADV_DONTNEED);
}

}  // namespace quor
