// Texture writers: BMP and TGA files byte for byte, file names and the
// textures directory.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "studio_model.h"
#include "texture_writer.h"
#include "writer_support.h"

namespace {

using TextureWriter = WriterTest;

MbModelDesc textured_model(std::vector<MbTexture> textures)
{
    MbModelDesc d = mb_sample_model();
    d.textures = std::move(textures);
    return d;
}

uint32_t u32_at(const std::string &bytes, size_t at)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8 |
                                 static_cast<uint8_t>(bytes[at + 2]) << 16 |
                                 static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24);
}

uint16_t u16_at(const std::string &bytes, size_t at)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
}

// The builder's default pixels and palette: index = position mod 256, and
// entry i = (i, 255 - i, i / 2) as red, green, blue.
uint8_t pixel(int width, int row, int column)
{
    return static_cast<uint8_t>((row * width + column) % 256);
}

TEST_F(TextureWriter, BmpHeaderPaletteAndRowsBottomFirst)
{
    load(textured_model({make_texture("skin.bmp", 0, 64, 64)}));
    WriterLog log = run(write_textures);
    EXPECT_EQ(log.out, "Texture: skin.bmp.\n");
    const std::string bmp = read_file("skin.bmp");
    ASSERT_EQ(bmp.size(), 5174u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    struct Field {
        size_t at, size;
        uint32_t value;
    };
    const Field kFields[] = {{2, 4, 5174}, {6, 4, 0},  {10, 4, 1078}, {14, 4, 40}, {18, 4, 64},
                             {22, 4, 64},  {26, 2, 1}, {28, 2, 8},    {30, 4, 0},  {34, 4, 4096},
                             {38, 4, 0},   {42, 4, 0}, {46, 4, 256},  {50, 4, 0}};
    for (const Field &f : kFields)
        EXPECT_EQ(f.size == 4 ? u32_at(bmp, f.at) : u16_at(bmp, f.at), f.value) << "offset " << f.at;
    for (int i : {0, 1, 100, 255})
        EXPECT_EQ(u32_at(bmp, 54 + 4 * static_cast<size_t>(i)),
                  static_cast<uint32_t>(i / 2 | (255 - i) << 8 | i << 16))
            << "palette entry " << i;
    for (int file_row : {0, 1, 63})
        for (int column : {0, 5, 63})
            EXPECT_EQ(static_cast<uint8_t>(bmp[1078 + static_cast<size_t>(file_row) * 64 + column]),
                      pixel(64, 63 - file_row, column))
                << file_row << " " << column;
}

TEST_F(TextureWriter, TgaHeaderPaletteAndRowsBottomFirst)
{
    load(textured_model({make_texture("Glow.TGA", 0, 5, 3)}));
    run(write_textures);
    const std::string tga = read_file("Glow.TGA");
    ASSERT_EQ(tga.size(), 786u + 15u);
    const uint8_t kHeader[18] = {0, 1, 1, 0, 0, 0, 1, 24, 0, 0, 0, 0, 5, 0, 3, 0, 8, 0};
    for (size_t i = 0; i < sizeof(kHeader); ++i)
        EXPECT_EQ(static_cast<uint8_t>(tga[i]), kHeader[i]) << "offset " << i;
    for (int i : {0, 7, 255}) {
        EXPECT_EQ(static_cast<uint8_t>(tga[18 + 3 * i]), i / 2);
        EXPECT_EQ(static_cast<uint8_t>(tga[18 + 3 * i + 1]), 255 - i);
        EXPECT_EQ(static_cast<uint8_t>(tga[18 + 3 * i + 2]), i);
    }
    for (int file_row = 0; file_row < 3; ++file_row)
        for (int column = 0; column < 5; ++column)
            EXPECT_EQ(static_cast<uint8_t>(tga[786 + file_row * 5 + column]), pixel(5, 2 - file_row, column));
}

// An 8-bit BMP as a standard reader takes it: every header field checked,
// rows bottom first and padded to 4 bytes. Fails the test and returns false
// when the file is not one.
struct BmpImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;    // 256 palette entries of red, green, blue
    std::vector<uint8_t> pixels; // top row first, width bytes each
};

bool read_bmp(const std::string &bytes, BmpImage *image)
{
    EXPECT_GE(bytes.size(), 1078u);
    if (bytes.size() < 1078u || bytes.compare(0, 2, "BM") != 0) {
        ADD_FAILURE() << "no BMP signature";
        return false;
    }
    const int width = static_cast<int>(u32_at(bytes, 18));
    const int height = static_cast<int>(u32_at(bytes, 22));
    const size_t stride = (static_cast<size_t>(width) + 3) / 4 * 4;
    const size_t data_size = stride * static_cast<size_t>(height);
    EXPECT_EQ(u32_at(bytes, 2), bytes.size()) << "file size field";
    EXPECT_EQ(u32_at(bytes, 10), 1078u) << "pixel offset";
    EXPECT_EQ(u32_at(bytes, 14), 40u) << "information header size";
    EXPECT_EQ(u16_at(bytes, 26), 1u) << "planes";
    EXPECT_EQ(u16_at(bytes, 28), 8u) << "bits per pixel";
    EXPECT_EQ(u32_at(bytes, 30), 0u) << "compression";
    EXPECT_EQ(u32_at(bytes, 34), data_size) << "pixel data size";
    EXPECT_EQ(u32_at(bytes, 46), 256u) << "colours used";
    if (bytes.size() != 1078u + data_size) {
        ADD_FAILURE() << "pixel rows of " << bytes.size() - 1078u << " bytes, " << data_size << " expected";
        return false;
    }
    image->width = width;
    image->height = height;
    image->rgb.clear();
    for (size_t i = 0; i < 256; ++i)
        for (size_t channel : {2u, 1u, 0u})
            image->rgb.push_back(static_cast<uint8_t>(bytes[54 + 4 * i + channel]));
    image->pixels.clear();
    for (int row = height - 1; row >= 0; --row) {
        const size_t at = 1078u + static_cast<size_t>(row) * stride;
        image->pixels.insert(image->pixels.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                             bytes.begin() + static_cast<std::ptrdiff_t>(at) + width);
        for (size_t pad = static_cast<size_t>(width); pad < stride; ++pad)
            EXPECT_EQ(bytes[at + pad], '\0') << "padding of file row " << row;
    }
    return true;
}

std::string bmp_name(int width)
{
    std::string name = std::to_string(width);
    name += "wide.bmp";
    return name;
}

TEST_F(TextureWriter, BmpRowsArePaddedToFourBytes)
{
    const int kWidths[] = {1, 2, 3, 5, 7, 64};
    const int kHeight = 3;
    std::vector<MbTexture> textures;
    for (int width : kWidths)
        textures.push_back(make_texture(bmp_name(width), 0, width, kHeight));
    load(textured_model(textures));
    WriterLog log = run(write_textures);
    EXPECT_EQ(log.result, 1);
    EXPECT_EQ(log.err, "");
    std::vector<uint8_t> palette;
    for (int i = 0; i < 256; ++i)
        palette.insert(palette.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                                       static_cast<uint8_t>(i / 2)});
    for (int width : kWidths) {
        SCOPED_TRACE(bmp_name(width));
        BmpImage image;
        if (!read_bmp(read_file(bmp_name(width)), &image))
            continue;
        EXPECT_EQ(image.width, width);
        EXPECT_EQ(image.height, kHeight);
        EXPECT_EQ(image.rgb, palette);
        std::vector<uint8_t> pixels;
        for (int row = 0; row < kHeight; ++row)
            for (int column = 0; column < width; ++column)
                pixels.push_back(pixel(width, row, column));
        EXPECT_EQ(image.pixels, pixels);
    }
}

TEST_F(TextureWriter, FileNamesFollowTheTextureNames)
{
    MbTexture pal = make_texture("#016004pal", 0, 1, 4);
    load(textured_model({make_texture("skin"), pal, make_texture("glow.tga")}));
    WriterLog log = run(write_textures);
    EXPECT_EQ(log.out, "Texture: skin.\nTexture: s016004pal.\nTexture: glow.tga.\n");
    EXPECT_EQ(read_file("skin").substr(0, 2), "BM");
    EXPECT_EQ(read_file("s016004pal").substr(0, 2), "BM");
    EXPECT_EQ(read_file("glow.tga").substr(0, 3), std::string("\x00\x01\x01", 3));
    // The loaded name changes too, so every later reader sees the file's name.
    StudioTexture texture;
    ASSERT_TRUE(studio_read(g_Model.textures.data, g_Model.textures.size, g_Model.texture_header.texture_offset, 1,
                            &texture));
    EXPECT_STREQ(texture.name, "s016004pal");
}

TEST_F(TextureWriter, TexturesDirectoryIsCreated)
{
    load(textured_model({make_texture("skin.bmp")}), OPT_TEXTURES_DIR);
    WriterLog log = run(write_textures);
    EXPECT_EQ(log.out, "Texture: textures/skin.bmp.\n");
    EXPECT_TRUE(std::filesystem::is_regular_file("textures/skin.bmp"));
}

TEST_F(TextureWriter, ExternalTexturesAreWrittenFromTheTexturesFile)
{
    MbModelDesc d = textured_model({make_texture("skin.bmp", 0, 2, 2)});
    d.external_textures = true;
    load(d, 0, "out");
    run(write_textures);
    EXPECT_EQ(read_file("out/skin.bmp").substr(1078), std::string("\x02\x03\x00\x00\x00\x01\x00\x00", 8));
}

TEST_F(TextureWriter, WriterEndsAtTheFirstFileItCannotWrite)
{
    load(textured_model({make_texture("a.bmp"), make_texture("b.bmp"), make_texture("c.bmp")}));
    std::filesystem::create_directory("b.bmp");
    WriterLog log = run(write_textures);
    EXPECT_EQ(log.result, 0);
    EXPECT_EQ(log.out, "Texture: a.bmp.\n");
    EXPECT_EQ(log.err, "ERROR: Couldn't write texture file b.bmp.\n");
    EXPECT_FALSE(std::filesystem::exists("c.bmp"));
}

TEST_F(TextureWriter, UncreatableDirectoryIsReported)
{
    load(textured_model({make_texture("a.bmp")}), OPT_TEXTURES_DIR);
    write_file("textures", "");
    WriterLog log = run(write_textures);
    EXPECT_EQ(log.err, "ERROR: Destination path is too long or write permission denied. Couldn't create directory "
                       "for textures.\n");
}

} // namespace
