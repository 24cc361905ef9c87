#!/usr/bin/python3
"""Reference impulse responses of the IIR filter module tests.

For every case of CASES (an index of the equalizer's filter array, a sample
rate and the band's frequency, gain and bandwidth) the script designs the
band's sections with the independent transcription of the matched designs in
Tests/Audio/Filters/matched_biquad_reference.py (the harmonic series: one section
per harmonic below half the rate), runs a unit impulse through them with
scipy.signal.sosfilt and checks the response against the cascade's transfer
function evaluated with scipy.signal.sosfreqz, so that the table is the
designed transfer function and not only a filter run.

Writes the plain text table IIRReference.txt next to itself; the C++ tests
embed it. Run it again after changing CASES:
    /usr/bin/python3 Tests/Audio/Modules/IIR/iir_reference.py  (Debian python3-numpy, python3-scipy)
"""

import os
import sys

import numpy as np
from scipy import signal

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "Filters"))
from matched_biquad_reference import design  # noqa: E402

LENGTH = 600

# index of the equalizer's array -> (matched design type, harmonics)
BANDS = {1: (1, 1), 14: (1, 4), 15: (1, 8), 16: (3, 1)}

CASES = [
    (1, 44100.0, 1000.0, 2.0, 1.0),
    (1, 48000.0, 60.0, 0.25, 0.3),
    (16, 48000.0, 500.0, 4.0, 2.0),
    (14, 44100.0, 3000.0, 0.5, 0.7),
    (14, 44100.0, 7000.0, 2.0, 1.0),  # the fourth harmonic lies above half the rate
    (15, 44100.0, 2500.0, 2.0, 0.5),
]


def sections(index, fs, f, G, bw):
    kind, harmonics = BANDS[index]
    sos = []
    for k in range(1, harmonics + 1):
        coefs = design(kind, fs, f * k, G, bw)
        if coefs is not None:
            b0, b1, b2, a1, a2 = coefs
            sos.append([b0, b1, b2, 1.0, a1, a2])
    return np.array(sos)


def impulse_response(sos):
    x = np.zeros(LENGTH)
    x[0] = 1.0
    return signal.sosfilt(sos, x)


def check(sos, h):
    # The response's spectrum (long enough that the tail has died away) is
    # the cascade's transfer function.
    x = np.zeros(1 << 16)
    x[0] = 1.0
    long = signal.sosfilt(sos, x)
    assert np.max(np.abs(long[:LENGTH] - h)) == 0.0
    w, H = signal.sosfreqz(sos, worN=512, whole=False)
    spectrum = np.fft.rfft(long)[::64][:512]
    assert np.max(np.abs(spectrum - H)) < 1e-9 * max(1.0, np.max(np.abs(H))), np.max(np.abs(spectrum - H))


def main():
    out = os.path.join(HERE, "IIRReference.txt")
    with open(out, "w") as stream:
        stream.write("# Impulse responses of the IIR filter module tests, written by iir_reference.py.\n")
        stream.write("# Do not edit by hand: run the script again and check the new table in.\n#\n")
        stream.write("# iir <index> <fs> <f> <gain> <bandwidth> <stages> <count> <h[0]> ... <h[count - 1]>\n")
        for index, fs, f, G, bw in CASES:
            sos = sections(index, fs, f, G, bw)
            h = impulse_response(sos)
            check(sos, h)
            fields = [str(index), repr(fs), repr(f), repr(G), repr(bw), str(len(sos)), str(LENGTH)]
            fields += [repr(float(v)) for v in h]
            stream.write("iir " + " ".join(fields) + "\n")


if __name__ == "__main__":
    main()
