#pragma once

#include <memory>
#include <vector>

#include "sim/boot/boot_machine.h"
#include "sim/boot/engine_profiles.h"
#include "sim/byte_handler.h"

namespace sim::boot {

// An engine with its firmware running and its boot loader behind it. In application mode it
// answers the upgrade requests and the device-information query itself and hands every other
// byte to the application device; in boot mode a boot loader has the line.
class BootDevice : public ByteHandler {
 public:
  BootDevice(const EngineProfile& engine, std::unique_ptr<ByteHandler> app);

  void OnBytes(const uint8_t* data, size_t count, const LineState& line, ByteSink& out) override;
  void OnTick(uint64_t nowMs, const LineState& line, ByteSink& out) override;
  uint64_t NextDueMs() const override { return boot_ ? boot_->NextDueMs() : 0; }
  // The boot state outlives reconnects: the flasher reopens the port to change its baud rate.
  void OnReconnect() override { app_->OnReconnect(); }

 private:
  void OnApplicationBytes(const uint8_t* data, size_t count, const LineState& line, ByteSink& out);
  // A whole request frame (0x7E ...) in application mode; false when it is the application's.
  bool OnRequestFrame(const std::vector<uint8_t>& frame, ByteSink& out);
  void EnterBootLoader();
  // After a step of the boot machine: a cut power or a finished loader changes the mode.
  void AfterBootStep();
  // Bytes while the application is damaged and no boot loader exchange runs: only the boot
  // loader's readiness answer and the bulk request are heard.
  void OnDamagedBytes(const uint8_t* data, size_t count, const LineState& line, ByteSink& out);

  const EngineProfile& engine_;
  std::unique_ptr<ByteHandler> app_;
  std::unique_ptr<BootMachine> boot_;
  std::vector<uint8_t> pendingFrame_;
  // The application is incomplete (a power cut during an upgrade) or never comes back
  // (--boot-stays): the device stays in its boot loader.
  bool appDamaged_ = false;
  bool bulkWasRunning_ = false;  // the interrupted upgrade was a bulk one
  uint64_t lastReadyMs_ = 0;
};

}  // namespace sim::boot
