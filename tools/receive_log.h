#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tools {

// The text file the receive monitor logs to. Each write opens the file (creating it when
// missing), appends at its end and closes it, so the file is complete whenever the user looks.
// On failure *error holds the system's reason and the file keeps what it had.
bool AppendReceivedBurst(const std::string& path, const uint8_t* bytes, size_t count,
                         std::string* error);
bool AppendText(const std::string& path, const std::string& text, std::string* error);

}  // namespace tools
