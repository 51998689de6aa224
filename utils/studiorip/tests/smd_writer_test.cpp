// SMD writers: reference files (skeleton, strips and fans, texture
// coordinates, weights) and animation files (decoded frames, root bones,
// blends), byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "bone_transform.h"
#include "smd_writer.h"
#include "studio_model.h"
#include "writer_support.h"

namespace {

using SmdWriter = WriterTest;

// The vertex line of a triangle in a reference SMD, by triangle and corner.
std::string vertex_line(const std::string &smd, int triangle, int corner)
{
    std::vector<std::string> lines = lines_of(smd);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == "triangles") {
            // A triangle takes four lines, the texture name and three vertices. Triangle 1, corner
            // 2 is thus 1 + 4 + 1 + 2 = 8 lines below "triangles".
            size_t at = i + 1 + static_cast<size_t>(triangle) * 4 + 1 + static_cast<size_t>(corner);
            return at < lines.size() ? lines[at] : "";
        }
    }
    return "";
}

// Splits at any run of blanks, so the tests that use it do not depend on column widths.
std::vector<std::string> fields_of(const std::string &line)
{
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; in >> field;)
        fields.push_back(field);
    return fields;
}

TEST_F(SmdWriter, ReferenceOfTheSampleModel)
{
    load(mb_sample_model());
    WriterLog log = run(write_reference_smds);
    EXPECT_EQ(log.out, "Reference: body_ref.smd.\n");
    // Vertices are written in model space. The child bone stands at X 10, so its vertices at local
    // X 1 and 3 come out at 11 and 13.
    const std::string expected = "version 1\n"
                                 "nodes\n"
                                 "  0 \"root\" -1\n"
                                 "  1 \"child\" 0\n"
                                 "end\n"
                                 "skeleton\n"
                                 "time 0\n"
                                 "  0 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000\n"
                                 "  1 10.000000 0.000000 0.000000 0.000000 0.000000 0.000000\n"
                                 "end\n"
                                 "triangles\n"
                                 // Strip 0 1 2 3: (P2, P1, P0), then (P1, P2, P3).
                                 "skin.bmp\n"
                                 "  0 2.000000 0.000000 0.000000 0.000000 0.000000 1.000000 0.000000 0.000000\n"
                                 "  1 11.000000 0.000000 0.000000 0.000000 0.000000 1.000000 1.000000 1.000000\n"
                                 "  0 0.000000 0.000000 0.000000 0.000000 0.000000 1.000000 0.000000 1.000000\n"
                                 "skin.bmp\n"
                                 "  1 11.000000 0.000000 0.000000 0.000000 0.000000 1.000000 1.000000 1.000000\n"
                                 "  0 2.000000 0.000000 0.000000 0.000000 0.000000 1.000000 0.000000 0.000000\n"
                                 "  1 13.000000 0.000000 0.000000 0.000000 0.000000 1.000000 1.000000 0.000000\n"
                                 // Fan 0 2 4: (P0, P2, P1).
                                 "skin.bmp\n"
                                 "  0 0.000000 0.000000 0.000000 0.000000 0.000000 1.000000 0.000000 1.000000\n"
                                 "  0 4.000000 0.000000 0.000000 0.000000 0.000000 1.000000 0.666667 0.333333\n"
                                 "  0 2.000000 0.000000 0.000000 0.000000 0.000000 1.000000 0.333333 0.666667\n"
                                 "end\n";
    EXPECT_EQ(text("body_ref.smd"), expected);
}

// Strips swap the corner order on every second triangle: 2 1 0, then 1 2 3, then 4 3 2. Fans keep
// one order throughout, the shared vertex 0 followed by the later and then the earlier neighbour.
// Two vertices make no triangle.
TEST_F(SmdWriter, StripsAndFansAlternateTheirWinding)
{
    struct Case {
        bool fan;
        int count;
        std::vector<std::vector<int>> triangles;
    };
    const Case kCases[] = {
        {false, 4, {{2, 1, 0}, {1, 2, 3}}},
        {false, 5, {{2, 1, 0}, {1, 2, 3}, {4, 3, 2}}},
        {true, 4, {{0, 2, 1}, {0, 3, 2}}},
        {true, 5, {{0, 2, 1}, {0, 3, 2}, {0, 4, 3}}},
        {false, 2, {}},
    };
    for (const Case &c : kCases) {
        std::vector<StudioTriVertex> verts;
        // Vertex i lies at X = i, so the X column of the output tells which vertex was written at
        // each corner.
        for (int i = 0; i < c.count; ++i)
            verts.push_back(tri_vertex(i, 0, 0, 0));
        MbModelDesc d = single_mesh_model(verts, make_texture("skin.bmp"));
        d.bodyparts[0].models[0].meshes[0].runs[0].fan = c.fan;
        load(d);
        run(write_reference_smds);
        std::string smd = text("body.smd");
        // The expected text runs from the section's head to its "end", so a triangle too many
        // fails the search just as a missing one does.
        std::string expected = "triangles\n";
        for (const std::vector<int> &tri : c.triangles) {
            expected += "skin.bmp\n";
            for (int v : tri)
                expected += "  0 " + std::to_string(v) + ".000000 0.000000 0.000000 0.000000 0.000000 1.000000 "
                            "0.000000 1.000000\n";
        }
        expected += "end\n";
        EXPECT_NE(smd.find(expected), std::string::npos) << (c.fan ? "fan " : "strip ") << c.count << "\n" << smd;
    }
}

// Without runs the list holds just its closing zero. The file is still written, with an empty
// triangle section.
TEST_F(SmdWriter, CommandListThatStartsWithZeroHasNoTriangles)
{
    MbModelDesc d = single_mesh_model({}, make_texture("skin.bmp"));
    d.bodyparts[0].models[0].meshes[0].runs.clear();
    load(d);
    run(write_reference_smds);
    EXPECT_NE(text("body.smd").find("triangles\nend\n"), std::string::npos);
}

// By default a coordinate is divided by the size less one, so 63 on a width of 64 gives 1.
// OPT_UV_BY_SIZE divides by the full size, so 16 of 64 gives 0.25. V is counted from the other
// edge: 8 of 32 gives 1 - 0.25 = 0.75.
TEST_F(SmdWriter, TextureCoordinates)
{
    struct Case {
        std::string name;
        int width, height, flags;
        unsigned options;
        int s, t;
        const char *uv;
    };
    // A size in the name replaces that of the one-pixel texture and is divided by in full, with or
    // without the option: 32 of 64 gives 0.5. Lacking such a size, U stays 3 and V is 1 - 2 = -1.
    // In "#0020041" the height is 004, so V is 1 - 1/4. With the top flag bit set the coordinates
    // are half floats, 0x3800 being 0.5 and 0x3C00 being 1, and V is just negated. The literal
    // with the inner zero is split because "\0032" would read as the octal escape \003.
    const Case kCases[] = {
        {"skin.bmp", 64, 32, 0, 0, 63, 0, "1.000000 1.000000"},
        {"skin.bmp", 64, 32, 0, OPT_UV_BY_SIZE, 64, 32, "1.000000 0.000000"},
        {"skin.bmp", 64, 32, 0, OPT_UV_BY_SIZE, 16, 8, "0.250000 0.750000"},
        {"#064032stripe", 1, 32, 0, 0, 32, 16, "0.500000 0.500000"},
        {"#064032stripe", 64, 1, 0, OPT_UV_BY_SIZE, 16, 8, "0.250000 0.750000"},
        {"stripe.bmp", 1, 32, 0, 0, 3, 2, "3.000000 -1.000000"},
        // A size of zero, or digits missing from the name, keeps the coordinates as stored.
        {"#000032x", 1, 32, 0, 0, 3, 2, "3.000000 -1.000000"},
        {"#06", 1, 32, 0, 0, 3, 2, "3.000000 -1.000000"},
        // Exactly three digits each: the seventh character is not part of the height.
        {"#0020041", 1, 4, 0, 0, 1, 1, "0.500000 0.750000"},
        // Digits in the field after the name's terminator are not its height.
        {std::string("#06\0" "032", 7), 1, 32, 0, 0, 3, 2, "3.000000 -1.000000"},
        {"half.bmp", 8, 8, static_cast<int>(0x80000000u), 0, 0x3800, 0x3C00, "0.500000 -1.000000"},
        {"half.bmp", 8, 8, static_cast<int>(0x80000000u), 0, 0x0001, static_cast<int16_t>(0xBC00),
         "0.000000 1.000000"},
    };
    for (const Case &c : kCases) {
        MbTexture texture = make_texture(c.name, c.flags, c.width, c.height);
        load(single_mesh_model({tri_vertex(0, 0, c.s, c.t), tri_vertex(0, 0, 0, 0), tri_vertex(0, 0, 0, 0)}, texture),
             c.options);
        run(write_reference_smds);
        // The first strip triangle is written as 2 1 0, so vertex 0, which carries the coordinates
        // of the case, is on the last corner line.
        std::vector<std::string> fields = fields_of(vertex_line(text("body.smd"), 0, 2));
        // Bone, position, normal and texture coordinates make 1 + 3 + 3 + 2 fields. The check must
        // stop the test before fields 7 and 8 are read from a shorter line.
        ASSERT_EQ(fields.size(), 9u) << c.name;
        EXPECT_EQ(fields[7] + " " + fields[8], c.uv) << c.name << " " << c.s << " " << c.t;
    }
}

// The leading # is written as s and the rest of the name stays as it is.
TEST_F(SmdWriter, SizeNamedTexturesAreWrittenWithAnS)
{
    MbTexture texture = make_texture("#064032stripe", 0, 1, 32);
    load(single_mesh_model({tri_vertex(0, 0, 0, 0), tri_vertex(0, 0, 0, 0), tri_vertex(0, 0, 0, 0)}, texture));
    run(write_reference_smds);
    EXPECT_TRUE(has_line(text("body.smd"), "s064032stripe"));
}

// The carriage return and the line feed each become a space, so the name stays on one line and
// keeps its length.
TEST_F(SmdWriter, TextureNameCannotBreakTheTriangleLines)
{
    MbTexture texture = make_texture("#064032a\r\nb", 0, 1, 32);
    load(single_mesh_model({tri_vertex(0, 0, 0, 0), tri_vertex(0, 0, 0, 0), tri_vertex(0, 0, 0, 0)}, texture));
    run(write_reference_smds);
    const std::string smd = text("body.smd");
    EXPECT_TRUE(has_line(smd, "s064032a  b")) << smd;
    // Eight lines for the version, one bone and its pose, then "triangles", the texture name,
    // three vertices and "end" make 14. A line break let through from the name would raise the
    // count.
    EXPECT_EQ(lines_of(smd).size(), 14u) << smd;
}

// Six root bones, bone k placed at (k, 2k, 0); vertex 0 at the origin.
MbModelDesc weighted_model(uint32_t flags, const StudioVertexWeights &weights)
{
    MbModelDesc d = single_mesh_model({tri_vertex(0, 0, 0, 0), tri_vertex(0, 0, 0, 0), tri_vertex(0, 0, 0, 0)},
                                      make_texture("skin.bmp"));
    d.flags = flags;
    d.bones.clear();
    for (int k = 0; k < 6; ++k) {
        // The bones have no parent, so each pose is simply the bone's own position and the
        // expected results can be worked out by hand.
        MbBone bone;
        bone.name = "b";
        bone.name += std::to_string(k);
        bone.value[0] = static_cast<float>(k);
        bone.value[1] = static_cast<float>(2 * k);
        d.bones.push_back(bone);
    }
    // Only vertex 0 gets the weights. Its own bone 2 differs from the linked bones in the cases,
    // which shows whether a position came from the links or from the bone.
    MbVertex &v = d.bodyparts[0].models[0].vertices[0];
    v.pos[0] = 0;
    v.bone = 2;
    v.weights = weights;
    return d;
}

// Weights are stored as parts of 255, and bone 255 marks an unused slot. A line ends with the
// number of links and a bone and weight for each.
TEST_F(SmdWriter, WeightedVerticesBlendTheirLinks)
{
    const uint32_t extended = STUDIO_HAS_BIND_MATRICES | STUDIO_HAS_VERTEX_WEIGHTS;
    struct Case {
        StudioVertexWeights weights;
        const char *line;
    };
    // In the first case 64 / 255 = 0.25098, and the first weight is raised to 1 - 0.25098 so that
    // the blend sums to one. X is then 3 x 0.74902 + 5 x 0.25098 = 3.501961, and Y is twice that.
    // The link list still shows the stored weight, 128 / 255 = 0.501961.
    const Case kCases[] = {
        // Weights 128 and 64: the first is raised to 0.74902 for the blend.
        {{{128, 64, 0, 0}, {3, 5, 255, 255}},
         "  2 3.501961 7.003922 0.000000 0.000000 0.000000 1.000000 0.000000 1.000000 2 3 0.501961 5 0.250980"},
        {{{255, 0, 0, 0}, {4, 255, 255, 255}},
         "  2 4.000000 8.000000 0.000000 0.000000 0.000000 1.000000 0.000000 1.000000 1 4 1.000000"},
        // No link at all: the vertex keeps to its own bone.
        {{{0, 0, 0, 0}, {255, 255, 255, 255}},
         "  2 2.000000 4.000000 0.000000 0.000000 0.000000 1.000000 0.000000 1.000000 0"},
    };
    for (const Case &c : kCases) {
        load(weighted_model(extended, c.weights));
        WriterLog log = run(write_reference_smds);
        EXPECT_EQ(vertex_line(text("body.smd"), 0, 0), c.line);
        // The model says it has bind matrices, so the warning tested in
        // WeightsWithoutBindMatricesUseThePosesAndWarn must not appear.
        EXPECT_EQ(log.out.find("WARNING"), std::string::npos);
    }
}

TEST_F(SmdWriter, BindMatricesMoveTheSkin)
{
    MbModelDesc d = weighted_model(STUDIO_HAS_BIND_MATRICES | STUDIO_HAS_VERTEX_WEIGHTS,
                                   {{255, 0, 0, 0}, {1, 255, 255, 255}});
    d.bind_matrices.resize(6, StudioBoneBindMatrix{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}});
    // The last column of a row is its translation. Bone 1 stands at (1, 2, 0), so the vertex at
    // the origin ends up at (1, 2, -5), while the skeleton itself is unchanged.
    d.bind_matrices[1].m[2][3] = -5;
    load(d);
    run(write_reference_smds);
    EXPECT_EQ(vertex_line(text("body.smd"), 0, 0),
              "  2 1.000000 2.000000 -5.000000 0.000000 0.000000 1.000000 0.000000 1.000000 1 1 1.000000");
}

// The linked bone's pose alone places the vertex, here at bone 4's (4, 8, 0), and the link is
// still written. The result matches that of identity matrices, so the warning is what tells the
// two apart.
TEST_F(SmdWriter, WeightsWithoutBindMatricesUseThePosesAndWarn)
{
    load(weighted_model(STUDIO_HAS_VERTEX_WEIGHTS, {{255, 0, 0, 0}, {4, 255, 255, 255}}));
    WriterLog log = run(write_reference_smds);
    EXPECT_EQ(vertex_line(text("body.smd"), 0, 0),
              "  2 4.000000 8.000000 0.000000 0.000000 0.000000 1.000000 0.000000 1.000000 1 4 1.000000");
    EXPECT_NE(log.out.find("WARNING: "), std::string::npos);
}

TEST_F(SmdWriter, BlankModelsGetNoFile)
{
    MbModelDesc d = mb_sample_model();
    MbModel blank;
    blank.name = "blank";
    // The blank model goes first, so the test also shows that the writer carries on to the models
    // after it.
    d.bodyparts[0].models.insert(d.bodyparts[0].models.begin(), blank);
    load(d);
    WriterLog log = run(write_reference_smds);
    EXPECT_EQ(log.out, "Reference: body_ref.smd.\n");
    EXPECT_FALSE(std::filesystem::exists("blank.smd"));
}

TEST_F(SmdWriter, ReferenceWriterEndsAtTheFirstFileItCannotWrite)
{
    MbModelDesc d = mb_sample_model();
    MbModel second = d.bodyparts[0].models[0];
    second.name = "second";
    MbModel third = second;
    third.name = "third";
    d.bodyparts[0].models.push_back(second);
    d.bodyparts[0].models.push_back(third);
    load(d);
    // A directory of that name makes opening the file fail. The first model is already written by
    // then, and the third must not be tried.
    std::filesystem::create_directory("second.smd");
    WriterLog log = run(write_reference_smds);
    EXPECT_EQ(log.out, "Reference: body_ref.smd.\n");
    EXPECT_EQ(log.err, "ERROR: Couldn't write second.smd.\n");
    EXPECT_FALSE(std::filesystem::exists("third.smd"));
}

// Root bone at the origin moving 90 along X over three frames; a child at
// (10, 0, 0) whose X position is animated (2, 4 at scale 0.5) and whose
// rotation Z is 4 radians.
MbModelDesc moving_model(void)
{
    // A channel's value is the bone's default plus the stored number times the scale: 10 + 2 x 0.5
    // = 11, then 10 + 4 x 0.5 = 12. The run covers three frames with two numbers, so the last one
    // also serves frame 2.
    MbModelDesc d = mb_sample_model();
    MbBone root{"root"};
    MbBone child{"child", 0};
    child.value[0] = 10;
    child.scale[0] = 0.5f;
    d.bones = {root, child};
    MbSequence s;
    s.label = "run";
    s.frame_count = 3;
    s.linear_movement[0] = 90;
    MbBlend blend;
    blend.bones.resize(2);
    blend.bones[1].channel[0] = {MbRun{3, {2, 4}}};
    blend.bones[1].channel[5] = {MbRun{3, {4}}};
    s.blends = {blend};
    d.sequences = {s};
    return d;
}

// The movement is spread over the steps between frames, 90 / 2 = 45 for each. The root is then
// turned by -90 degrees about Z, which takes X 45 to Y -45 and X 0 to -0.000000. The child is not
// turned, but its angle of 4 is wrapped to 4 - 2 pi = -2.283185.
TEST_F(SmdWriter, AnimationOfAKnownSkeleton)
{
    load(moving_model());
    WriterLog log = run(write_sequence_smds);
    EXPECT_EQ(log.out, "Sequence: run.smd.\n");
    const std::string expected = "version 1\n"
                                 "nodes\n"
                                 "  0 \"root\" -1\n"
                                 "  1 \"child\" 0\n"
                                 "end\n"
                                 "skeleton\n"
                                 "time 0\n"
                                 "  0   0.000000 -0.000000 0.000000 0.000000 0.000000 -1.570796\n"
                                 "  1   11.000000 0.000000 0.000000 0.000000 0.000000 -2.283185\n"
                                 "time 1\n"
                                 "  0   0.000000 -45.000000 0.000000 0.000000 0.000000 -1.570796\n"
                                 "  1   12.000000 0.000000 0.000000 0.000000 0.000000 -2.283185\n"
                                 "time 2\n"
                                 "  0   0.000000 -90.000000 0.000000 0.000000 0.000000 -1.570796\n"
                                 "  1   12.000000 0.000000 0.000000 0.000000 0.000000 -2.283185\n"
                                 "end\n";
    EXPECT_EQ(text("run.smd"), expected);
}

// Bones that hold still for a few frames, then move; runs that repeat their
// last value; angles out of range; a root bone; numbers too long for a kept
// line; and a still bone. Every line must be what decoding that one frame on
// its own and printing it with the standard conversions gives.
TEST_F(SmdWriter, AnimationLinesAreThoseOfEachFrameDecodedOnItsOwn)
{
    MbModelDesc d = mb_sample_model();
    d.bones = {MbBone{"root"}, MbBone{"still", 0}, MbBone{"runs", 0}, MbBone{"holds", 2}, MbBone{"huge", 0},
               MbBone{"zeros", 0}};
    // The default 3 plus 1 x 0.5 gives 3.5, which is beyond pi, so this channel needs wrapping
    // from its first frame on.
    d.bones[3].value[4] = 3.0f;
    d.bones[3].scale[4] = 0.5f;
    // At this scale a single number prints with 31 digits before the point.
    for (int c = 0; c < 3; ++c)
        d.bones[4].scale[c] = 1e30f;
    // A stored 0 times -1 added to -0.0 stays negative zero and prints as -0.000000. It compares
    // equal to 0.0, so a writer that looks at values alone could miss the sign.
    d.bones[5].value[2] = -0.0f;
    d.bones[5].scale[2] = -1.0f;
    MbSequence s;
    s.label = "moves";
    s.frame_count = 12;
    s.linear_movement[1] = 33;
    MbBlend blend;
    blend.bones.resize(6);
    // The totals of each channel's runs must add up to the 12 frames. Channel 3 of bone 2, for
    // example, reads 10 20 20, then 30 30 40 40, then -7 for the last five frames.
    blend.bones[0].channel[0] = {MbRun{4, {1, 2}}, MbRun{8, {3}}};
    blend.bones[2].channel[3] = {MbRun{3, {10, 20}}, MbRun{4, {30, 30, 40}}, MbRun{5, {-7}}};
    blend.bones[2].channel[5] = {MbRun{12, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}}};
    blend.bones[3].channel[1] = {MbRun{6, {5}}, MbRun{6, {5, 6}}};
    blend.bones[3].channel[4] = {MbRun{12, {1, 1, 2, 2, 2, 9}}};
    blend.bones[4].channel[0] = {MbRun{5, {1}}, MbRun{7, {2, 3}}};
    blend.bones[4].channel[1] = {MbRun{12, {4}}};
    blend.bones[5].channel[2] = {MbRun{6, {0}}, MbRun{6, {0, 1}}};
    s.blends = {blend, blend};
    // The second blend differs in one channel, so lines carried over from the first blend would
    // show up as wrong.
    s.blends[1].bones[2].channel[5] = {MbRun{2, {7}}, MbRun{10, {8, 9}}};
    d.sequences = {s};
    load(d);
    WriterLog log = run(write_sequence_smds);
    ASSERT_EQ(log.err, "");

    const StudioHeader &h = g_Model.header;
    StudioSequence seq;
    ASSERT_TRUE(studio_read(g_Model.main.data, g_Model.main.size, h.sequence_offset, &seq));
    const StudioFile &file = g_Model.groups[seq.sequence_group];
    for (int b = 0; b < 2; ++b) {
        SCOPED_TRACE("blend " + std::to_string(b + 1));
        std::string expected = "skeleton\n";
        for (int f = 0; f < seq.frame_count; ++f) {
            expected += "time " + std::to_string(f) + "\n";
            for (int j = 0; j < h.bone_count; ++j) {
                StudioBone bone;
                ASSERT_TRUE(studio_read(g_Model.main.data, g_Model.main.size, h.bone_offset, j, &bone));
                // Records lie blend by blend with one for each bone. With six bones, bone 2 of the
                // second blend is record 1 x 6 + 2 = 8.
                const int64_t anim = seq.anim_offset + (static_cast<int64_t>(b) * h.bone_count + j) *
                                                           static_cast<int64_t>(sizeof(StudioAnim));
                float v[6];
                // The order matters: the root adjustment turns the bone and so changes its Z
                // angle, which means that the angles can be wrapped only afterwards.
                decode_bone_frame(&bone, &file, anim, v, f);
                if (bone.parent == -1)
                    adjust_root_bone(v, f, seq.frame_count, seq.linear_movement);
                wrap_angles(&v[3]);
                char line[512];
                int n = std::snprintf(line, sizeof(line), "%3i  ", j);
                for (float value : v)
                    n += std::snprintf(line + n, sizeof(line) - static_cast<size_t>(n), " %f",
                                       static_cast<double>(value));
                expected += std::string(line, static_cast<size_t>(n)) + "\n";
            }
        }
        expected += "end\n";
        // Blend numbers in file names count from 1 and have two digits.
        const std::string smd = text("moves_blend0" + std::to_string(b + 1) + ".smd");
        const size_t skeleton = smd.find("skeleton\n");
        ASSERT_NE(skeleton, std::string::npos) << smd;
        // Comparing up to the end of the file also catches anything written after the last "end".
        EXPECT_EQ(smd.substr(skeleton), expected);
    }
}

// A sequence with one blend is named by its label alone, as in AnimationOfAKnownSkeleton, and one
// with more gets a numbered file for each. The second blend stores -2, so X is 10 - 2 x 0.5 = 9.
TEST_F(SmdWriter, BlendsGetFilesOfTheirOwnInTheAnimsDirectory)
{
    MbModelDesc d = moving_model();
    MbBlend second = d.sequences[0].blends[0];
    second.bones[1].channel[0] = {MbRun{3, {-2}}};
    d.sequences[0].blends.push_back(second);
    d.sequences[0].label = "walk";
    load(d, OPT_ANIMS_DIR);
    WriterLog log = run(write_sequence_smds);
    EXPECT_EQ(log.out, "Sequence: anims/walk_blend01.smd.\nSequence: anims/walk_blend02.smd.\n");
    EXPECT_TRUE(has_line(text("anims/walk_blend01.smd"), "  1   11.000000 0.000000 0.000000 0.000000 0.000000 -2.283185"));
    EXPECT_TRUE(has_line(text("anims/walk_blend02.smd"), "  1   9.000000 0.000000 0.000000 0.000000 0.000000 -2.283185"));
}

// The builder turns an empty blend list into one unanimated blend, so a count of zero can be had
// only by changing the loaded record.
TEST_F(SmdWriter, SequencesWithoutBlendsWriteNothing)
{
    load(moving_model());
    // The sequence record's blend count, set to 0 in the loaded file.
    StudioSequence seq;
    ASSERT_TRUE(studio_read(g_Model.main.data, g_Model.main.size, g_Model.header.sequence_offset, &seq));
    seq.blend_count = 0;
    ASSERT_TRUE(studio_write(g_Model.main.data, g_Model.main.size, g_Model.header.sequence_offset, 0, seq));
    WriterLog log = run(write_sequence_smds);
    EXPECT_EQ(log.out, "");
    EXPECT_FALSE(std::filesystem::exists("run.smd"));
}

TEST_F(SmdWriter, SequenceWriterReportsWhatItCannotWrite)
{
    load(moving_model(), OPT_ANIMS_DIR);
    // A directory in the place of the output file makes opening it fail, while the anims directory
    // itself is usable.
    std::filesystem::create_directories("anims/run.smd");
    WriterLog log = run(write_sequence_smds);
    EXPECT_EQ(log.result, 0);
    EXPECT_EQ(log.err, "ERROR: Couldn't write anims/run.smd.\n");

    // The directory has to go before a plain file can take its name. That file then keeps the
    // writer from creating the directory, which is reported with a message of its own.
    std::filesystem::remove_all("anims");
    write_file("anims", "");
    log = run(write_sequence_smds);
    EXPECT_EQ(log.err, "ERROR: Destination path is too long or write permission denied. Couldn't create directory "
                       "for sequences.\n");
}

// Windows reserves "con" even with an extension, so con.smd would not be an ordinary file there.
// The name is refused in lower case too, and the file takes the generated model name.
TEST_F(SmdWriter, ModelNamedForAWindowsDeviceGetsAFileNameOfItsOwn)
{
    MbModelDesc d = mb_sample_model();
    d.bodyparts[0].models[0].name = "con";
    load(d);
    WriterLog log = run(write_reference_smds);
    EXPECT_EQ(log.out, "Reference: STUDIORIP_Model1.smd.\n");
}

} // namespace
