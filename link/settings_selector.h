#pragma once

#include "link/serial_settings.h"

namespace devlink {

// Chooses the settings of an interactive connect (the Device Selection dialog implements it).
class ISettingsSelector {
 public:
  virtual ~ISettingsSelector() = default;
  // Starts from *settings; returns true (and the choice in *settings) when the user pressed OK.
  virtual bool SelectSettings(SerialSettings* settings) = 0;
};

}  // namespace devlink
