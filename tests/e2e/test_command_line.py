"""The installer's command line with the shipped wizard settings: silent and
passive runs, the folder, no program started, the run log, refusals and the
exit codes a deployment tool reads; the uninstaller's log."""

import os
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
from harness import PRODUCT_KEY, SYSTEM_PROMPT, WIZARD_TITLE, reg_query, wait_until, winpath  # noqa: E402
from test_install import InstallTestCase  # noqa: E402
import test_wizard  # noqa: E402
import test_wizard_responsive  # noqa: E402

GAMES_FOLDER = r"C:\Games\Zandor Client"


class CommandLineTestCase(InstallTestCase):
    def setUp(self):
        super().setUp()
        self.games = harness.unixpath(GAMES_FOLDER)
        shutil.rmtree(os.path.dirname(self.games), ignore_errors=True)
        self.addCleanup(shutil.rmtree, os.path.dirname(self.games), ignore_errors=True)

    def start_with(self, *args, exe=None):
        """The shipped installer started with these arguments; Wine joins
        them with spaces into the program's command line."""
        env = {"ZANDOR_DEMO_LOG": winpath(self.demo_log), "ZANDOR_DEMO_QUIET": "1"}
        installer = harness.Installer(exe or self.make_installer(), env, args)
        self.started.append(installer)
        return installer

    def run_without_window(self, *args, exe=None):
        """Runs to the end; neither the wizard nor a message box may show.
        Returns the exit code."""
        installer = self.start_with(*args, exe=exe)
        while installer.running():
            self.assertEqual(harness.x_windows(SYSTEM_PROMPT), [], "a run without a window shows no message")
            state = harness.window_state(check=False)
            # A look that overlaps the installer's end can fail in Wine itself.
            if state is None and installer.running():
                harness.window_state()
            self.assertNotEqual(state and state[0], "visible", "a run without a window shows none")
        return installer.wait()

    def read_log(self, path):
        with open(path, encoding="utf-8-sig") as f:
            return [line.rstrip("\r\n") for line in f]


class SilentSwitches(CommandLineTestCase):
    def test_s_installs_with_no_window_and_starts_the_client(self):
        self.assertEqual(self.run_without_window("/S"), 0)
        self.assert_package_installed(self.install_dir)
        starts = wait_until(self.demo_starts, what="the client's start")
        self.assertEqual([s["program"] for s in starts], ["zandor.exe"])

    def test_s_norun_d_installs_exactly_there_and_starts_nothing(self):
        # NSIS's rule: /D= is last and takes the rest of the line, spaces and all.
        self.assertEqual(self.run_without_window("/S", "/NORUN", r"/D=C:\Games\Zandor", "Client"), 0)
        self.assert_package_installed(self.games)
        self.assertEqual(reg_query(PRODUCT_KEY, "path"), GAMES_FOLDER, "letter case kept, no \\zandor added")
        self.assertFalse(os.path.exists(self.install_dir))
        self.assert_no_demo_program_started()

    def test_inno_setup_spelling_dir_and_verysilent(self):
        # (Wine writes an argument's quotation marks with backslashes, so the
        # quoted spellings are the parser's unit tests'.)
        self.assertEqual(self.run_without_window("-VERYSILENT", "-norun", "/DIR=C:\\Games\\ZandorInno\\"), 0)
        self.assert_package_installed(harness.unixpath(r"C:\Games\ZandorInno"))
        self.assertEqual(reg_query(PRODUCT_KEY, "path"), r"C:\Games\ZandorInno", "the trailing separator dropped")
        self.assert_no_demo_program_started()

    def test_an_older_copy_is_upgraded_in_its_own_folder_and_the_log_says_so(self):
        folder = self.install_client("1.0.0.1")
        log = os.path.join(self.sandbox, "upgrade.log")
        self.assertEqual(self.run_without_window("/S", "/NORUN", f"/LOG={winpath(log)}", f"/D={GAMES_FOLDER}"), 0)
        self.assert_package_installed(folder)
        self.assertFalse(os.path.exists(self.games))
        text = "\n".join(self.read_log(log))
        self.assertIn("folder switch not used", text)
        self.assertIn("New: 1.0.0.5 -- old: 1.0.0.1", text)

    def test_norun_with_a_current_copy_starts_nothing_and_ends_with_0(self):
        self.install_client("1.0.0.5")
        self.assertEqual(self.run_without_window("/NORUN"), 0)
        self.assert_no_demo_program_started()


class Refusals(CommandLineTestCase):
    def test_an_unknown_switch_or_a_relative_folder_ends_with_2_and_installs_nothing(self):
        for args in (("/S", "/X"), ("/S", r"/D=Games\Zandor"), ("/S", "/NORUN=1"), ("setup", "/S")):
            with self.subTest(args=args):
                self.assertEqual(self.run_without_window(*args), 2)
                self.assertFalse(os.path.exists(self.install_dir))
                self.assertIsNone(reg_query(PRODUCT_KEY, "path"))
                self.assertEqual(self.server.events(), [], "not even the start report")

    def test_with_a_window_the_refusal_names_the_argument(self):
        for args, named in ((("/Quiet",), "/Quiet"), ((r"/D=..\Zandor",), r"..\Zandor")):
            with self.subTest(args=args):
                installer = self.start_with(*args)
                wait_until(lambda: harness.x_windows(SYSTEM_PROMPT), what="the refusal's message")
                self.assertIn(named, harness.wintool("dialogtext", SYSTEM_PROMPT)[1])
                harness.answer_message_box(SYSTEM_PROMPT)
                self.assertEqual(installer.wait(), 2)
                self.assertEqual(harness.window_state()[0], "none", "no wizard after a refusal")
                self.assertFalse(os.path.exists(self.install_dir))

    def test_help_lists_the_switches_and_ends_with_0(self):
        installer = self.start_with("/?")
        wait_until(lambda: harness.x_windows(WIZARD_TITLE), what="the help")
        text = harness.wintool("dialogtext", WIZARD_TITLE)[1]
        for switch in ("/S", "/PASSIVE", "/D=", "/DIR=", "/NORUN", "/LOG"):
            self.assertIn(switch, text)
        harness.answer_message_box(WIZARD_TITLE)
        self.assertEqual(installer.wait(), 0)
        self.assertFalse(os.path.exists(self.install_dir))


class RunLog(CommandLineTestCase):
    def test_the_log_names_the_phases_the_folder_and_the_exit_code(self):
        log = os.path.join(self.sandbox, "run log.txt")
        self.assertEqual(self.run_without_window("/S", "/NORUN", f"/LOG={winpath(log)}", f"/D={GAMES_FOLDER}"), 0)
        lines = self.read_log(log)
        text = "\n".join(lines)
        self.assertIn(f"/D={GAMES_FOLDER}", text, "the command line")
        self.assertIn("setupmode=1 areaid=160", text)
        self.assertIn(f"install folder: {GAMES_FOLDER}", text)
        for phase in ("verifying", "stopping", "extracting", "linking", "registering", "configuring", "pinning"):
            self.assertIn(f"phase {phase} begins", text)
            self.assertRegex(text, rf"phase {phase} ends after \d+ ms")
        self.assertIn("no program started (/NORUN)", text)
        self.assertRegex(lines[-1], r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}  exit code 0$", "the exit code last")

    def test_a_killed_run_leaves_its_log_up_to_where_it_was_killed(self):
        # A copy that kills itself as the unpacked files are put in place:
        # a client file already there is replaced by a rename at the commit.
        os.makedirs(self.install_dir)
        with open(os.path.join(self.install_dir, "zandor.exe"), "wb") as f:
            f.write(b"old")
        exe = self.make_installer()
        end_at = os.path.join(self.sandbox, "end_at_commit")
        with open(end_at, "wb") as f:
            f.write(b"0")
        harness.wintool("setres", winpath(exe), "TEST_END_AT_COMMIT", winpath(end_at))
        log = os.path.join(self.sandbox, "killed.log")
        self.assertEqual(self.run_without_window("/S", "/NORUN", f"/LOG={winpath(log)}", exe=exe), 99)
        lines = self.read_log(log)
        self.assertTrue(lines[-1].endswith("phase extracting begins"), lines[-3:])
        self.assertIn("phase verifying begins", "\n".join(lines))

    def test_a_log_of_our_own_naming_is_a_new_file_each_run(self):
        temp = harness.unixpath(harness.wine("cmd", "/c", "echo %TEMP%")[1].strip())
        before = set(os.listdir(temp))
        for _ in range(2):
            self.assertEqual(self.run_without_window("/S", "/NORUN", "/LOG"), 0)
        made = sorted(n for n in set(os.listdir(temp)) - before if n.startswith("zandor-setup-"))
        for name in made:
            self.addCleanup(os.remove, os.path.join(temp, name))
        self.assertEqual(len(made), 2, made)
        for name in made:
            self.assertTrue(self.read_log(os.path.join(temp, name))[-1].endswith("exit code 0"))


class Passive(CommandLineTestCase):
    def wait_for_install_view(self):
        return wait_until(lambda: isinstance(s := test_wizard.wizard(), tuple) and s.layout == test_wizard.INSTALLING_LAYOUT
                          and s, what="the installing view")

    def test_passive_shows_progress_starts_the_client_and_ends_by_itself(self):
        # A package that takes a few seconds to put in: the view is seen
        # before the run's end closes it.
        exe = self.make_installer()
        harness.attach_package(exe, test_wizard_responsive.large_package(self.sandbox, 256))
        installer = self.start_with("/PASSIVE", exe=exe)
        self.wait_for_wizard("visible")
        state = self.wait_for_install_view()
        self.assertEqual(state.page, test_wizard.START_PAGE)
        self.assertEqual(installer.wait(), 0)
        self.assertEqual(harness.x_windows(SYSTEM_PROMPT), [], "nothing was asked")
        self.assertEqual(os.path.getsize(os.path.join(self.install_dir, "large.dat")), 256 << 20)
        starts = wait_until(self.demo_starts, what="the client's start")
        self.assertEqual([s["program"] for s in starts], ["zandor.exe"], "what a run without a window starts")

    def test_the_close_button_asks_and_no_goes_on_yes_cancels_with_1(self):
        exe = self.make_installer()
        harness.attach_package(exe, test_wizard_responsive.large_package(self.sandbox, 256))
        installer = self.start_with("/PASSIVE", "/NORUN", exe=exe)
        self.wait_for_wizard("visible")
        # The package is large enough for the click to land during the
        # install; from then on the question holds the install where it is.
        test_wizard.click(test_wizard.CLOSE)
        wait_until(lambda: harness.x_windows(SYSTEM_PROMPT), what="the question")
        self.assertIn("确定要取消安装吗？", harness.wintool("dialogtext", SYSTEM_PROMPT)[1])
        self.assertEqual(harness.wintool("owner", SYSTEM_PROMPT)[1].split()[0], "TMain_Frm")
        harness.answer_message_box(SYSTEM_PROMPT)  # 否, the default: the install goes on
        wait_until(lambda: not harness.x_windows(SYSTEM_PROMPT), what="the question to go")
        self.assertTrue(installer.running())
        self.assertEqual(harness.x_windows(SYSTEM_PROMPT), [])
        harness.press_key(WIZARD_TITLE, "Escape")
        wait_until(lambda: harness.x_windows(SYSTEM_PROMPT), what="the question after Escape")
        harness.press_key(SYSTEM_PROMPT, "y")
        self.assertEqual(installer.wait(), 1, "a cancelled install")
        self.assertFalse(os.path.exists(os.path.join(self.install_dir, "Install.log")))
        self.assertIsNone(reg_query(PRODUCT_KEY, "path"))


class UninstallLog(CommandLineTestCase):
    def test_zduninst_s_log_writes_its_log(self):
        self.assertEqual(self.run_without_window("/S", "/NORUN"), 0)
        log = os.path.join(self.sandbox, "uninstall.log")
        exe = os.path.join(self.install_dir, "ZdUninst.exe")
        uninstaller = harness.Installer(exe, None, ("/S", f"/LOG={winpath(log)}"),
                                        log_path=os.path.join(self.sandbox, "uninstall.out"))
        self.started.append(uninstaller)
        self.assertEqual(uninstaller.wait(), 0)
        text = "\n".join(self.read_log(log))
        self.assertIn("install folder: ", text)
        self.assertRegex(text, r"phase removing ends after \d+ ms")
        self.assertTrue(self.read_log(log)[-1].endswith("exit code 0"))
        wait_until(lambda: not os.path.exists(exe), 60, what="the uninstaller's own file to go")


if __name__ == "__main__":
    harness.main()
