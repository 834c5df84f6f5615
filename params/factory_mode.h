#pragma once

// Factory-data mode (the "-k" start-up switch): only then may a save write the serial number and
// the manufacture date. Process-wide, set once at start-up.
namespace params {

bool FactoryDataMode();
void SetFactoryDataMode(bool on);

}  // namespace params
