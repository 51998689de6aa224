// Pose and skinning matrices, animation stream decoding, angle wrapping and
// the root-bone adjustment, on hand-made records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "bone_transform.h"

namespace {

// A main file holding only bones (and bind matrices after them), installed
// as the loaded model for the length of one test.
class Skeleton : public ::testing::Test {
protected:
    std::vector<unsigned char> file;
    // Filled by add_bone in call order, which fixes each bone's index; install copies them into
    // file.
    std::vector<StudioBone> bones;

    // Takes position, then rotation in radians, in the channel order of StudioBone::value. A
    // parent of -1 marks a root. The scales stay zero.
    void add_bone(int parent, float px, float py, float pz, float rx, float ry, float rz)
    {
        StudioBone bone = {};
        bone.parent = parent;
        const float value[6] = {px, py, pz, rx, ry, rz};
        std::memcpy(bone.value, value, sizeof(value));
        bones.push_back(bone);
    }

    // Call after the last add_bone. Lays out eight bytes of padding, the bones and directly behind
    // them the bind matrices, then computes the pose matrices. Skinning matrices are only
    // allocated here, so a test that needs them calls compute_skinning_matrices itself.
    void install(const std::vector<StudioBoneBindMatrix> &bind = {})
    {
        const size_t offset = 8; // not a multiple of the record alignment on purpose
        file.assign(offset + bones.size() * sizeof(StudioBone) + bind.size() * sizeof(StudioBoneBindMatrix), 0);
        std::memcpy(file.data() + offset, bones.data(), bones.size() * sizeof(StudioBone));
        if (!bind.empty())
            std::memcpy(file.data() + offset + bones.size() * sizeof(StudioBone), bind.data(),
                        bind.size() * sizeof(StudioBoneBindMatrix));
        // The header fields are set straight in g_Model, and its data pointer refers to file,
        // which must therefore not be resized until TearDown.
        g_Model = StudioModel{};
        g_Model.main.data = file.data();
        g_Model.main.size = file.size();
        g_Model.header.bone_count = static_cast<int32_t>(bones.size());
        g_Model.header.bone_offset = static_cast<int32_t>(offset);
        ASSERT_TRUE(alloc_bone_matrices(&g_pose_matrices));
        ASSERT_TRUE(alloc_bone_matrices(&g_skinning_matrices));
        compute_bone_matrices();
    }

    // Clears g_Model as well, because its data pointer would otherwise outlive the file vector of
    // this fixture.
    void TearDown() override
    {
        free_bone_matrices(&g_pose_matrices);
        free_bone_matrices(&g_skinning_matrices);
        g_Model = StudioModel{};
    }
};

void expect_matrix_near(const BoneMatrix m, const float (&expected)[3][4], float tolerance)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(m[r][c], expected[r][c], tolerance) << "row " << r << " column " << c;
}

const float kHalfPi = 1.5707964f;

TEST_F(Skeleton, RootWithoutRotationIsIdentityWithItsPosition)
{
    add_bone(-1, 1, 2, 3, 0, 0, 0);
    install();
    const float expected[3][4] = {{1, 0, 0, 1}, {0, 1, 0, 2}, {0, 0, 1, 3}};
    expect_matrix_near(g_pose_matrices[0], expected, 0.0f);
}

// A quarter turn takes (1, 0, 0) to (0, 1, 0); the opposite sense of rotation would give -1 in Y.
TEST_F(Skeleton, RootTurnedAboutZMapsXOntoY)
{
    add_bone(-1, 0, 0, 0, 0, 0, kHalfPi);
    install();
    const float point[3] = {1, 0, 0};
    float out[3];
    transform_point(point, g_pose_matrices[0], out);
    EXPECT_NEAR(out[0], 0.0f, 1e-6f);
    EXPECT_NEAR(out[1], 1.0f, 1e-6f);
    EXPECT_NEAR(out[2], 0.0f, 1e-6f);
}

// The parent's turn takes the child's offset (1, 0, 0) to (0, 1, 0), and adding (5, 6, 7) gives
// (5, 7, 7). The last check reads the X axis column to see that the rotation is inherited too.
TEST_F(Skeleton, ChildTakesItsParentsTurnAndPosition)
{
    add_bone(-1, 5, 6, 7, 0, 0, kHalfPi);
    add_bone(0, 1, 0, 0, 0, 0, 0);
    install();
    EXPECT_NEAR(g_pose_matrices[1][0][3], 5.0f, 1e-6f);
    EXPECT_NEAR(g_pose_matrices[1][1][3], 7.0f, 1e-6f);
    EXPECT_NEAR(g_pose_matrices[1][2][3], 7.0f, 1e-6f);
    EXPECT_NEAR(g_pose_matrices[1][1][0], 1.0f, 1e-6f);
}

// Bone 0 names bone 1 as its parent, but bones are computed in index order. The parent matrix is
// still all zero at that point, and the product wipes out both the child's rotation and its
// position.
TEST_F(Skeleton, ParentAfterItsChildStillHoldsTheZeroMatrix)
{
    add_bone(1, 1, 2, 3, 0.5f, 0, 0);
    add_bone(-1, 4, 5, 6, 0, 0, 0);
    install();
    const float zero[3][4] = {};
    expect_matrix_near(g_pose_matrices[0], zero, 0.0f);
}

// The order of the product matters: pose times bind gives the translation (1, 12, 3), whereas bind
// times pose would give (11, 2, 3).
TEST_F(Skeleton, SkinningIsPoseTimesBind)
{
    add_bone(-1, 1, 2, 3, 0, 0, kHalfPi);
    StudioBoneBindMatrix bind = {{{1, 0, 0, 10}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
    install({bind});
    compute_skinning_matrices();
    // The bind translation (10, 0, 0) turned onto Y, plus the pose's position.
    EXPECT_NEAR(g_skinning_matrices[0][0][3], 1.0f, 1e-5f);
    EXPECT_NEAR(g_skinning_matrices[0][1][3], 12.0f, 1e-5f);
    EXPECT_NEAR(g_skinning_matrices[0][2][3], 3.0f, 1e-5f);
}

// The range includes -pi and excludes pi, so pi itself becomes -pi. Results are compared exactly,
// which is why the expected value for 20 is written as three separate float subtractions, rounding
// after each as the function does.
TEST(WrapAngles, BringsAnglesIntoTheHalfOpenRange)
{
    const float pi = 3.1415927f, two_pi = 6.2831855f;
    struct Case {
        float in, out;
    };
    const Case kCases[] = {
        {3.5f, 3.5f - two_pi}, {-3.5f, -3.5f + two_pi}, {-pi, -pi}, {pi, -pi}, {0.25f, 0.25f},
        {20.0f, ((20.0f - two_pi) - two_pi) - two_pi},
    };
    for (const Case &c : kCases) {
        float a[3] = {c.in, 0, 0};
        wrap_angles(a);
        EXPECT_EQ(a[0], c.out) << c.in;
    }
}

// Taking two pi from infinity, or from a float as large as 1e30, leaves the value unchanged, so
// plain repeated subtraction would never end. Non-finite input has to come back as it was. For
// large finite input only the range is checked.
TEST(WrapAngles, EndsForHugeAndNonFiniteValues)
{
    const float inf = std::numeric_limits<float>::infinity();
    float a[3] = {inf, -inf, std::numeric_limits<float>::quiet_NaN()};
    wrap_angles(a);
    EXPECT_EQ(a[0], inf);
    EXPECT_EQ(a[1], -inf);
    EXPECT_TRUE(std::isnan(a[2]));

    float b[3] = {1e30f, -3e9f, 123456.0f};
    wrap_angles(b);
    for (float v : b) {
        EXPECT_GE(v, -3.1415927f);
        EXPECT_LT(v, 3.1415927f);
    }
}

// The movement is spread over frames - 1 steps and added to the position before (x, y) is turned
// into (y, -x). Frame 3 of 7 gives 90 * 3 / 6 = 45 on X, which ends up as -45 on Y. A single frame
// has no steps and must not divide by zero. The Z angle grows by three quarters of a turn,
// 4.712389.
TEST(RootBone, SpreadsLinearMovementAndTurnsAQuarter)
{
    const float movement[3] = {90, 0, 0};
    struct Case {
        int frame, frames;
        float x, y;
    };
    const Case kCases[] = {{0, 10, 0, 0}, {9, 10, 0, -90}, {3, 7, 0, -45}, {0, 1, 0, 0}};
    for (const Case &c : kCases) {
        float v[6] = {0, 0, 0, 0, 0, 1};
        adjust_root_bone(v, c.frame, c.frames, movement);
        EXPECT_EQ(v[0], c.x) << c.frame;
        EXPECT_EQ(v[1], c.y) << c.frame;
        EXPECT_EQ(v[2], 0.0f);
        EXPECT_EQ(v[5], 1.0f + 4.712389f);
    }
    // At frame 0 no movement is added, so this shows the turn alone: (2, 3) becomes (3, -2).
    float one[6] = {2, 3, 0, 0, 0, 0};
    adjust_root_bone(one, 0, 1, movement);
    EXPECT_EQ(one[0], 3.0f);
    EXPECT_EQ(one[1], -2.0f);
}

// A StudioAnim record at offset 4 whose channel 0 holds two runs:
// (valid 2, total 5: 7 9) and (valid 1, total 3: -4); channel 1 has no stream
// and channel 2 points at a run that leaves the file.
class AnimStream : public ::testing::Test {
protected:
    std::vector<unsigned char> bytes;
    StudioFile file = {};
    StudioBone bone = {};

    // Channel offsets count from the record, not from the file. The record is at 4 and takes 12
    // bytes, so offset 12 leads to the first run at byte 16. In a run head the low byte is the
    // number of stored values and the high byte the number of frames covered.
    void SetUp() override
    {
        bytes.assign(4 + sizeof(StudioAnim), 0);
        const uint16_t offsets[6] = {12, 0, 0, 0, 0, 0};
        std::memcpy(bytes.data() + 4, offsets, sizeof(offsets));
        const int16_t items[] = {0x0502, 7, 9, 0x0301, -4};
        bytes.insert(bytes.end(), reinterpret_cast<const unsigned char *>(items),
                     reinterpret_cast<const unsigned char *>(items) + sizeof(items));
        // The five items end at byte 26, so channel 2 gets offset 26 - 4 = 22, which is where the
        // head without values is appended next.
        uint16_t broken = static_cast<uint16_t>(bytes.size() - 4);
        std::memcpy(bytes.data() + 4 + 2 * 2, &broken, sizeof(broken));
        const int16_t head = 0x0905; // five values promised, none stored
        bytes.insert(bytes.end(), reinterpret_cast<const unsigned char *>(&head),
                     reinterpret_cast<const unsigned char *>(&head) + sizeof(head));
        file.data = bytes.data();
        file.size = bytes.size();
        // A raw value v decodes to v * 2 + 1 on channel 0, while a channel without a usable stream
        // gives its default, 1 + c.
        for (int c = 0; c < 6; ++c) {
            bone.value[c] = 1.0f + c;
            bone.scale[c] = 2.0f;
        }
    }
};

// The last stored value of a run is held for its remaining frames: 7, 9, 9, 9, 9, then -4 three
// times. Frame 0 decodes to 7 * 2 + 1 = 15. The cursor is stepped forward through the frames, and
// decode_bone_frame must agree with it when frames are asked for in mixed order.
TEST_F(AnimStream, DecodesRunsInOrderAndOutOfOrder)
{
    const int expected[] = {7, 9, 9, 9, 9, -4, -4, -4};
    BoneCursor cursor;
    init_bone_cursor(&cursor, &file, 4);
    for (int f = 0; f < 8; ++f) {
        float v[6];
        decode_bone_cursor(&bone, &cursor, f, v);
        EXPECT_EQ(v[0], expected[f] * 2.0f + 1.0f) << f;
        EXPECT_EQ(v[1], 2.0f);
    }
    for (int f : {6, 1, 5, 0}) {
        float v[6];
        decode_bone_frame(&bone, &file, 4, v, f);
        EXPECT_EQ(v[0], expected[f] * 2.0f + 1.0f) << f;
    }
}

// Three ways to leave the data: a run whose values lie past the end, a frame beyond the runs, and
// a record that starts at the end of the file. Each must give the bone's default value.
TEST_F(AnimStream, StreamLeavingItsFileGivesTheDefault)
{
    float v[6];
    decode_bone_frame(&bone, &file, 4, v, 3);
    EXPECT_EQ(v[2], 3.0f);
    decode_bone_frame(&bone, &file, 4, v, 200);
    EXPECT_EQ(v[0], 1.0f);
    decode_bone_frame(&bone, &file, static_cast<int64_t>(bytes.size()), v, 0);
    EXPECT_EQ(v[0], 1.0f);
}

// Byte 16 is the first item after the record. A run of total 0 uses up no frames, so the frame
// count alone could never end the search for frame 1.
TEST_F(AnimStream, RunsOfNoFramesEndAtTheFile)
{
    // Every item after the record is a run of total 0: the walk must stop at the end.
    std::fill(bytes.begin() + 16, bytes.end(), 0);
    float v[6];
    decode_bone_frame(&bone, &file, 4, v, 1);
    EXPECT_EQ(v[0], 1.0f);
}

} // namespace
