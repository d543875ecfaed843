"""A publisher's signed build: a throwaway self-signed certificate made here,
an installer tree configured with it, the signature checked with osslsigncode
against that certificate, and the signed installer run under Wine. The tree
lives in this build folder (publish-test/) and is reused by later runs."""

import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
from harness import PRODUCT_KEY, reg_query, wait_until  # noqa: E402
from test_install import DEMO_PACKAGE, InstallTestCase  # noqa: E402

WORK = os.path.join(harness.BUILD_DIR, "publish-test")
TREE = os.path.join(WORK, "tree")
SIGNED = os.path.join(TREE, "zandor_setup.exe")
CONFIG = os.path.join(WORK, "setup_config.ini")
# No areaid: a copy named for a channel takes the channel from its name.
CHANNEL_CONFIG = b"[config]\r\nsetupmode=2\r\n"
PASSWORD = "zandor-test-key-8c1f0e"


def run(*args, env=None, check=True):
    result = subprocess.run(args, capture_output=True, text=True, env=env, timeout=900)
    if check and result.returncode != 0:
        raise AssertionError(f"{' '.join(args)} exited {result.returncode}:\n{result.stdout}\n{result.stderr}")
    return result


def make_certificate(name, subject):
    """A self-signed code-signing certificate with an encrypted key, and
    the same as a PKCS#12 file: (certificate, key, PKCS#12 file)."""
    cert, key, pkcs12 = (os.path.join(WORK, name + ext) for ext in (".crt", ".key", ".p12"))
    env = dict(os.environ, ZANDOR_TEST_KEY_PASSWORD=PASSWORD)
    password = "env:ZANDOR_TEST_KEY_PASSWORD"
    run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-days", "2", "-subj", subject, "-addext",
        "extendedKeyUsage=codeSigning", "-keyout", key, "-out", cert, "-passout", password, env=env)
    run("openssl", "pkcs12", "-export", "-in", cert, "-inkey", key, "-passin", password, "-passout", password,
        "-out", pkcs12, env=env)
    return cert, key, pkcs12


def configure(check=True, **settings):
    # Every setting a test changes is given each time: the tree is reused.
    settings = dict({"ZANDOR_PAYLOAD": DEMO_PACKAGE, "ZANDOR_SETUP_CONFIG": CONFIG, "ZANDOR_VERSION": "1.0.0.5",
                     "ZANDOR_REPORT_HOST": "127.0.0.1", "ZANDOR_SIGN_TIMESTAMP_URL": ""}, **settings)
    args = ["cmake", "-S", harness.SOURCE_DIR, "-B", TREE, "-G", "Ninja",
            "-DCMAKE_TOOLCHAIN_FILE=" + os.environ["ZANDOR_TOOLCHAIN_FILE"], "-DCMAKE_BUILD_TYPE=Release",
            "-DCMAKE_COMPILE_WARNING_AS_ERROR=ON",
            # The packer of this build tree appends the package there too.
            "-DZANDOR_HOST_MKPAYLOAD_PROGRAM=" + harness.MKPAYLOAD]
    args += [f"-D{name}={value}" for name, value in settings.items()]
    return run(*args, check=check)


def build(env=None, check=True):
    return run("cmake", "--build", TREE, "--target", "zandor_setup", "-j2", env=env, check=check)


def said(result):
    return " ".join((result.stdout + result.stderr).split())


def verify(exe, cert):
    return run("osslsigncode", "verify", "-CAfile", cert, "-in", exe, check=False)


class SignedInstaller(InstallTestCase):
    @classmethod
    def setUpClass(cls):
        os.makedirs(WORK, exist_ok=True)
        with open(os.path.join(WORK, "password.txt"), "w") as f:
            f.write(PASSWORD + "\n")
        cls.cert, cls.key, cls.pkcs12 = make_certificate("publisher", "/CN=Zandor Test Publisher")
        cls.other_cert = make_certificate("stranger", "/CN=Someone Else")[0]

    def setUp(self):
        super().setUp()
        with open(CONFIG, "wb") as f:
            f.write(CHANNEL_CONFIG)

    def assert_signed_by_the_publisher(self, exe):
        result = verify(exe, self.cert)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("Signature verification: ok", result.stdout)
        self.assertIn("Zandor Test Publisher", result.stdout)
        stranger = verify(exe, self.other_cert)
        self.assertNotEqual(stranger.returncode, 0, "another certificate must not vouch for it")

    def test_a_pkcs12_signed_channel_copy_verifies_and_installs_silently(self):
        configure(ZANDOR_SIGN_PKCS12=self.pkcs12, ZANDOR_SIGN_CERT="", ZANDOR_SIGN_KEY="",
                  ZANDOR_SIGN_PASSWORD_FILE=os.path.join(WORK, "password.txt"))
        if os.path.exists(SIGNED):
            os.remove(SIGNED)  # linked, and so told, again
        said = " ".join(build().stdout.split())
        self.assertRegex(said, rf"zandor_setup\.exe: \d+ bytes \([\d.]+ MiB\): the program \d+ and the package "
                               rf"{os.path.getsize(DEMO_PACKAGE)}")
        self.assert_signed_by_the_publisher(SIGNED)

        channel_copy = self.make_installer(config=harness.SHIPPED_CONFIG, name="setup_161.exe")
        shutil.copyfile(SIGNED, channel_copy)
        self.assert_signed_by_the_publisher(channel_copy)

        # The signature covers the package after the image: one changed byte
        # of it fails the signature and the installer's own digest check.
        with open(SIGNED, "rb") as f:
            signed = bytearray(f.read())
        with open(DEMO_PACKAGE, "rb") as f:
            at = signed.find(f.read())
        self.assertGreater(at, 0, "the package lies whole in the signed installer")
        signed[at + 1000] ^= 0x01
        changed = os.path.join(self.sandbox, "changed.exe")
        with open(changed, "wb") as f:
            f.write(signed)
        self.assertNotEqual(verify(changed, self.cert).returncode, 0)
        self.run_installer(exe=changed, expect_exit=3)
        self.assertFalse(os.path.exists(os.path.join(self.install_dir, "zandor.exe")))

        self.run_installer(exe=channel_copy)
        self.assert_package_installed(self.install_dir)
        self.assertEqual(reg_query(PRODUCT_KEY, "version"), "1.0.0.5")
        install = wait_until(lambda: [e for e in self.server.events() if e[0] == "/soft/install"],
                             what="the install report")
        self.assertEqual(dict(install[0][1])["pid"], "161")
        self.assertEqual([s["program"] for s in wait_until(self.demo_starts, what="the client's start")],
                         ["zandor.exe"])

    def test_a_key_password_from_the_environment_signs_and_stays_out_of_the_build_files(self):
        configure(ZANDOR_SIGN_PKCS12="", ZANDOR_SIGN_CERT=self.cert, ZANDOR_SIGN_KEY=self.key,
                  ZANDOR_SIGN_PASSWORD_FILE="")
        result = build(env=dict(os.environ, ZANDOR_SIGN_PASSWORD=PASSWORD, NINJA_STATUS="", VERBOSE="1"))
        self.assert_signed_by_the_publisher(SIGNED)
        self.assertNotIn(PASSWORD, result.stdout + result.stderr)
        for name in ("build.ninja", "CMakeCache.txt", ".ninja_log"):
            with open(os.path.join(TREE, name), encoding="utf-8", errors="replace") as f:
                self.assertNotIn(PASSWORD, f.read(), name)

        # With a wrong password the key cannot be read: the build fails and
        # leaves no unsigned installer behind for a later build to take.
        os.utime(self.key)
        failed = build(env=dict(os.environ, ZANDOR_SIGN_PASSWORD="not-the-password"), check=False)
        self.assertNotEqual(failed.returncode, 0)
        self.assertFalse(os.path.exists(SIGNED))

    def test_a_settings_text_grown_after_configuring_fails_the_build(self):
        configure(ZANDOR_SIGN_PKCS12="", ZANDOR_SIGN_CERT="", ZANDOR_SIGN_KEY="", ZANDOR_SIGN_PASSWORD_FILE="")
        build()
        for size, fails in ((1023, False), (1024, True)):
            with self.subTest(size=size):
                with open(CONFIG, "wb") as f:
                    f.write(CHANNEL_CONFIG + b";" * (size - len(CHANNEL_CONFIG)))
                result = build(check=False)
                self.assertEqual(result.returncode != 0, fails, result.stdout)
                if fails:
                    said = " ".join((result.stdout + result.stderr).split())
                    self.assertIn("has 1024 bytes; the installer reads at most 1023", said)


    def test_what_would_break_on_a_players_machine_fails_the_build_and_leaves_no_installer(self):
        configure(ZANDOR_SIGN_PKCS12=self.pkcs12, ZANDOR_SIGN_CERT="", ZANDOR_SIGN_KEY="",
                  ZANDOR_SIGN_PASSWORD_FILE=os.path.join(WORK, "password.txt"))
        build()
        with open(DEMO_PACKAGE, "rb") as f:
            package = f.read()
        cut = os.path.join(WORK, "cut.bin")
        with open(cut, "wb") as f:
            f.write(package[:len(package) // 2])
        # A damaged package: refused with what mkpayload --check says, before
        # anything is signed.
        configure(ZANDOR_PAYLOAD=cut)
        result = build(check=False)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("nothing was attached", said(result))
        self.assertIn("cut.bin", said(result))
        self.assertFalse(os.path.exists(SIGNED))

        # The demo client is 1.0.0.5: an installer of 1.0.0.6 would install it
        # again on every run. The build names both versions.
        configure(ZANDOR_VERSION="1.0.0.6")
        result = build(check=False)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("zandor.exe has the file version 1.0.0.5, older than the installer's 1.0.0.6", said(result))
        self.assertFalse(os.path.exists(SIGNED))
        # Allowed for tests, by a cache option.
        configure(ZANDOR_VERSION="1.0.0.6", ZANDOR_ALLOW_OLDER_CLIENT="ON")
        build()
        self.assert_signed_by_the_publisher(SIGNED)
        configure(ZANDOR_ALLOW_OLDER_CLIENT="OFF")

        # A settings text saved with a byte order mark fails the configure,
        # saying how to save it; so does one that is not the installer's.
        for text, words in ((b"\xef\xbb\xbf" + CHANNEL_CONFIG, "starts with a UTF-8 byte order mark"),
                            (b"setupmode=2\r\n[config]\r\n", "sets setupmode before any section"),
                            (b"[config]\r\nsetupmode=silent\r\n", "it must be exactly 1")):
            with self.subTest(text=text):
                with open(CONFIG, "wb") as f:
                    f.write(text)
                result = configure(check=False)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(words, said(result))
        with open(CONFIG, "wb") as f:
            f.write(CHANNEL_CONFIG)
        configure()

    def test_two_signed_builds_with_one_source_date_epoch_are_the_same_bytes(self):
        # An RSA key and no timestamp server: the signature's time is
        # SOURCE_DATE_EPOCH, so a second build, on a later clock, gives the
        # same file.
        result = configure(ZANDOR_SIGN_PKCS12=self.pkcs12, ZANDOR_SIGN_CERT="", ZANDOR_SIGN_KEY="",
                           ZANDOR_SIGN_PASSWORD_FILE=os.path.join(WORK, "password.txt"))
        self.assertIn("ZANDOR_REPORT_HOST is the default", said(result), "a signing build warns of the report host")
        env = dict(os.environ, SOURCE_DATE_EPOCH="1767225600")  # 2026-01-01 00:00:00 UTC
        builds = []
        for _ in range(2):
            if os.path.exists(SIGNED):
                os.remove(SIGNED)
            build(env=env)
            with open(SIGNED, "rb") as f:
                builds.append(f.read())
            time.sleep(1.1)  # the clock's second moves on between the two
        self.assertEqual(builds[0], builds[1])
        self.assert_signed_by_the_publisher(SIGNED)
        self.assertIn("Signing time: Jan  1 00:00:00 2026 GMT", verify(SIGNED, self.cert).stdout)
        result = configure(ZANDOR_REPORT_HOST="stats.example.com")
        self.assertNotIn("ZANDOR_REPORT_HOST is the default", said(result))


if __name__ == "__main__":
    harness.main()
