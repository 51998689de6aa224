// SMD writers: one reference SMD per body model (skeleton in the default pose
// and the triangles in model space) and one animation SMD per sequence blend.
// Reads g_Model and g_Options; the reference writer owns the bone matrices
// for the length of its run.
#pragma once

#include "studio_model.h"
#include "text_output.h"

// Each writer logs its first failure and ends there, returning 0; files
// written before stay.
int write_reference_smds(void);
int write_sequence_smds(void);

void write_smd_nodes(TextOutput *out);
void write_smd_triangles(TextOutput *out, const StudioBodyModel &model);
void write_smd_triangle(TextOutput *out, const StudioBodyModel &model, const StudioTexture &texture,
                        const StudioTriVertex *const vertices[3]);
// Returns 0 after logging when its working memory cannot be allocated.
int write_smd_animation(TextOutput *out, const StudioSequence &seq, int blend);
