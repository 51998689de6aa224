// Test support for the writers: a fixture model built into a temporary working
// directory, loaded in-process, the writers run with their log captured, and
// the files they wrote read back with CR LF taken as LF.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "load_support.h"
#include "model_builder.h"
#include "test_dir.h"

struct WriterLog {
    int result;      // the writer's: 0 after a failure it logged
    std::string out; // standard output
    std::string err; // standard error
};

class WriterTest : public ::testing::Test {
protected:
    TestDir dir;

    void SetUp() override;
    void TearDown() override;

    // Writes desc as model.mdl (and its textures and group files) into the
    // working directory and loads it; the test fails when the load does.
    void load(const MbModelDesc &desc, unsigned flags = 0, const std::string &target = "");
    void load_files(const MbFiles &files, unsigned flags = 0, const std::string &target = "");
    // Runs a writer with its log captured.
    WriterLog run(int (*writer)(void));
    // The text of a written file (relative to the working directory), CR LF as LF.
    std::string text(const std::string &path) const;
};

// Every line of text, without its line break.
std::vector<std::string> lines_of(const std::string &text);
bool has_line(const std::string &text, const std::string &line);
std::string current_year(void);
// One body part of one model named body with a single strip of verts over one
// texture: the smallest model whose reference SMD has triangles.
MbModelDesc single_mesh_model(std::vector<StudioTriVertex> verts, const MbTexture &texture);
StudioTriVertex tri_vertex(int vertex, int normal, int s, int t);
// A texture with the builder's default pixels and palette.
MbTexture make_texture(const std::string &name, int flags = 0, int width = 4, int height = 4);
