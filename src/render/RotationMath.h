// 3x3 rotation helpers for the model rotation: nine doubles, row-major,
// applied to row vectors (v' = v * M). Pure functions over caller-owned arrays.
#pragma once

// Writes v / |v| to out (zero when |v| <= 1e-13); returns |v|.
double Normalize3(const double v[3], double out[3]);

// The rotation by angle (radians) about the unit axis, in the row convention.
void RotationAboutAxis(const double axis[3], double angle, double out[9]);

// out = left * right; out may be left or right.
void MultiplyMatrix3(const double left[9], const double right[9], double out[9]);

// The elementary rotations X(t), Y(t), Z(t).
void RotationX(double angle, double out[9]);
void RotationY(double angle, double out[9]);
void RotationZ(double angle, double out[9]);

void IdentityMatrix3(double out[9]);
