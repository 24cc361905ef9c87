#!/usr/bin/python3
"""Reference table for the matched biquad generator tests.

Designs every case of CASES a second time, from the written design steps and
independently of the C++ code, and measures each section's squared magnitude
with scipy.signal.freqz. Before a row is written the script checks that the
section meets the targets the designs promise (the gain at the centre, 1 or 0 at
0 Hz, the peak gain of the band-passes), so a slip in this transcription shows
here and not only as a disagreement with the C++ code.

Writes the plain text table MatchedBiquadReference.txt next to itself; the
C++ tests embed it. Run it again after changing CASES:
    /usr/bin/python3 Tests/Audio/Filters/matched_biquad_reference.py  (Debian python3-numpy, python3-scipy)
"""

import math
import os

import numpy as np
from scipy import signal

PI2 = 9.869604401089358  # pi squared
TWO_PI2 = 19.739208802178716
MINUS_HALF_PI2 = -4.93480220054468
PI4 = 97.40909103400243
INV_TWO_PI = 0.15915494309189535
TWO_PI = 6.283185307179586
HALF_PI = 1.5707963267948966
CLAMP_49 = float(np.float32(0.49))  # single-precision clamps, compared as doubles
CLAMP_48 = float(np.float32(0.48))
JUST_ABOVE_HALF = 0.5000000000000001
JUST_BELOW_HALF = 0.4999999999999999


def sqrt(x):
    # NaN for a negative argument instead of an exception, as in C.
    return math.sqrt(x) if x >= 0 else float("nan")


def guarded_gain(g):
    return 0.999 if abs(g - 1.0) < 0.001 else g


def single_point_common(R, h):
    Rc = min(R, CLAMP_49)
    w = TWO_PI * Rc
    W = w * w
    d = min(math.pow(0.5, h) * R, CLAMP_48)
    D = (TWO_PI * d) ** 2
    T = math.tan(w / 2) ** 2
    C = math.tan(W * INV_TWO_PI)
    U0 = 1 / (C * C) if C != 0 else float("inf")
    return W, D, T, C, U0


def type0(R, h, G):
    g = guarded_gain(G)
    W, D, T, C, _ = single_point_common(R, h)
    g2 = g * g
    P = (g - g2) * D * (W * W + PI4)
    K1 = W * (g2 - 1) * D * TWO_PI2
    K2 = (W * W + D * D) * (1 - g) * PI2
    X = (P + g * K1 + g2 * K2) / (P + K1 + K2)
    V = sqrt(X)
    E = g2 - 1
    U = 1 / (C * C * E)
    Cq = abs(C * C * U) * sqrt((g2 - X) * E)
    Av = T * (2 * (Cq - 1) - U * T * (1 - X))
    ae = sqrt(Av)
    Tq = T * Cq
    e = sqrt(X * Av + Tq * (2 * V * (1 - V) - U * (1 - X) * E * Tq))
    return [Tq + V + e, 2 * (Tq - V), Tq + V - e], [Tq + 1 + ae, 2 * (Tq - 1), Tq + 1 - ae]


def type3(R, h, G):
    W, D, T, C, U0 = single_point_common(R, h)
    P = MINUS_HALF_PI2 * (W * W + D * D)
    K1 = TWO_PI2 * W * D
    X = (P + JUST_ABOVE_HALF * K1) / (P + K1 - JUST_BELOW_HALF * (W * W + PI4) * D)
    O = sqrt(X)
    Cq = abs(C * C * U0) * sqrt(1 - X)
    S = T * (2 * (Cq - 1) + U0 * X * T)
    ap = sqrt(S)
    Tq = Cq * T
    a = [Tq + ap + 1, 2 * (Tq - 1), Tq + 1 - ap]
    B = sqrt(X * S + Tq * (-2 * O * O + U0 * X * Tq))
    return [(B + O) * G, -2 * O * G, (O - B) * G], a


def two_point_common(R, h):
    a = min(2 * R, 0.99)
    q = min(math.pow(0.5, h) * 2 * R, 0.98)
    if abs(a - 0.5) < 0.01:
        q = 0.99 * q
        a = 0.99 * a
    T = math.tan(a * HALF_PI) ** 2
    return a, q, T


def type1(R, h, G):
    g = guarded_gain(G)
    a, q, T = two_point_common(R, h)
    g2 = g * g
    a2 = a * a
    a4 = a2 * a2
    B2 = q * q
    B4 = B2 * B2
    k = (g2 - g) * B2
    L1 = (1 + a4) * k
    L2 = (4 * a4 + 0.25) * k
    M = 2 * a2 * B2 * (1 - g2)
    N = (g - 1) * (a4 + B4)
    Z = g * M + g2 * N
    H1 = (Z + L1) / (N + M + L1)
    H2 = (Z + L2) / (N + M + L2)
    Dh = H1 - g2
    p = sqrt((1 - g2) / Dh)
    r0 = 1 / (Dh * (H2 - g2))
    E = (1 - g2) * (H1 - H2) + Dh * T * T * (1 - H2)
    F1 = 2 * T * Dh * (g2 - 1)
    F2 = 2 * T * Dh * (H2 - g2) * p
    r = sqrt((E + F1 + F2) * r0)
    s = sqrt((g2 * E + H2 * F1 + F2 * sqrt(H1)) * r0)
    ps = p * sqrt(H1)
    return [ps + s + T, 2 * (T - ps), ps + T - s], [p + r + T, 2 * (T - p), p - r + T]


def type4(R, h, _G):
    a, q, T = two_point_common(R, h)
    J = a * a
    K = q * q
    c5 = (J * J + K * K) * JUST_ABOVE_HALF
    c4 = -2 * J * K
    c3 = c5 + JUST_ABOVE_HALF * c4
    Kh = JUST_BELOW_HALF * K
    O = c3 / (Kh * (J * J + 1) + c4 + c5)
    N = c3 / (c4 + c5 + Kh * (4 * J * J + 0.25))
    H = O - 1
    ar = 1 / (H * (N - 1))
    p = sqrt(-1 / H)
    Z = 2 * T * H
    Hp = -N * T * T * H - (O - N)
    g = sqrt(ar * (Z + Hp + Z * p * (N - 1)))
    a_ = [T + p + g, 2 * (T - p), T + p - g]
    I = sqrt(O) * p
    Hq = sqrt((Hp + N * Z) * ar)
    return [I + Hq, -2 * I, I - Hq], a_


def prescribed_nyquist(G0, Gp, GB, f0, df):
    w0 = TWO_PI * f0
    tw = math.tan(w0 / 2)
    dw = TWO_PI * df
    tb = math.tan(dw / 2)
    u = abs(Gp * Gp - GB * GB)
    F = u * (w0 * w0 - PI2) ** 2
    v = abs(GB * GB - G0 * G0)
    Hh = v * PI2 * dw * dw
    G1 = sqrt((G0 * G0 * F + Gp * Gp * Hh) / (F + Hh))
    Wg = abs(Gp * Gp - G1 * G1)
    Rg = abs(Gp * Gp - G0 * G0)
    W2 = tw * tw * sqrt(Wg / Rg)
    Fb = abs(GB * GB - G1 * G1)
    tb2 = tb * (W2 * sqrt(v / Fb) + 1)
    Cc = Fb * tb2 * tb2 - 2 * W2 * (abs(GB * GB - G0 * G1) - sqrt(v * Fb))
    Dd = 2 * W2 * (abs(Gp * Gp - G0 * G1) - sqrt(Wg * Rg))
    Bq = sqrt((Cc * Gp * Gp + GB * GB * Dd) / u)
    Aq = sqrt((Cc + Dd) / u)
    b = [G0 * W2 + G1 + Bq, -2 * (G1 - G0 * W2), G0 * W2 + G1 - Bq]
    a = [W2 + 1 + Aq, -2 * (1 - W2), W2 + 1 - Aq]
    return b, a, G1


def type2(R, h, G):
    g = guarded_gain(G)
    b, a, _ = prescribed_nyquist(1, g, sqrt(g), R, R * (np.exp2(h) - math.pow(0.5, h)))
    return b, a


def type5(R, h, _G):
    R5 = min(R, 0.5)
    df = min(R5 * np.exp2(h), 0.5) - math.pow(0.5, h) * R5
    b, a, _ = prescribed_nyquist(0, 1, 0.7071067811865476, R5, df)
    return b, a


DESIGNS = [type0, type1, type2, type3, type4, type5]


def design(kind, fs, f, G, bw):
    """Normalised [b0, b1, b2, a1, a2], or None where no stage is built."""
    if 2 * f > fs or not (2 * f <= fs):
        return None
    # At exactly half the rate tan(w0 / 2) of the prescribed-gain designs is
    # infinite and their pole lands on z = 1 (within rounding either side).
    if kind in (2, 5) and 2 * f == fs:
        return None
    with np.errstate(all="ignore"):
        try:
            b, a = DESIGNS[kind](f / fs, bw * 0.5, G)
        except (ZeroDivisionError, OverflowError, ValueError):
            return None
    coefs = [b[0] / a[0], b[1] / a[0], b[2] / a[0], a[1] / a[0], a[2] / a[0]]
    if not all(math.isfinite(c) for c in coefs):
        return None
    # A section whose poles are not strictly inside the unit circle cannot run.
    if np.max(np.abs(np.roots([1.0, coefs[3], coefs[4]]))) >= 1.0:
        return None
    return coefs


def squared_magnitudes(coefs, fs, f):
    """|H|^2 at 0 Hz, at f, at a quarter and at half the rate."""
    b = coefs[0:3]
    a = [1.0, coefs[3], coefs[4]]
    w = np.array([0.0, 2 * np.pi * f / fs, np.pi / 2, np.pi])
    _, h = signal.freqz(b, a, worN=w)
    return [float(x) for x in np.abs(h) ** 2]


def check_targets(kind, fs, f, G, bw, mags):
    """Fails loudly when a design misses what its type promises."""
    if f / fs >= 0.24 and kind in (1, 4):
        return  # the two-point designs scale their frequencies near fs/4
    if f / fs > 0.45:
        return  # clamped centre frequencies
    g = guarded_gain(G)
    centre = {0: g * g, 1: g * g, 2: g * g, 3: G * G, 4: 1.0, 5: 1.0}[kind]
    dc = 1.0 if kind <= 2 else 0.0
    assert abs(mags[1] - centre) <= 1e-9 * max(1.0, centre), (kind, fs, f, G, bw, mags)
    assert abs(mags[0] - dc) <= 1e-9, (kind, fs, f, G, bw, mags)


# (fs, f, G, bw): every type is designed for each.
CASES = [
    (48000.0, 1000.0, 2.0, 1.0),  # the worked example
    (48000.0, 5000.0, 0.3, 2.0),
    (48000.0, 1000.0, 1.0, 1.0),  # guarded gain
    (48000.0, 1000.0, 1.0005, 1.0),
    (48000.0, 12000.0, 2.0, 1.0),  # centre at a quarter of the rate
    (44100.0, 11025.0, 0.5, 1.5),
    (48000.0, 24000.0, 2.0, 1.0),  # centre at half the rate
    (44100.0, 20.0, 4.0, 0.5),
    (44100.0, 18000.0, 0.25, 2.0),
    (48000.0, 2000.0, 3.0, 4.0),
    (352800.0, 1000.0, 0.1, 0.1),
    (96000.0, 40000.0, 8.0, 3.0),
    (48000.0, 23500.0, 2.0, 0.02),  # lower band edge clamped
    (48000.0, 24000.0, 0.5, 0.05),
]


def main():
    rows = []
    for fs, f, G, bw in CASES:
        for kind in range(6):
            coefs = design(kind, fs, f, G, bw)
            if coefs is None:
                rows.append((kind, fs, f, G, bw, False, [0.0] * 5, [0.0] * 4))
                continue
            mags = squared_magnitudes(coefs, fs, f)
            check_targets(kind, fs, f, G, bw, mags)
            rows.append((kind, fs, f, G, bw, True, coefs, mags))
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "MatchedBiquadReference.txt")
    with open(out, "w") as stream:
        stream.write("# Reference designs of the matched biquad tests, written by matched_biquad_reference.py.\n")
        stream.write("# Do not edit by hand: run the script again and check the new table in.\n#\n")
        stream.write("# halden <type> <fs> <f> <gain> <bandwidth> <designed> <b0> <b1> <b2> <a1> <a2>\n")
        stream.write("#        <|H|^2 at 0 Hz> <at f> <at fs/4> <at fs/2>\n")
        for kind, fs, f, G, bw, designed, coefs, mags in rows:
            fields = [kind, fs, f, G, bw, int(designed)] + list(coefs) + list(mags)
            stream.write("halden " + " ".join(repr(float(v)) if isinstance(v, float) else str(v)
                                              for v in fields) + "\n")

if __name__ == "__main__":
    main()
