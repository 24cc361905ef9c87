#include "Audio/Filters/CAudioFilterHaldenGen.h"

#include "Audio/Filters/CAudioFilterKernelKeys.h"
#include "Core/CError.h"

#include <cmath>

namespace zul {
namespace {

// The designs' constants as they were tuned; spelled out so that every
// platform computes with the same values.
constexpr double kPiSquared = 9.869604401089358;
constexpr double kTwoPiSquared = 19.739208802178716;
constexpr double kMinusHalfPiSquared = -4.93480220054468;
constexpr double kPiFourth = 97.40909103400243;
constexpr double kInverseTwoPi = 0.15915494309189535;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kHalfPi = 1.5707963267948966;
// The single-point clamps were single-precision values; keeping them keeps the
// designs near half the rate exactly as they were.
constexpr double kCentreClamp = static_cast<double>(0.49f);
constexpr double kEdgeClamp = static_cast<double>(0.48f);
// The doubles just above and below one half.
constexpr double kJustAboveHalf = 0.5000000000000001;
constexpr double kJustBelowHalf = 0.4999999999999999;

constexpr int kParamCount = 3;

struct Biquad {
    double b0, b1, b2, a0, a1, a2;
};

struct Input {
    double R;  // centre, cycles per sample
    double h;  // half the bandwidth, octaves
    double G;  // gain as given
    double Gg; // gain kept away from 1, where the peaking designs divide by zero
};

double square(double x)
{
    return x * x;
}

// ---- single-point matching (types 0 and 3)

struct SinglePoint {
    double W; // squared centre, rad^2
    double D; // squared lower band edge, rad^2
    double T;
    double C;
    double U0;
};

SinglePoint singlePoint(const Input& in)
{
    SinglePoint s;
    const double w = kTwoPi * std::fmin(in.R, kCentreClamp);
    s.W = w * w;
    const double d = std::fmin(std::pow(0.5, in.h) * in.R, kEdgeClamp);
    s.D = square(kTwoPi * d);
    s.T = square(std::tan(w / 2));
    s.C = std::tan(s.W * kInverseTwoPi);
    s.U0 = 1 / (s.C * s.C);
    return s;
}

Biquad peakSinglePoint(const Input& in)
{
    const SinglePoint s = singlePoint(in);
    const double g = in.Gg;
    const double g2 = g * g;
    const double W = s.W;
    const double D = s.D;
    const double T = s.T;
    const double C2 = s.C * s.C;
    const double P = (g - g2) * D * (W * W + kPiFourth);
    const double K1 = W * (g2 - 1) * D * kTwoPiSquared;
    const double K2 = (W * W + D * D) * (1 - g) * kPiSquared;
    const double X = (P + g * K1 + g2 * K2) / (P + K1 + K2);
    const double V = std::sqrt(X);
    const double E = g2 - 1;
    const double U = 1 / (C2 * E);
    const double Cq = std::fabs(C2 * U) * std::sqrt((g2 - X) * E);
    const double Av = T * (2 * (Cq - 1) - U * T * (1 - X));
    const double ae = std::sqrt(Av);
    const double Tq = T * Cq;
    const double e = std::sqrt(X * Av + Tq * (2 * V * (1 - V) - U * (1 - X) * E * Tq));
    return {Tq + V + e, 2 * (Tq - V), Tq + V - e, Tq + 1 + ae, 2 * (Tq - 1), Tq + 1 - ae};
}

Biquad bandPassSinglePoint(const Input& in)
{
    const SinglePoint s = singlePoint(in);
    const double W = s.W;
    const double D = s.D;
    const double T = s.T;
    const double U0 = s.U0;
    const double P = kMinusHalfPiSquared * (W * W + D * D);
    const double K1 = kTwoPiSquared * W * D;
    const double X = (P + kJustAboveHalf * K1) / (P + K1 - kJustBelowHalf * (W * W + kPiFourth) * D);
    const double O = std::sqrt(X);
    const double Cq = std::fabs(s.C * s.C * U0) * std::sqrt(1 - X);
    const double S = T * (2 * (Cq - 1) + U0 * X * T);
    const double ap = std::sqrt(S);
    const double Tq = Cq * T;
    const double B = std::sqrt(X * S + Tq * (-2 * O * O + U0 * X * Tq));
    const double G = in.G;
    return {(B + O) * G, -2 * O * G, (O - B) * G, Tq + ap + 1, 2 * (Tq - 1), Tq + 1 - ap};
}

// ---- two-point matching (types 1 and 4)

struct TwoPoint {
    double a; // centre relative to half the rate
    double q; // lower band edge relative to half the rate
    double T;
};

TwoPoint twoPoint(const Input& in)
{
    TwoPoint t;
    t.a = std::fmin(2 * in.R, 0.99);
    t.q = std::fmin(std::pow(0.5, in.h) * 2 * in.R, 0.98);
    // A centre at a quarter of the rate makes both matched points coincide.
    if (std::fabs(t.a - 0.5) < 0.01) {
        t.q = 0.99 * t.q;
        t.a = 0.99 * t.a;
    }
    t.T = square(std::tan(t.a * kHalfPi));
    return t;
}

Biquad peakTwoPoint(const Input& in)
{
    const TwoPoint t = twoPoint(in);
    const double g = in.Gg;
    const double g2 = g * g;
    const double T = t.T;
    const double a2 = t.a * t.a;
    const double a4 = a2 * a2;
    const double B2 = t.q * t.q;
    const double B4 = B2 * B2;
    const double k = (g2 - g) * B2;
    const double L1 = (1 + a4) * k;
    const double L2 = (4 * a4 + 0.25) * k;
    const double M = 2 * a2 * B2 * (1 - g2);
    const double N = (g - 1) * (a4 + B4);
    const double Z = g * M + g2 * N;
    const double H1 = (Z + L1) / (N + M + L1);
    const double H2 = (Z + L2) / (N + M + L2);
    const double Dh = H1 - g2;
    const double p = std::sqrt((1 - g2) / Dh);
    const double r0 = 1 / (Dh * (H2 - g2));
    const double E = (1 - g2) * (H1 - H2) + Dh * (T * T) * (1 - H2);
    const double F1 = 2 * T * Dh * (g2 - 1);
    const double F2 = 2 * T * Dh * (H2 - g2) * p;
    const double r = std::sqrt((E + F1 + F2) * r0);
    const double s = std::sqrt((g2 * E + H2 * F1 + F2 * std::sqrt(H1)) * r0);
    const double ps = p * std::sqrt(H1);
    return {ps + s + T, 2 * (T - ps), ps + T - s, p + r + T, 2 * (T - p), p - r + T};
}

Biquad bandPassTwoPoint(const Input& in)
{
    const TwoPoint t = twoPoint(in);
    const double T = t.T;
    const double J = t.a * t.a;
    const double K = t.q * t.q;
    const double c5 = (J * J + K * K) * kJustAboveHalf;
    const double c4 = -2 * J * K;
    const double c3 = c5 + kJustAboveHalf * c4;
    const double Kh = kJustBelowHalf * K;
    const double O = c3 / (Kh * (J * J + 1) + c4 + c5);
    const double N = c3 / (c4 + c5 + Kh * (4 * J * J + 0.25));
    const double H = O - 1;
    const double ar = 1 / (H * (N - 1));
    const double p = std::sqrt(-1 / H);
    const double Z = 2 * T * H;
    const double Hp = -N * (T * T) * H - (O - N);
    const double g = std::sqrt(ar * (Z + Hp + Z * p * (N - 1)));
    const double I = std::sqrt(O) * p;
    const double Hq = std::sqrt((Hp + N * Z) * ar);
    return {I + Hq, -2 * I, I - Hq, T + p + g, 2 * (T - p), T + p - g};
}

// ---- prescribed gain at half the rate (types 2 and 5)

// The peaking design with prescribed Nyquist-frequency gain: G0 the gain far
// from the band, Gp at the centre f0, GB at the band edges, df the band width
// (f0 and df in cycles per sample).
Biquad designPrescribedNyquist(double G0, double Gp, double GB, double f0, double df)
{
    const double w0 = kTwoPi * f0;
    const double tw = std::tan(w0 / 2);
    const double dw = kTwoPi * df;
    const double tb = std::tan(dw / 2);
    const double u = std::fabs(Gp * Gp - GB * GB);
    const double F = u * square(w0 * w0 - kPiSquared);
    const double v = std::fabs(GB * GB - G0 * G0);
    const double Hh = v * kPiSquared * (dw * dw);
    const double G1 = std::sqrt((G0 * G0 * F + Gp * Gp * Hh) / (F + Hh));
    const double Wg = std::fabs(Gp * Gp - G1 * G1);
    const double Rg = std::fabs(Gp * Gp - G0 * G0);
    const double W2 = tw * tw * std::sqrt(Wg / Rg);
    const double Fb = std::fabs(GB * GB - G1 * G1);
    const double tb2 = tb * (W2 * std::sqrt(v / Fb) + 1);
    const double Cc = Fb * (tb2 * tb2) - 2 * W2 * (std::fabs(GB * GB - G0 * G1) - std::sqrt(v * Fb));
    const double Dd = 2 * W2 * (std::fabs(Gp * Gp - G0 * G1) - std::sqrt(Wg * Rg));
    const double Bq = std::sqrt((Cc * (Gp * Gp) + GB * GB * Dd) / u);
    const double Aq = std::sqrt((Cc + Dd) / u);
    return {G0 * W2 + G1 + Bq, -2 * (G1 - G0 * W2), G0 * W2 + G1 - Bq, W2 + 1 + Aq, -2 * (1 - W2), W2 + 1 - Aq};
}

Biquad peakPrescribedNyquist(const Input& in)
{
    const double width = in.R * (std::exp2(in.h) - std::pow(0.5, in.h));
    return designPrescribedNyquist(1, in.Gg, std::sqrt(in.Gg), in.R, width);
}

Biquad bandPassPrescribedNyquist(const Input& in)
{
    const double R5 = std::fmin(in.R, 0.5);
    const double width = std::fmin(R5 * std::exp2(in.h), 0.5) - std::pow(0.5, in.h) * R5;
    return designPrescribedNyquist(0, 1, 0.7071067811865476, R5, width);
}

// ---- input and result checks

bool usesGain(int32_t type)
{
    return type <= 3;
}

bool isPrescribedNyquist(int32_t type)
{
    return type == 2 || type == 5;
}

// Written so that NaN fails every test.
bool inDomain(int32_t type, double sampleRate, const double* params)
{
    const double f = params[0];
    if (!(f > 0) || !(2 * f <= sampleRate))
        return false;
    if (isPrescribedNyquist(type) && 2 * f == sampleRate)
        return false;
    if (!(params[2] > 0) || !std::isfinite(params[2]))
        return false;
    return !usesGain(type) || (params[1] > 0 && std::isfinite(params[1]));
}

bool isFinite(const CTRVEKBiquadCoefficients& c)
{
    return std::isfinite(c.b0) && std::isfinite(c.b1) && std::isfinite(c.b2) && std::isfinite(c.a1) &&
           std::isfinite(c.a2);
}

// Both poles strictly inside the unit circle (the stability triangle).
bool isStable(const CTRVEKBiquadCoefficients& c)
{
    return std::fabs(c.a2) < 1 && std::fabs(c.a1) < 1 + c.a2;
}

Biquad designType(int32_t type, const Input& in)
{
    switch (type) {
    case 0:
        return peakSinglePoint(in);
    case 1:
        return peakTwoPoint(in);
    case 2:
        return peakPrescribedNyquist(in);
    case 3:
        return bandPassSinglePoint(in);
    case 4:
        return bandPassTwoPoint(in);
    default:
        return bandPassPrescribedNyquist(in);
    }
}

} // namespace

CError* CAudioFilterHaldenGen::init()
{
    if (CError* error = CObject::init())
        return ZUL_ERROR_PASS(error, fullName());
    const int32_t type = getAttrInt("type", -1);
    if (type < 0 || type >= kTypeCount) {
        CString text = hasAttr("type") ? getAttrStringCopy("type") : CString();
        return ZUL_ERROR(fullName(),
                         "@zulstr_CAudioFilterHaldenGen_init_InvalidType Invalid filter type '%1' specified.", text);
    }
    m_type = type;
    return nullptr;
}

bool CAudioFilterHaldenGen::design(int32_t type, double sampleRate, const double* params, int paramCount,
                                   CTRVEKBiquadCoefficients& section)
{
    if (type < 0 || type >= kTypeCount || paramCount < kParamCount || !inDomain(type, sampleRate, params))
        return false;
    Input in;
    in.R = params[0] / sampleRate;
    in.h = params[2] * 0.5;
    in.G = params[1];
    in.Gg = std::fabs(in.G - 1) < 0.001 ? 0.999 : in.G;
    const Biquad s = designType(type, in);
    section = {s.b0 / s.a0, s.b1 / s.a0, s.b2 / s.a0, s.a1 / s.a0, s.a2 / s.a0};
    return isFinite(section) && isStable(section);
}

void CAudioFilterHaldenGen::build(CAudioFilterStageList* list, double sampleRate, const double* params, int paramCount,
                                  CTRVEKContext* context) const
{
    CTRVEKBiquadCoefficients section;
    if (!design(m_type, sampleRate, params, paramCount, section))
        return;
    const double numerator[3] = {section.b0, section.b1, section.b2};
    const double denominator[2] = {section.a1, section.a2};
    appendStage(list, context, CAudioFilterKernelKeys::kBiquad, numerator, 3, denominator, 2);
}

} // namespace zul
