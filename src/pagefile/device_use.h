// SPDX-License-Identifier: MIT
#pragma once
// A block device as a disk tool must treat it before writing to it: whether a
// file system or anything else uses it, or a device that overlaps it; whether
// it is read-only; its logical sector size; and its cache, dropped before the
// bytes a check relies on are read.
#include <cstdint>

#include "core/page_file.h"
#include "core/refusal.h"

namespace quor {

bool IsBlockDevice(const PageFile& file);

// Why writing to the block device open in file would go under something that
// uses it: the device, a partition on it, the disk it is a partition of, what
// holds any of them (device mapper, RAID) or another loop device over the same
// file is mounted ("/dev/loop0p1 is mounted at /mnt/disk") or used as swap,
// or the kernel refuses the device an exclusive open ("/dev/loop0 is in use").
// None for a file, and for a device that nothing uses.
Refusal DeviceInUse(const PageFile& file);

// Whether the device is set read-only (BLKROGET); false for a file.
bool ReadOnlyDevice(const PageFile& file);

// The device's logical sector size (BLKSSZGET); 0 for a file.
int LogicalSectorSize(const PageFile& file);

// Writes back and drops what the kernel caches of the device, so that the
// next reads come from the device itself: a cache older than the device's
// bytes (another device over the same file wrote them) must not pass a
// check. Nothing for a file. 0, or the errno of the failure.
int DropDeviceCache(const PageFile& file);

}  // namespace quor
