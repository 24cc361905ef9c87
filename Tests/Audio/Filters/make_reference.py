#!/usr/bin/python3
"""Reference values for the filter generator tests.

Computes, with numpy and scipy and independently of the C++ code, the
coefficients of the cookbook biquads and the first-order sections, the
response of the two-section DC high-pass and the magnitude of every half-band
filter, and writes them as a plain text table (FilterReference.txt beside this
script). The C++ tests embed that table and compare the generators with it.

Run it again (Debian's python3 with python3-numpy and python3-scipy) only when
a design changes, and check the new table in:
    /usr/bin/python3 Tests/Audio/Filters/make_reference.py
"""

import math
import os

import numpy as np
from scipy import signal

TWO_PI = 6.283185307179586


def fmt(x):
    return repr(float(x))


# ---- cookbook biquads -------------------------------------------------------

def cookbook(kind, is_q, is_type2, is_inverted, fs, f, gain, p2):
    """Normalised (b0, b1, b2, a1, a2) of one cookbook section."""
    A = math.sqrt(gain)
    w0 = TWO_PI * f / fs
    c, s = math.cos(w0), math.sin(w0)
    if is_q:
        alpha = s / (2 * p2)
        beta = s * math.sqrt(A) / p2
    else:
        h = p2 * 0.5
        ln2 = math.log(2.0)
        if is_type2:
            alpha = s * math.sinh(ln2 * h)
        else:
            alpha = s * math.sinh(ln2 * h * w0 / s)
        beta = 2 * math.sqrt(A) * alpha
    if kind == 0:
        b = [(1 - c) / 2, 1 - c, (1 - c) / 2]
        a = [1 + alpha, -2 * c, 1 - alpha]
    elif kind == 1:
        b = [(1 + c) / 2, -(1 + c), (1 + c) / 2]
        a = [1 + alpha, -2 * c, 1 - alpha]
    elif kind == 2:
        b = [alpha, 0.0, -alpha]
        a = [1 + alpha, -2 * c, 1 - alpha]
    elif kind == 3:
        b = [s / 2, 0.0, -s / 2]
        a = [1 + alpha, -2 * c, 1 - alpha]
    elif kind == 4:
        b = [1.0, -2 * c, 1.0]
        a = [1 + alpha, -2 * c, 1 - alpha]
    elif kind == 5:
        b = [1 - alpha, -2 * c, 1 + alpha]
        a = [1 + alpha, -2 * c, 1 - alpha]
    elif kind == 6:
        b = [1 + alpha * A, -2 * c, 1 - alpha * A]
        a = [1 + alpha / A, -2 * c, 1 - alpha / A]
    elif kind == 7:
        b = [A * ((A + 1) - (A - 1) * c + beta), 2 * A * ((A - 1) - (A + 1) * c),
             A * ((A + 1) - (A - 1) * c - beta)]
        a = [(A + 1) + (A - 1) * c + beta, -2 * ((A - 1) + (A + 1) * c), (A + 1) + (A - 1) * c - beta]
    elif kind == 8:
        b = [A * ((A + 1) + (A - 1) * c + beta), -2 * A * ((A - 1) + (A + 1) * c),
             A * ((A + 1) + (A - 1) * c - beta)]
        a = [(A + 1) - (A - 1) * c + beta, 2 * ((A - 1) - (A + 1) * c), (A + 1) - (A - 1) * c - beta]
    else:
        r = p2
        b = [r * r, -2 * r * c, c * c + s * s]
        a = [1.0, -2 * r * c, r * r]
    if is_inverted and kind in (0, 1):
        b = [-x for x in b]
    return [b[0] / a[0], b[1] / a[0], b[2] / a[0], a[1] / a[0], a[2] / a[0]]


def check_cookbook(kind, fs, f, gain, coefficients):
    """Sanity checks of the textbook responses with scipy's freqz."""
    if not 0 < f < fs / 2:
        return
    b = coefficients[:3]
    a = [1.0] + coefficients[3:]
    _, h = signal.freqz(b, a, worN=[f, 0.0], fs=fs)
    mag = np.abs(h)
    if kind == 4:
        assert mag[0] < 1e-9, mag  # the notch
    if kind in (5, 9):
        assert abs(mag[0] - 1) < 1e-9 and abs(mag[1] - 1) < 1e-9, (kind, f, mag)  # allpass
    if kind == 6:
        assert abs(mag[0] - gain) < 1e-9 * gain  # peak gain at the centre
    if kind == 7:
        assert abs(mag[1] - gain) < 1e-9 * gain  # low shelf: gain at DC


def cookbook_cases():
    cases = []
    # The shared tree's form (is-type2), every type.
    for kind in range(10):
        cases.append((kind, 0, 1, 0, 48000.0, 1000.0, 2.0, 0.5 if kind == 9 else 1.0))
        cases.append((kind, 0, 1, 0, 44100.0, 20000.0, 0.25, 0.9 if kind == 9 else 2.0))
        cases.append((kind, 0, 1, 0, 96000.0, 20.0, 10.0, 0.99 if kind == 9 else 0.1))
    # Bandwidth with the frequency-warping factor.
    for kind in range(9):
        cases.append((kind, 0, 0, 0, 48000.0, 1000.0, 0.5, 1.0))
        cases.append((kind, 0, 0, 0, 192000.0, 15000.0, 3.0, 0.33))
    # Quality factor.
    for kind in range(9):
        cases.append((kind, 1, 0, 0, 44100.0, 5000.0, 4.0, 0.7071))
        cases.append((kind, 1, 1, 0, 48000.0, 100.0, 0.1, 8.0))
    # Polarity inversion (low- and high-pass only; others ignore it).
    for kind in (0, 1, 2, 6):
        cases.append((kind, 0, 1, 1, 48000.0, 1000.0, 2.0, 1.0))
    # Exactly half the sample rate.
    for kind in (0, 1, 4, 7):
        cases.append((kind, 0, 1, 0, 48000.0, 24000.0, 2.0, 1.0))
    # The harmonic notch series at 3 kHz (the seven below half of 44.1 kHz).
    for k in range(1, 8):
        cases.append((4, 0, 1, 0, 44100.0, 3000.0 * k, 1.0, 1.0))
    return cases


# ---- first-order sections ---------------------------------------------------

def first_order(kind, fs, f):
    c = math.cos(TWO_PI * f / fs)
    b = 2 - c
    F = 1 - b + math.sqrt(b * b - 1)
    if kind == 0:
        return [F, 0.0, F - 1]
    return [1 - F, F - 1, F - 1]


def first_order_cases():
    cases = []
    for kind in (0, 1):
        for fs, f in ((48000.0, 1000.0), (44100.0, 18.0), (48000.0, 30000.0), (48000.0, 0.0),
                      (44100.0, 18.0 * 0.6435815012), (96000.0, 12345.0), (48000.0, 24000.0)):
            cases.append((kind, fs, f))
    return cases


def check_first_order(kind, fs, f, coefficients):
    if kind == 0 and 0 < f < fs / 2:
        _, h = signal.freqz(coefficients[:2], [1.0, coefficients[2]], worN=[f], fs=fs)
        assert abs(abs(h[0]) - math.sqrt(0.5)) < 1e-10  # half power at f


def hp1b_db(fs, f):
    """Two first-order high-passes at 0.6435815012 f, in dB at f."""
    coefficients = first_order(1, fs, f * 0.6435815012)
    _, h = signal.freqz(coefficients[:2], [1.0, coefficients[2]], worN=[f], fs=fs)
    return 20 * math.log10(abs(h[0]) ** 2)


# ---- half-band filters ------------------------------------------------------

# Attribute texts of the shared tree's sets, as stored.
HALF_BAND = {
    "hbf212t20": ("0.009671236272564429,0.082947356972484801,0.210366155920985650,0.364041004654972740,"
                  "0.519643573857522910,0.663202022419399520,0.791622976783688200,0.910330668655478850",
                  "0.037984028660154184,0.141586217109648530,0.285641118181376830,0.442747446534294100,"
                  "0.593353291960788230,0.729134762155008610,0.851584164747336450,0.969559720402660590"),
    "hbf186t20": ("0.012500522167405909,0.105747433722917600,0.261796878516555860,0.440053513749852690,"
                  "0.610578536468152080,0.761838034206636870,0.898198515064526860",
                  "0.048836243587834394,0.178515367048370090,0.350431758889910900,0.527433427130388320,"
                  "0.688657059416373780,0.831119517689171810,0.965418189413303370"),
    "hbf159t20": ("0.016774666777235565,0.139021488197177990,0.332501111739473050,0.537661053144879890,"
                  "0.721418402421580060,0.882185840207816210",
                  "0.065013192744459603,0.230941299908409170,0.436494234842035420,0.632960955139934890,"
                  "0.803780867911122350,0.959968740480067970"),
    "hbf133t20": ("0.023668314198834743,0.189894762271801710,0.431573180621185550,0.663202022419399520,"
                  "0.860015542499582230",
                  "0.090565559049933811,0.307857572374903960,0.551678240250793480,0.765214686377980620,"
                  "0.952472837866753300"),
    "hbf106t20": ("0.035832788431062100,0.272040143396457710,0.572057197235700250,0.827124761997323770",
                  "0.134090141943066930,0.424324871271868350,0.706292142138639220,0.941503094173755220"),
    "hbf80t20": ("0.060297390957124358,0.412590720361056260,0.772715653742923840",
                 "0.215971444560929480,0.604358626465836160,0.923886138653290720"),
    "hbf53t20": ("0.120732117516754470,0.663202022419399520",
                 "0.390362187234500670,0.890786832653498230"),
    "hbf225t4": ("0.011895121747543543,0.107298815124090190,0.302691477841015800,0.624310405189227980",
                 "0.047600688803108131,0.191701916664550910,0.444308384398486580,0.856804935666758530"),
    "hbf171t4": ("0.020342469726993929,0.184299628014595620,0.535754127708285230",
                 "0.081470965110413199,0.332445500134007090,0.816782360082087490"),
    "hbf116t4": ("0.042454709865267684,0.393319893190328010",
                 "0.170739850497499070,0.745713588720222980"),
    "hbf62t4": ("0.138024994073021350", "0.584683257487323190"),
}

# Stated stop-band attenuation in dB (the converter texts) and band edges in
# eighths of a thousandth of the rate: steep sets pass to 0.225 and stop from
# 0.275, soft sets pass to 0.125 and stop from 0.375.
STATED = {"hbf212t20": 212, "hbf186t20": 186, "hbf159t20": 159, "hbf133t20": 133, "hbf106t20": 106,
          "hbf80t20": 80, "hbf53t20": 53, "hbf225t4": 225, "hbf171t4": 171, "hbf116t4": 116, "hbf62t4": 62}
GRID = 8000  # dense grid: x = k / GRID of the sample rate, k = 0 ... GRID / 2


def edges(name):
    return (1800, 2200) if name.endswith("t20") else (1000, 3000)


def decimal_value(text):
    """A list piece as the generators read it: integer part plus fraction digits / 10^count."""
    negative = text.startswith("-")
    whole, _, fraction = text.lstrip("-").partition(".")
    value = int(whole) + (int(fraction) / 10 ** len(fraction) if fraction else 0)
    return -value if negative else value


def half_band_response(a_list, b_list, x):
    """|0.5 (A(z) + z^-1 B(z))| at frequencies x (fractions of the rate), per section in complex arithmetic."""
    z1 = np.exp(-2j * np.pi * np.asarray(x, dtype=float))
    z2 = z1 * z1

    def chain(coefficients):
        h = np.ones_like(z1)
        for c in coefficients:
            h = h * (c + z2) / (1 + c * z2)
        return h

    return np.abs(0.5 * (chain(a_list) + z1 * chain(b_list)))


def check_half_band_polynomial(a_list, b_list, x, mags):
    """The same response from the product polynomials in z^-1 with scipy (passband only, where they agree well)."""
    def chain(coefficients):
        num, den = np.array([1.0]), np.array([1.0])
        for c in coefficients:
            num = np.convolve(num, [c, 0.0, 1.0])
            den = np.convolve(den, [1.0, 0.0, c])
        return num, den

    na, da = chain(a_list)
    nb, db_ = chain(b_list)
    # 0.5 (Na / Da + z^-1 Nb / Db) = 0.5 (Na Db + z^-1 Nb Da) / (Da Db)
    direct = np.convolve(na, db_)
    delayed = np.concatenate([[0.0], np.convolve(nb, da)])
    num = 0.5 * (np.concatenate([direct, [0.0]]) + delayed)
    den = np.convolve(da, db_)
    _, h = signal.freqz(num, den, worN=np.asarray(x, dtype=float), fs=1.0)
    assert np.max(np.abs(np.abs(h) - mags)) < 1e-9, np.max(np.abs(np.abs(h) - mags))


def db(m):
    return 20 * math.log10(m)


def main():
    out = ["# Reference values of the filter generator tests, written by make_reference.py.",
           "# Do not edit by hand: run the script again and check the new table in.",
           "#",
           "# rbj <type> <is-q> <is-type2> <is-inverted> <fs> <f> <gain> <p2> <b0> <b1> <b2> <a1> <a2>",
           "# lphp1 <type> <fs> <f> <b0> <b1> <a1>",
           "# hp1b <fs> <f> <dB at f>",
           "# hbf <name> <k> <|H| at k / 8000 of the rate>",
           "# hbfsum <name> <stated dB> <largest |dB| in the passband> <dB at 1/4> <largest dB in the stop band>"]
    for kind, is_q, is_type2, is_inverted, fs, f, gain, p2 in cookbook_cases():
        coefficients = cookbook(kind, is_q, is_type2, is_inverted, fs, f, gain, p2)
        check_cookbook(kind, fs, f, gain, coefficients)
        out.append(" ".join(["rbj", str(kind), str(is_q), str(is_type2), str(is_inverted), fmt(fs), fmt(f),
                             fmt(gain), fmt(p2)] + [fmt(v) for v in coefficients]))
    for kind, fs, f in first_order_cases():
        coefficients = first_order(kind, fs, f)
        check_first_order(kind, fs, f, coefficients)
        out.append(" ".join(["lphp1", str(kind), fmt(fs), fmt(f)] + [fmt(v) for v in coefficients]))
    for fs, f in ((44100.0, 18.0), (48000.0, 18.0), (44100.0, 100.0)):
        out.append(" ".join(["hp1b", fmt(fs), fmt(f), fmt(hp1b_db(fs, f))]))
    for name, (a_text, b_text) in HALF_BAND.items():
        a_list = [decimal_value(t) for t in a_text.split(",")]
        b_list = [decimal_value(t) for t in b_text.split(",")]
        ks = np.arange(GRID // 2 + 1)
        mags = half_band_response(a_list, b_list, ks / GRID)
        pass_end, stop_start = edges(name)
        check_half_band_polynomial(a_list, b_list, ks[: pass_end + 1] / GRID, mags[: pass_end + 1])
        pass_db = max(abs(db(m)) for m in mags[: pass_end + 1])
        quarter_db = db(mags[GRID // 4])
        stop_db = max(db(m) for m in mags[stop_start:])
        assert stop_db <= -STATED[name], (name, stop_db)
        assert abs(quarter_db + 10 * math.log10(2)) < 1e-9, (name, quarter_db)
        out.append(" ".join(["hbfsum", name, str(STATED[name]), fmt(pass_db), fmt(quarter_db), fmt(stop_db)]))
        for k in range(0, GRID // 2 + 1, 100):
            out.append(" ".join(["hbf", name, str(k), fmt(mags[k])]))
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "FilterReference.txt")
    with open(path, "w") as table:
        table.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
