#pragma once

// What the response tests share: the reduction of seven fine power values
// to one grid value, written out independently of the response's own.

namespace zul::response_test {

// The largest deviation from unity among the seven (P for a boost, 1/P for
// a cut), or their mean when they lie on both sides of unity; at least
// 1e-200.
double sevenPointRule(const double* fine);

} // namespace zul::response_test
