// Texture writers; see texture_writer.h. Both formats store the rows bottom
// first and the palette as blue, green, red; BMP rows are padded to 4 bytes.
#include "texture_writer.h"

#include <cstdint>
#include <cstring>

#include "output_files.h"
#include "ut_path.h"
#include "ut_string.h"

static const int kPaletteEntries = 256;
static const uint32_t kBmpPixelOffset = 14 + 40 + 4 * kPaletteEntries; // 1078

static void put_u16(unsigned char *at, uint32_t value)
{
    at[0] = static_cast<unsigned char>(value);
    at[1] = static_cast<unsigned char>(value >> 8);
}

static void put_u32(unsigned char *at, uint32_t value)
{
    put_u16(at, value);
    put_u16(at + 2, value >> 16);
}

// The rows bottom first, each followed by padding zero bytes.
static void write_rows_bottom_up(FILE *file, const StudioTexture &texture, const unsigned char *pixels, int padding)
{
    static const unsigned char kZeros[3] = {};
    for (int row = texture.height - 1; row >= 0; --row) {
        std::fwrite(pixels + static_cast<size_t>(row) * texture.width, 1, static_cast<size_t>(texture.width), file);
        std::fwrite(kZeros, 1, static_cast<size_t>(padding), file);
    }
}

// Zero bytes that bring a BMP row of width bytes to a multiple of 4.
static int bmp_row_padding(int width)
{
    return (4 - width % 4) % 4;
}

// Size of the BMP file of texture; above UINT32_MAX when its fields cannot hold it.
static uint64_t bmp_file_size(const StudioTexture &texture)
{
    const uint64_t row = static_cast<uint64_t>(texture.width) + static_cast<uint64_t>(bmp_row_padding(texture.width));
    return kBmpPixelOffset + row * static_cast<uint64_t>(texture.height);
}

// The palette's red, green, blue triples as blue, green, red, one entry every
// stride bytes from dst; the bytes between entries stay as they are.
static void put_bgr_palette(unsigned char *dst, int stride, const unsigned char *palette)
{
    for (int i = 0; i < kPaletteEntries; ++i) {
        unsigned char *entry = dst + stride * i;
        entry[0] = palette[3 * i + 2];
        entry[1] = palette[3 * i + 1];
        entry[2] = palette[3 * i];
    }
}

void write_bmp(FILE *file, const StudioTexture &texture, const unsigned char *pixels, const unsigned char *palette)
{
    // Rows are padded to 4 bytes, as every reader of the format expects.
    const uint32_t file_size = static_cast<uint32_t>(bmp_file_size(texture));
    const uint32_t image_size = file_size - kBmpPixelOffset;
    unsigned char header[kBmpPixelOffset] = {};
    header[0] = 'B';
    header[1] = 'M';
    put_u32(header + 2, file_size);
    put_u32(header + 10, kBmpPixelOffset);
    put_u32(header + 14, 40);
    put_u32(header + 18, static_cast<uint32_t>(texture.width));
    put_u32(header + 22, static_cast<uint32_t>(texture.height));
    put_u16(header + 26, 1);
    put_u16(header + 28, 8);
    put_u32(header + 34, image_size);
    put_u32(header + 46, kPaletteEntries);
    put_bgr_palette(header + 54, 4, palette);
    std::fwrite(header, 1, sizeof(header), file);
    write_rows_bottom_up(file, texture, pixels, bmp_row_padding(texture.width));
}

void write_tga(FILE *file, const StudioTexture &texture, const unsigned char *pixels, const unsigned char *palette)
{
    unsigned char header[18 + 3 * kPaletteEntries] = {};
    header[1] = 1;
    header[2] = 1;
    put_u16(header + 5, kPaletteEntries);
    header[7] = 24;
    put_u16(header + 12, static_cast<uint32_t>(texture.width) & 0xFFFF);
    put_u16(header + 14, static_cast<uint32_t>(texture.height) & 0xFFFF);
    header[16] = 8;
    put_bgr_palette(header + 18, 3, palette);
    std::fwrite(header, 1, sizeof(header), file);
    write_rows_bottom_up(file, texture, pixels, 0);
}

// Writes one texture into dir (a text of dir_length characters in a buffer of
// STUDIO_PATH_SIZE); returns 0 after logging the failure.
static int write_texture(int index, char *path, size_t dir_length)
{
    const StudioHeader &th = g_Model.texture_header;
    const StudioFile &file = g_Model.textures;
    StudioTexture texture;
    if (!studio_read(file.data, file.size, th.texture_offset, index, &texture))
        return 1;
    // The SMD files name this texture with 's' in place of its leading '#'.
    if (texture.name[0] == '#') {
        texture.name[0] = 's';
        studio_write(file.data, file.size, th.texture_offset, index, texture);
    }
    const char *name = studio_name(texture.name);
    if (std::strlen(name) + 1 > STUDIO_PATH_SIZE - dir_length) {
        log_print("ERROR: Destination path is too long. Couldn't write %s.", name);
        return 0;
    }
    std::strcpy(path + dir_length, name);

    const int64_t pixel_count = static_cast<int64_t>(texture.width) * texture.height;
    if (texture.width < 0 || texture.height < 0 ||
        !studio_span_ok(file.size, texture.data_offset, pixel_count + STUDIO_PALETTE_BYTES, 1)) {
        log_print("ERROR: Texture %s has its pixels outside its file. Couldn't write %s.", name, path);
        return 0;
    }
    const bool tga = Ut_strnicmp(Ut_file_extension(name), "tga", 4) == 0;
    if (!tga && bmp_file_size(texture) > UINT32_MAX) {
        log_print("ERROR: Texture %s is too large for a BMP file. Couldn't write %s.", name, path);
        return 0;
    }
    FILE *out = std::fopen(path, "wb");
    if (out == nullptr) {
        log_print("ERROR: Couldn't write texture file %s.", path);
        return 0;
    }
    const unsigned char *pixels = file.data + texture.data_offset;
    const unsigned char *palette = pixels + pixel_count;
    if (tga)
        write_tga(out, texture, pixels, palette);
    else
        write_bmp(out, texture, pixels, palette);
    if (!close_output_file(out)) {
        log_print("ERROR: Couldn't write texture file %s.", path);
        return 0;
    }
    log_print("Texture: %s.", path);
    return 1;
}

int write_textures(void)
{
    char path[STUDIO_PATH_SIZE];
    const int dir_length = Ut_snprintf(path, sizeof(path), (g_Options.flags & OPT_TEXTURES_DIR) ? "%stextures/" : "%s",
                                       g_Options.target_dir);
    if (dir_length < 0 || !make_output_directory(path)) {
        log_puts("ERROR: Destination path is too long or write permission denied. Couldn't create directory for "
                 "textures.");
        return 0;
    }
    for (int i = 0; i < g_Model.texture_header.texture_count; ++i) {
        if (!write_texture(i, path, static_cast<size_t>(dir_length)))
            return 0;
    }
    return 1;
}
