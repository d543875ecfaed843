"""A Windows user whose name has characters that code page 936 does not have
(Wine names the profile after $USER: C:\\users\\Søren_한). The installer is
run from that user's Downloads folder, as a player who downloaded it runs it:
a silent install makes its links, config.ini and registry values; a newer
installer upgrades an older client; a custom folder with such characters,
typed in the wizard, is installed into. The prefix is made once, here, in the
machine's folder, by the project's prefix script, with real profile folders,
and gets a Wine server of its own."""

import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402

USER_NAME = "Søren_한"
PREFIX = os.path.join(os.environ.get("ZANDOR_MACHINE_DIR", harness.BUILD_DIR), "wineprefix-user")
# Every Wine run of this module, the harness's too, is in the user's prefix.
os.environ["WINEPREFIX"] = PREFIX
os.environ["ZANDOR_WINE_USER"] = USER_NAME
os.environ["USER"] = USER_NAME

from harness import (PRODUCT_KEY, PROTOCOL_KEY, RUN_KEY, SHIPPED_CONFIG, SILENT_CONFIG, UNINSTALL_KEY,  # noqa: E402
                     reg_add, wait_until)
from test_install import InstallTestCase, read_link  # noqa: E402
from test_wizard import (AUTORUN_BOX, CUSTOM, CUSTOM_LAYOUT, FINISH, FINISH_PAGE, ONE_CLICK, START_PAGE,  # noqa: E402
                         WizardTestCase, click, set_folder_text)

PROFILE = os.path.join(PREFIX, "drive_c", "users", USER_NAME)
WINDOWS_PROFILE = "C:\\users\\" + USER_NAME
PERSISTED_KEY = (r"HKCU\Software\Microsoft\Windows NT\CurrentVersion\AppCompatFlags"
                 r"\Compatibility Assistant\Persisted")


_server = None


def setUpModule():
    global _server
    subprocess.run(harness.wine_unix("bash", os.path.join(harness.SOURCE_DIR, "scripts", "wine-prefix.sh"), "--user",
                                     USER_NAME),
                   check=True, stdout=subprocess.DEVNULL, env=harness.wine_env(), timeout=150 * harness.WAIT_FACTOR)
    for folder in ("Desktop", "Downloads", os.path.join("AppData", "Roaming")):
        path = os.path.join(PROFILE, folder)
        assert os.path.isdir(path) and not os.path.islink(path), f"{path} is no real folder of the prefix"
    _server = harness.WineServer(harness.wine_env())


def tearDownModule():
    # This module's prefix has a server of its own: end it, and only it.
    if _server is not None:
        _server.stop()


def reg_value(key, name):
    """A registry value read back whole (reg.exe would print it in the console's
    code page): its text, or None when absent."""
    code, text = harness.wintool("regvalue", key, name, check=False)
    return text.rstrip("\r\n") if code == 0 else None


class DownloadedInstaller:
    """Puts the installer into the user's Downloads folder."""

    def downloaded_installer(self, config):
        exe = os.path.join(PROFILE, "Downloads", "zandor_setup.exe")
        shutil.copyfile(harness.INSTALLER, exe)
        self.addCleanup(os.remove, exe)
        if config != SHIPPED_CONFIG:
            config_file = os.path.join(self.sandbox, "setup_config.ini")
            with open(config_file, "wb") as f:
                f.write(config)
            harness.wintool("setres", harness.winpath(exe), "SETUP_CONFIG", harness.winpath(config_file))
        return exe


class SilentAndUpgrade(DownloadedInstaller, InstallTestCase):
    def setUp(self):
        super().setUp()
        for folder in (self.user_data, self.desktop, self.programs):
            self.assertTrue(os.path.realpath(folder).startswith(PROFILE), folder)
        harness.reg_delete(PERSISTED_KEY)
        self.addCleanup(harness.reg_delete, PERSISTED_KEY)

    def test_a_silent_install_makes_links_config_and_registry_values(self):
        # The compatibility flags are written only into a key the system made.
        reg_add(PERSISTED_KEY, "made by the system", "1", "REG_DWORD")
        installer = self.start(self.downloaded_installer(SILENT_CONFIG))
        self.assertEqual(installer.wait(120), 0)

        self.assert_package_installed(self.install_dir)
        windows_dir = harness.wintool("shellfolder", "programfiles")[1].strip() + "\\zandor"
        for link, target in ((os.path.join(self.programs, "启动Zandor.lnk"), "\\zandor.exe"),
                             (os.path.join(self.programs, "卸载.lnk"), "\\zduninst.exe"),
                             (os.path.join(self.desktop, "Zandor.lnk"), "\\zandor.exe")):
            with self.subTest(link=link):
                self.assertEqual(read_link(link), {"target": windows_dir + target, "workdir": windows_dir + "\\",
                                                   "args": ""})

        with open(os.path.join(self.user_data, "config.ini"), "rb") as f:
            config = f.read()
        start = wait_until(lambda: [e for e in self.server.events() if e[0] == "/soft/start"], what="the start report")
        user = dict(start[0][1])["tempUser"]
        self.assertEqual(config, b"[UserConfig]\r\nTempUserName=" + user.encode() + b"\r\n[Area]\r\nAreaID=160\r\nup=0\r\n")

        own_path = WINDOWS_PROFILE + "\\Downloads\\zandor_setup.exe"
        self.assertEqual(reg_value(PERSISTED_KEY, own_path), "1", "the installer's own path, whole")
        self.assertEqual(reg_value(PRODUCT_KEY, "path"), windows_dir)
        self.assertEqual(reg_value(PRODUCT_KEY, "version"), "1.0.0.5")

    def test_a_newer_installer_upgrades_the_client(self):
        folder = os.path.join(PROFILE, "Games", "Zandor 游戏")
        windows_folder = WINDOWS_PROFILE + "\\Games\\Zandor 游戏"
        os.makedirs(folder)
        self.addCleanup(shutil.rmtree, os.path.join(PROFILE, "Games"), True)
        shutil.copyfile(os.path.join(harness.DEMO_DIR, "zandor.exe"), os.path.join(folder, "zandor.exe"))
        harness.wintool("setversion", harness.winpath(os.path.join(folder, "zandor.exe")), "1.0.0.4")
        reg_add(PRODUCT_KEY, "path", windows_folder)
        reg_add(PROTOCOL_KEY, None, "URL:zdtd Protocol")
        self.assertEqual(reg_value(PRODUCT_KEY, "path"), windows_folder)

        # The older copy is installed over, hidden, without a question.
        installer = self.start(self.downloaded_installer(SHIPPED_CONFIG))
        self.assertEqual(installer.wait(120), 0)
        self.assert_package_installed(folder)
        self.assertEqual(reg_value(PRODUCT_KEY, "version"), "1.0.0.5")
        client = wait_until(lambda: [s for s in self.demo_starts() if s["program"] == "zandor.exe"],
                            what="the upgraded client's start")[0]
        self.assertEqual(client["cwd"].rstrip("\\"), windows_folder)
        self.assertFalse(os.path.exists(self.install_dir), "nothing went to the default folder")


class TypedFolder(DownloadedInstaller, WizardTestCase):
    def test_a_typed_folder_with_such_characters_is_installed_into(self):
        self.open_wizard(self.downloaded_installer(SHIPPED_CONFIG))
        click(CUSTOM)
        self.wait_for_state(START_PAGE, CUSTOM_LAYOUT)
        set_folder_text(WINDOWS_PROFILE + "\\Games\\Ünï 游戏")
        self.addCleanup(shutil.rmtree, os.path.join(PROFILE, "games"), True)
        click(ONE_CLICK)
        # Only the ASCII letters are lower-cased.
        expected = "c:\\users\\søren_한\\games\\Ünï 游戏\\zandor"
        self.assertEqual(self.wait_for_state(FINISH_PAGE, timeout=120)[3], expected)
        self.assert_package_installed(os.path.join(PROFILE, "games", "Ünï 游戏", "zandor"))

        click(AUTORUN_BOX)
        click(FINISH)
        self.assertEqual(self.installer.wait(), 0)
        # The shell gives the target in the letter case of the folders on the
        # disk: the profile's as Wine made it, the rest as the wizard made it.
        on_disk = WINDOWS_PROFILE + "\\games\\Ünï 游戏\\zandor"
        self.assertEqual(read_link(os.path.join(self.desktop, "Zandor.lnk")),
                         {"target": on_disk + "\\zandor.exe", "workdir": expected + "\\", "args": ""})
        self.assertEqual(reg_value(PRODUCT_KEY, "path"), expected)
        self.assertEqual(reg_value(UNINSTALL_KEY, "UninstallString"), '"' + expected + '\\ZdUninst.exe"')
        self.assertEqual(reg_value(RUN_KEY, "Zandor"), '"' + expected + '\\zandor.exe"')
        client = wait_until(lambda: [s for s in self.demo_starts() if s["program"] == "zandor.exe"],
                            what="the client's start")[0]
        self.assertEqual(client["cwd"].rstrip("\\"), expected)


if __name__ == "__main__":
    harness.main()
