"""The statistics of the benchmarks, in one place: medians, quantiles and the
best of a series of measurements. Imported by the benchmarks written in
Python; the shell ones call it as a program:
    python3 bench/stats.py median|best VALUE...
prints the median (or the best, the lowest) of the values."""

import sys


def median(values):
    """The middle value of the sorted values; for an even count, the mean of
    the two middle ones."""
    ordered = sorted(values)
    if not ordered:
        raise ValueError("the median of no values")
    n = len(ordered)
    return ordered[n // 2] if n % 2 else (ordered[n // 2 - 1] + ordered[n // 2]) / 2


def quantile(values, q):
    """The value below which a share q of the sorted values lies (nearest
    rank: rank round(q * n), at least the first, at most the last)."""
    ordered = sorted(values)
    if not ordered:
        raise ValueError("the quantile of no values")
    rank = min(max(int(q * len(ordered) + 0.5), 1), len(ordered))
    return ordered[rank - 1]


def best(values):
    """The lowest value: the run least disturbed by the rest of the machine."""
    return min(values)


def main(argv):
    if len(argv) < 3 or argv[1] not in ("median", "best"):
        sys.exit("usage: stats.py median|best VALUE...")
    values = [float(v) for v in argv[2:]]
    print(f"{(median if argv[1] == 'median' else best)(values):g}")


if __name__ == "__main__":
    main(sys.argv)
