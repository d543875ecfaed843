"""One run at a time, installer and uninstaller alike: while an uninstaller
or an installer runs, a second uninstaller or installer ends with 6 (after a
message when it has a window) and changes nothing."""

import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
from harness import SILENT_CONFIG, wait_until  # noqa: E402
from test_uninstall import CAPTION, UninstallTestCase, files_of  # noqa: E402

# "Zandor卸载程序已经运行."
ALREADY_RUNNING = "Zandor卸载程序已经运行."


class OneRunAtATime(UninstallTestCase):
    def installed(self):
        self.assertEqual(self.start(self.make_installer(SILENT_CONFIG)).wait(), 0)
        self.wait_for_demo_programs_to_end()
        return files_of(self.install_dir)

    def test_a_second_uninstaller_or_installer_while_an_uninstaller_asks_ends_with_6(self):
        before = self.installed()
        first = self.uninstall()
        # The first asks and holds the claim while it asks.
        wait_until(lambda: harness.x_windows(CAPTION, viewable=True), what="the first uninstaller's question")
        self.assertEqual(self.uninstall("/S").wait(), 6)
        self.assertEqual(self.start(self.make_installer(SILENT_CONFIG)).wait(), 6)
        self.assertEqual(files_of(self.install_dir), before)
        # "No", the default answer, ends the first, which removed nothing either.
        harness.press_key(CAPTION, "Return")
        self.assertEqual(first.wait(), 1)
        self.assertEqual(files_of(self.install_dir), before)

    def test_an_uninstall_during_an_install_ends_with_6_after_its_message(self):
        before = self.installed()
        # The wizard opens only where no client is installed: the product key
        # goes while it opens and comes back for the uninstaller to find.
        saved = os.path.join(self.sandbox, "product.reg")
        harness.wine("reg", "export", harness.PRODUCT_KEY, harness.winpath(saved), "/y")
        harness.reg_delete(harness.PRODUCT_KEY)
        self.open_wizard()
        harness.wine("reg", "import", harness.winpath(saved))
        self.assertEqual(self.uninstall("/S").wait(), 6)
        shown = self.uninstall()
        wait_until(lambda: harness.x_windows(CAPTION, viewable=True), what="the uninstaller's message")
        self.assertIn(ALREADY_RUNNING, harness.wintool("dialogtext", CAPTION)[1])
        harness.answer_message_box(CAPTION)
        self.assertEqual(shown.wait(), 6)
        self.assertEqual(files_of(self.install_dir), before)
        # The wizard closed before it installed: the player ended the run.
        self.close_wizard()
        self.assertEqual(self.installer.wait(), 1)


if __name__ == "__main__":
    harness.main()
