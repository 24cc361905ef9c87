#pragma once

#include <cmath>

namespace zul {

// The squared Hann weights of a smoothing window, step after step, without a
// cosine per step: c(k) = 0.5 sin(phase0 + k step) advances by the two-term
// recurrence c(k+1) = 2 cos(step) c(k) - c(k-1), and the weight is
// (c(k) + 0.5)^2. The recurrence runs on the difference d(k) = c(k) - c(k-1),
// d(k+1) = d(k) - 4 sin^2(step / 2) c(k): the same sequence, but a window
// thousands of bins wide (a tiny step, 2 cos(step) close to 2) keeps its
// weights within about 1e-13 of the cosines instead of drifting.
class CHannRecurrence {
public:
    CHannRecurrence(double phase0, double step)
        : m_lambda(-4.0 * std::sin(step * 0.5) * std::sin(step * 0.5)), m_current(0.5 * std::sin(phase0)),
          m_difference(m_current - 0.5 * std::sin(phase0 - step))
    {
    }

    double weight() const { return (m_current + 0.5) * (m_current + 0.5); }

    void advance()
    {
        m_difference += m_lambda * m_current;
        m_current += m_difference;
    }

private:
    double m_lambda;
    double m_current;
    double m_difference;
};

// The same weights, each from its own sine: the plain form.
class CHannDirect {
public:
    CHannDirect(double phase0, double step) : m_phase0(phase0), m_step(step) {}

    double weight() const
    {
        const double c = 0.5 * std::sin(m_phase0 + m_index * m_step) + 0.5;
        return c * c;
    }

    void advance() { ++m_index; }

private:
    double m_phase0;
    double m_step;
    double m_index = 0.0;
};

} // namespace zul
