#!/usr/bin/python3
"""Sample-by-sample model of the dynamics envelope, written from its description
alone, that produces EnvelopeReferenceTable.h: the scenarios (settings, input
levels, clears) and the factor the envelope must output for every sample.

Run it from this folder after changing a scenario; the table is checked in.
"""

import math

SILENCE = 1e-10


def coef(seconds, rate):
    w = 2.0 * math.pi / (seconds * rate)
    c = 2.0 - math.cos(w)
    return 1.0 + math.sqrt(c * c - 1.0) - c


class Envelope:
    def __init__(self, settings, rate):
        self.set(settings, rate)
        self.clear()

    def set(self, settings, rate):
        self.invert, attack, release, self.dyn, env_attack, env_release = settings
        self.k_attack = coef(attack, rate)
        self.k_release = coef(release, rate)
        self.k_env_attack = coef(env_attack, rate)
        self.k_env_release = coef(env_release, rate)

    def clear(self):
        self.mean_a = self.mean_b = self.peak_a = self.peak_b = 0.01
        self.similarity = self.gain = 1.0

    def step(self, x_a, x_b):
        a, b = x_a * x_a, x_b * x_b
        self.mean_a = self.mean_a + self.k_release * (a - self.mean_a)
        k = self.k_attack if a > self.peak_a else self.k_release
        self.peak_a = self.peak_a + k * (a - self.peak_a)
        self.mean_b = self.mean_b + self.k_release * (b - self.mean_b)
        k = self.k_attack if b > self.peak_b else self.k_release
        self.peak_b = self.peak_b + k * (b - self.peak_b)
        # Levels far below the silence floor count as equal.
        ma, mb = self.mean_a + SILENCE, self.mean_b + SILENCE
        pa, pb = self.peak_a + SILENCE, self.peak_b + SILENCE
        if self.mean_a > self.mean_b:
            c = math.sqrt((mb / ma) * (pb / pa))
        else:
            c = math.sqrt((ma / mb) * (pa / pb))
        k = self.k_env_release if self.similarity < c else self.k_env_attack
        self.similarity = self.similarity + k * (c - self.similarity)
        x = 2.0 * self.dyn * (1.0 - self.similarity)
        g = 24.0 / (x * (x * (x * (x + 3.0) + 6.0) + 12.0) + 24.0)
        k = self.k_env_release if g > self.gain else self.k_env_attack
        self.gain = self.gain + k * (g - self.gain)
        return 1.0 - self.gain if self.invert else self.gain


class Noise:
    """32-bit LCG; each value is an exact multiple of 2^-24 in [0, 1)."""

    def __init__(self, seed):
        self.state = seed

    def next(self):
        self.state = (self.state * 1664525 + 1013904223) % (1 << 32)
        return (self.state >> 8) * 2.0 ** -24


DEFAULTS = (0, 0.005, 0.1, 1.0, 0.001, 0.01)
FAST = (0, 0.001, 0.005, 1.0, 0.001, 0.01)

# (name, rate, seed, segments); a segment is (length, level A, level B, settings, clear first).
SCENARIOS = [
    ("Tracking", 44100.0, 12345, [
        (1000, 0.3, 0.3, DEFAULTS, False),
        (1500, 0.1, 0.5, DEFAULTS, False),
        (1000, 0.1, 0.5, (0, 0.02, 0.1, 1.0, 0.001, 0.01), False),
        (800, 0.5, 0.1, (1, 0.02, 0.1, 2.5, 0.002, 0.05), False),
        (700, 0.5, 0.05, (1, 0.02, 0.1, 2.5, 0.002, 0.05), True),
    ]),
    ("SilenceThenOnset", 48000.0, 777, [
        (400, 0.3, 0.3, FAST, False),
        (3000, 0.0, 0.0, FAST, False),
        (600, 0.05, 0.4, FAST, False),
    ]),
]


def run(rate, seed, segments):
    noise = Noise(seed)
    env = None
    out = []
    for length, level_a, level_b, settings, clear in segments:
        if env is None:
            env = Envelope(settings, rate)
        else:
            env.set(settings, rate)
        if clear:
            env.clear()
        for _ in range(length):
            x_a = level_a * noise.next()
            x_b = level_b * noise.next()
            out.append(env.step(x_a, x_b))
    return out


def main():
    lines = [
        "#pragma once",
        "",
        "// Written by envelope_reference.py: do not edit.",
        "",
        "#include \"ModulesDynamics/EnvelopeScenario.h\"",
        "",
        "namespace zul::test {",
        "",
    ]
    for name, rate, seed, segments in SCENARIOS:
        out = run(rate, seed, segments)
        lines.append("inline const EnvelopeSegment k%sSegments[] = {" % name)
        for length, level_a, level_b, s, clear in segments:
            lines.append("    {%d, %r, %r, {%d, %r, %r, %r, %r, %r}, %s}," %
                         (length, level_a, level_b, s[0], s[1], s[2], s[3], s[4], s[5],
                          "true" if clear else "false"))
        lines.append("};")
        lines.append("inline const double k%sOutput[] = {" % name)
        for i in range(0, len(out), 4):
            lines.append("    " + " ".join("%.17g," % v for v in out[i:i + 4]))
        lines.append("};")
        lines.append("inline const EnvelopeScenario k%s = {\"%s\", %r, %du, k%sSegments, %d, k%sOutput, %d};" %
                     (name, name, rate, seed, name, len(segments), name, len(out)))
        lines.append("")
    lines.append("} // namespace zul::test")
    with open("EnvelopeReferenceTable.h", "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
