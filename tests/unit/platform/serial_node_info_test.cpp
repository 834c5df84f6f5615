// What the system tells about a serial port's device node, read from a private sysfs and /dev.
#include "platform/serial_node_info.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Builds a private tree: a USB device with idVendor and idProduct, its interface, and a tty whose
// driver link names ch341-uart. It adds a class/tty entry linking back to that tty, and a dev
// directory with ttyUSB0, ttyS9, a relative by-id link and a com3 link to the node. roots_ make
// the lookups read this tree instead of the system's.
class SerialNodeInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("velcon-sysfs-" + std::to_string(::getpid()));
    // Clears anything left from an earlier run that had the same pid.
    fs::remove_all(root_);
    // A USB serial bridge as the kernel shows it: the tty below its interface below the device.
    const fs::path usb = root_ / "sys/devices/pci0000:00/usb1/1-1";
    const fs::path tty = usb / "1-1:1.0/ttyUSB0";
    fs::create_directories(tty);
    std::ofstream(usb / "idVendor") << "1a86\n";
    std::ofstream(usb / "idProduct") << "7523\n";
    fs::create_directories(root_ / "sys/bus/usb-serial/drivers/ch341-uart");
    fs::create_directory_symlink(root_ / "sys/bus/usb-serial/drivers/ch341-uart", tty / "driver");
    fs::create_directories(root_ / "sys/class/tty/ttyUSB0");
    fs::create_directory_symlink(tty, root_ / "sys/class/tty/ttyUSB0/device");

    fs::create_directories(root_ / "dev/serial/by-id");
    std::ofstream(root_ / "dev/ttyUSB0") << "";
    std::ofstream(root_ / "dev/ttyS9") << "";
    fs::create_symlink("../../ttyUSB0", root_ / "dev/serial/by-id/usb-1a86_USB_Serial-if00-port0");
    fs::create_directories(root_ / "com");
    fs::create_symlink(root_ / "dev/ttyUSB0", root_ / "com/com3");
    roots_.sys = (root_ / "sys").string();
    roots_.dev = (root_ / "dev").string();
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_;
  platform::SystemRoots roots_;
};

// com3 resolves through its link to the canonical node, and byId is the by-id link that points at
// it. Vendor and product come without the trailing newline their files hold. The driver is the
// name the driver link ends in. The node was created by this test, so it may be opened and has a
// group name.
TEST_F(SerialNodeInfoTest, AUsbBridgeIsNamedByItsIdDriverAndStableName) {
  const platform::SerialNodeInfo info =
      platform::DescribeSerialNode((root_ / "com/com3").string(), roots_);
  EXPECT_TRUE(info.exists);
  EXPECT_EQ(info.node, fs::canonical(root_ / "dev/ttyUSB0").string());
  EXPECT_EQ(info.byId, (root_ / "dev/serial/by-id/usb-1a86_USB_Serial-if00-port0").string());
  EXPECT_EQ(info.usbVendor, "1a86");
  EXPECT_EQ(info.usbProduct, "7523");
  EXPECT_EQ(info.driver, "ch341-uart");
  EXPECT_TRUE(info.mayOpen);
  EXPECT_FALSE(info.group.empty());
}

// ttyS9 exists but has no sysfs entry, so only the existence fields are filled. com4 points at a
// node that is not there, so it is neither existing nor openable, and the error is the ENOENT
// text.
TEST_F(SerialNodeInfoTest, ANodeWithoutSysfsOrAMissingNodeSaysWhatItCan) {
  platform::SerialNodeInfo info =
      platform::DescribeSerialNode((root_ / "dev/ttyS9").string(), roots_);
  EXPECT_TRUE(info.exists);
  EXPECT_TRUE(info.byId.empty());
  EXPECT_TRUE(info.usbVendor.empty());
  EXPECT_TRUE(info.driver.empty());

  fs::create_symlink(root_ / "dev/ttyUSB7", root_ / "com/com4");  // unplugged
  info = platform::DescribeSerialNode((root_ / "com/com4").string(), roots_);
  EXPECT_FALSE(info.exists);
  EXPECT_FALSE(info.mayOpen);
  EXPECT_EQ(info.openError, std::strerror(ENOENT));
}

TEST_F(SerialNodeInfoTest, RuleFilesSocketsAndProcesses) {
  fs::create_directories(root_ / "rules");
  std::ofstream(root_ / "rules/10-other.rules") << "KERNEL==\"sda\"\n";
  std::ofstream(root_ / "rules/60-mine.rules") << "ENV{ID_MM_DEVICE_IGNORE}=\"1\"\n";
  // A missing directory in the list is skipped, and only files whose text contains the needle are
  // returned.
  EXPECT_EQ(platform::FilesContaining({(root_ / "missing").string(), (root_ / "rules").string()},
                                      "ID_MM_DEVICE_IGNORE"),
            std::vector<std::string>{(root_ / "rules/60-mine.rules").string()});

  const std::string socketPath = (root_ / "s.sock").string();
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, socketPath.c_str(), sizeof addr.sun_path - 1);
  // bind leaves a socket node at the path, and it stays after close, so IsLocalSocket tests that
  // node's type. A regular file and a missing path both give false.
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::close(fd);
  EXPECT_TRUE(platform::IsLocalSocket(socketPath));
  EXPECT_FALSE(platform::IsLocalSocket((root_ / "dev/ttyS9").string()));
  EXPECT_FALSE(platform::IsLocalSocket((root_ / "nothing").string()));

  // The test program's own name from /proc/self/comm must count as running.
  std::ifstream comm("/proc/self/comm");
  std::string self;
  std::getline(comm, self);
  EXPECT_TRUE(platform::ProcessRunning(self));
  EXPECT_FALSE(platform::ProcessRunning("no-such-program"));
}

}  // namespace
