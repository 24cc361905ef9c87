#!/usr/bin/python3
"""Reference taps for the FIR low-pass generator tests.

Designs every case of CASES a second time, independently of the C++ code: the
Blackman-windowed sinc tap by tap with numpy's sin and cos (no recurrence), and
the power step as B direct self-convolutions (numpy.convolve) instead of a
squared spectrum. Writes the plain text table FIRLowPassReference.txt next to
itself; the C++ tests embed it. Run it again after changing CASES:
    /usr/bin/python3 Tests/Audio/Filters/fir_lowpass_reference.py  (Debian python3-numpy)
"""

import math
import os

import numpy as np

TWO_PI = 6.283185307179586


def windowed_sinc(fs, length, fc):
    omega = TWO_PI * fc / fs
    E = fs * fs * length / fc * 0.125
    f = math.floor(E)
    m = np.arange(-f, f + 1, dtype=float)
    taps = np.empty(2 * f + 1)
    centre = m == 0
    mm = m[~centre]
    window = 0.42 + 0.5 * np.cos(np.pi * mm / E) + 0.08 * np.cos(2 * np.pi * mm / E)
    taps[~centre] = window * np.sin(omega * mm) / (np.pi * mm)
    taps[centre] = omega / np.pi
    return taps, f


def rounded_power(P):
    return math.floor(P + 0.5) if P >= 0 else -math.floor(0.5 - P)


def design(fs, length, fc, P):
    """The stored taps and the latency the design adds."""
    taps, f = windowed_sinc(fs, length, fc)
    B = rounded_power(P)
    if B < 1:
        return taps, f
    raised = taps
    for _ in range(B):
        raised = np.convolve(raised, raised)
    stored = np.zeros(len(taps) << B)
    stored[: len(raised)] = raised
    return stored, f << B


STEEP = (44100.0, 0.00573696145124716553, 10788.0)
SOFT = (44100.0, 0.00068027210884353741, 12000.0)

# (fs, length, cut-off, power)
CASES = [
    STEEP + (1.0,),
    STEEP + (0.0,),
    SOFT + (1.0,),
    SOFT + (0.0,),
    SOFT + (1.5,),
    (48000.0, 0.00573696145124716553, 10788.0, 1.0),
    (96000.0, 0.0005, 5000.0, 3.0),
    (44100.0, 0.00001, 10000.0, 1.0),  # window narrower than one tap
]


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "FIRLowPassReference.txt")
    with open(out, "w") as stream:
        stream.write("# Reference designs of the FIR low-pass tests, written by fir_lowpass_reference.py.\n")
        stream.write("# Do not edit by hand: run the script again and check the new table in.\n#\n")
        stream.write("# firlp <fs> <length> <cut-off> <power> <latency> <tap count> <taps...>\n")
        for fs, length, fc, P in CASES:
            taps, latency = design(fs, length, fc, P)
            fields = [repr(fs), repr(length), repr(fc), repr(P), str(latency), str(len(taps))]
            fields += [repr(float(t)) for t in taps]
            stream.write("firlp " + " ".join(fields) + "\n")

if __name__ == "__main__":
    main()
