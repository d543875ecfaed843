"""The uninstaller ZdUninst.exe, as the demo package installs it: after a
silent or one-click install and an uninstall (with /S, or through its
confirmation answered with keys), the prefix's files and registry are as they
were before the install, but for the player's own file and the per-user
folder, which are kept."""

import codecs
import glob
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
from harness import RUN_KEY, SILENT_CONFIG, UNINSTALL_KEY, reg_query, wait_until, winpath  # noqa: E402
from test_wizard import AUTORUN_BOX, FINISH, FINISH_PAGE, ONE_CLICK, WizardTestCase, click  # noqa: E402

CAPTION = "Zandor 卸载"
PERSISTED_KEY = r"HKCU\Software\Microsoft\Windows NT\CurrentVersion\AppCompatFlags\Compatibility Assistant\Persisted"
PREFIX = harness.wine_env()["WINEPREFIX"]
DRIVE_C = os.path.realpath(os.path.join(PREFIX, "drive_c"))


def files_of(root):
    """Every file and folder below root, as paths relative to it."""
    found = set()
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            found.add(os.path.relpath(os.path.join(folder, name), root))
    return found


def registry_of():
    """The rows of HKLM\\Software and HKCU\\Software as "key | value line"
    texts, from reg's own export."""
    rows = set()
    for root in (r"HKLM\Software", r"HKCU\Software"):
        out = os.path.join(tempfile.mkdtemp(), "export.reg")
        harness.wine("reg", "export", root, winpath(out), "/y", timeout=300)
        with open(out, "rb") as f:
            data = f.read()
        text = data.decode("utf-16") if data.startswith(codecs.BOM_UTF16_LE) else data.decode("utf-8", "replace")
        key = ""
        for line in text.replace("\\\r\n", "").splitlines():
            line = line.strip()
            if line.startswith("["):
                key = line
                rows.add(key)
            elif line:
                rows.add(key + " | " + line)
        shutil.rmtree(os.path.dirname(out), ignore_errors=True)
    return rows


# Wine keeps these up to date on its own, whatever a program does.
WINE_CHURN = ("Software\\Wine", "Explorer\\Shell Folders", "Explorer\\User Shell Folders",
              "Microsoft\\Windows\\CurrentVersion\\Explorer\\", "Software\\Microsoft\\Cryptography\\RNG")


def without_churn(rows):
    return {row for row in rows if not any(part.lower() in row.lower() for part in WINE_CHURN)}


class UninstallTestCase(WizardTestCase):
    def setUp(self):
        super().setUp()
        self.temp = harness.unixpath(harness.wine("cmd", "/c", "echo %TEMP%")[1].strip())

    def before(self):
        # Earlier tests' installs into the same folder leave compatibility
        # values of its programs; the state to come back to has none.
        folder = harness.wintool("shellfolder", "programfiles")[1].strip() + "\\zandor"
        for program in ("zandor.exe", "ZdUninst.exe", "ZdHelper.exe", "ZdWebget.exe", "Zdupd.exe", "Zdrpc.exe",
                        "zdtip.exe"):
            harness.wine("reg", "delete", PERSISTED_KEY, "/v", folder + "\\" + program, "/f", check=False)
        # Earlier tests' runs without a window leave the quick-launch link,
        # which points into the same folder and goes with the uninstall.
        for link in glob.glob(os.path.join(str(DRIVE_C), "users", "*", "AppData", "Roaming", "Microsoft",
                                           "Internet Explorer", "Quick Launch", "Zandor.lnk")):
            os.remove(link)
        self.files_before = files_of(DRIVE_C)
        self.registry_before = without_churn(registry_of())

    def add_players_files(self):
        """A save in a folder of its own and a screenshot in a folder of the
        package."""
        saves = os.path.join(self.install_dir, "saves")
        os.makedirs(saves)
        players = [os.path.join(saves, "slot1.sav"), os.path.join(self.install_dir, "download", "shot.png")]
        for path in players:
            with open(path, "w") as f:
                f.write("the player's")
        return players

    def uninstall(self, *args, env=None):
        """Starts the installed uninstaller."""
        exe = os.path.join(self.install_dir, "ZdUninst.exe")
        # Its output goes beside the test's files, not into the folder it removes.
        log = tempfile.mktemp(dir=self.sandbox, suffix=".out")
        uninstaller = harness.Installer(exe, env, args, log_path=log)
        self.started.append(uninstaller)
        return uninstaller

    def wait_for_self_removal(self):
        """The uninstaller's file goes once it has ended, removed by its
        copy in a folder of its own below the temporary folder; the copy's
        file goes too, and its folder with it or at the restart."""
        wait_until(lambda: not os.path.exists(os.path.join(self.install_dir, "ZdUninst.exe")), 60,
                   what="the uninstaller's own file to go")
        wait_until(lambda: "~zdun" not in " ".join(harness.running_programs()), 60,
                   what="the finishing copy to end")
        wait_until(lambda: not [n for n in os.listdir(self.temp) if n.lower().startswith("~zdun")
                                and not self.left_for_restart(n)], 60, what="the finishing copy's file to go")

    def left_for_restart(self, name):
        """A finishing copy's folder the copy could not remove while its own
        file was in it: empty, and to be removed at the restart."""
        folder = os.path.join(self.temp, name)
        if not os.path.isdir(folder) or os.listdir(folder):
            return False
        pending = reg_query(r"HKLM\SYSTEM\CurrentControlSet\Control\Session Manager",
                            "PendingFileRenameOperations") or ""
        return name.lower() in pending.lower()

    def assert_as_before(self, players):
        after = files_of(DRIVE_C)
        install_rel = os.path.relpath(os.path.realpath(self.install_dir), DRIVE_C)
        user_rel = os.path.relpath(os.path.realpath(self.user_data), DRIVE_C)
        kept = {os.path.relpath(os.path.realpath(p), DRIVE_C) for p in players}
        kept |= {os.path.dirname(p) for p in kept} | {install_rel}
        # The finishing copy's empty folder, when it is left to the restart.
        kept |= {os.path.relpath(os.path.realpath(os.path.join(self.temp, n)), DRIVE_C) for n in os.listdir(self.temp)
                 if n.lower().startswith("~zdun") and self.left_for_restart(n)}
        allowed = lambda p: p in kept or p == user_rel or p.startswith(user_rel + os.sep)  # noqa: E731
        self.assertEqual(sorted(p for p in after - self.files_before if not allowed(p)), [],
                         "nothing of the install is left but the player's files and the per-user folder")
        # An empty folder an earlier finishing copy left may go with this uninstall.
        temp_rel = os.path.relpath(os.path.realpath(self.temp), DRIVE_C)
        earlier_copies = {p for p in self.files_before if os.path.dirname(p) == temp_rel
                          and os.path.basename(p).lower().startswith("~zdun")}
        self.assertEqual(sorted(self.files_before - after - earlier_copies), [], "nothing that was there before went")
        for path in players:
            with open(path) as f:
                self.assertEqual(f.read(), "the player's")
        self.assertTrue(os.path.isfile(os.path.join(self.user_data, "config.ini")))
        registry_after = without_churn(registry_of())
        # The compatibility value of the installer's own file (where the
        # Persisted key exists) is about that file, not the install: it stays.
        installers_own = {row for row in registry_after
                          if "Compatibility Assistant\\Persisted] | " in row and "zandor_setup.exe" in row.lower()}
        self.assertEqual(sorted(registry_after - self.registry_before - installers_own), [])
        self.assertEqual(sorted(self.registry_before - registry_after), [])

    def forget_stopped_programs(self):
        """Programs the uninstaller ended from outside record no end."""
        self.assertFalse({"zandor.exe", "zdhelper.exe", "zdtip.exe"} & set(harness.running_programs()))
        if os.path.exists(self.demo_log):
            os.remove(self.demo_log)


class Uninstall(UninstallTestCase):
    def test_silent_install_then_silent_uninstall_leaves_the_prefix_as_before(self):
        self.before()
        # The client the install starts keeps running: the uninstall stops it.
        installer = self.start(self.make_installer(SILENT_CONFIG), env={"ZANDOR_DEMO_STAY": "1"})
        self.assertEqual(installer.wait(), 0)
        wait_until(lambda: "zandor.exe" in harness.running_programs(), what="the installed client to run")
        self.assertEqual(reg_query(UNINSTALL_KEY, "QuietUninstallString"),
                         '"' + harness.wintool("shellfolder", "programfiles")[1].strip() + '\\zandor\\ZdUninst.exe" /S')
        players = self.add_players_files()
        spare = os.path.join(self.sandbox, "ZdUninst.exe")
        shutil.copyfile(os.path.join(self.install_dir, "ZdUninst.exe"), spare)

        self.assertEqual(self.uninstall("/S").wait(), 0)
        self.wait_for_self_removal()
        self.forget_stopped_programs()
        self.assert_as_before(players)

        # A second run finds nothing to remove.
        second = harness.Installer(spare, args=("/S",))
        self.started.append(second)
        self.assertEqual(second.wait(), 7)
        self.assert_as_before(players)

        # And the client installs again.
        self.assertEqual(self.start(self.make_installer(SILENT_CONFIG)).wait(), 0)
        self.assert_package_installed(self.install_dir)
        self.assertIsNotNone(reg_query(UNINSTALL_KEY, "UninstallString"))

    def test_one_click_install_then_uninstall_confirmed_with_keys(self):
        self.before()
        self.open_wizard()
        click(ONE_CLICK)
        self.wait_for_state(FINISH_PAGE)
        click(AUTORUN_BOX)
        click(FINISH)
        self.assertEqual(self.installer.wait(), 0)
        self.assertIsNotNone(reg_query(RUN_KEY, "Zandor"))
        self.wait_for_demo_programs_to_end()
        players = self.add_players_files()

        # "No" is the default answer: Return keeps everything.
        declined = self.uninstall()
        harness.press_key(CAPTION, "Return")
        self.assertEqual(declined.wait(), 1)
        self.assertTrue(os.path.exists(os.path.join(self.install_dir, "zandor.exe")))

        uninstaller = self.uninstall()
        harness.press_key(CAPTION, "y")
        # The summary says what was kept; Return closes it.
        wait_until(lambda: not os.path.exists(os.path.join(self.install_dir, "zandor.exe")), 60,
                   what="the client's files to go")
        harness.screenshot("uninstall-summary", CAPTION)
        harness.answer_message_box(CAPTION)
        self.assertEqual(uninstaller.wait(), 0)
        self.wait_for_self_removal()
        self.forget_stopped_programs()
        self.assert_as_before(players)


if __name__ == "__main__":
    harness.main()
