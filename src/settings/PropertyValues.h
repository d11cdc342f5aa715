// The texts the parameter grid shows for the stored values, and the numbers its texts stand
// for. Pure functions: the grid, its change rules and their tests all use them.
#pragma once

#include <string>
#include <string_view>

// " %d°" of index × 30 for an index up to 11, " 0°" past it (a negative index gives a negative
// angle).
std::string FormatAngleLabel(int index);
// The display scale of each offered index 0..10 (0.8 up to 3.0); 1.0 for any other index.
double ScaleFromIndex(int index);
// The first offered index whose scale lies within 0.01 of scale; 0 when none does.
int ScaleIndexOf(double scale);
// " %.1f" of ScaleFromIndex(index), always with a decimal point.
std::string FormatScaleLabel(int index);
// The material code of each offered index 0..6 (in list order); 0 for any other index.
int MaterialCodeFromIndex(int index);
// " X軸 ", " Y軸 ", " Z軸 " for the axis codes 0, 1, 2; empty for any other value.
std::string FormatAxisLabel(int axis);
// " %d％" of transparency, whatever its value.
std::string FormatTransparencyLabel(int transparency);

// A text read as a decimal integer: white space skipped, an optional sign, then digits up to
// the first other character; 0 when there are none, the nearest int when it does not fit.
int ReadLeadingInt(std::string_view text);
// A text read as a decimal number the same way (a point and an exponent allowed); 0 when
// there is none or it lies beyond the range of a double.
double ReadLeadingDouble(std::string_view text);
// The transparency property's text as its percent (" 70％" gives 70).
int ParseTransparencyProp(std::string_view text);
