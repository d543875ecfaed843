"""Installs the demo package silently with the built installer and prints
what was installed: files, links, registry values and the reports sent.
Run by scripts/run-demo.sh when there is no display."""

import os
import sys

sys.path.insert(0, os.path.join(os.environ["ZANDOR_SOURCE_DIR"], "tests", "e2e"))
import harness  # noqa: E402

LNKDUMP = os.path.join(harness.BUILD_DIR, "e2e-tools", "lnkdump.exe")


def main():
    sandbox = harness.tempfile.mkdtemp(prefix="zandor_demo_")
    exe = os.path.join(sandbox, "zandor_setup.exe")
    harness.shutil.copyfile(harness.INSTALLER, exe)
    config = os.path.join(sandbox, "silent.ini")
    with open(config, "wb") as f:
        f.write(harness.SILENT_CONFIG)
    harness.wintool("setres", harness.winpath(exe), "SETUP_CONFIG", harness.winpath(config))

    # A client left by an earlier demo run would be found current and simply
    # started: remove its registration so every run installs afresh.
    harness.reg_delete(harness.PRODUCT_KEY)
    harness.reg_delete(harness.PROTOCOL_KEY)
    server = harness.ReportServer()
    log = os.path.join(sandbox, "starts.log")
    print("Installing silently (setup mode 2) ...")
    installer = harness.Installer(exe, {"ZANDOR_DEMO_LOG": harness.winpath(log), "ZANDOR_DEMO_QUIET": "1"})
    code = installer.wait(timeout=300)
    installer.kill()
    server.settle()
    server.close()
    print(f"The installer ended with exit code {code}.\n")

    install_dir = os.path.join(harness.shell_folder("programfiles"), "zandor")
    print(f"Files in {install_dir}:")
    for root, _, files in os.walk(install_dir):
        for name in sorted(files):
            path = os.path.join(root, name)
            print(f"  {os.path.relpath(path, install_dir):40} {os.path.getsize(path):>10} bytes")

    print("\nLinks:")
    programs = os.path.join(harness.shell_folder("programs"), "Zandor")
    for link in (os.path.join(programs, "启动Zandor.lnk"), os.path.join(programs, "卸载.lnk"),
                 os.path.join(harness.shell_folder("desktop"), "Zandor.lnk")):
        status, text = harness.wine(LNKDUMP, harness.winpath(link), check=False)
        target = text.splitlines()[0] if status == 0 and text else "(missing)"
        print(f"  {link}\n      {target}")

    print("\nRegistry:")
    for key, names in ((harness.PRODUCT_KEY, ("path", "Protocol", "FileList", "version")),
                       (harness.UNINSTALL_KEY, ("DisplayName", "UninstallString", "DisplayVersion", "Publisher"))):
        for name in names:
            print(f"  {key}\\{name} = {harness.reg_query(key, name)}")
    print(f"  {harness.PROTOCOL_KEY}\\Shell\\Open\\command = "
          f"{harness.reg_query(harness.PROTOCOL_KEY + chr(92) + 'Shell' + chr(92) + 'Open' + chr(92) + 'command', None)}")

    print("\nReports received on 127.0.0.1:15577:")
    for request in server.requests:
        print(f"  GET {request}")

    print("\nPrograms started:")
    if os.path.exists(log):
        with open(log, encoding="utf-8") as f:
            for line in f:
                event, program, args, cwd = line.split("\t")[:4]
                if event == "start":
                    print(f"  {program} [{args}] in {cwd}")
    harness.shutil.rmtree(sandbox, ignore_errors=True)
    return code


if __name__ == "__main__":
    sys.exit(main())
