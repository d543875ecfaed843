"""Start-up of the real installer: the single-instance guard, the settings,
the installed-copy probe and the hidden-start decision."""

import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
from harness import SYSTEM_PROMPT, answer_message_box, wait_until, window_state  # noqa: E402
from test_install import InstallTestCase  # noqa: E402


class SingleInstance(harness.InstallerTestCase):
    def test_second_start_is_refused_while_the_first_runs(self):
        exe = self.make_installer()
        first = self.start(exe)
        state, width, height = self.wait_for_wizard("visible")
        self.assertEqual((width, height), (680, 480))
        harness.screenshot("startup_wizard")

        # The player put the first one aside; the second start's message
        # brings it back to the front once answered.
        harness.wintool("minimize", harness.WIZARD_CLASS)
        wait_until(lambda: harness.wintool("iconic", harness.WIZARD_CLASS)[1].strip() == "1",
                   what="the wizard minimised")
        second = self.start(self.make_installer())
        wait_until(lambda: harness.x_windows(SYSTEM_PROMPT), what="the already-running message")
        # Owned by the application's own window, as the application's boxes are.
        self.assertEqual(harness.wintool("owner", SYSTEM_PROMPT)[1].split(), ["TApplication", "same"])
        answer_message_box(SYSTEM_PROMPT)
        self.assertEqual(second.wait(), 6, "another installer is already running")
        self.assertEqual(harness.wintool("iconic", harness.WIZARD_CLASS)[1].strip(), "0", "the wizard is back")
        self.assertTrue(first.running(), "the first installer must not be disturbed")
        self.assertEqual(window_state()[0], "visible")

        # Closing the wizard ends the first installer with exit code 1 (the
        # player ended it before installing), and with it gone the guard is
        # gone too: a new start proceeds.
        self.close_wizard()
        self.assertEqual(first.wait(), 1)
        third = self.start(exe)
        self.wait_for_wizard("visible")
        self.close_wizard()
        self.assertEqual(third.wait(), 1)

    def test_wizard_caption_is_the_application_title(self):
        self.start(self.make_installer())
        self.wait_for_wizard("visible")
        self.assertEqual(len(wait_until(lambda: harness.x_windows(harness.WIZARD_TITLE), what="the wizard's title")), 1)
        self.close_wizard()


class SettingsDecideVisibility(harness.InstallerTestCase):
    def test_only_setup_mode_2_starts_hidden(self):
        for text, expected in ((b"[config]\r\nsetupmode=02\r\n", "visible"),
                               (b"[config]|setupmode=|areaid=5", "visible"),
                               (b"[other]\r\nsetupmode=2\r\n", "visible")):
            with self.subTest(config=text):
                installer = self.start(self.make_installer(text))
                # The window exists hidden for a moment before it is shown:
                # wait for the state it settles in.
                self.assertEqual(self.wait_for_wizard(expected)[0], expected)
                self.close_wizard()
                self.assertEqual(installer.wait(), 1)


class BrokenSkin(InstallTestCase):
    """A skin picture that does not decode: the wizard cannot be built."""

    def installer_with_broken_skin(self, config):
        exe = self.make_installer(config)
        garbage = os.path.join(self.sandbox, "not_a_picture.png")
        with open(garbage, "wb") as f:
            f.write(b"this is no picture at all")
        harness.wintool("setres", harness.winpath(exe), "BUTTON_MAIN", harness.winpath(garbage))
        return exe

    def test_a_visible_run_says_why_and_ends_with_2(self):
        installer = self.start(self.installer_with_broken_skin(harness.SHIPPED_CONFIG))
        wait_until(lambda: harness.x_windows(SYSTEM_PROMPT), timeout=60, what="the start failure's message")
        texts = harness.wintool("dialogtext", SYSTEM_PROMPT)[1]
        self.assertIn("picture", texts)
        answer_message_box(SYSTEM_PROMPT)
        self.assertEqual(installer.wait(), 2)
        self.assertEqual(window_state()[0], "none")

    def test_a_silent_run_needs_no_skin(self):
        installer = self.start(self.installer_with_broken_skin(harness.SILENT_CONFIG))
        self.assertEqual(installer.wait(timeout=120), 0)
        self.assertEqual(harness.x_windows(SYSTEM_PROMPT), [])
        starts = wait_until(self.demo_starts, what="the client's start")
        self.assertEqual([s["program"] for s in starts], ["zandor.exe"])
        self.assert_package_installed(self.install_dir)


class InstalledCopy(harness.InstallerTestCase):
    def test_current_or_newer_installed_client_is_started_hidden_and_the_installer_ends(self):
        for version in ("1.0.0.5", "1.0.0.6", "1.0.0.50"):
            with self.subTest(installed=version):
                if os.path.exists(self.demo_log):
                    os.remove(self.demo_log)
                folder = self.install_client(version)
                installer = self.start(self.make_installer())
                self.assertEqual(installer.wait(), 0)
                starts = wait_until(self.demo_starts, what="the client's start")
                self.assertEqual(len(starts), 1)
                self.assertEqual(starts[0]["program"], "zandor.exe")
                self.assertEqual(starts[0]["args"], "")
                self.assertEqual(starts[0]["show"], "0", "started hidden")
                self.assertEqual(window_state()[0], "none")
                self.assertTrue(os.path.isdir(folder))

    def test_without_the_protocol_key_the_installed_client_is_not_found(self):
        self.install_client("1.0.0.9", register_protocol=False)
        installer = self.start(self.make_installer())
        self.wait_for_wizard("visible")
        self.assertEqual(self.demo_starts(), [])
        self.close_wizard()
        self.assertEqual(installer.wait(), 1)


if __name__ == "__main__":
    harness.main()
