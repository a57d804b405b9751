#pragma once
// Lengths between RTF and a QTextDocument. RTF gives twips (1/1440 inch) and half-points; a
// document lays out in pixels at 96 per inch, 15 twips a pixel, whatever screen shows it.
#include <cmath>

namespace rtf::units {

inline constexpr int TwipsPerInch = 1440;
inline constexpr int TwipsPerPoint = 20;
inline constexpr double TwipsPerPixel = 15.0;

// Twips to document pixels, and back to whole twips.
constexpr double pixels(double twips) { return twips / TwipsPerPixel; }
inline int twips(double px) { return int(std::lround(px * TwipsPerPixel)); }
// Twips to points.
constexpr double points(double twips) { return twips / TwipsPerPoint; }
// RTF's half-points (\fs) to points, and points to whole half-points.
constexpr double fromHalfPoints(int halfPoints) { return halfPoints / 2.0; }
inline int halfPoints(double pt) { return int(std::lround(pt * 2)); }

} // namespace rtf::units
