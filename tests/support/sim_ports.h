#pragma once

// Several simulators, each on its own COM port of one private COM folder (PrivateComDir), for
// tests of the port scan and of many devices at once. They stop before the folder goes.

#include <memory>
#include <string>
#include <vector>

#include "support/private_com_dir.h"
#include "support/sim_process.h"

namespace testsupport {

class SimPorts {
 public:
  // Starts a simulator on COM<port> with extra arguments; false when it did not come up.
  bool Start(int port, std::vector<std::string> extra = {}) {
    sims_.push_back(std::make_unique<SimProcess>());
    return sims_.back()->StartOnPort(dir_.Path(), port, extra);
  }
  const PrivateComDir& Dir() const { return dir_; }
  // The simulators in the order they were started.
  SimProcess& operator[](size_t index) { return *sims_[index]; }
  size_t Count() const { return sims_.size(); }

 private:
  PrivateComDir dir_;
  std::vector<std::unique_ptr<SimProcess>> sims_;
};

}  // namespace testsupport
