"""Running the installer again after a run that did not put every file in
place: held and read-only files, a run killed while unpacking or while its
files go in, a folder that cannot be written, links inside the install
folder, the registered path over several runs, the order of versions and a
package that names one file twice."""

import hashlib
import os
import shutil
import struct
import subprocess
import sys
import zlib

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
from harness import PRODUCT_KEY, SHIPPED_CONFIG, SILENT_CONFIG, reg_query, wait_until, winpath  # noqa: E402
from test_hidden_faults import HOLD_FILE, HiddenRunCase  # noqa: E402

MARK = "Install.incomplete"
DOS_TIME = "1156735547"


def package_of(entries):
    """A package of (relative path, bytes, source folder) entries."""
    lines, blob = b"", b""
    for relative, data, source in entries:
        lines += b"|".join([relative.encode("gbk"), source.encode(), str(len(data)).encode(), DOS_TIME.encode()])
        lines += b"\r\n"
        blob += data
    body = struct.pack("<i", len(lines)) + lines + struct.pack("<I", len(blob)) + zlib.compress(blob, 1)
    return hashlib.md5(body).hexdigest().encode() + body


def client_bytes():
    with open(os.path.join(harness.DEMO_DIR, "zandor.exe"), "rb") as f:
        return f.read()


def read(path):
    with open(path, "rb") as f:
        return f.read()


def temporaries(*roots):
    """The installer's temporaries found below roots."""
    found = []
    for root in roots:
        for folder, _, files in os.walk(root):
            found += [os.path.join(folder, n) for n in files if n.startswith("~zd") and n.endswith(".tmp")]
    return found


class RerunCase(HiddenRunCase):
    def entry_path(self, folder, relative, source):
        """Where a package_of entry goes: below folder, or the per-user folder."""
        return os.path.join(self.user_data if source == "appdata" else folder, *relative.split("\\"))

    def assert_whole(self, folder, entries):
        """Every entry of a package_of list in place, the log without a
        failure, no mark and no temporary."""
        for relative, data, source in entries:
            self.assertEqual(read(self.entry_path(folder, relative, source)), data, relative)
        self.assertFalse(os.path.exists(os.path.join(folder, MARK)), "a whole install carries no mark")
        self.assertEqual(temporaries(folder, self.user_data), [])
        # The log lies beside the last entry.
        self.assertNotIn("覆盖失败", self.install_log(self.user_data if entries[-1][2] == "appdata" else folder))

    def run_to_end(self, exe, env=None, args=()):
        """run_hidden, then the client it started has ended too, so the next
        run has nothing to stop."""
        code = self.run_hidden(exe, env=env, args=args)
        self.wait_for_demo_programs_to_end()
        return code


class RerunRepairs(RerunCase):
    def test_a_file_held_or_read_only_is_put_in_place_by_the_next_run(self):
        relative, data = self.data_entry()
        target = os.path.join(self.install_dir, *relative.split("\\"))
        for way in ("held", "read-only"):
            with self.subTest(way=way):
                self.reset_files()
                self.reset_machine()
                os.makedirs(os.path.dirname(target))
                with open(target, "wb") as f:
                    f.write(b"old bytes")
                holder = None
                if way == "held":
                    ready = os.path.join(self.sandbox, "held.ready")
                    holder = subprocess.Popen([harness.WINE, HOLD_FILE, winpath(target), winpath(ready)],
                                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                              stdin=subprocess.DEVNULL, env=harness.wine_env())
                    self.addCleanup(lambda h=holder: (h.kill(), h.wait()))
                    wait_until(lambda: os.path.exists(ready), what="the file to be held")
                    os.remove(ready)
                else:
                    os.chmod(target, 0o444)
                exe = self.installer_with()
                self.assertEqual(self.run_to_end(exe), 5)
                self.assertEqual(read(target), b"old bytes")
                self.assertTrue(os.path.exists(os.path.join(self.install_dir, MARK)))
                if holder:
                    holder.kill()
                    holder.wait()
                else:
                    os.chmod(target, 0o644)
                # The same installer again: the client it finds is as new as
                # its package, but not whole.
                self.assertEqual(self.run_to_end(exe), 0)
                self.assert_package_installed(self.install_dir)
                self.assertFalse(os.path.exists(os.path.join(self.install_dir, MARK)))
                self.assertEqual(temporaries(self.install_dir), [])

    def test_a_run_killed_while_unpacking_is_completed_by_the_next_run(self):
        entries = [("zandor.exe", client_bytes(), "D:\\pack")]
        entries += [(f"data\\part{i}.bin", os.urandom(2 << 20), "D:\\pack") for i in range(24)]
        entries += [("user.cfg", b"per-user", "appdata")]
        exe = self.installer_with(package_of(entries))
        for earlier in ("none", "every file"):
            with self.subTest(earlier=earlier):
                self.reset_files()
                self.reset_machine()
                if earlier == "every file":
                    for relative, _, source in entries:
                        path = self.entry_path(self.install_dir, relative, source)
                        os.makedirs(os.path.dirname(path), exist_ok=True)
                        with open(path, "wb") as f:
                            f.write(b"old")
                written = os.path.join(self.install_dir, "data", "part0.bin")
                installer = self.start(exe)
                # Files of the earlier install are written beside, as
                # temporaries; names that are free are written as themselves.
                wait_until(lambda: (temporaries(self.install_dir) if earlier != "none"
                                    else os.path.exists(written)) or not installer.running(),
                           timeout=90, interval=0.02, what="the first file written")
                installer.process.kill()
                installer.wait()
                self.assertTrue(os.path.exists(os.path.join(self.install_dir, MARK)), "killed while unpacking")
                if earlier == "none":
                    self.assertFalse(temporaries(self.install_dir))
                else:
                    self.assertNotEqual(temporaries(self.install_dir), [])
                    for relative, _, source in entries:
                        path = self.entry_path(self.install_dir, relative, source)
                        self.assertEqual(read(path), b"old", "the earlier install keeps its bytes")

                self.assertEqual(self.run_to_end(exe), 0)
                self.assert_whole(self.install_dir, entries)

    def test_an_uninstall_of_a_killed_run_takes_what_it_left(self):
        """A run killed while unpacking over files of an earlier install: the
        uninstaller, found in the folder with the mark, removes the mark, the
        files the mark lists and the run's temporaries; the player's file
        stays."""
        entries = [("zandor.exe", client_bytes(), "D:\\pack")]
        entries += [(f"data\\part{i}.bin", os.urandom(2 << 20), "D:\\pack") for i in range(24)]
        for relative, _, source in entries[:6]:
            path = self.entry_path(self.install_dir, relative, source)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(b"old")
        player = os.path.join(self.install_dir, "data", "my_notes.txt")
        with open(player, "wb") as f:
            f.write(b"the player's")
        installer = self.start(self.installer_with(package_of(entries)))
        wait_until(lambda: temporaries(self.install_dir) or not installer.running(),
                   timeout=90, interval=0.02, what="the first temporary written")
        installer.process.kill()
        installer.wait()
        self.assertTrue(os.path.exists(os.path.join(self.install_dir, MARK)), "killed while unpacking")
        self.assertNotEqual(temporaries(self.install_dir), [])
        uninstaller = os.path.join(self.install_dir, "ZdUninst.exe")
        shutil.copy(os.path.join(harness.BUILD_DIR, "ZdUninst.exe"), uninstaller)

        self.assertEqual(harness.wine(winpath(uninstaller), "/S", check=False)[0], 0)

        left = sorted(os.path.relpath(os.path.join(d, n), self.install_dir)
                      for d, _, names in os.walk(self.install_dir) for n in names)
        self.assertEqual([n for n in left if n != "ZdUninst.exe"], [os.path.join("data", "my_notes.txt")])
        self.assertEqual(read(player), b"the player's")

    def test_a_run_ended_during_the_commit_is_completed_by_the_next_run(self):
        folder = self.install_client("1.0.0.4")
        entries = [("a.dat", b"new a", "D:\\pack"), ("zandor.exe", client_bytes(), "D:\\pack"),
                   ("b.dat", b"new b", "D:\\pack"), ("sub\\c.dat", b"new c", "D:\\pack"),
                   ("user.cfg", b"new per-user", "appdata")]
        for relative, _, source in entries[:1] + entries[2:]:
            path = self.entry_path(folder, relative, source)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(b"old")
        # A file the upgrade does not change, with a time of its own: it stays
        # the same file through both runs and takes the package's time only
        # once a run gets through its commit.
        same = os.path.join(folder, "sub", "same.dat")
        with open(same, "wb") as f:
            f.write(b"unchanged bytes")
        os.utime(same, (1000000000, 1000000000))
        same_inode = os.stat(same).st_ino
        entries.insert(3, ("sub\\same.dat", b"unchanged bytes", "D:\\pack"))
        exe = self.installer_with(package_of(entries), config=SHIPPED_CONFIG)
        # A copy that ends itself just after the client program went in (its
        # resource TEST_END_AT_COMMIT): the new client with the old data.
        ending = self.make_installer(SHIPPED_CONFIG)
        end_at = os.path.join(self.sandbox, "end_at_commit")
        with open(end_at, "wb") as f:
            f.write(b"2")
        harness.wintool("setres", winpath(ending), "TEST_END_AT_COMMIT", winpath(end_at))
        harness.attach_package(ending, os.path.join(self.sandbox, "package.bin"))
        self.assertEqual(self.run_hidden(ending), 99)
        self.assertEqual(read(os.path.join(folder, "zandor.exe")), client_bytes())
        self.assertEqual(read(os.path.join(folder, "b.dat")), b"old")
        self.assertTrue(os.path.exists(os.path.join(folder, MARK)))
        self.assertEqual((os.stat(same).st_ino, os.stat(same).st_mtime), (same_inode, 1000000000))

        # The built installer has no such switch, whatever its environment.
        # (/S: with the wizard's settings an unfinished install is completed
        # in sight, test_installing_view.py.)
        self.assertEqual(self.run_to_end(exe, env={"TEST_END_AT_COMMIT": "1", "ZANDOR_TEST_END_AT_COMMIT": "1"},
                                         args=["/S"]), 0)
        self.assert_whole(folder, entries)
        self.assertEqual(reg_query(PRODUCT_KEY, "path"), winpath(folder))
        self.assertEqual(os.stat(same).st_ino, same_inode, "the unchanged file was never rewritten")
        self.assertEqual(os.stat(same).st_mtime, os.stat(os.path.join(folder, "b.dat")).st_mtime,
                         "the package's time")

    def test_a_folder_that_cannot_be_written_leaves_the_per_user_files_as_they_were(self):
        os.makedirs(os.path.dirname(self.install_dir), exist_ok=True)
        with open(self.install_dir, "wb") as f:
            f.write(b"a file where the folder goes")
        os.makedirs(self.user_data)
        with open(os.path.join(self.user_data, "user.cfg"), "wb") as f:
            f.write(b"old per-user")
        entries = [("zandor.exe", client_bytes(), "D:\\pack"), ("user.cfg", b"new per-user", "appdata"),
                   ("skins\\s.png", b"new skin", "appdata")]
        self.assertEqual(self.run_hidden(self.installer_with(package_of(entries))), 4)
        self.assertEqual(read(self.install_dir), b"a file where the folder goes")
        self.assertEqual(sorted(os.listdir(self.user_data)), ["user.cfg"], "no folder, file or temporary added")
        self.assertEqual(read(os.path.join(self.user_data, "user.cfg")), b"old per-user")
        os.remove(self.install_dir)


class Links(RerunCase):
    def test_links_inside_the_install_folder_are_not_written_through(self):
        outside = os.path.join(self.sandbox, "outside")
        os.makedirs(outside)
        with open(os.path.join(outside, "kept.txt"), "wb") as f:
            f.write(b"outside")
        os.makedirs(self.install_dir)
        os.symlink(outside, os.path.join(self.install_dir, "download"))
        os.symlink(os.path.join(outside, "kept.txt"), os.path.join(self.install_dir, "readme.txt"))

        self.assertEqual(self.run_hidden(self.installer_with()), 5)
        self.assertEqual(sorted(os.listdir(outside)), ["kept.txt"], "nothing written through the folder link")
        self.assertEqual(read(os.path.join(outside, "kept.txt")), b"outside", "nor through the file link")
        readme = os.path.join(self.install_dir, "readme.txt")
        self.assertFalse(os.path.islink(readme), "the file goes to the real path inside the folder")
        self.assertEqual(read(readme), next(e[4] for e in self.package if e[0] == "readme.txt"))
        log = self.install_log()
        for relative, *_ in self.package:
            if relative.lower().startswith("download\\"):
                self.assertIn(self.windows_install_dir + "\\" + relative + "覆盖失败", log)


class RegisteredPath(RerunCase):
    def test_runs_over_the_top_keep_one_registered_path(self):
        folder = self.install_client("1.0.0.4")
        # Registered with a separator at its end, as an older build did.
        harness.reg_add(PRODUCT_KEY, "path", winpath(folder) + "\\")
        exe = self.make_installer()
        for run in range(3):
            with self.subTest(run=run):
                harness.wintool("setversion", winpath(os.path.join(folder, "zandor.exe")), "1.0.0.4")
                self.assertEqual(self.run_to_end(exe), 0)
                self.assertEqual(reg_query(PRODUCT_KEY, "path"), winpath(folder))
                self.assertEqual(reg_query(harness.PROTOCOL_KEY + r"\DefaultIcon", None),
                                 winpath(folder) + "\\zandor.exe, 1")
                self.assertEqual(reg_query(harness.UNINSTALL_KEY, "DisplayIcon"), winpath(folder) + "\\zandor.exe")


class Versions(RerunCase):
    def test_versions_compare_as_numbers(self):
        for installed, package, upgraded in (("1.0.0.9", "1.0.0.10", True), ("1.0.0.10", "1.0.0.8", False)):
            with self.subTest(installed=installed, package=package):
                self.reset_machine()
                shutil.rmtree(os.path.join(self.sandbox, "installed"), ignore_errors=True)
                folder = self.install_client(installed)
                exe = self.make_installer()
                harness.wintool("setversion", winpath(exe), package)
                self.assertEqual(self.run_to_end(exe), 0)
                self.assertEqual(os.path.exists(os.path.join(folder, "readme.txt")), upgraded)
                if not upgraded:
                    self.assertIsNone(reg_query(PRODUCT_KEY, "version"), "nothing registered anew")
                # Installed or found current, the client is started once.
                starts = wait_until(self.demo_starts, what="the client's start")
                self.assertEqual([s["program"] for s in starts], ["zandor.exe"])
                self.wait_for_demo_programs_to_end()
                if os.path.exists(self.demo_log):
                    os.remove(self.demo_log)


class RepeatedName(RerunCase):
    def test_a_package_naming_one_file_twice_is_damaged(self):
        entries = [("zandor.exe", client_bytes(), "D:\\pack"), ("data\\a.txt", b"first", "D:\\pack"),
                   ("DATA/A.TXT", b"second", "D:\\pack")]
        self.assertEqual(self.run_hidden(self.installer_with(package_of(entries))), 3)
        self.assert_nothing_installed()


if __name__ == "__main__":
    harness.main()
