// Vector and angle math shared by movement, view, camera, renderer and events.
// The float/double staging of every formula is fixed: movement prediction has
// to agree with the server bit for bit, so keep expressions in their order.
#pragma once

struct Vec3
{
	float x, y, z;
};

// Three rows of four floats; column 3 is the translation.
using Matrix3x4 = float[3][4];

Vec3* Math_Add(const Vec3* a, const Vec3* b, Vec3* out);
Vec3* Math_Subtract(const Vec3* a, const Vec3* b, Vec3* out);
void Math_Scale(const Vec3* v, float s, Vec3* out);
void Math_MulAdd(const Vec3* a, float s, const Vec3* b, Vec3* out);
void Math_Copy(const Vec3* src, Vec3* dst);
// Copies the three floats of a plain array vector; dst may be src.
inline void Math_Copy3(float* dst, const float* src)
{
	for (int i = 0; i < 3; ++i) dst[i] = src[i];
}
Vec3* Math_Negate(Vec3* v);
float Math_Dot(const Vec3* a, const Vec3* b);
void Math_Cross(const Vec3* a, const Vec3* b, Vec3* out);
float Math_Length(const Vec3* v);
float Math_Distance(const Vec3* a, const Vec3* b);
float Math_Normalize(Vec3* v);
int Math_VecEqual(const Vec3* a, const Vec3* b);
float Math_AngleBetween(const Vec3* a, const Vec3* b);
float Math_InvSqrt(float x);
int Math_FloorLog2(int n);
float Math_QuantizeAngle(float degrees);
Vec3* Math_NormalizeAngles(Vec3* angles);
Vec3* Math_LerpAngles(Vec3* a, Vec3* b, Vec3* out, float f);
void Math_AnglesToVectors(const Vec3* angles, Vec3* forward, Vec3* right, Vec3* up);
void Math_AnglesToVectorsTransposed(const Vec3* angles, Vec3* r0, Vec3* r1, Vec3* r2);
void Math_AnglesToMatrix(const Vec3* angles, Matrix3x4 out);
float (*Math_AnglesToInverseMatrix(const Vec3* angles, Matrix3x4 out))[4];
void Math_TransformPoint(const Vec3* point, const Matrix3x4 matrix, Vec3* out);
void Math_VectorToAngles(const Vec3* direction, Vec3* angles);
void Math_PerpendicularVectors(const Vec3* direction, Vec3* right, Vec3* up);

// Skeleton math of the studio renderers. Quaternions are x, y, z, w.
// Angles in radians (x, y, z); the half angles are rounded to float first.
void Math_AnglesToQuaternion(const Vec3* angles, float quaternion[4]);
// out = a x b, b's translation transformed and a's added; out must not alias a or b.
void Math_ConcatTransforms(const Matrix3x4 a, const Matrix3x4 b, Matrix3x4 out);
// Fills the 3x3 part of matrix; column 3 is left untouched.
void Math_QuaternionToMatrix(const float quaternion[4], Matrix3x4 matrix);
// Spherical interpolation from p to q by t; q is negated in place when -q is
// nearer to p. out may alias p.
void Math_QuaternionSlerp(const float p[4], float q[4], float t, float out[4]);
