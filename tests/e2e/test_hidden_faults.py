"""Faults met by runs without a window: the real installer under Wine, each
run bound in time (it must end on its own, showing nothing), each checked for
its exit code, Install.log, the files, and that nothing outside the install
and per-user folders changed."""

import hashlib
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
from harness import PRODUCT_KEY, SILENT_CONFIG, SYSTEM_PROMPT, reg_query, wait_until, winpath  # noqa: E402
from test_install import DEMO_PACKAGE, InstallTestCase  # noqa: E402

HOLD_FILE = os.path.join(harness.BUILD_DIR, "e2e-tools", "hold_file.exe")
# Long enough for a whole silent install under a loaded machine; a run that
# waits on a message box never ends at all.
RUN_BOUND_S = 90
WINEPREFIX = harness.wine_env()["WINEPREFIX"]
DRIVE_C = os.path.realpath(os.path.join(WINEPREFIX, "drive_c"))


def sealed(body):
    """A package: the digest of body, then body."""
    return hashlib.md5(body).hexdigest().encode() + body


def compose_package(entries):
    """A package of (relative path, bytes, time field or None) entries, the
    list lines written as given: a line without a time has three fields."""
    lines, blob = b"", b""
    for relative, data, dos_time in entries:
        fields = [relative.encode("gbk"), b"D:\\pack", str(len(data)).encode()]
        if dos_time is not None:
            fields.append(dos_time.encode())
        lines += b"|".join(fields) + b"\r\n"
        blob += data
    body = struct.pack("<i", len(lines)) + lines + struct.pack("<I", len(blob)) + zlib.compress(blob)
    return sealed(body)


def demo_package():
    with open(DEMO_PACKAGE, "rb") as f:
        return f.read()


def tree_state(root, skip):
    """{path: (size, mtime)} of every file and folder below root, leaving out
    the paths below any of skip."""
    state = {}
    for folder, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if not any(os.path.join(folder, d).startswith(s) for s in skip)]
        for name in dirs + files:
            path = os.path.join(folder, name)
            if any(path.startswith(s) for s in skip):
                continue
            try:
                st = os.lstat(path)
            except FileNotFoundError:
                continue
            # A folder counts by its being there: its time moves whenever
            # something inside it changes.
            state[path] = (st.st_size, st.st_mtime_ns) if os.path.isfile(path) else "folder"
    return state


class HiddenRunCase(InstallTestCase):
    def setUp(self):
        super().setUp()
        self.windows_install_dir = harness.wintool("shellfolder", "programfiles")[1].strip() + "\\zandor"
        # Wine's own workings (its temporary files, its system folder) and the
        # places the install legitimately writes are left out of the watch.
        users = os.path.join(DRIVE_C, "users")
        self.allowed = [self.install_dir, self.user_data, self.desktop, self.programs, os.path.join(DRIVE_C, "windows"),
                        self.sandbox]
        # Runs without a window pin the client too: its quick-launch link.
        self.allowed.append(os.path.join(harness.shell_folder("appdata"), "Microsoft", "Internet Explorer",
                                         "Quick Launch"))
        self.allowed += [os.path.join(users, u, "Temp") for u in os.listdir(users)]
        self.allowed += [os.path.join(users, u, "AppData", "Local", "Temp") for u in os.listdir(users)]
        self.allowed = [os.path.realpath(p) for p in self.allowed]

    def installer_with(self, package=None, config=SILENT_CONFIG):
        exe = self.make_installer(config)
        if package is not None:
            path = os.path.join(self.sandbox, "package.bin")
            with open(path, "wb") as f:
                f.write(package)
            harness.attach_package(exe, path)
        return exe

    def run_hidden(self, exe, wizard_may_show=False, env=None, args=()):
        """Runs the installer to its end within the bound; no message box may
        come up, nor (unless another installer shows it) the wizard. Returns
        the exit code."""
        before = tree_state(DRIVE_C, self.allowed)
        installer = self.start(exe, env, args)
        deadline = time.monotonic() + RUN_BOUND_S
        while installer.running():
            self.assertEqual(harness.x_windows(SYSTEM_PROMPT), [], "a run without a window shows no message")
            if not wizard_may_show:
                # A look that overlaps the installer's end can fail in Wine
                # itself; any other failed look is a fault.
                state = harness.window_state(check=False)
                if state is None and installer.running():
                    harness.window_state()
                self.assertNotEqual(state and state[0], "visible")
            if time.monotonic() > deadline:
                self.fail(f"the run did not end within {RUN_BOUND_S} s")
            try:
                installer.process.wait(timeout=0.2)  # the next look, or at once when the run ends
            except subprocess.TimeoutExpired:
                pass
        code = installer.wait()
        after = tree_state(DRIVE_C, self.allowed)
        changed = sorted(p for p in set(before) | set(after) if before.get(p) != after.get(p))
        self.maxDiff = None
        self.assertEqual(changed, [], "nothing outside the install and per-user folders changes")
        return code

    def install_log(self, folder=None):
        path = os.path.join(folder or self.install_dir, "Install.log")
        with open(path, "rb") as f:
            return f.read().decode("gbk")

    def assert_nothing_installed(self):
        self.assertFalse(os.path.exists(self.install_dir))
        self.assertFalse(os.path.exists(self.user_data), "not even the per-user folder is made")
        self.assertFalse(os.path.exists(os.path.join(self.desktop, "Zandor.lnk")))
        self.assertFalse(os.path.exists(self.programs))
        self.assertIsNone(reg_query(PRODUCT_KEY, "path"))
        self.server.settle()
        self.assertEqual([p for p, _ in self.server.events()], ["/soft/start"])
        self.assertEqual(self.demo_starts(), [])

    def data_entry(self):
        """A package entry that is no program: (relative path, bytes)."""
        return next((e[0], e[4]) for e in self.package if e[0].lower().endswith("readme.txt") and "\\" in e[0])


class HiddenRunFaults(HiddenRunCase):
    def test_a_held_file_is_skipped_listed_and_the_run_ends_with_5(self):
        relative, data = self.data_entry()
        held = os.path.join(self.install_dir, *relative.split("\\"))
        os.makedirs(os.path.dirname(held), exist_ok=True)
        with open(held, "wb") as f:
            f.write(b"old bytes")
        ready = os.path.join(self.sandbox, "held.ready")
        holder = subprocess.Popen([harness.WINE, HOLD_FILE, winpath(held), winpath(ready)], stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL, env=harness.wine_env())
        self.addCleanup(lambda: (holder.kill(), holder.wait()))
        wait_until(lambda: os.path.exists(ready), what="the file to be held")

        self.assertEqual(self.run_hidden(self.installer_with()), 5)
        with open(held, "rb") as f:
            self.assertEqual(f.read(), b"old bytes")
        self.assertIn(self.windows_install_dir + "\\" + relative + "覆盖失败", self.install_log())
        for other, source, size, dos_time, other_data in self.package:
            if other != relative:
                with open(os.path.join(self.install_dir, *other.split("\\")), "rb") as f:
                    self.assertEqual(f.read(), other_data, other)

    def test_a_sub_folder_that_is_a_file_leaves_the_file_and_ends_with_5(self):
        relative, _ = self.data_entry()
        blocker = os.path.join(self.install_dir, relative.split("\\")[0])
        os.makedirs(self.install_dir)
        with open(blocker, "wb") as f:
            f.write(b"in the way")
        self.assertEqual(self.run_hidden(self.installer_with()), 5)
        with open(blocker, "rb") as f:
            self.assertEqual(f.read(), b"in the way")
        self.assertIn(self.windows_install_dir + "\\" + relative + "覆盖失败", self.install_log())
        self.assertTrue(os.path.exists(os.path.join(self.install_dir, "zandor.exe")))

    def client_entry(self):
        with open(os.path.join(harness.DEMO_DIR, "zandor.exe"), "rb") as f:
            return ("zandor.exe", f.read(), "1156735547")

    def test_device_names_are_never_opened_and_the_run_ends_with_5(self):
        devices = ["aux.txt", "download\\COM1", "Lpt1.log", "nul"]
        package = compose_package([self.client_entry()] + [(d, b"to no device", "1156735547") for d in devices])
        self.assertEqual(self.run_hidden(self.installer_with(package)), 5)
        log = self.install_log()
        for device in devices:
            with self.subTest(device=device):
                self.assertIn(self.windows_install_dir + "\\" + device + "覆盖失败", log)
        self.assertEqual(sorted(os.listdir(self.install_dir)), ["Install.incomplete", "Install.log", "zandor.exe"])
        starts = wait_until(self.demo_starts, what="the client's start")
        self.assertEqual([s["program"] for s in starts], ["zandor.exe"])

    def test_lines_without_a_readable_time_are_written_and_the_run_ends_with_0(self):
        package = compose_package([self.client_entry(), ("readme.txt", b"three fields", None),
                                   ("notes.txt", b"no number", "yesterday")])
        self.assertEqual(self.run_hidden(self.installer_with(package)), 0)
        for name, data in (("readme.txt", b"three fields"), ("notes.txt", b"no number")):
            with open(os.path.join(self.install_dir, name), "rb") as f:
                self.assertEqual(f.read(), data)
        self.assertEqual(self.install_log(), "zandor.exe\r\nreadme.txt\r\nnotes.txt\r\n")

    def test_a_second_silent_installer_ends_at_once_with_6(self):
        first = self.start(self.make_installer())
        self.wait_for_wizard("visible")
        self.assertEqual(self.run_hidden(self.installer_with(), wizard_may_show=True), 6)
        self.assertTrue(first.running(), "the first installer is not disturbed")
        self.close_wizard()
        self.assertEqual(first.wait(), 1, "the wizard closed before installing")
        self.assertFalse(os.path.exists(self.install_dir))

    def test_a_damaged_package_ends_with_3_and_leaves_nothing_installed(self):
        """Found by the check before anything is touched (the digest, the
        list, the sizes, the installer's file), a damaged package stops
        nothing. A stream damaged under a right digest is found while it is
        unpacked, once the client's programs were stopped: the run takes back
        what it wrote and leaves nothing else changed."""
        data = bytearray(demo_package())
        data[-10] ^= 0xFF  # inside the stream; the digest is made right again
        rows = {"stream damaged": sealed(bytes(data[32:])),
                "bytes after the stream": sealed(demo_package()[32:] + b"junk"),
                "sizes do not add up": None}
        # Names Windows takes for one file, in a package no packer of ours
        # makes: a dropped trailing dot or space, letters beyond ASCII in
        # another case, in a file or a folder name.
        t = "1156735547"
        for name, pair in {"name and name.": ("name", "name."), "name and name ": ("name", "name "),
                           "\u0414.txt and \u0434.txt": ("\u0414.txt", "\u0434.txt"),
                           "\u03a9\\a and \u03c9\\a": ("\u03a9\\a", "\u03c9\\a")}.items():
            rows[name] = compose_package([("zandor.exe", b"MZ", t), (pair[0], b"1", t), (pair[1], b"2", t)])
        found_while_unpacking = {"stream damaged", "bytes after the stream"}
        good = demo_package()
        (n,) = struct.unpack_from("<i", good, 32)
        listing = good[36:36 + n]
        first_size = listing.split(b"|")[2]
        longer = listing.replace(b"|" + first_size + b"|", b"|" + str(int(first_size) + 1).encode() + b"|", 1)
        if len(longer) == len(listing):
            rows["sizes do not add up"] = sealed(good[32:36] + longer + good[36 + n:])
        else:
            rows.pop("sizes do not add up")
        client_program = harness.copy_demo_program("zandor.exe", os.path.join(self.sandbox, "client"))
        installers = {name: self.installer_with(package) for name, package in rows.items()}
        # The package the installer names runs past the end of its file.
        cut = installers["the installer's file cut short"] = self.installer_with()
        with open(cut, "r+b") as f:
            f.truncate(os.path.getsize(cut) - 1)
        for name, exe in installers.items():
            with self.subTest(package=name):
                client = harness.Installer(client_program, {"ZANDOR_DEMO_STAY": "1"})
                self.addCleanup(client.kill)
                try:
                    self.assertEqual(self.run_hidden(exe), 3)
                    if name in found_while_unpacking:
                        self.assertFalse(client.running(), "stopped before the unpacking found the fault")
                    else:
                        self.assertTrue(client.running(), "the player's client keeps running")
                    self.assert_nothing_installed()
                finally:
                    client.kill()
                    self.server.requests.clear()


class SettingsText(HiddenRunCase):
    def test_a_settings_text_saved_with_a_utf8_byte_order_mark_is_read(self):
        # What Notepad writes: the mark, then the text. The run is silent and
        # reports the channel of the text, not of the file name.
        exe = self.installer_with(config=b"\xef\xbb\xbf[config]\r\nsetupmode=2\r\nareaid=161\r\n")
        self.assertEqual(self.run_hidden(exe), 0)
        self.assert_package_installed(self.install_dir)
        install = wait_until(lambda: [e for e in self.server.events() if e[0] == "/soft/install"],
                             what="the install report")
        self.assertEqual(dict(install[0][1])["pid"], "161")


class FullDisk(HiddenRunCase):
    """An upgrade onto a drive that fills up: a small tmpfs as drive E:."""

    def setUp(self):
        super().setUp()
        if os.geteuid() != 0:
            self.skipTest("mounting a small disk needs root")
        self.disk = tempfile.mkdtemp(dir=self.sandbox)
        if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1536k", "tmpfs", self.disk],
                          capture_output=True).returncode != 0:
            self.skipTest("no tmpfs can be mounted here")
        self.addCleanup(lambda: subprocess.run(["umount", "-l", self.disk], capture_output=True))
        inner_root = os.environ.get("ZANDOR_MACHINE32_ROOT")
        if inner_root:
            # In the i686 machine Wine sees the project through a bind mount of
            # its own, which does not show mounts made below it afterwards: the
            # drive is mounted there too.
            inner = inner_root + self.disk
            os.makedirs(inner, exist_ok=True)
            subprocess.run(["mount", "--bind", self.disk, inner], check=True, capture_output=True)
            self.addCleanup(lambda: subprocess.run(["umount", "-l", inner], capture_output=True))
        self.drive_link = os.path.join(WINEPREFIX, "dosdevices", "e:")
        if os.path.lexists(self.drive_link):
            self.skipTest("drive E: of the prefix is in use")
        os.symlink(self.disk, self.drive_link)
        self.addCleanup(lambda: os.path.lexists(self.drive_link) and os.remove(self.drive_link))

    def test_an_upgrade_that_fills_the_disk_ends_with_4_and_the_old_client_works(self):
        folder = os.path.join(self.disk, "zandor")
        os.makedirs(folder)
        old_exe = os.path.join(folder, "zandor.exe")
        shutil.copyfile(os.path.join(harness.DEMO_DIR, "zandor.exe"), old_exe)
        harness.wintool("setversion", winpath(old_exe), "1.0.0.4")
        with open(old_exe, "rb") as f:
            old_bytes = f.read()
        harness.reg_add(PRODUCT_KEY, "path", "E:\\zandor")
        harness.reg_add(harness.PROTOCOL_KEY, None, "URL:zdtd Protocol")

        self.assertEqual(self.run_hidden(self.installer_with(config=harness.SHIPPED_CONFIG)), 4)
        with open(old_exe, "rb") as f:
            self.assertEqual(f.read(), old_bytes, "the earlier client is left as it was")
        self.assertEqual(sorted(os.listdir(folder)), ["zandor.exe"], "no temporary or half-written file stays")
        self.assertEqual(self.demo_starts(), [])


if __name__ == "__main__":
    harness.main()
