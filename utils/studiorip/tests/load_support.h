// Test support for running the loader in-process: resets the globals it fills
// and captures what it prints.
#pragma once

#include <cstring>
#include <string>

#include "model_builder.h"

struct LoadResult {
    int ok;
    std::string out; // standard output
    std::string err; // standard error
};

// Frees what the last load left in g_Model and clears it and g_Options.
void reset_model(void);
// reset_model, then load_model(path) with the option flags and target directory.
LoadResult run_load(const std::string &path, unsigned flags = 0, const std::string &target = "");

template <class T>
void poke(std::vector<uint8_t> &bytes, int64_t at, const T &value)
{
    std::memcpy(bytes.data() + at, &value, sizeof(T));
}

template <class T>
T peek(const std::vector<uint8_t> &bytes, int64_t at)
{
    T value;
    std::memcpy(&value, bytes.data() + at, sizeof(T));
    return value;
}
