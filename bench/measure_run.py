#!/usr/bin/env python3
"""Runs one program and prints "WALL_US CPU_S PEAK_KIB" on stdout: its wall
time in microseconds, the processor time (user and system) of its process and
the children it waited for in seconds, and the peak resident set of that
process tree in KiB (under Wine the program's peak working set: `wine` execs
into the program's own process). Exits with the program's exit code; its
output goes to /dev/null. Usage: measure_run.py TIMEOUT_S PROGRAM [ARGS...]
"""
import os
import signal
import subprocess
import sys
import time


def main():
    timeout = float(sys.argv[1])
    start = time.monotonic_ns()
    child = subprocess.Popen(sys.argv[2:], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + timeout
    while True:
        pid, status, usage = os.wait4(child.pid, os.WNOHANG)
        if pid:
            break
        if time.monotonic() > deadline:
            child.send_signal(signal.SIGKILL)
            pid, status, usage = os.wait4(child.pid, 0)
            break
        time.sleep(0.002)
    wall_us = (time.monotonic_ns() - start) // 1000
    print(wall_us, round(usage.ru_utime + usage.ru_stime, 4), usage.ru_maxrss)
    sys.exit(os.waitstatus_to_exitcode(status) if os.WIFEXITED(status) else 124)


main()
