#include "sim/factory_defaults.h"

#include <utility>
#include <vector>

namespace sim {
namespace {

using SlotValues = std::vector<std::pair<int, uint32_t>>;

void Fill(DeviceState* state, int block, const SlotValues& values) {
  for (const auto& [slot, value] : values) state->Set(block, slot, value);
}

// Code IDs by code type (the index of the code-ID table): 2 Code 128, 4 EAN-8, 5 EAN-13,
// 13 Code 39, 33 QR Code and so on; every entry a letter or two, as the prefix page accepts.
constexpr const char* kDefaultCodeIds[DeviceState::kCodeIdEntries] = {
    "Z", "S", "j", "I", "D", "d", "E", "c", "e", "e",  // 0..9
    "e", "C", "A", "b", "b", "a", "f", "i", "H", "k",  // 10..19
    "l", "m", "o", "p", "B", "G", "f", "n", "h", "g",  // 20..29
    "y", "R", "r", "Q", "z", "u", "x", "v", "X", "K",  // 30..39
    "Y", "U"};                                         // 40..41

}  // namespace

void RestoreDefaultCodeIds(DeviceState* state) {
  for (int i = 0; i < DeviceState::kCodeIdEntries; ++i) state->SetCodeId(i, kDefaultCodeIds[i]);
}

DeviceState FactoryDefaults(const FactoryLine& line) {
  DeviceState s;
  // EAN/UPC: all on with check digits, no add-ons, UPC-A with its system character.
  Fill(&s, 176,
       {{0, 1}, {1, 1}, {5, 1}, {6, 1}, {11, 1}, {12, 1}, {16, 1}, {17, 1}, {18, 1}, {22, 1}});
  // RSS on; Code 11, Plessey and MSI off with their usual checks and lengths.
  Fill(&s, 177,
       {{0, 1},
        {1, 1},
        {4, 1},
        {5, 4},
        {6, 48},
        {9, 1},
        {10, 4},
        {11, 48},
        {14, 1},
        {15, 4},
        {16, 48}});
  // Code 39, Code 93 and Codabar on; CodeZ off.
  Fill(&s, 178,
       {{0, 1},
        {5, 1},
        {6, 48},
        {7, 1},
        {8, 1},
        {10, 1},
        {11, 48},
        {12, 1},
        {18, 2},
        {19, 60},
        {22, 4},
        {23, 48}});
  // Code 128 and UCC/EAN 128 on; ISBT and AIM 128 off.
  Fill(&s, 179,
       {{0, 1}, {4, 1}, {5, 48}, {6, 1}, {7, 1}, {9, 1}, {15, 1}, {16, 48}, {20, 1}, {21, 48}});
  // Interleaved 2 of 5 on (ITF-14 too); the other 2 of 5 codes off.
  Fill(&s, 180,
       {{0, 1},
        {5, 6},
        {6, 48},
        {7, 1},
        {8, 1},
        {14, 4},
        {15, 48},
        {19, 4},
        {20, 48},
        {24, 4},
        {25, 48},
        {29, 4},
        {30, 48}});
  // 2D: QR, PDF417, Data Matrix and Aztec on.
  Fill(&s, 182, {{1, 1},  {2, 256},   {5, 1},  {6, 256},   {9, 1},     {11, 1}, {12, 7089},
                 {15, 1}, {17, 2},    {19, 1}, {20, 2710}, {23, 1},    {25, 2}, {29, 1},
                 {30, 1}, {31, 3116}, {34, 1}, {35, 1},    {36, 3832}, {40, 1}, {41, 138}});
  // Carriage return and line feed after every scan.
  Fill(&s, 186, {{0, 1}, {1, '\r'}, {2, '\n'}, {3, 2}});
  // Trigger mode, normal sensitivity, 3 s reading time-out, 1 s same-code delay.
  Fill(&s, 187, {{1, 0}, {2, 0}, {3, 1}, {4, 10}, {5, 3000}, {6, 1000}, {9, 1000}});
  Fill(&s, 188,
       {{0, 0},
        {1, static_cast<uint32_t>(line.baud)},
        {2, static_cast<uint32_t>(line.dataBits)},
        {3, static_cast<uint32_t>(line.parity)},
        {4, static_cast<uint32_t>(line.stopBits)}});
  RestoreDefaultCodeIds(&s);
  return s;
}

void ApplyIdentity(const DeviceIdentity& identity, DeviceState* state) {
  using namespace slots;
  state->SetText(kInfoBlock, kSerialNumber, kInfoStringSlots, identity.serialNumber, false);
  state->SetText(kInfoBlock, kManufactureDate, kInfoStringSlots, identity.manufactureDate, false);
  state->SetText(kInfoBlock, kEsn, kInfoStringSlots, identity.esn, false);
  state->SetText(kInfoBlock, kVersionText, kVersionTextSlots, identity.firmwareVersion, true);
  state->Set(191, 0, static_cast<uint32_t>(identity.imageSizeClass));
}

}  // namespace sim
