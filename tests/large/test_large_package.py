"""Installers carrying packages at the format's limit, run by
scripts/test-large.sh (not by the test command: each tree takes minutes and
about 20 GB of disk in build/large, removed again at the end).

The client is the demo programs and incompressible data files, just short of
4 GiB in all: the largest a package can be, since Windows starts no program
file of 4 GiB or more (the package's own sizes would allow 4 GiB - 1 bytes
inflated). The installer of
the tree under test (x86_64 under the host's Wine, i686 in the i686 machine)
installs it silently, byte for byte, while its peak working set stays within
16 MiB of the demo package's. Then a signed installer of a package of about
3.2 GB (a signature's place in the headers is a 32-bit file offset, so a
signed installer stays below 4 GiB) verifies with osslsigncode, and one
changed byte in its package fails both that check and the installer's own
(exit 3, nothing installed)."""

import hashlib
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "e2e"))
import harness  # noqa: E402
from harness import SILENT_CONFIG  # noqa: E402
from test_install import InstallTestCase  # noqa: E402

WORK = os.path.join(harness.BUILD_DIR, "..", "large")
DATA = os.path.join(WORK, "data")
LIMIT = 0xFFFFFFFF
# Room in a program file below 4 GiB for the installer's image and what
# deflate adds to incompressible data.
HEADROOM = 24 << 20
PIECE = 64 << 20
# What the installer may use above the demo package's peak.
PEAK_ALLOWANCE_KIB = 16 << 10
RUN_BOUND_S = float(os.environ.get("ZANDOR_LARGE_BOUND_S", "3600"))
SIGN_PASSWORD = "zandor-large-key-5d2a"


def log(text):
    print(f"[{time.strftime('%H:%M:%S')}] {text}", file=sys.stderr, flush=True)


def demo_programs():
    return sorted(name for name in os.listdir(harness.DEMO_DIR) if name.endswith(".exe"))


def make_data(total):
    """Incompressible files under DATA making total bytes, each 1 GiB at
    most; kept between the trees of one run. Returns {name: md5}."""
    sums_file = os.path.join(DATA, f"sums-{total}.txt")
    if os.path.exists(sums_file):
        with open(sums_file) as f:
            return dict(reversed(line.split()) for line in f)
    shutil.rmtree(DATA, ignore_errors=True)
    os.makedirs(os.path.join(DATA, "files"))
    sums, left, index = {}, total, 0
    while left:
        size = min(left, 1 << 30)
        name = f"pak{index}.bin"
        digest = hashlib.md5()
        with open(os.path.join(DATA, "files", name), "wb") as f:
            for at in range(0, size, PIECE):
                piece = os.urandom(min(PIECE, size - at))
                digest.update(piece)
                f.write(piece)
        sums[name] = digest.hexdigest()
        left -= size
        index += 1
    with open(sums_file, "w") as f:
        f.writelines(f"{md5} {name}\n" for name, md5 in sums.items())
    return sums


def file_md5(path):
    digest = hashlib.md5()
    with open(path, "rb") as f:
        while piece := f.read(PIECE):
            digest.update(piece)
    return digest.hexdigest()


def pack(names, out):
    """A package of the demo programs and the data files named (under
    data\\), linked into a client folder rather than copied."""
    client = out + ".client"
    shutil.rmtree(client, ignore_errors=True)
    os.makedirs(os.path.join(client, "data"))
    for name in demo_programs():
        shutil.copyfile(os.path.join(harness.DEMO_DIR, name), os.path.join(client, name))
    for name in names:
        os.link(os.path.join(DATA, "files", name), os.path.join(client, "data", name))
    subprocess.run([harness.MKPAYLOAD, "--level", "1", "-o", out, client], check=True, stdout=subprocess.DEVNULL,
                   timeout=3600)
    shutil.rmtree(client)


class LargePackage(InstallTestCase):
    @classmethod
    def setUpClass(cls):
        os.makedirs(WORK, exist_ok=True)
        cls.work = os.path.join(WORK, os.path.basename(os.path.normpath(harness.BUILD_DIR)))
        shutil.rmtree(cls.work, ignore_errors=True)
        os.makedirs(cls.work)
        programs = sum(os.path.getsize(os.path.join(harness.DEMO_DIR, n)) for n in demo_programs())
        log("making the client's data files")
        cls.sums = make_data(LIMIT - HEADROOM - programs)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def setUp(self):
        super().setUp()
        self.package = []  # the large clients are checked by their digests

    def installer_with(self, package, name):
        exe = self.make_installer(SILENT_CONFIG)
        target = os.path.join(self.work, name)
        shutil.move(exe, target)
        harness.attach_package(target, package)
        return target

    def run_measured(self, exe, expect_exit):
        """Runs a silent installer to its end, watching that it shows no
        window; returns its peak resident set in KiB (under Wine, the
        installer's peak working set)."""
        installer = self.start(exe)
        deadline = time.monotonic() + RUN_BOUND_S
        while True:
            pid, status, usage = os.wait4(installer.process.pid, os.WNOHANG)
            if pid:
                break
            self.assertLess(time.monotonic(), deadline, f"the installer did not end within {RUN_BOUND_S} s")
            state = harness.window_state(check=False)
            self.assertNotEqual(state and state[0], "visible")
            time.sleep(1)
        installer.process.returncode = os.waitstatus_to_exitcode(status)
        self.assertEqual(installer.process.returncode, expect_exit, installer.describe())
        return usage.ru_maxrss

    def assert_installed_byte_for_byte(self, names):
        for name in demo_programs():
            self.assertEqual(file_md5(os.path.join(self.install_dir, name)),
                             file_md5(os.path.join(harness.DEMO_DIR, name)), name)
        for name in names:
            with self.subTest(file=name):
                self.assertEqual(file_md5(os.path.join(self.install_dir, "data", name)), self.sums[name])
        with open(os.path.join(self.install_dir, "Install.log"), "rb") as f:
            logged = f.read().decode("ascii").split("\r\n")
        self.assertEqual(sorted(filter(None, logged)), sorted(demo_programs() + [f"data\\{n}" for n in names]))

    def test_the_largest_package_installs_byte_for_byte_with_a_flat_peak_working_set(self):
        base = self.run_measured(self.make_installer(SILENT_CONFIG), 0)
        log(f"demo package: peak working set {base / 1024:.1f} MiB")
        self.reset_files()
        self.reset_machine()

        names = sorted(self.sums)
        package = os.path.join(self.work, "largest.pkg")
        log("packing the largest package")
        pack(names, package)
        package_size = os.path.getsize(package)
        exe = self.installer_with(package, "largest.exe")
        os.remove(package)
        log(f"installer of {os.path.getsize(exe)} bytes with a package of {package_size}; installing")
        started = time.monotonic()
        peak = self.run_measured(exe, 0)
        log(f"installed in {time.monotonic() - started:.1f} s (wall, under load); peak working set "
            f"{peak / 1024:.1f} MiB against {base / 1024:.1f} MiB for the demo package")
        os.remove(exe)
        self.assertLessEqual(peak, base + PEAK_ALLOWANCE_KIB)
        self.assert_installed_byte_for_byte(names)

    def test_a_signed_large_installer_verifies_and_a_changed_byte_fails_both_checks(self):
        if "win64" not in harness.BUILD_DIR:
            self.skipTest("the signature does not depend on the build: checked with the x86_64 tree")
        names = sorted(self.sums)[:3]
        package = os.path.join(self.work, "signed.pkg")
        log("packing the package to sign")
        pack(names, package)
        package_size = os.path.getsize(package)
        exe = self.installer_with(package, "unsigned.exe")
        os.remove(package)

        cert, key = (os.path.join(self.work, "publisher" + ext) for ext in (".crt", ".key"))
        env = dict(os.environ, ZANDOR_SIGN_PASSWORD=SIGN_PASSWORD)
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-days", "2", "-subj",
                        "/CN=Zandor Large Publisher", "-addext", "extendedKeyUsage=codeSigning", "-keyout", key,
                        "-out", cert, "-passout", "env:ZANDOR_SIGN_PASSWORD"], check=True, capture_output=True,
                       env=env)
        unsigned_size = os.path.getsize(exe)
        log(f"signing an installer of {unsigned_size} bytes")
        # The build's own signing step.
        subprocess.run(["cmake", f"-DFILE={exe}", "-DOSSLSIGNCODE=osslsigncode", f"-DCERT={cert}", f"-DKEY={key}",
                        "-P", os.path.join(harness.SOURCE_DIR, "cmake", "sign_file.cmake")], check=True,
                       capture_output=True, env=env, timeout=3600)
        verify = ["osslsigncode", "verify", "-CAfile", cert, "-in", exe]
        good = subprocess.run(verify, capture_output=True, text=True, timeout=3600)
        self.assertEqual(good.returncode, 0, good.stdout + good.stderr)
        self.assertIn("Signature verification: ok", good.stdout)

        # One byte in the middle of the package, which ends where the
        # unsigned installer ended.
        at = unsigned_size - package_size // 2
        with open(exe, "r+b") as f:
            f.seek(at)
            byte = f.read(1)
            f.seek(at)
            f.write(bytes([byte[0] ^ 0x01]))
        bad = subprocess.run(verify, capture_output=True, text=True, timeout=3600)
        self.assertNotEqual(bad.returncode, 0, bad.stdout)
        self.run_measured(exe, 3)
        self.assertFalse(os.path.exists(os.path.join(self.install_dir, "zandor.exe")))
        self.server.settle()
        self.assertEqual([p for p, _ in self.server.events()], ["/soft/start"])
        os.remove(exe)


if __name__ == "__main__":
    harness.main()
