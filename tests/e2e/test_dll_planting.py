"""DLLs planted where the programs run from: proxies of version.dll and
oleacc.dll (each leaves a marker when loaded and passes every call to the
system's copy) beside the installer in a downloads folder, beside the
installed uninstaller and in the temporary folder its copy runs from, with
Windows' load order forced for their names (the program's own folder before
the system folder), are never loaded; the install and the uninstall still
work.

Under Wine, its own user32.dll imports version.dll, so the loader loads a
version.dll beside any program with that load order, before the program's
first instruction; on Windows user32.dll is a known DLL, whose imports come
from the system folder. So a load of the planted version.dll by the loader
with the program is Wine's and allowed here; what the programs themselves
import at load time is checked by scripts/check-binaries.sh."""

import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
from harness import SILENT_CONFIG, wait_until  # noqa: E402
from test_uninstall import UninstallTestCase  # noqa: E402

PROXIES = os.path.join(harness.BUILD_DIR, "proxy-dlls")
NAMES = ("version.dll", "oleacc.dll")
# Planted DLLs Wine's own system DLLs import (see above).
WINE_IMPORTS = {"version.dll"}


class PlantedDlls(UninstallTestCase):
    def setUp(self):
        super().setUp()
        self.markers = os.path.join(self.sandbox, "markers")
        os.makedirs(self.markers)
        overrides = harness.wine_env().get("WINEDLLOVERRIDES", "")
        self.env = {"ZANDOR_PROXY_MARKERS": harness.winpath(self.markers),
                    "WINEDLLOVERRIDES": "version,oleacc=n,b;" + overrides}
        self.planted = []

    def tearDown(self):
        for path in self.planted:
            if os.path.exists(path):
                os.remove(path)
        super().tearDown()

    def plant(self, folder):
        for name in NAMES:
            path = os.path.join(folder, name)
            shutil.copyfile(os.path.join(PROXIES, name), path)
            self.planted.append(path)

    def loaded(self):
        """The proxies' markers: (program, proxy, "static" or "dynamic")."""
        rows = []
        for name in sorted(os.listdir(self.markers)):
            with open(os.path.join(self.markers, name), encoding="utf-8", errors="replace") as f:
                rows.append(tuple(f.read().strip().split("\t")))
        return rows

    def loaded_by_the_programs(self):
        """The loads of a proxy that are not Wine's own."""
        return [row for row in self.loaded()
                if not (row[2] == "static" and row[1].lower().rsplit("\\", 1)[-1] in WINE_IMPORTS)]

    def test_a_planted_proxy_is_loaded_and_passes_the_calls_on(self):
        # The proxies work: a program without the installer's entry (a test
        # tool that writes a file version) loads the planted one and its calls
        # still reach the system's copy.
        folder = os.path.join(self.sandbox, "tool")
        os.makedirs(folder)
        tool = os.path.join(folder, "wintool.exe")
        shutil.copyfile(harness.WINTOOL, tool)
        self.plant(folder)
        target = self.make_installer()
        harness.wine(tool, "setversion", harness.winpath(target), "1.2.3.4", env=self.env)
        self.assertIn((harness.winpath(tool), harness.winpath(os.path.join(folder, "version.dll"))),
                      [row[:2] for row in self.loaded()])

    def test_proxies_beside_the_installer_and_the_uninstaller_are_never_loaded(self):
        downloads = os.path.join(self.sandbox, "Downloads")
        os.makedirs(downloads)
        exe = self.make_installer(SILENT_CONFIG)
        installer = os.path.join(downloads, "zandor_setup.exe")
        shutil.move(exe, installer)
        self.plant(downloads)
        self.assertEqual(self.start(installer, env=self.env).wait(), 0)
        self.assert_package_installed(self.install_dir)
        self.wait_for_demo_programs_to_end()
        self.assertEqual(self.loaded_by_the_programs(), [], "the installer loaded a planted DLL")

        # The uninstaller in the install folder, and its copy, which runs from
        # below the temporary folder: proxies beside both.
        self.plant(self.install_dir)
        self.plant(self.temp)
        self.assertEqual(self.uninstall("/S", env=self.env).wait(), 0)
        self.wait_for_self_removal()
        self.forget_stopped_programs()
        self.assertFalse(os.path.exists(os.path.join(self.install_dir, "zandor.exe")))
        self.assertEqual(self.loaded_by_the_programs(), [], "the uninstaller or its copy loaded a planted DLL")


if __name__ == "__main__":
    harness.main()
