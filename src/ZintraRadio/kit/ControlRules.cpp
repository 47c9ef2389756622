/*
 * Pure arithmetic that turns pointer positions, time and spring settings into slider values,
 * scroll targets, bar heights, easing parameters and the boot splash's per-frame values and
 * 361-point curve. NaN and out-of-range inputs are clamped, so callers always get drawable
 * numbers.
 */
#include "kit/ControlRules.hpp"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <numbers>

namespace ZintraRadio {

namespace {

double clamp01(double x) {
    return std::isnan(x) ? 0 : std::clamp(x, 0.0, 1.0);
}

} // namespace

// Width 214, pointer at 107: (107 − 7) / 200 = 0.5. A track of 15 points or less divides by 1,
// avoiding zero or negative divisors.
float sliderValue(double pointerX, double width) {
    const double value = (pointerX - 7) / std::max(width - 14, 1.0);
    return static_cast<float>(clamp01(value));
}

// Inverse of sliderValue: value 0.5 on width 214 gives 200·0.5 + 7 = 107.
double sliderKnobCentre(double value, double width) {
    return (width - 14) * value + 7;
}

double sliderFillWidth(double value, double width) {
    return std::max(sliderKnobCentre(value, width), 4.0);
}

// Value 0.9 with 3 steps gives 1.05, clamped to 1; NaN becomes 0.
float sliderStepped(float value, int steps) {
    const float next = value + 0.05f * static_cast<float>(steps);
    return std::isnan(next) ? 0.0f : std::clamp(next, 0.0f, 1.0f);
}

// The percentage is truncated toward zero: 0.999 reads "99 %".
std::string sliderValueText(float value) {
    const float percent = value * 100.0f; // single precision, as the value is held
    // Out-of-range values would not fit an int; the slider never writes one.
    const long whole = std::isfinite(percent) ? static_cast<long>(std::clamp(percent, -1e9f, 1e9f)) : 0;
    return fmt::format("{} %", whole);
}

bool marqueeOverflows(double boxWidth, double textWidth) {
    return boxWidth + 1 < textWidth;
}

// Text 100 wide gives a 148-point cycle; at 3.5 s the shift is 2·34 = 68, at 6 s it is 153 mod 148
// = 5.
double marqueeOffset(double elapsed, double textWidth) {
    const double cycle = textWidth + 48;
    // Guards fmod against a zero or negative cycle and against infinite or NaN time.
    if (!(cycle > 0) || !std::isfinite(elapsed))
        return 0;
    return std::fmod(std::max(0.0, elapsed - 1.5) * 34, cycle);
}

double wheelScrollTarget(double position, double angleDelta, double pixelDelta, double notch, double top,
                         double bottom) {
    // A 120-unit notch of 40 points moves a list at 200 to 160.
    const double step = pixelDelta != 0 ? pixelDelta : angleDelta / 120 * notch;
    const double target = position - (std::isfinite(step) ? step : 0);
    // The upper bound is raised to `top` because std::clamp needs hi ≥ lo; a NaN target goes to
    // the top.
    return std::clamp(std::isnan(target) ? top : target, top, std::max(top, bottom));
}

// Level 0.5 gives 8.5; zero, negative and NaN levels give the minimum 3.
double equalizerBarHeight(double level) {
    return level > 0 ? 3 + 11 * std::min(level, 1.0) : 3;
}

// Breathes between 0.10 and 0.40, each bar one radian ahead of the last.
double equalizerIdleLevel(double t, int index) {
    return 0.25 + 0.15 * std::sin(2 * t + index);
}

// Each bar lags 0.7 rad behind the previous, so the crest travels along the row.
double loadingBarHeight(double t, int index) {
    return (0.5 * std::sin(6 * t - 0.7 * index) + 0.5) * 22 + 8;
}

namespace {

// How far the back-out easing f(t) = 1 + (s + 1)(t - 1)^3 + s (t - 1)^2 goes beyond 1.
double backOvershoot(double s) {
    // f'(t) = 0 at t - 1 = -2s / (3 (s + 1)).
    const double u = -2 * s / (3 * (s + 1));
    // f(t) − 1 at the extremum, with u = t − 1.
    return (s + 1) * u * u * u + s * u * u;
}

} // namespace

// Response 0.5 s, damping 0.5: ω ≈ 12.57, duration ≈ 0.76 s, overshoot e^(−π·0.5/√0.75) ≈ 0.163.
// Damping 1 gives ≈ 0.53 s and no overshoot.
SpringEasing springEasing(double response, double dampingFraction) {
    // Damping is clamped to 0.05…1, keeping √(1 − ζ²) real and the duration finite; NaN counts as
    // critically damped.
    const double zeta = std::clamp(std::isnan(dampingFraction) ? 1.0 : dampingFraction, 0.05, 1.0);
    const double omega = 2 * std::numbers::pi / std::max(response, 0.01);
    // An underdamped spring settles within 1 % after -ln(0.01 sqrt(1 - zeta^2)) / (zeta omega);
    // a critically damped one after about 6.64 / omega.
    const double duration =
        zeta < 1 ? -std::log(0.01 * std::sqrt(1 - zeta * zeta)) / (zeta * omega) : 6.64 / omega;
    const double overshoot = zeta < 1 ? std::exp(-std::numbers::pi * zeta / std::sqrt(1 - zeta * zeta)) : 0;
    // The parameter whose overshoot matches, found by bisection (the overshoot grows with it).
    double low = 0;
    double high = 10;
    // Sixty halvings of the 0…10 range leave an error far below double precision noise.
    for (int i = 0; i < 60; ++i) {
        const double middle = (low + high) / 2;
        (backOvershoot(middle) < overshoot ? low : high) = middle;
    }
    return {duration, overshoot > 0 ? (low + high) / 2 : 0};
}

double smoothstep(double x) {
    const double c = clamp01(x);
    return c * c * (3 - 2 * c);
}

// Timeline: grow 0–0.35 s, morph 0.35–1.0 s, credit 0.55–1.0 s, glow 0.7–1.2 s, amplitude falls to
// 0.25 over 0.9–1.4 s, fade 1.3–1.7 s. At 1.5 s opacity is 0.5 and scale 1.15.
BootFrame bootFrame(double t, bool reducedMotion) {
    BootFrame frame;
    frame.grow = smoothstep(t / 0.35);
    frame.morph = reducedMotion ? 1 : smoothstep((t - 0.35) / 0.65);
    frame.credit = reducedMotion ? 1 : clamp01((t - 0.55) / 0.45);
    frame.glow = smoothstep(2 * (t - 0.7));
    frame.amp = 1 - 0.75 * smoothstep((t - 0.9) / 0.5);
    frame.fade = clamp01((t - 1.3) / 0.4);
    frame.opacity = 1 - frame.fade;
    // Reduced motion keeps the growth and fade but skips the morph, credit ramp and zoom.
    frame.scale = reducedMotion ? 1 : 1 + 0.6 * frame.fade * frame.fade;
    return frame;
}

std::vector<CurvePoint> bootCurve(double width, double height, double t, const BootFrame& frame) {
    const double cx = width / 2;
    const double cy = height / 2 - 20;
    const double half = std::min(0.36 * width, 420.0) * frame.grow;
    std::vector<CurvePoint> points;
    // i runs 0…360 inclusive, so the first and last points coincide and close the ring.
    points.reserve(361);
    for (int i = 0; i <= 360; ++i) {
        const double u = i / 360.0;
        const double theta = 2 * std::numbers::pi * u;
        // The weights sum to 1, so |d| ≤ amp and the ring radius stays within 96 ± 26·amp.
        const double d = frame.amp * (0.2 * std::sin(6 * t + 3 * theta) + 0.5 * std::sin(11 * t + 7 * theta) +
                                      0.3 * std::sin(17 * theta - 17 * t));
        // sin(πu) pins both ends of the wave to the centre line.
        const CurvePoint wave{cx + half * (2 * u - 1), cy + std::sin(std::numbers::pi * u) * 58 * d};
        const double r = 96 + 26 * d;
        const double alpha = theta - std::numbers::pi / 2;
        const CurvePoint ring{cx + r * std::cos(alpha), cy + r * std::sin(alpha)};
        // Each point is blended linearly from its wave position to its ring position by `morph`.
        points.push_back(
            {wave.x + frame.morph * (ring.x - wave.x), wave.y + frame.morph * (ring.y - wave.y)});
    }
    return points;
}

} // namespace ZintraRadio
