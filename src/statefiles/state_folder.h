// SPDX-License-Identifier: MIT
#pragma once
// The folder private to the user where the program keeps what it knows of the
// files it edits (journals, markers): opened so that no link is ever followed
// and nobody else's file is trusted, since what is read back decides what is
// written into the user's files.
#include <sys/types.h>

#include <string>
#include <string_view>

#include "core/refusal.h"

namespace quor {

// A descriptor closed on every way out.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { Reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  void Reset(int fd = -1);
  int Get() const { return fd_; }

 private:
  int fd_;
};

// The folder: $XDG_STATE_HOME/quorlin when that is an absolute path, otherwise
// $HOME/.local/state/quorlin. Empty, with problem set, when there is neither.
std::string StateFolder(std::string& problem);

// Opens the folder (creating it and the folders above it, each 0700, with
// create); where gets its path for messages. Without create a missing folder
// leaves fd at -1 and is no refusal.
Refusal OpenStateFolder(bool create, Descriptor& fd, std::string& where);

// Opens the file called name in the folder dir, never through a symbolic or a
// hard link, only the user's own and writable by nobody else; create makes it
// 0600 when it is missing. `what` names it in the refusal ("journal is a
// symbolic link"). Without create a missing file leaves fd at -1.
Refusal OpenPrivateFile(int dir, const std::string& name, bool create, std::string_view what, Descriptor& fd);

// The same, then locked (exclusively with create, shared without) on the file
// the name still gives once the lock is held: another run may put a new file
// in its place meanwhile.
Refusal OpenLockedPrivateFile(int dir, const std::string& name, bool create, std::string_view what,
                              Descriptor& fd);

// The file called name in the folder, to be read: opened and locked shared as
// OpenLockedPrivateFile does; a missing folder or file leaves fd at -1 and is
// no refusal. where gets the file's path, or the folder's where that is missing.
Refusal OpenStateFileToRead(const std::string& name, std::string_view what, Descriptor& fd, std::string& where);

// The file called name made anew with bytes, in one step: written whole to a
// new name beside it, synced, renamed over it and the folder synced, so that a
// crash leaves either the old file or the new one. The caller holds the lock
// on the old file, so a leftover new name is one that died midway. inPlace says
// whether the new file took the name (also when only the folder's sync failed).
Refusal ReplacePrivateFile(int dir, const std::string& name, std::string_view bytes, bool& inPlace);

// The name in the folder of the file kept for key: a hash of the key, the
// file's own name in characters that need no quoting, then suffix (".journal").
std::string StateFileName(const std::string& key, std::string_view suffix);

// Plain I/O on a descriptor: 0 or an error number.
int ReadWhole(int fd, std::string& bytes);
int WriteWhole(int fd, std::string_view bytes, off_t at);
int SyncData(int fd);

// An error number in the system's words, for a refusal.
std::string Reason(int error);

}  // namespace quor
