// Vector and angle math. Angles: degrees to float radians through the double
// pi/180, sine and cosine in double rounded to float; lengths: float sum of
// squares, double square root rounded to float.
#include "vec_math.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
// Provides vector arithmetic and converts between angles, direction vectors, matrices and
// quaternions, keeping no state between calls. The degree-based conversions get their sines and
// cosines from Trig, with x as pitch, y as yaw and z as roll, and combine them into axes or matrix
// rows. Math_AnglesToMatrix builds on the transposed vectors, and its inverse uses the same terms
// with rows and columns exchanged. The quaternion functions form a separate group that works in
// radians.
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kPi = 3.14159265358979323846;

// Sines and cosines of x (p), y (y) and z (r), computed once so that the rows built from them
// agree exactly.
struct AngleTrig
{
	float sp, cp, sy, cy, sr, cr;
};

void SinCos(float degrees, float* s, float* c)
{
	const float radians = static_cast<float>(degrees * kDegToRad);
	*s = static_cast<float>(std::sin(static_cast<double>(radians)));
	*c = static_cast<float>(std::cos(static_cast<double>(radians)));
}

AngleTrig Trig(const Vec3* angles)
{
	AngleTrig t;
	SinCos(angles->x, &t.sp, &t.cp);
	SinCos(angles->y, &t.sy, &t.cy);
	SinCos(angles->z, &t.sr, &t.cr);
	return t;
}

float RootOf(float sumOfSquares) { return static_cast<float>(std::sqrt(static_cast<double>(sumOfSquares))); }

float Degrees(double radians) { return static_cast<float>(radians * 180.0 / kPi); }

// Takes off at most one turn, so only inputs within +-540 end up in -180..180: 270 becomes -90,
// but 900 becomes 540. Both 180 and -180 are left alone.
float NormalizeAngle(float a)
{
	if (a > 180.0f)
		return a - 360.0f;
	if (a < -180.0f)
		return a + 360.0f;
	return a;
}
} // namespace

// The braces compute all three components before anything is stored, so out may be a or b.
// Math_Cross depends on the same order, since each of its components reads the others.
Vec3* Math_Add(const Vec3* a, const Vec3* b, Vec3* out)
{
	*out = {a->x + b->x, a->y + b->y, a->z + b->z};
	return out;
}

Vec3* Math_Subtract(const Vec3* a, const Vec3* b, Vec3* out)
{
	*out = {a->x - b->x, a->y - b->y, a->z - b->z};
	return out;
}

void Math_Scale(const Vec3* v, float s, Vec3* out) { *out = {s * v->x, s * v->y, s * v->z}; }

void Math_MulAdd(const Vec3* a, float s, const Vec3* b, Vec3* out)
{
	*out = {a->x + s * b->x, a->y + s * b->y, a->z + s * b->z};
}

void Math_Copy(const Vec3* src, Vec3* dst) { *dst = *src; }

Vec3* Math_Negate(Vec3* v)
{
	*v = {-v->x, -v->y, -v->z};
	return v;
}

float Math_Dot(const Vec3* a, const Vec3* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }

void Math_Cross(const Vec3* a, const Vec3* b, Vec3* out)
{
	*out = {a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
}

float Math_Length(const Vec3* v) { return RootOf(v->x * v->x + v->y * v->y + v->z * v->z); }

float Math_Distance(const Vec3* a, const Vec3* b)
{
	Vec3 d;
	Math_Subtract(b, a, &d);
	return Math_Length(&d);
}

float Math_Normalize(Vec3* v)
{
	const float length = Math_Length(v);
	// A zero vector has no direction and stays zero instead of being divided by 0. The result is
	// the length before scaling, so callers can test it for 0.
	if (length != 0.0f)
	{
		const float inverse = static_cast<float>(1.0 / static_cast<double>(length));
		v->x *= inverse;
		v->y *= inverse;
		v->z *= inverse;
	}
	return length;
}

// Exact comparison without tolerance: 0 equals -0, and a NaN component makes the vectors unequal.
int Math_VecEqual(const Vec3* a, const Vec3* b) { return a->x == b->x && a->y == b->y && a->z == b->z ? 1 : 0; }

float Math_AngleBetween(const Vec3* a, const Vec3* b)
{
	const float la = Math_Length(a);
	const float lb = Math_Length(b);
	if (la == 0.0f || lb == 0.0f)
		return 0.0f;
	float cosine = Math_Dot(a, b) / (la * lb);
	// Rounding can put parallel vectors just past +-1, where the arc cosine is NaN.
	if (cosine > 1.0f)
		cosine = 1.0f;
	else if (cosine < -1.0f)
		cosine = -1.0f;
	return Degrees(std::acos(static_cast<double>(cosine)));
}

// Approximates 1 / sqrt(x) for positive x. Shifting the float's bit pattern right halves its
// exponent, and the subtraction negates it, which gives a rough first guess. One Newton step then
// brings the error below about 0.2 percent, so 4 gives slightly less than 0.5.
float Math_InvSqrt(float x)
{
	if (x == 0.0f)
		return 0.0f;
	uint32_t bits;
	std::memcpy(&bits, &x, sizeof bits);
	bits = 0x5f3759dfu - (bits >> 1);
	float y;
	std::memcpy(&y, &bits, sizeof y);
	return y * (1.5f - 0.5f * x * y * y);
}

// Rounds down: 10 goes 5, 2, 1, which is 3 halvings. Anything up to 1, negatives included, gives
// 0.
int Math_FloorLog2(int n)
{
	int halvings = 0;
	while (n > 1)
	{
		n >>= 1;
		++halvings;
	}
	return halvings;
}

float Math_QuantizeAngle(float degrees)
{
	// The factor is 65536 / 360, and the one in the return statement is its inverse. 1 degree
	// becomes 182 steps, or about 0.99976; -1 becomes -182, masked to 65354, or about 359.0002.
	const double t = std::trunc(degrees * 182.04444444444445);
	// Only the low 16 bits count, so reducing modulo 65536 first keeps every
	// finite input in range of an int; NaN and infinities quantize to 0.
	if (!std::isfinite(t))
		return 0.0f;
	const int low = static_cast<int>(std::fmod(t, 65536.0)) & 0xFFFF;
	return static_cast<float>(low * 0.0054931640625);
}

Vec3* Math_NormalizeAngles(Vec3* angles)
{
	*angles = {NormalizeAngle(angles->x), NormalizeAngle(angles->y), NormalizeAngle(angles->z)};
	return angles;
}

Vec3* Math_LerpAngles(Vec3* a, Vec3* b, Vec3* out, float f)
{
	// Both inputs are normalized in place, so the caller's angles change. The difference below
	// then lies within +-360, and a single correction is enough.
	Math_NormalizeAngles(a);
	Math_NormalizeAngles(b);
	const float* pa = &a->x;
	const float* pb = &b->x;
	// Collected separately so that out may be a or b without disturbing components still to be
	// read.
	float result[3];
	for (int i = 0; i < 3; ++i)
	{
		// Takes the short way round: from 170 to -170 the difference -340 becomes 20. With f =
		// 0.75 that gives 185, which the last normalization turns into -175.
		float d = pb[i] - pa[i];
		if (d > 180.0f)
			d -= 360.0f;
		else if (d < -180.0f)
			d += 360.0f;
		result[i] = pa[i] + f * d;
	}
	*out = {result[0], result[1], result[2]};
	return Math_NormalizeAngles(out);
}

// Null outputs are skipped. Zero angles give forward (1, 0, 0), right (0, -1, 0) and up (0, 0, 1);
// a positive pitch tips forward down.
void Math_AnglesToVectors(const Vec3* angles, Vec3* forward, Vec3* right, Vec3* up)
{
	const AngleTrig t = Trig(angles);
	if (forward)
		*forward = {t.cp * t.cy, t.cp * t.sy, -t.sp};
	if (right)
		*right = {-t.sr * t.sp * t.cy + t.cr * t.sy, -t.sr * t.sp * t.sy - t.cr * t.cy, -t.sr * t.cp};
	if (up)
		*up = {t.cr * t.sp * t.cy + t.sr * t.sy, t.cr * t.sp * t.sy - t.sr * t.cy, t.cr * t.cp};
}

// Yields the rows of the matrix whose columns are forward, the negated right and up, as
// Math_AnglesToVectors defines them. Right is negated so that zero angles give the identity.
void Math_AnglesToVectorsTransposed(const Vec3* angles, Vec3* r0, Vec3* r1, Vec3* r2)
{
	const AngleTrig t = Trig(angles);
	if (r0)
		*r0 = {t.cp * t.cy, t.sr * t.sp * t.cy - t.cr * t.sy, t.cr * t.sp * t.cy + t.sr * t.sy};
	if (r1)
		*r1 = {t.cp * t.sy, t.sr * t.sp * t.sy + t.cr * t.cy, t.cr * t.sp * t.sy - t.sr * t.cy};
	if (r2)
		*r2 = {-t.sp, t.sr * t.cp, t.cr * t.cp};
}

void Math_AnglesToMatrix(const Vec3* angles, Matrix3x4 out)
{
	Vec3 rows[3];
	Math_AnglesToVectorsTransposed(angles, &rows[0], &rows[1], &rows[2]);
	for (int i = 0; i < 3; ++i)
	{
		out[i][0] = rows[i].x;
		out[i][1] = rows[i].y;
		out[i][2] = rows[i].z;
		out[i][3] = 0.0f;
	}
}

float (*Math_AnglesToInverseMatrix(const Vec3* angles, Matrix3x4 out))[4]
{
	const AngleTrig t = Trig(angles);
	// The rows are forward, negated right and up. The transpose of a rotation is its inverse, so
	// this undoes Math_AnglesToMatrix up to rounding.
	const Vec3 rows[3] = {
		{t.cp * t.cy, t.cp * t.sy, -t.sp},
		{t.sr * t.sp * t.cy - t.cr * t.sy, t.sr * t.sp * t.sy + t.cr * t.cy, t.sr * t.cp},
		{t.cr * t.sp * t.cy + t.sr * t.sy, t.cr * t.sp * t.sy - t.sr * t.cy, t.cr * t.cp},
	};
	for (int i = 0; i < 3; ++i)
	{
		out[i][0] = rows[i].x;
		out[i][1] = rows[i].y;
		out[i][2] = rows[i].z;
		out[i][3] = 0.0f;
	}
	return out;
}

void Math_TransformPoint(const Vec3* point, const Matrix3x4 m, Vec3* out)
{
	// Copied first so that out may be the same vector as point.
	const Vec3 p = *point;
	*out = {p.x * m[0][0] + p.y * m[0][1] + p.z * m[0][2] + m[0][3],
			p.x * m[1][0] + p.y * m[1][1] + p.z * m[1][2] + m[1][3],
			p.x * m[2][0] + p.y * m[2][1] + p.z * m[2][2] + m[2][3]};
}

// Pitch and yaw come out in 0..360, and roll is always 0. Here an upward direction has positive
// pitch, the opposite of Math_AnglesToVectors, so pitch must be negated before it is passed there.
void Math_VectorToAngles(const Vec3* direction, Vec3* angles)
{
	float pitch;
	float yaw;
	// A vertical direction has no heading, so yaw is set to 0. The zero vector also lands here and
	// gets pitch 270.
	if (direction->x == 0.0f && direction->y == 0.0f)
	{
		yaw = 0.0f;
		pitch = direction->z > 0.0f ? 90.0f : 270.0f;
	}
	else
	{
		yaw = Degrees(std::atan2(static_cast<double>(direction->y), static_cast<double>(direction->x)));
		if (yaw < 0.0f)
			yaw += 360.0f;
		const float flat = RootOf(direction->x * direction->x + direction->y * direction->y);
		pitch = Degrees(std::atan2(static_cast<double>(direction->z), static_cast<double>(flat)));
		if (pitch < 0.0f)
			pitch += 360.0f;
	}
	*angles = {pitch, yaw, 0.0f};
}

// Direction (1, 0, 0) gives right (0, -1, 0) and up (0, 0, 1), matching Math_AnglesToVectors at
// zero angles. The vertical branch does not normalize, so up has unit length there only if
// direction does.
void Math_PerpendicularVectors(const Vec3* direction, Vec3* right, Vec3* up)
{
	const Vec3 d = *direction;
	if (d.x != 0.0f || d.y != 0.0f)
	{
		const Vec3 zAxis = {0.0f, 0.0f, 1.0f};
		Vec3 r;
		Math_Cross(&d, &zAxis, &r);
		Math_Normalize(&r);
		Vec3 u;
		Math_Cross(&r, &d, &u);
		Math_Normalize(&u);
		*right = r;
		*up = u;
	}
	else
	{
		// Straight up or down: the limit of the branch above as d tilts towards +x,
		// so that right stays perpendicular to up.
		*right = {0.0f, -1.0f, 0.0f};
		*up = {-d.z, 0.0f, 0.0f};
	}
}

// Here x turns about the x axis and z about the z axis, unlike the degree-based functions, where x
// is pitch and z is roll.
void Math_AnglesToQuaternion(const Vec3* angles, float quaternion[4])
{
	const float hx = angles->x * 0.5f;
	const float hy = angles->y * 0.5f;
	const float hz = angles->z * 0.5f;
	const float sr = static_cast<float>(std::sin(static_cast<double>(hx)));
	const float cr = static_cast<float>(std::cos(static_cast<double>(hx)));
	const float sp = static_cast<float>(std::sin(static_cast<double>(hy)));
	const float cp = static_cast<float>(std::cos(static_cast<double>(hy)));
	const float sy = static_cast<float>(std::sin(static_cast<double>(hz)));
	const float cy = static_cast<float>(std::cos(static_cast<double>(hz)));
	quaternion[0] = sr * cp * cy - cr * sp * sy;
	quaternion[1] = cr * sp * cy + sr * cp * sy;
	quaternion[2] = cr * cp * sy - sr * sp * cy;
	quaternion[3] = cr * cp * cy + sr * sp * sy;
}

void Math_ConcatTransforms(const Matrix3x4 a, const Matrix3x4 b, Matrix3x4 out)
{
	for (int r = 0; r < 3; ++r)
	{
		for (int c = 0; c < 3; ++c)
			out[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c];
		// The missing fourth row counts as 0 0 0 1, so a's translation is added once. The combined
		// transform applies b first, then a.
		out[r][3] = a[r][0] * b[0][3] + a[r][1] * b[1][3] + a[r][2] * b[2][3] + a[r][3];
	}
}

// Expects a unit quaternion; another length would not give a pure rotation. (0, 0, 0, 1) gives the
// identity.
void Math_QuaternionToMatrix(const float q[4], Matrix3x4 m)
{
	const float x = q[0], y = q[1], z = q[2], w = q[3];
	m[0][0] = 1.0f - 2.0f * y * y - 2.0f * z * z;
	m[1][0] = 2.0f * x * y + 2.0f * w * z;
	m[2][0] = 2.0f * x * z - 2.0f * w * y;
	m[0][1] = 2.0f * x * y - 2.0f * w * z;
	m[1][1] = 1.0f - 2.0f * x * x - 2.0f * z * z;
	m[2][1] = 2.0f * y * z + 2.0f * w * x;
	m[0][2] = 2.0f * x * z + 2.0f * w * y;
	m[1][2] = 2.0f * y * z - 2.0f * w * x;
	m[2][2] = 1.0f - 2.0f * x * x - 2.0f * y * y;
}

void Math_QuaternionSlerp(const float p[4], float q[4], float t, float out[4])
{
	// q and -q describe the same rotation. The squared distances to both are compared, and diff
	// exceeds sum exactly when the dot product is negative, so the flip picks the shorter arc.
	float diff = 0.0f, sum = 0.0f;
	for (int i = 0; i < 4; ++i)
	{
		diff += (p[i] - q[i]) * (p[i] - q[i]);
		sum += (p[i] + q[i]) * (p[i] + q[i]);
	}
	if (diff > sum)
	{
		for (int i = 0; i < 4; ++i)
			q[i] = -q[i];
	}
	const float cosom = p[0] * q[0] + p[1] * q[1] + p[2] * q[2] + p[3] * q[3];
	if (1.0f + cosom > 0.000001f)
	{
		float sclp, sclq;
		// Nearly equal quaternions are blended linearly, because sinom would approach 0 as a
		// divisor. This also catches a cosine rounded past 1, where acos gives NaN.
		if (1.0f - cosom > 0.000001f)
		{
			// omega is the angle between the two quaternions. At 90 degrees with t = 0.5 both
			// weights are about 0.707, which keeps the result at unit length.
			const double omega = std::acos(static_cast<double>(cosom));
			const double sinom = std::sin(omega);
			sclp = static_cast<float>(std::sin((1.0 - t) * omega) / sinom);
			sclq = static_cast<float>(std::sin(t * omega) / sinom);
		}
		else
		{
			sclp = 1.0f - t;
			sclq = t;
		}
		for (int i = 0; i < 4; ++i)
			out[i] = sclp * p[i] + sclq * q[i];
		return;
	}
	// Opposite quaternions: turn through a perpendicular one.
	const float perp[4] = {-q[1], q[0], -q[3], q[2]};
	const float sclp = static_cast<float>(std::sin((1.0 - t) * 0.5 * kPi));
	const float sclq = static_cast<float>(std::sin(t * 0.5 * kPi));
	const float p0 = p[0], p1 = p[1], p2 = p[2];
	out[0] = sclp * p0 + sclq * perp[0];
	out[1] = sclp * p1 + sclq * perp[1];
	out[2] = sclp * p2 + sclq * perp[2];
	out[3] = perp[3];
}
