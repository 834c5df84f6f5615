// contrib/ansible/velcon_config.py run by ansible-playbook on this host against scanner-sim:
// the first run changes the device, the second finds nothing to change, check mode sends
// nothing, and a failure fails the task.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/run_command.h"
#include "support/sim_fixture.h"

namespace {

using PlayRun = testsupport::CommandRun;

// Runs ansible-playbook against the simulator started by SimFixture; dir_, StartSim and Record
// come from that base.
class AnsibleModule : public testsupport::SimFixture {
 protected:
  // Runs the one-task playbook with src and any extra ansible-playbook options.
  PlayRun Play(const std::string& src, const std::string& options = "") {
    // The playbook is rewritten on every call with the given src, port "3" and the built
    // velcon-cli.
    const std::filesystem::path playbook = dir_ / "play.yml";
    std::ofstream(playbook) << "- hosts: localhost\n"
                               "  connection: local\n"
                               "  gather_facts: false\n"
                               "  tasks:\n"
                               "    - velcon_config:\n"
                               "        src: \""
                            << src << "\"\n        port: \"3\"\n        velcon_cli: \""
                            << testsupport::BinDir() << "/velcon-cli\"\n";
    // The ANSIBLE_* variables make ansible find the module under contrib/ansible and keep its temp
    // and home folders inside the test folder; the trailing comma in "-i localhost," makes an
    // inline host list.
    const std::string command =
        "ANSIBLE_LIBRARY='" + testsupport::SourceDir() + "/contrib/ansible' ANSIBLE_LOCAL_TEMP='" +
        (dir_ / "ansible-tmp").string() + "' ANSIBLE_HOME='" + (dir_ / "ansible").string() +
        "' ANSIBLE_LOCALHOST_WARNING=False ANSIBLE_INVENTORY_UNPARSED_WARNING=False "
        "ANSIBLE_NOCOLOR=1 ansible-playbook -i localhost, " +
        options + " '" + playbook.string() + "'";
    return testsupport::RunCommand(command, testsupport::Errors::kWithOutput);
  }
  size_t SetBatches() const {
    size_t count = 0;
    // rfind(…, 0) == 0 is a prefix test, and the bool adds 1 or 0, so this counts the recorded
    // lines that begin with "QXT".
    for (const std::string& line : Record()) count += line.rfind("QXT", 0) == 0;
    return count;
  }
  static bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
  }
};

TEST_F(AnsibleModule, ChangesOnceThenNotAndCheckModeSendsNothing) {
  ASSERT_TRUE(StartSim());
  const std::string profile = (dir_ / "packing.profile").string();
  std::ofstream(profile) << "code11.max_len = 40\ncode39.enable = 0\n";

  // Check mode with diff reports the change it would make, including the diff line, yet sends
  // nothing to the device.
  PlayRun run = Play(profile, "--check --diff");
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_TRUE(Has(run.out, "changed=1")) << run.out;
  EXPECT_TRUE(Has(run.out, "+COM3 code11.max_len = 40")) << run.out;
  EXPECT_EQ(SetBatches(), 0u) << "check mode sends nothing";

  run = Play(profile);
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_TRUE(Has(run.out, "changed=1")) << run.out;
  // The real run sends one batch; a second run finds the device already matching, so it reports
  // changed=0 and the count stays at 1.
  EXPECT_EQ(SetBatches(), 1u);

  run = Play(profile);
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_TRUE(Has(run.out, "changed=0")) << run.out;
  EXPECT_EQ(SetBatches(), 1u);
}

TEST_F(AnsibleModule, ASettingThatDidNotTakeOrABadProfileFailsTheTask) {
  ASSERT_TRUE(StartSim({"--fault", "forget:0415040"}));
  const std::string profile = (dir_ / "p").string();
  std::ofstream(profile) << "code11.max_len = 40\n";
  // The device accepts the batch but the setting does not take, so the module fails and names the
  // setting.
  PlayRun run = Play(profile);
  EXPECT_NE(run.exitCode, 0);
  EXPECT_TRUE(Has(run.out, "failed=1")) << run.out;
  EXPECT_TRUE(Has(run.out, "code11.max_len: did not take")) << run.out;

  // 400 is outside 0..127, so the profile is refused with its line number.
  std::ofstream(profile) << "code11.max_len = 400\n";
  run = Play(profile);
  EXPECT_TRUE(Has(run.out, "failed=1")) << run.out;
  EXPECT_TRUE(Has(run.out, "line 1: code11.max_len must be 0..127")) << run.out;
}

}  // namespace
