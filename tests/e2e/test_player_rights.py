"""The programs the installer starts run with the player's rights. Under Wine
every program gets an elevated token with a limited one linked to it, as an
administrator's elevated program does on Windows: the installer runs with the
elevated one, and the demo programs record the elevation of their own
token ("token" lines of the start record)."""

import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
from harness import SILENT_CONFIG, wait_until  # noqa: E402
from test_wizard import FINISH, FINISH_PAGE, ONE_CLICK, WizardTestCase, click  # noqa: E402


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


if __name__ == "__main__":
    harness.main()
