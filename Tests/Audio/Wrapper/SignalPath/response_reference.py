#!/usr/bin/python3
"""Reference magnitude response of a multi-band equalizer setting.

Designs every band's sections with the independent Python designs of the
filter generator tests (the cookbook biquads of Tests/Audio/Filters/make_reference.py
and the matched biquads of Tests/Audio/Filters/matched_biquad_reference.py), puts
them in series and evaluates the cascade with scipy, writing one row per
frequency to ResponseReference.txt beside this script:
    band <type> <freq> <gain dB> <bw>       (the setting, in band order)
    response <freq Hz> <|H|> <|H| in dB>
The C++ test runs the same setting through an instance and compares.

Run it again (Debian's python3 with python3-numpy and python3-scipy) only when
the setting or a design changes, and check the new table in:
    /usr/bin/python3 Tests/Audio/Wrapper/SignalPath/response_reference.py
"""

import math
import os
import sys

import numpy as np
from scipy import signal

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "Filters"))

import make_reference  # noqa: E402
import matched_biquad_reference  # noqa: E402

RATE = 44100.0

# (type, frequency Hz, gain dB, bandwidth octaves), as the equalizer's parameters hold them.
BANDS = [
    (8, 40.0, 0.0, 1.0),       # high-pass 12 dB/oct
    (4, 200.0, 6.0, 1.5),      # peaking
    (11, 1000.0, 0.0, 0.5),    # notch
    (14, 2500.0, -4.0, 0.3),   # peaking at 2500 Hz and its harmonics up to 10 kHz
    (4, 6000.0, -3.0, 2.0),    # peaking
    (9, 16000.0, 0.0, 1.9),    # low-pass 24 dB/oct
]

FREQUENCIES = [20, 31.5, 40, 63, 100, 150, 200, 300, 500, 700, 900, 1000, 1100, 1500, 2000, 2500,
               3000, 4000, 5000, 6000, 7500, 9000, 10000, 12000, 14000, 16000, 18000, 20000]

# Cookbook kinds of the types built from cookbook sections.
COOKBOOK = {7: 0, 8: 1, 11: 4}


def cookbook(kind, f, gain, bw):
    return make_reference.cookbook(kind, False, True, False, RATE, f, gain, bw)


def sections(band_type, f, gain_db, bw):
    gain = 10.0 ** (gain_db / 20.0)
    if band_type in COOKBOOK:
        return [cookbook(COOKBOOK[band_type], f, gain, bw)]
    if band_type == 9:
        return [cookbook(0, f, gain, bw)] * 2
    if band_type == 4:
        return [matched_biquad_reference.design(1, RATE, f, gain, bw)]
    if band_type == 14:
        return [matched_biquad_reference.design(1, RATE, k * f, gain, bw) for k in range(1, 5)]
    raise ValueError(band_type)


def main():
    sos = []
    for band in BANDS:
        for s in sections(*band):
            assert s is not None, band
            sos.append([s[0], s[1], s[2], 1.0, s[3], s[4]])
    w = 2.0 * np.pi * np.array(FREQUENCIES, dtype=float) / RATE
    _, h = signal.sosfreqz(np.array(sos), worN=w)
    rows = ["# Written by response_reference.py: the setting, then |H| at each frequency."]
    for t, f, g, bw in BANDS:
        rows.append("band %d %r %r %r" % (t, f, g, bw))
    for f, m in zip(FREQUENCIES, np.abs(h)):
        rows.append("response %r %r %r" % (float(f), float(m), 20.0 * math.log10(m)))
    with open(os.path.join(HERE, "ResponseReference.txt"), "w") as out:
        out.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
