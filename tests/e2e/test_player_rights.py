"""The programs the installer starts run with the player's rights. Under Wine
every program gets an elevated token with a limited one linked to it, as an
administrator's elevated program does on Windows: the installer runs with the
elevated one, and the demo programs record the elevation of their own
token ("token" lines of the start record)."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
from harness import PRODUCT_KEY, RUN_KEY, SILENT_CONFIG, wait_until  # noqa: E402
from test_install import read_link  # noqa: E402
from test_wizard import AUTORUN_BOX, FINISH, FINISH_PAGE, ONE_CLICK, WizardTestCase, click  # noqa: E402


def elevations(case):
    """(program, elevation) of every demo program that recorded its token."""
    return sorted((row["program"].lower(), row["code"]) for row in case.demo_records("token"))


class PlayerRights(WizardTestCase):
    def test_a_program_started_from_here_has_the_elevated_token(self):
        # What a start inherits where nothing is done about it: the test's own
        # start of the client, from Wine's elevated start.
        harness.wine(os.path.join(harness.DEMO_DIR, "zandor.exe"),
                     env={"ZANDOR_DEMO_LOG": harness.winpath(self.demo_log), "ZANDOR_DEMO_QUIET": "1"})
        self.assertEqual(elevations(self), [("zandor.exe", "full")])

    def test_the_client_of_a_silent_install_runs_without_the_elevated_token(self):
        self.assertEqual(self.start(self.make_installer(SILENT_CONFIG)).wait(), 0)
        wait_until(lambda: elevations(self), what="the client's token record")
        self.assertEqual(elevations(self), [("zandor.exe", "limited")])

    def test_the_tip_the_client_and_the_helper_of_the_wizard_run_without_it(self):
        self.open_wizard()
        click(ONE_CLICK)
        self.wait_for_state(FINISH_PAGE)
        click(FINISH)
        self.assertEqual(self.installer.wait(), 0)
        self.wait_for_demo_programs_to_end()
        self.assertEqual(elevations(self), [("zandor.exe", "limited"), ("zdhelper.exe", "limited"),
                                            ("zdtip.exe", "limited")])


class AnotherAccountsElevation(WizardTestCase):
    """An installer started without elevation elevates through a second
    instance of itself, which may run as another account (the player typed
    that account's password at the prompt). Wine starts every program
    elevated, so the test build's hook makes the first instance take the path
    of a player's instance, with a profile folder of the sandbox as the
    player's: everything of the player's must land there, and nothing in the
    profile of the account that ran the install (the prefix's own)."""

    def setUp(self):
        super().setUp()
        self.player = os.path.join(self.sandbox, "player")
        roaming = os.path.join(self.player, "AppData", "Roaming")
        self.player_programs = os.path.join(roaming, "Microsoft", "Windows", "Start Menu", "Programs")
        self.player_quick_launch = os.path.join(roaming, "Microsoft", "Internet Explorer", "Quick Launch")
        for folder in (os.path.join(self.player, "Desktop"), self.player_programs, self.player_quick_launch):
            os.makedirs(folder)
        self.player_data = os.path.join(roaming, "zandor")
        self.env = {"ZANDOR_TEST_AS_PLAYER": harness.winpath(self.player)}
        self.windows_dir = harness.wintool("shellfolder", "programfiles")[1].strip() + "\\zandor"

    def assert_the_players_things_are_the_players(self):
        for link, target in ((os.path.join(self.player_programs, "Zandor", "启动Zandor.lnk"), "\\zandor.exe"),
                             (os.path.join(self.player_programs, "Zandor", "卸载.lnk"), "\\zduninst.exe"),
                             (os.path.join(self.player, "Desktop", "Zandor.lnk"), "\\zandor.exe"),
                             (os.path.join(self.player_quick_launch, "Zandor.lnk"), "\\zandor.exe")):
            with self.subTest(link=link):
                self.assertEqual(read_link(link)["target"].lower(), (self.windows_dir + target).lower())
        for relative, source, _, _, data in self.package:
            if source == "appdata":
                with open(os.path.join(self.player_data, *relative.split("\\")), "rb") as f:
                    self.assertEqual(f.read(), data)
        with open(os.path.join(self.player_data, "config.ini"), "rb") as f:
            self.assertIn(b"TempUserName=", f.read())
        # The profile of the account that elevated got none of it.
        self.assertFalse(os.path.exists(self.user_data), "per-user files in the elevating account's profile")
        self.assertFalse(os.path.exists(self.programs), "menu links in the elevating account's profile")
        self.assertFalse(os.path.exists(os.path.join(self.desktop, "Zandor.lnk")))

    def test_a_silent_install_puts_the_players_things_into_the_players_profile(self):
        log = os.path.join(self.sandbox, "run.log")
        installer = harness.Installer(self.make_installer(SILENT_CONFIG),
                                      {**self.env, "ZANDOR_DEMO_LOG": harness.winpath(self.demo_log),
                                       "ZANDOR_DEMO_QUIET": "1"},
                                      args=("/LOG=" + harness.winpath(log),))
        self.started.append(installer)
        self.assertEqual(installer.wait(), 0)
        self.assertEqual(harness.reg_query(PRODUCT_KEY, "path"), self.windows_dir)
        self.assert_the_players_things_are_the_players()
        wait_until(lambda: elevations(self), what="the client's token record")
        self.assertEqual(elevations(self), [("zandor.exe", "limited")])
        with open(log, encoding="utf-8") as f:
            text = f.read()
        # The elevated instance ran the install, and its switches are the
        # player's: the hand-over argument is none of them.
        self.assertRegex(text, r"player's profile: account S-1-5-[0-9-]+, application data " +
                         harness.winpath(os.path.join(self.player, "AppData", "Roaming")).replace("\\", r"\\"))
        self.assertRegex(text, r"switches: /LOG=\S+\n")
        self.assertNotIn("/PLAYER", text)

    def test_the_wizards_run_value_and_links_go_to_the_player(self):
        self.open_wizard()
        # One window, the elevated instance's; the player's instance waits.
        click(ONE_CLICK)
        self.wait_for_state(FINISH_PAGE)
        click(AUTORUN_BOX)
        click(FINISH)
        self.assertEqual(self.installer.wait(), 0)
        self.wait_for_demo_programs_to_end()
        self.assert_the_players_things_are_the_players()
        # The player's hive, through HKEY_USERS and the player's account; under
        # Wine that is the same hive as the prefix's own HKEY_CURRENT_USER.
        self.assertEqual(harness.reg_query(RUN_KEY, "Zandor"), f'"{self.windows_dir}\\zandor.exe"')
        self.assertEqual(elevations(self), [("zandor.exe", "limited"), ("zdhelper.exe", "limited"),
                                            ("zdtip.exe", "limited")])

    def start(self, exe, env=None):
        return super().start(exe, {**self.env, **(env or {})})

    def test_exit_codes_come_back_through_the_players_instance(self):
        # A refused switch (2) and a second run while one holds the
        # single-instance object (6): the codes of the elevated instance.
        refused = harness.Installer(self.make_installer(SILENT_CONFIG), self.env, args=("/NOSUCHSWITCH",))
        self.started.append(refused)
        self.assertEqual(refused.wait(), 2)
        self.open_wizard()
        second = self.start(self.make_installer(SILENT_CONFIG))
        self.assertEqual(second.wait(), 6)
        self.close_wizard()
        self.assertEqual(self.installer.wait(), 1)

    def test_a_hand_over_from_anyone_but_the_parent_is_refused(self):
        # Started directly (no player's instance behind it), with a key that
        # names no pipe of a parent, or with no key at all: nothing installed.
        for argument in ("/PLAYER=" + "0" * 32, "/PLAYER=..\\..\\pipe\\x", "/PLAYER="):
            with self.subTest(argument=argument):
                installer = harness.Installer(self.make_installer(SILENT_CONFIG), {}, args=(argument,))
                self.started.append(installer)
                self.assertEqual(installer.wait(), 2)
                self.assertIsNone(harness.reg_query(PRODUCT_KEY, "path"))
                self.assertFalse(os.path.exists(self.install_dir))

    def test_a_pipe_of_another_process_than_the_parent_is_refused(self):
        # Anyone's pipe of a key the elevated instance is given: the folders
        # it serves are the sandbox's, but it is not the installer's parent.
        key = "5" * 32
        ready = os.path.join(self.sandbox, "ready")
        server = subprocess.Popen([harness.WINE, os.path.join(harness.BUILD_DIR, "e2e-tools", "serve_player_pipe.exe"),
                                   key, harness.winpath(self.player), harness.winpath(ready)],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=harness.wine_env())
        self.addCleanup(lambda: (server.kill(), server.wait(timeout=30)))
        wait_until(lambda: os.path.exists(ready), what="the other process's pipe")
        log = os.path.join(self.sandbox, "run.log")
        installer = harness.Installer(self.make_installer(SILENT_CONFIG), {},
                                      args=("/PLAYER=" + key, "/LOG=" + harness.winpath(log)))
        self.started.append(installer)
        self.assertEqual(installer.wait(), 2)
        with open(log, encoding="utf-8") as f:
            self.assertIn("the pipe is not served by the process that started this one, run refused", f.read())
        self.assertIsNone(harness.reg_query(PRODUCT_KEY, "path"))
        self.assertFalse(os.path.exists(self.install_dir))
        self.assertFalse(os.path.exists(self.player_data))


if __name__ == "__main__":
    harness.main()
