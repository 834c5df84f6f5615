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

#include "integration/params/sim_fixture.h"

namespace {

struct PlayRun {
  int exitCode = -1;
  std::string out;
};

class AnsibleModule : public params_test::SimFixture {
 protected:
  // Runs the one-task playbook with src and any extra ansible-playbook options.
  PlayRun Play(const std::string& src, const std::string& options = "") {
    const std::filesystem::path playbook = dir_ / "play.yml";
    std::ofstream(playbook) << "- hosts: localhost\n"
                               "  connection: local\n"
                               "  gather_facts: false\n"
                               "  tasks:\n"
                               "    - velcon_config:\n"
                               "        src: \""
                            << src << "\"\n        port: \"3\"\n        velcon_cli: \"" << Bin()
                            << "/velcon-cli\"\n";
    const std::string command =
        "ANSIBLE_LIBRARY='" + Source() + "/contrib/ansible' ANSIBLE_LOCAL_TEMP='" +
        (dir_ / "ansible-tmp").string() + "' ANSIBLE_HOME='" + (dir_ / "ansible").string() +
        "' ANSIBLE_LOCALHOST_WARNING=False ANSIBLE_INVENTORY_UNPARSED_WARNING=False "
        "ANSIBLE_NOCOLOR=1 ansible-playbook -i localhost, " +
        options + " '" + playbook.string() + "' 2>&1";
    PlayRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
  }
  static std::string Bin() {
    const char* bin = std::getenv("VELCON_BIN_DIR");
    return std::filesystem::absolute(bin ? bin : ".").string();
  }
  static std::string Source() {
    const char* source = std::getenv("VELCON_SOURCE_DIR");
    return source ? source : ".";
  }
  size_t SetBatches() const {
    size_t count = 0;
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

  PlayRun run = Play(profile, "--check --diff");
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_TRUE(Has(run.out, "changed=1")) << run.out;
  EXPECT_TRUE(Has(run.out, "+COM3 code11.max_len = 40")) << run.out;
  EXPECT_EQ(SetBatches(), 0u) << "check mode sends nothing";

  run = Play(profile);
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_TRUE(Has(run.out, "changed=1")) << run.out;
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
  PlayRun run = Play(profile);
  EXPECT_NE(run.exitCode, 0);
  EXPECT_TRUE(Has(run.out, "failed=1")) << run.out;
  EXPECT_TRUE(Has(run.out, "code11.max_len: did not take")) << run.out;

  std::ofstream(profile) << "code11.max_len = 400\n";
  run = Play(profile);
  EXPECT_TRUE(Has(run.out, "failed=1")) << run.out;
  EXPECT_TRUE(Has(run.out, "line 1: code11.max_len must be 0..127")) << run.out;
}

}  // namespace
