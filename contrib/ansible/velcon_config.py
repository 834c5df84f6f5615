#!/usr/bin/python3
# Ansible module: make barcode scanners match a Velcon profile or configuration file, through
# velcon-cli apply --json (velcon-cli diff --json in check mode).

DOCUMENTATION = r"""
---
module: velcon_config
short_description: Apply a Velcon profile or configuration file to barcode scanners
description:
  - Runs C(velcon-cli apply --json FILE) on the managed host. The device's configuration is
    read, backed up under $XDG_STATE_HOME/Velcon/backups, exactly the settings that differ are
    sent and each one is read back.
  - In check mode runs C(velcon-cli diff --json FILE) instead, which sends nothing.
  - The task changes when any device had a setting that differed, and fails when velcon-cli
    exits with anything but 0 (a setting refused or not taken, no device, a bad file).
options:
  src:
    description: Profile (name = value lines) or 1127-byte configuration file on the managed host.
    required: true
    type: path
  port:
    description: COM port number, a list such as "3,4,7", "all" or "auto"; "usb" for the data pipe.
    default: auto
    type: str
  baud:
    description: Bits per second of the serial line.
    type: int
  line:
    description: Line format such as 8N1.
    type: str
  backup:
    description: Keep a backup of each device's configuration before sending.
    default: true
    type: bool
  velcon_cli:
    description: The velcon-cli program.
    default: velcon-cli
    type: path
"""

EXAMPLES = r"""
- name: Scanners at the packing line read Code 39
  velcon_config:
    src: /etc/velcon/packing.profile
    port: all
"""

RETURN = r"""
devices:
  description: One object per device as velcon-cli prints it (port, changed, settings with
    name, device, file and, when applied, status; backup).
  type: list
  returned: always
diff:
  description: The differing settings of every device, "COMn name: device -> file".
  type: dict
  returned: always
"""

import json

from ansible.module_utils.basic import AnsibleModule


def port_options(port):
    if port.lower() == "usb":
        return ["--usb"]
    return ["--port", port]


def main():
    module = AnsibleModule(
        argument_spec=dict(
            src=dict(type="path", required=True),
            port=dict(type="str", default="auto"),
            baud=dict(type="int"),
            line=dict(type="str"),
            backup=dict(type="bool", default=True),
            velcon_cli=dict(type="path", default="velcon-cli"),
        ),
        supports_check_mode=True,
    )
    p = module.params
    command = [p["velcon_cli"]] + port_options(p["port"])
    if p["baud"]:
        command += ["--baud", str(p["baud"])]
    if p["line"]:
        command += ["--line", p["line"]]
    command.append("--json")
    if module.check_mode:
        command += ["diff", p["src"]]
    else:
        command += ["apply"] + ([] if p["backup"] else ["--no-backup"]) + [p["src"]]

    rc, out, err = module.run_command(command)
    devices = []
    for line in out.splitlines():
        line = line.strip()
        if not line.startswith("{"):
            continue
        try:
            devices.append(json.loads(line))
        except ValueError:
            module.fail_json(msg="velcon-cli printed something that is not JSON: " + line,
                             rc=rc, stdout=out, stderr=err, cmd=command)

    changed = any(d.get("changed") for d in devices)
    before, after = [], []
    for d in devices:
        port = d.get("port", p["port"])
        for s in d.get("settings", []):
            before.append("COM%s %s = %s\n" % (port, s.get("name"), json.dumps(s.get("device"))))
            after.append("COM%s %s = %s\n" % (port, s.get("name"), json.dumps(s.get("file"))))
    result = dict(changed=changed, devices=devices, cmd=command, rc=rc,
                  diff=dict(before="".join(before), after="".join(after)))
    if rc != 0:
        errors = [d.get("error") for d in devices if d.get("error")]
        message = "; ".join(errors) or err.strip() or "velcon-cli exited with %d" % rc
        not_verified = [
            "COM%s %s: %s" % (d.get("port"), s.get("name"), s.get("status"))
            for d in devices for s in d.get("settings", [])
            if s.get("status") not in (None, "verified")
        ]
        if not_verified:
            message += "; " + ", ".join(not_verified)
        module.fail_json(msg=message, stderr=err, **result)
    module.exit_json(**result)


if __name__ == "__main__":
    main()
