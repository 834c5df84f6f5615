#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "link/discovery/device_choices.h"
#include "link/serial_settings.h"
#include "link/velcon_files.h"

// "./sysConf.txt": one line "%d;%d;%d;%d;%d;:%d;" holding the last connection (link kind, baud,
// data bits, stop bits, parity) and the language index. The connection fields belong to the
// Device Selection dialog, the language to start-up and the language dialog.
namespace discovery {

// The name as the programs define it; the file in force is devlink::SysConfPath().
inline constexpr const char* kSysConfPath = "./sysConf.txt";
// Nothing beyond this many bytes is ever read.
inline constexpr size_t kSysConfReadLimit = 35;
// The connection fields of a file that holds only the language.
inline constexpr const char* kNoConnectionFields = "-1;-1;-1;-1;-1;";

// The first 35 bytes of the file. A missing file is created empty (never truncated); an
// unreadable one reads as empty.
std::string ReadSysConfHead(const std::string& path = devlink::SysConfPath());

// What the dialog restores from the connection fields.
struct RememberedConnection {
  ChoiceIndices choices;
  bool usbAtStart = false;
};

// Applies the connection fields of head to remembered: kind 0 picks port entry 1, kind 3 entry
// 3, kind 1 the data pipe; a listed baud (0: Auto); data bits 5..8 (0: Auto); stop bits 1 or 2
// (0: Auto); parity 0..2. A field that is missing, not a number or out of range changes nothing;
// a head without ';' changes nothing at all.
void RestoreConnection(std::string_view head, RememberedConnection* remembered);

// The language index after the first ':': 0 or 1, anything else 0.
int LanguageFromSysConf(std::string_view head);

// The whole line written after a connection (and at a disconnect).
std::string ConnectionLine(int linkKind, int baud, int dataBits, int stopBits, int parity,
                           int language);
std::string ConnectionLine(int linkKind, const devlink::LineInForce& line, int language);

// Slots of the interface block (188) that hold the connection: the link kind, then the line.
enum InterfaceBlockSlot : int {
  kSlotLinkKind = 0,
  kSlotBaud = 1,
  kSlotDataBits = 2,
  kSlotParity = 3,
  kSlotStopBits = 4,
};
// The whole line for the connection an interface block describes.
std::string ConnectionLine(const uint32_t* interfaceBlock, int language);

// After a save changed the interface, the device speaks the new settings: an existing file is
// rewritten with them, its language kept, so the next connection tries them first. A missing
// file stays missing (velcon-cli never creates one). false, with the reason in *error, when an
// existing file could not be written.
bool RememberInterfaceChange(const uint32_t* interfaceBlock, std::string* error = nullptr,
                             const std::string& path = kSysConfPath);

// The line the language dialog writes: the connection fields of head kept as they are (up to
// the first ':'), or "-1;-1;-1;-1;-1;" when head has no ':', followed by ":%d;".
std::string LanguageLine(std::string_view head, int language);

// Replaces the file with line (through a temporary file, so a failed write keeps the old one).
// false, with the system's reason in *error, when it could not be written.
bool WriteSysConf(const std::string& line, std::string* error = nullptr,
                  const std::string& path = devlink::SysConfPath());

}  // namespace discovery
