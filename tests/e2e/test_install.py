"""Silent and over-the-top installs of the real installer with the demo
package: files, links, registry, reports, program starts, exit codes."""

import os
import shutil
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
from harness import (PRODUCT_KEY, PROTOCOL_KEY, RUN_KEY, SILENT_CONFIG, UNINSTALL_KEY, reg_query,  # noqa: E402
                     wait_until, winpath)

DEMO_PACKAGE = os.path.join(harness.BUILD_DIR, "demo", "demo_package.bin")
LNKDUMP = os.path.join(harness.BUILD_DIR, "e2e-tools", "lnkdump.exe")


def read_link(path):
    code, text = harness.wine(LNKDUMP, winpath(path), check=False)
    assert code == 0, f"{path}: {text}"
    return dict(line.split("=", 1) for line in text.splitlines() if "=" in line)


class InstallTestCase(harness.InstallerTestCase):
    def setUp(self):
        super().setUp()
        self.server = harness.ReportServer()
        self.addCleanup(self.server.close)
        self.install_dir = os.path.join(harness.shell_folder("programfiles"), "zandor")
        self.desktop = harness.shell_folder("desktop")
        self.programs = os.path.join(harness.shell_folder("programs"), "Zandor")
        self.user_data = os.path.join(harness.shell_folder("appdata"), "zandor")
        self.package = harness.read_package(DEMO_PACKAGE)
        self.reset_files()
        self.addCleanup(self.reset_files)

    def reset_machine(self):
        super().reset_machine()
        harness.reg_delete(UNINSTALL_KEY)
        harness.wine("reg", "delete", RUN_KEY, "/v", "Zandor", "/f", check=False)

    def reset_files(self):
        for folder in (self.install_dir, self.programs, self.user_data):
            shutil.rmtree(folder, ignore_errors=True)
        if os.path.isfile(self.user_data):
            os.remove(self.user_data)
        desktop_link = os.path.join(self.desktop, "Zandor.lnk")
        if os.path.exists(desktop_link):
            os.remove(desktop_link)

    def run_installer(self, config=SILENT_CONFIG, expect_exit=0, exe=None):
        """Runs an installer to its end while watching that it never shows
        its window; returns the states seen."""
        installer = self.start(exe or self.make_installer(config))
        seen = set()
        while installer.running():
            state = harness.window_state(check=False)
            # A look that overlaps the installer's end can fail in Wine
            # itself; any other failed look is a fault.
            if state is None and installer.running():
                harness.window_state()
            seen.add(state and state[0])
        self.assertEqual(installer.wait(), expect_exit)
        return seen

    def assert_package_installed(self, folder):
        for relative, source, size, dos_time, data in self.package:
            base = self.user_data if source == "appdata" else folder
            target = os.path.join(base, *relative.split("\\"))
            with self.subTest(entry=relative):
                with open(target, "rb") as f:
                    self.assertEqual(f.read(), data)
                self.assertEqual(os.path.getmtime(target), harness.dos_time_to_epoch(dos_time))
        with open(os.path.join(folder, "Install.log"), "rb") as f:
            self.assertEqual(f.read(), b"".join(e[0].encode("gbk") + b"\r\n" for e in self.package))


class SilentInstall(InstallTestCase):
    def test_installs_registers_reports_and_starts_the_client_without_a_window(self):
        quick_launch = os.path.join(harness.shell_folder("appdata"), "Microsoft", "Internet Explorer", "Quick Launch")
        os.makedirs(quick_launch, exist_ok=True)
        quick_link = os.path.join(quick_launch, "Zandor.lnk")
        if os.path.exists(quick_link):
            os.remove(quick_link)
        self.addCleanup(lambda: os.path.exists(quick_link) and os.remove(quick_link))
        seen = self.run_installer()
        self.assertNotIn("visible", seen)

        self.assert_package_installed(self.install_dir)
        windows_dir = harness.wintool("shellfolder", "programfiles")[1].strip() + "\\zandor"
        for link, target in ((os.path.join(self.programs, "启动Zandor.lnk"), "\\zandor.exe"),
                             (os.path.join(self.programs, "卸载.lnk"), "\\zduninst.exe"),
                             (os.path.join(self.desktop, "Zandor.lnk"), "\\zandor.exe")):
            with self.subTest(link=link):
                fields = read_link(link)
                self.assertEqual(fields["target"].lower(), (windows_dir + target).lower())
                self.assertEqual(fields["workdir"].lower(), (windows_dir + "\\").lower())
                self.assertEqual(fields["args"], "")

        self.assertEqual(reg_query(PRODUCT_KEY, "path"), windows_dir)
        self.assertEqual(reg_query(PRODUCT_KEY, "version"), "1.0.0.5")
        self.assertEqual(reg_query(UNINSTALL_KEY, "DisplayName"), "Zandor")
        self.assertEqual(reg_query(PROTOCOL_KEY + r"\Shell\Open\command", None), f'"{windows_dir}\\zandor.exe" "%1"')
        self.assertIsNone(reg_query(RUN_KEY, "Zandor"), "no Run value in a silent install")

        events = wait_until(lambda: len(self.server.events()) >= 2 and self.server.events(), what="two reports")
        (start_path, start), (install_path, install) = events
        self.assertEqual(start_path, "/soft/start")
        self.assertEqual([k for k, _ in start], ["softid", "tempUser", "pid", "softversion"])
        self.assertEqual(install_path, "/soft/install")
        self.assertEqual([k for k, _ in install], ["softid", "tempUser", "softversion", "pid"])
        user = dict(start)["tempUser"]
        self.assertRegex(user, r"^[0-9a-f]{32}$")
        self.assertEqual(dict(install)["tempUser"], user)
        self.assertEqual(dict(install)["softversion"], "1.0.0.5")
        self.assertEqual(dict(install)["pid"], "160")

        starts = wait_until(self.demo_starts, what="the client's start")
        self.assertEqual([s["program"] for s in starts], ["zandor.exe"], "ZdHelper.exe is not started")
        self.assertEqual(starts[0]["args"], "")
        self.assertEqual(starts[0]["cwd"].rstrip("\\").lower(), windows_dir.lower())

        with open(os.path.join(self.user_data, "config.ini"), "rb") as f:
            self.assertIn(user.encode(), f.read())
        # A hidden run makes the quick-launch link as a visible one does.
        self.assertEqual(read_link(quick_link)["target"].lower(), (windows_dir + "\\zandor.exe").lower())

    def test_running_client_programs_are_stopped_before_any_file_is_written(self):
        folder = os.path.join(self.sandbox, "running")
        programs = [harness.start_client_program(name, folder)
                    for name in ("Qzupd.exe", "zandor.exe", "ZdHelper.exe", "zdtip.exe")]
        self.addCleanup(lambda: [p.kill() for p in programs])
        ended = {}

        def note_end(program):
            program.process.wait()
            ended[program] = time.time()

        watchers = [threading.Thread(target=note_end, args=(p,), daemon=True) for p in programs]
        for watcher in watchers:
            watcher.start()
        self.run_installer()
        for watcher in watchers:
            watcher.join(timeout=60)
        # Every program was stopped by the run. That each had ended before the
        # first write is the engine's promise, checked on the Windows side
        # (win.InstallSequence.TheSettleEndsWhenTheStoppedProgramsHaveEnded):
        # the install waits on the process objects, and a Wine program's Unix
        # process may still be leaving a few milliseconds after its object
        # was signalled, so the host's clock cannot tell the order here.
        self.assertEqual(len(ended), 4, "every client program was stopped")
        for program in programs:
            self.assertFalse(program.running(), program)

    def test_a_damaged_package_installs_nothing_and_fails(self):
        damaged = os.path.join(self.sandbox, "damaged.bin")
        with open(DEMO_PACKAGE, "rb") as f:
            data = bytearray(f.read())
        data[-10] ^= 0xFF
        with open(damaged, "wb") as f:
            f.write(bytes(data))
        exe = self.make_installer(SILENT_CONFIG)
        harness.attach_package(exe, damaged)
        self.run_installer(exe=exe, expect_exit=3)
        self.assertFalse(os.path.exists(os.path.join(self.install_dir, "zandor.exe")))
        self.assertFalse(os.path.exists(os.path.join(self.desktop, "Zandor.lnk")))
        self.assertIsNone(reg_query(PRODUCT_KEY, "path"))
        self.server.settle()
        self.assertEqual([p for p, _ in self.server.events()], ["/soft/start"])
        self.assert_no_demo_program_started()


    def test_without_a_per_user_data_folder_the_install_goes_on_without_config_ini(self):
        # A file where the per-user data folder should be: the folder cannot
        # be made, so config.ini is left out and nothing lands anywhere else.
        with open(self.user_data, "wb") as f:
            f.write(b"in the way")
        self.addCleanup(lambda: os.path.isfile(self.user_data) and os.remove(self.user_data))
        self.run_installer(expect_exit=0)
        self.assert_package_installed(self.install_dir)
        with open(self.user_data, "rb") as f:
            self.assertEqual(f.read(), b"in the way")
        for drive_root in (harness.unixpath("C:\\"), "/"):
            self.assertFalse(os.path.exists(os.path.join(drive_root, "config.ini")), "no config.ini at a drive root")
        starts = wait_until(self.demo_starts, what="the client's start")
        self.assertEqual([s["program"] for s in starts], ["zandor.exe"])


class OverTheTop(InstallTestCase):
    def test_an_older_installed_client_is_installed_over_and_started(self):
        folder = self.install_client("1.0.0.4")
        seen = self.run_installer(config=harness.SHIPPED_CONFIG)
        self.assertNotIn("visible", seen, "an over-the-top install runs hidden")
        self.assert_package_installed(folder)
        starts = wait_until(self.demo_starts, what="the client's start")
        self.assertEqual([s["program"] for s in starts], ["zandor.exe"])
        self.assertFalse(os.path.exists(os.path.join(self.install_dir, "zandor.exe")))

    def test_a_silent_install_over_an_older_copy_goes_to_the_initial_folder(self):
        folder = self.install_client("1.0.0.4")
        self.run_installer(config=SILENT_CONFIG)
        self.assert_package_installed(self.install_dir)
        self.assertFalse(os.path.exists(os.path.join(folder, "Install.log")))


if __name__ == "__main__":
    harness.main()
