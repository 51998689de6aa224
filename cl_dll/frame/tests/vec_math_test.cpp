/*
 * Holds the vector, angle, matrix and quaternion functions to exact or near-exact results. Where a
 * test is called bit exact, results are compared as 32-bit patterns, so a reordered product or a
 * different intermediate precision fails even if the number looks the same. Quantities that reach
 * the same value by another route are compared as floats, and approximate ones with a tolerance.
 * The angle tests also tie the functions together: one set of direction vectors predicts the
 * transposed rows, the matrix and its inverse.
 */
#include "vec_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
// Copies the bytes, because reading a float through an integer pointer would break the aliasing
// rules.
uint32_t Bits(float f)
{
	uint32_t u;
	std::memcpy(&u, &f, sizeof u);
	return u;
}

float FromBits(uint32_t u)
{
	float f;
	std::memcpy(&f, &u, sizeof f);
	return f;
}

// Compares bit patterns, so -0 does not pass for 0; the floats are printed only to make a failure
// readable.
void ExpectVec(const Vec3& v, float x, float y, float z)
{
	EXPECT_EQ(Bits(v.x), Bits(x)) << v.x << " vs " << x;
	EXPECT_EQ(Bits(v.y), Bits(y)) << v.y << " vs " << y;
	EXPECT_EQ(Bits(v.z), Bits(z)) << v.z << " vs " << z;
}
// Equality as floats, for values derived by other routes where 0 and -0 may differ.
void ExpectSame(const Vec3& v, float x, float y, float z)
{
	EXPECT_EQ(v.x, x);
	EXPECT_EQ(v.y, y);
	EXPECT_EQ(v.z, z);
}
} // namespace

// Golden bit patterns: both builds must produce exactly these.
TEST(MathAngles, AnglesToVectorsBitExact)
{
	struct Case
	{
		Vec3 angles;
		uint32_t bits[9];
	};
	// Each row lists forward, right and up, three components each. A quarter turn does not give a
	// clean zero: 0xb33bbd2e is about -4.4e-8, left by rounding pi / 2 to a float.
	const Case kCases[] = {
		{{0.0f, 90.0f, 0.0f}, {0xb33bbd2e, 0x3f800000, 0x80000000, 0x3f800000, 0x333bbd2e, 0x80000000, 0x00000000, 0x00000000, 0x3f800000}},
		{{90.0f, 0.0f, 0.0f}, {0xb33bbd2e, 0x80000000, 0xbf800000, 0x00000000, 0xbf800000, 0x00000000, 0x3f800000, 0x00000000, 0xb33bbd2e}},
		{{30.0f, 45.0f, 60.0f}, {0x3f1cc470, 0x3f1cc470, 0xbf000000, 0x3d420408, 0xbf28e4b2, 0xbf400000, 0x3f4a05ae, 0xbedf0669, 0x3eddb3d6}},
		{{-12.5f, 200.25f, 3.0f}, {0xbf6a7bdc, 0xbead02e4, 0x3e5da259, 0xbeb66909, 0x3f6ed819, 0xbd514966, 0x3e3d19e7, 0x3dfdc588, 0x3f7996d9}},
		{{359.9f, -720.1f, 45.5f}, {0x3f7fffcc, 0xbae4ab9d, 0x3ae4ca1a, 0x37ba0440, 0xbf336edc, 0xbf369782, 0xbb21bade, 0xbf36975e, 0x3f336eb8}},
		{{1e6f, -3.3f, 0.001f}, {0x3e31f903, 0xbc243080, 0x3f7c173f, 0xbd6bb643, 0xbf7f9365, 0xb64be81c, 0xbf7bac4d, 0x3d681c44, 0x3e3244b0}},
	};
	for (const Case& c : kCases)
	{
		Vec3 f, r, u;
		Math_AnglesToVectors(&c.angles, &f, &r, &u);
		const Vec3* got[3] = {&f, &r, &u};
		for (int i = 0; i < 3; ++i)
			ExpectVec(*got[i], FromBits(c.bits[i * 3]), FromBits(c.bits[i * 3 + 1]), FromBits(c.bits[i * 3 + 2]));

		// The transposed rows, the matrix and the inverse are the same products rearranged.
		Vec3 r0, r1, r2;
		Math_AnglesToVectorsTransposed(&c.angles, &r0, &r1, &r2);
		// The matrix columns are forward, left and up, so right enters negated. Negation can turn
		// 0 into -0, hence the comparison as floats.
		ExpectSame(r0, f.x, -r.x, u.x);
		ExpectSame(r1, f.y, -r.y, u.y);
		ExpectSame(r2, f.z, -r.z, u.z);
		Matrix3x4 m;
		Math_AnglesToMatrix(&c.angles, m);
		const Vec3* rows[3] = {&r0, &r1, &r2};
		for (int i = 0; i < 3; ++i)
		{
			ExpectSame({m[i][0], m[i][1], m[i][2]}, rows[i]->x, rows[i]->y, rows[i]->z);
			// The matrix starts uninitialized, so the zero translation must come from the
			// function.
			EXPECT_EQ(m[i][3], 0.0f);
		}
		Matrix3x4 inv;
		// The call returns the matrix it was given. A rotation's inverse is its transpose, so the
		// three vectors now appear as rows.
		EXPECT_EQ(Math_AnglesToInverseMatrix(&c.angles, inv), inv);
		ExpectSame({inv[0][0], inv[0][1], inv[0][2]}, f.x, f.y, f.z);
		ExpectSame({inv[1][0], inv[1][1], inv[1][2]}, -r.x, -r.y, -r.z);
		ExpectSame({inv[2][0], inv[2][1], inv[2][2]}, u.x, u.y, u.z);
	}
	// Any output may be left out.
	const Vec3 a = {10, 20, 30};
	Vec3 up;
	Math_AnglesToVectors(&a, nullptr, nullptr, &up);
	Math_AnglesToVectorsTransposed(&a, nullptr, nullptr, nullptr);
	EXPECT_NEAR(Math_Length(&up), 1.0f, 1e-6f);
}

TEST(MathAngles, DirectionsBitExact)
{
	struct Case
	{
		Vec3 d;
		uint32_t pitch, yaw, length, nx, ny, nz, rx, ry, rz, ux, uy, uz;
	};
	const Case kCases[] = {
		{{1.0f, -1.0f, 0.0f}, 0x00000000, 0x439d8000, 0x3fb504f3, 0x3f3504f3, 0xbf3504f3, 0x00000000, 0xbf3504f3, 0xbf3504f3, 0x00000000, 0x00000000, 0x00000000, 0x3f7fffff},
		{{3.0f, 4.0f, 5.0f}, 0x42340000, 0x4254853a, 0x40e24630, 0x3ed93924, 0x3f10d0c3, 0x3f3504f4, 0x3f4ccccd, 0xbf19999a, 0x00000000, 0xbed93924, 0xbf10d0c3, 0x3f3504f4},
		{{-0.25f, 0.1f, -7.0f}, 0x438819f6, 0x431e32d7, 0x40e02a68, 0xbd122d78, 0x3c69e25a, 0xbf7fcf92, 0x3ebe26ec, 0x3f6db0a7, 0x80000000, 0xbf6d83b0, 0x3ebe02f2, 0x3d1d7029},
		{{1e-20f, 1.0f, 0.0f}, 0x00000000, 0x42b40000, 0x3f800000, 0x1e3ce508, 0x3f800000, 0x00000000, 0x3f800000, 0x9e3ce508, 0x00000000, 0x80000000, 0x00000000, 0x3f800000},
	};
	for (const Case& c : kCases)
	{
		Vec3 angles;
		Math_VectorToAngles(&c.d, &angles);
		ExpectVec(angles, FromBits(c.pitch), FromBits(c.yaw), 0.0f);
		// Math_Normalize works in place and returns the old length, so it gets a copy and the
		// calls below still see the original direction.
		Vec3 n = c.d;
		EXPECT_EQ(Bits(Math_Normalize(&n)), c.length);
		ExpectVec(n, FromBits(c.nx), FromBits(c.ny), FromBits(c.nz));
		Vec3 r, u;
		// The direction goes in unnormalized; for these tilted inputs both results still have unit
		// length to within rounding.
		Math_PerpendicularVectors(&c.d, &r, &u);
		ExpectVec(r, FromBits(c.rx), FromBits(c.ry), FromBits(c.rz));
		ExpectVec(u, FromBits(c.ux), FromBits(c.uy), FromBits(c.uz));
	}
}

TEST(MathAngles, AngleBetweenBitExact)
{
	struct Case
	{
		Vec3 a, b;
		uint32_t bits;
	};
	// A vector against itself gives about 0.028 degrees, not 0: its cosine rounds to just under 1,
	// where the arc cosine is very steep. A zero vector has no direction and gives 0 instead of
	// dividing by its length.
	const Case kCases[] = {
		{{1, 0, 0}, {0, 2, 0}, 0x42b40000},
		{{1, 1, 0}, {2, 2, 0}, 0x00000000},
		{{1, 2, 3}, {-3, 0.5f, 2}, 0x4291d793},
		{{1, 0, 0}, {-5, 0, 0}, 0x43340000},
		{{0.1f, 0.2f, 0.3f}, {0.1f, 0.2f, 0.3f}, 0x3ce52ee1},
		{{0, 0, 0}, {1, 0, 0}, 0},
		{{1, 0, 0}, {0, 0, 0}, 0},
	};
	for (const Case& c : kCases)
		EXPECT_EQ(Bits(Math_AngleBetween(&c.a, &c.b)), c.bits);
	// States the first case as a plain number, so the stored pattern can be read as 90 degrees.
	EXPECT_EQ(Math_AngleBetween(&kCases[0].a, &kCases[0].b), 90.0f);
	// Rounding pushes this cosine past 1; clamped, the angle is 0 instead of NaN.
	const Vec3 p = {0.74f, 1.22f, 0.1f};
	const Vec3 q = {0.74f * 3, 1.22f * 3, 0.1f * 3};
	EXPECT_EQ(Math_AngleBetween(&p, &q), 0.0f);
}

TEST(MathAngles, SpecialDirectionsAndNormalisation)
{
	struct Case
	{
		Vec3 d, angles;
	};
	// Pitch runs opposite to Math_AnglesToVectors: (0, 0, 5) gives 90 here, while a pitch of 90
	// there points forward down -z, so feeding the result back flips z. A zero vector takes the
	// same 270 as straight down. Yaw is kept non-negative, so (1, -1, 0) gives 315 and not -45.
	const Case kCases[] = {
		{{0, 0, -5}, {270, 0, 0}}, {{0, 0, 5}, {90, 0, 0}}, {{0, 0, 0}, {270, 0, 0}},
		{{-1, 0, 0}, {0, 180, 0}}, {{1, -1, 0}, {0, 315, 0}}, {{0, 3, 0}, {0, 90, 0}},
	};
	for (const Case& c : kCases)
	{
		Vec3 a;
		Math_VectorToAngles(&c.d, &a);
		ExpectVec(a, c.angles.x, c.angles.y, c.angles.z);
	}
	// Brought into -180 to 180 in place: 540 - 360 = 180, which stays positive, and -200 + 360 =
	// 160.
	Vec3 angles = {540, -200, 10};
	EXPECT_EQ(Math_NormalizeAngles(&angles), &angles);
	ExpectVec(angles, 180, 160, 10);
	// Straight up or down: right and up stay perpendicular, as a slight tilt towards +x gives them.
	struct Vertical
	{
		Vec3 d, right, up;
	};
	const Vertical kVertical[] = {
		{{0, 0, -2}, {0, -1, 0}, {2, 0, 0}},
		{{0, 0, 1}, {0, -1, 0}, {-1, 0, 0}},
	};
	for (const Vertical& c : kVertical)
	{
		Vec3 r, u;
		Math_PerpendicularVectors(&c.d, &r, &u);
		ExpectVec(r, c.right.x, c.right.y, c.right.z);
		ExpectVec(u, c.up.x, c.up.y, c.up.z);
		EXPECT_EQ(Math_Dot(&r, &u), 0.0f);
		// A small tilt goes through the ordinary calculation, which the vertical case has to agree
		// with in direction.
		const Vec3 tilted = {1e-3f, 0, c.d.z};
		Vec3 tr, tu;
		Math_PerpendicularVectors(&tilted, &tr, &tu);
		EXPECT_NEAR(tr.y, r.y, 1e-6f);
		// Compared with plus or minus 1 and not with u.x, because the tilted up has unit length
		// while (0, 0, -2) gives an up of length 2.
		EXPECT_NEAR(tu.x, c.d.z > 0 ? -1.0f : 1.0f, 1e-5f);
	}
}

TEST(MathAngles, LerpTakesTheShortWay)
{
	struct Case
	{
		Vec3 a, b;
		float f;
		Vec3 expected;
	};
	// The difference is wrapped before it is scaled: from 170 to -170 it is 20 and not -340, so
	// half way is 180. The result is wrapped too, which is why 190 to 190 comes out as -170.
	const Case kCases[] = {
		{{0, 170, 0}, {0, -170, 0}, 0.5f, {0, 180, 0}},
		{{10, 350, 0}, {-10, 10, 0}, 0.25f, {5, -5, 0}},
		{{0, 0, 0}, {90, 90, 90}, 0.5f, {45, 45, 45}},
		{{0, 190, 0}, {0, 190, 0}, 0.5f, {0, -170, 0}},
	};
	for (const Case& c : kCases)
	{
		Vec3 a = c.a, b = c.b, out;
		EXPECT_EQ(Math_LerpAngles(&a, &b, &out, c.f), &out);
		ExpectVec(out, c.expected.x, c.expected.y, c.expected.z);
	}
}

TEST(MathScalar, QuantizeAngle)
{
	struct Case
	{
		float degrees, expected;
	};
	const float nan = std::numeric_limits<float>::quiet_NaN();
	const float inf = std::numeric_limits<float>::infinity();
	// A turn is split into 65536 steps of about 0.0055 degrees. The scaled angle is cut toward
	// zero and its low 16 bits kept: -1 scales to -182.04, becomes -182, wraps to 65354 and
	// returns as 359.000244. NaN and infinities give 0.
	const Case kCases[] = {
		{0, 0},
		{359.999f, 359.9945068359375f},
		{-1, 359.000244140625f},
		{90, 90},
		{360, 0},
		{720.5f, 0.4998779296875f},
		// Far outside an int after scaling: the low 16 bits of the exact product.
		{1e12f, 143.997802734375f},
		{-1e12f, 216.002197265625f},
		{nan, 0},
		{inf, 0},
		{-inf, 0},
	};
	for (const Case& c : kCases)
		EXPECT_EQ(Bits(Math_QuantizeAngle(c.degrees)), Bits(c.expected)) << c.degrees;
}

TEST(MathScalar, InvSqrtAndFloorLog2)
{
	// Zero is answered with 0, not infinity.
	EXPECT_EQ(Math_InvSqrt(0), 0.0f);
	EXPECT_NEAR(Math_InvSqrt(4), 0.499f, 0.001f);
	EXPECT_NEAR(Math_InvSqrt(100), 0.1f, 0.0002f);
	// The result is an approximation, about 0.49915 for 4, and this pins its exact bits, so a more
	// accurate formula would fail here.
	EXPECT_EQ(Bits(Math_InvSqrt(4)), 0x3eff910fu);
	struct Case
	{
		int n, expected;
	};
	// Zero has no logarithm and shares the answer 0 with 1. The pairs 3, 4 and 1023, 1024 sit on
	// either side of a power of two.
	const Case kCases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {1023, 9}, {1024, 10}, {0x7FFFFFFF, 30}};
	for (const Case& c : kCases)
		EXPECT_EQ(Math_FloorLog2(c.n), c.expected) << c.n;
}

TEST(MathVector, Arithmetic)
{
	const Vec3 a = {1, 2, 3};
	const Vec3 b = {4, -5, 6};
	Vec3 out;
	EXPECT_EQ(Math_Add(&a, &b, &out), &out);
	ExpectVec(out, 5, -3, 9);
	EXPECT_EQ(Math_Subtract(&a, &b, &out), &out);
	ExpectVec(out, -3, 7, -3);
	Math_Scale(&a, 2, &out);
	ExpectVec(out, 2, 4, 6);
	// The scale applies to the second vector: 2 + 0.5 * -5 = -0.5.
	Math_MulAdd(&a, 0.5f, &b, &out);
	ExpectVec(out, 3, -0.5f, 6);
	Math_Copy(&b, &out);
	ExpectVec(out, 4, -5, 6);
	Vec3 z = {0, -1, 2};
	EXPECT_EQ(Math_Negate(&z), &z);
	// Negation flips the sign bit even of zero; computing 0 - x would give +0 and fail.
	EXPECT_EQ(Bits(z.x), 0x80000000u);
	ExpectVec(z, -0.0f, 1, -2);
	EXPECT_EQ(Math_Dot(&a, &b), 12.0f);
	Math_Cross(&a, &b, &out);
	ExpectVec(out, 27, 6, -13);
	EXPECT_EQ(Math_Length(&b), static_cast<float>(std::sqrt(77.0)));
	EXPECT_EQ(Math_Distance(&a, &b), static_cast<float>(std::sqrt(9.0 + 49.0 + 9.0)));
	EXPECT_EQ(Math_VecEqual(&a, &a), 1);
	EXPECT_EQ(Math_VecEqual(&a, &b), 0);
	// Equality goes by value, so 0 and -0 match although their bits differ.
	const Vec3 pz = {0, 0, 0}, nz = {-0.0f, 0, 0};
	EXPECT_EQ(Math_VecEqual(&pz, &nz), 1);

	Vec3 zero = {0, 0, 0};
	// A zero vector returns length 0 and is left as it was, which avoids a division by zero.
	EXPECT_EQ(Math_Normalize(&zero), 0.0f);
	ExpectVec(zero, 0, 0, 0);
	Vec3 v = {3, 4, 0};
	EXPECT_EQ(Math_Normalize(&v), 5.0f);
	ExpectVec(v, 0.6f, 0.8f, 0);
}

TEST(MathVector, TransformPoint)
{
	// Column 3 is the translation, added after the rotation part: the first row gives 1 + 4 + 9 +
	// 10 = 24.
	const Matrix3x4 m = {{1, 2, 3, 10}, {0, 1, 0, -1}, {0.5f, 0, 0, 0}};
	const Vec3 p = {1, 2, 3};
	Vec3 out;
	Math_TransformPoint(&p, m, &out);
	ExpectVec(out, 24, 1, 0.5f);
	Vec3 same = p;
	// Input and output are the same vector, so all inputs must be read before anything is stored.
	// Otherwise the third row would use the new x and give 0.5 * 24 = 12 instead of 0.5.
	Math_TransformPoint(&same, m, &same);
	ExpectVec(same, 24, 1, 0.5f);
	const Vec3 angles = {0, 90, 0};
	Matrix3x4 rot;
	Math_AnglesToMatrix(&angles, rot);
	const Vec3 x = {1, 0, 0};
	Math_TransformPoint(&x, rot, &out);
	EXPECT_NEAR(out.x, 0, 1e-6f);
	EXPECT_NEAR(out.y, 1, 1e-6f);
}

TEST(MathSkeleton, QuaternionOfAnglesAndItsMatrix)
{
	struct Case
	{
		Vec3 angles; // radians
		float q[4];
	};
	// The sine and cosine of 45 degrees. A quaternion holds half the turn, so a quarter turn about
	// one axis has this value both in that axis and in w, which comes last.
	const float h = 0.70710678f;
	const Case kCases[] = {
		{{0, 0, 0}, {0, 0, 0, 1}},
		{{0, 0, 1.5707964f}, {0, 0, h, h}},
		{{1.5707964f, 0, 0}, {h, 0, 0, h}},
		{{0, 1.5707964f, 0}, {0, h, 0, h}},
	};
	for (const Case& c : kCases)
	{
		float q[4];
		Math_AnglesToQuaternion(&c.angles, q);
		for (int i = 0; i < 4; ++i)
			EXPECT_NEAR(q[i], c.q[i], 1e-6f) << i;
	}
	// A quarter turn about z maps x to y; column 3 is left as it was.
	const float quarter[4] = {0, 0, h, h};
	Matrix3x4 m = {{0, 0, 0, 7}, {0, 0, 0, 8}, {0, 0, 0, 9}};
	Math_QuaternionToMatrix(quarter, m);
	const float expected[3][4] = {{0, -1, 0, 7}, {1, 0, 0, 8}, {0, 0, 1, 9}};
	for (int r = 0; r < 3; ++r)
		for (int col = 0; col < 4; ++col)
			EXPECT_NEAR(m[r][col], expected[r][col], 1e-6f) << r << "," << col;
}

TEST(MathSkeleton, ConcatTransformsAddsTheFirstTranslation)
{
	// The second transform acts first: its translation (10, 0, -1) is turned by the first to (0,
	// 10, -1), then (1, 2, 3) is added, giving (1, 12, 2). With the arguments swapped, the x
	// translation would be 11.
	const Matrix3x4 a = {{0, -1, 0, 1}, {1, 0, 0, 2}, {0, 0, 1, 3}};
	const Matrix3x4 b = {{1, 0, 0, 10}, {0, 2, 0, 0}, {0, 0, 1, -1}};
	Matrix3x4 out;
	Math_ConcatTransforms(a, b, out);
	const float expected[3][4] = {{0, -2, 0, 1}, {1, 0, 0, 12}, {0, 0, 1, 2}};
	for (int r = 0; r < 3; ++r)
		for (int c = 0; c < 4; ++c)
			EXPECT_EQ(out[r][c], expected[r][c]) << r << "," << c;
}

TEST(MathSkeleton, SlerpTakesTheShortWayAndHandlesOpposites)
{
	const float h = 0.70710678f;
	const float identity[4] = {0, 0, 0, 1};
	// Half way to a quarter turn about z is an eighth turn.
	float quarter[4] = {0, 0, h, h};
	float out[4];
	Math_QuaternionSlerp(identity, quarter, 0.5f, out);
	// An eighth turn is 45 degrees, so the components are the sine and cosine of 22.5 degrees.
	EXPECT_NEAR(out[2], 0.38268343f, 1e-6f);
	EXPECT_NEAR(out[3], 0.92387953f, 1e-6f);
	// The same rotation written negated is turned around in the caller's storage.
	float negated[4] = {0, 0, -h, -h};
	Math_QuaternionSlerp(identity, negated, 0.5f, out);
	// The second quaternion is rewritten by the call when it lies on the far side, so a caller
	// must pass storage it can let change.
	EXPECT_EQ(negated[2], h);
	EXPECT_EQ(negated[3], h);
	EXPECT_NEAR(out[2], 0.38268343f, 1e-6f);
	// Equal quaternions: the weights 1 - t and t.
	float same[4] = {0, 0, 0, 1};
	// With no angle between them the sine is 0 and the usual weights would divide by it. The
	// linear weights 0.75 and 0.25 add up to exactly 1.
	Math_QuaternionSlerp(identity, same, 0.25f, out);
	EXPECT_EQ(out[3], 1.0f);
	// A quarter turn apart in quaternion space: t = 1 gives the second.
	const float p[4] = {1, 0, 0, 0};
	float q[4] = {0, 1, 0, 0};
	Math_QuaternionSlerp(p, q, 1.0f, out);
	EXPECT_NEAR(out[0], 0.0f, 1e-6f);
	EXPECT_NEAR(out[1], 1.0f, 1e-6f);
	// Out may alias p.
	float inPlace[4] = {0, 0, 0, 1};
	float turn[4] = {0, 0, h, h};
	// At t = 1 all the weight is on the second quaternion, so the buffer that held the identity
	// must end up holding the quarter turn.
	Math_QuaternionSlerp(inPlace, turn, 1.0f, inPlace);
	EXPECT_NEAR(inPlace[2], h, 1e-6f);
}
