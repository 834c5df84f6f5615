#pragma once

// The texts the parameter model hands to its callers. They are catalogue keys: the caller
// translates them (common::Translate) where the program does, and shows them.
namespace params::msg {

inline constexpr const char* kNoChange = "No Change!";
inline constexpr const char* kSaveFailed = "Save Failed!";
inline constexpr const char* kInterfaceChanged = "Changing the interface, reconnect the device!";
inline constexpr const char* kSaveSuccessfully = "Save Successfully!";
// A framed set of a device-information string that the device did not acknowledge.
inline constexpr const char* kDeviceInfoNotSaved = "Device information was not accepted!";
// Changed values that no setting code can carry (out of their range).
inline constexpr const char* kValueNotSendable = "Some values are out of range and were not sent!";

// Configuration files; the two success texts are shown untranslated.
inline constexpr const char* kFileSaved = "Save Sucessfully!";
inline constexpr const char* kFileLoaded = "Read Sucessfully!";
inline constexpr const char* kNotSameVersion = "It's not the Same Version!";
inline constexpr const char* kReadFail = "Read Fail!";
inline constexpr const char* kFileWrongSize =
    "The file is not a complete configuration (it must be 1127 bytes)!";
inline constexpr const char* kFileNotWritten = "The configuration file could not be written: ";
inline constexpr const char* kFileNotRead = "The configuration file could not be read: ";

// Product commands that reconnect.
inline constexpr const char* kLoadUserDefault =
    "Load user's default config must reconnect the device!";
inline constexpr const char* kLoadFactoryDefault =
    "Load factory's default config must reconnect the device!";

}  // namespace params::msg
