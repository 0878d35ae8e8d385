// SPDX-License-Identifier: MIT
#pragma once
// A loop device over a file, as disk images are edited, attached with losetup
// at whatever node is free and detached again however the test ends. Where the
// machine does not allow one, Reason says why.
#include <string>
#include <vector>

namespace quor::test {

// Runs a program without a shell; gives its exit status and what it wrote.
int RunProgram(const std::vector<std::string>& args, std::string& output);

class LoopDevice {
 public:
  // options go to losetup before the file, such as {"--read-only"} or {"--sizelimit", "4096"}.
  explicit LoopDevice(const std::string& backing, const std::vector<std::string>& options = {});
  ~LoopDevice() { Detach(); }
  LoopDevice(const LoopDevice&) = delete;
  LoopDevice& operator=(const LoopDevice&) = delete;

  // Detaching also writes back what the device still holds for the file.
  void Detach();
  const std::string& Device() const { return device_; }
  const std::string& Reason() const { return reason_; }

 private:
  std::string device_;
  std::string reason_;
};

}  // namespace quor::test
