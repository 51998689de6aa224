// Model loading: reads the main file, the textures file and the sequence-group
// files whole, checks them, settles the target directory and the base name and
// has the names repaired. Owns g_Model; its buffers are never freed.
#include "studio_model.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "name_repair.h"
#include "studio_fs.h"
#include "studio_validate.h"
#include "ut_path.h"
#include "ut_string.h"

StudioModel g_Model;

unsigned char *read_whole_file(const char *path, size_t *size)
{
    FILE *file = std::fopen(path, "rb");
    if (!file)
        return nullptr;
    uint64_t length = 0;
    unsigned char *data = nullptr;
    if (fs_file_size(file, &length) && length <= SIZE_MAX - 1) {
        // One byte more, so that an empty file still gets a buffer of its own.
        data = static_cast<unsigned char *>(std::malloc(static_cast<size_t>(length) + 1));
        if (data && std::fread(data, 1, static_cast<size_t>(length), file) != length) {
            std::free(data);
            data = nullptr;
        }
    }
    std::fclose(file);
    if (data)
        *size = static_cast<size_t>(length);
    return data;
}

int make_directory(const char *path)
{
    return fs_create_directory(path) || fs_is_directory(path);
}

// Every file holds at least a header's worth of bytes and a size equal to the
// length its header states; with -V a mismatch of the two only warns.
static int check_file_size(const StudioFile &file)
{
    if (file.size < sizeof(StudioHeader)) {
        log_print("ERROR: Wrong file size! File %s may be corrupted!", file.path);
        return 0;
    }
    StudioSequenceFileHeader head;
    studio_read(file.data, file.size, 0, &head);
    if (static_cast<int64_t>(file.size) != head.length) {
        if (!(g_Options.flags & OPT_LAX_SIZE)) {
            log_print("ERROR: Wrong file size! File %s may be corrupted!", file.path);
            return 0;
        }
        log_print("WARNING: Wrong file size! File %s may be corrupted!", file.path);
    }
    return 1;
}

static int create_level(const char *dir, size_t length)
{
    char level[STUDIO_PATH_SIZE];
    std::memcpy(level, dir, length);
    level[length] = '\0';
    if (make_directory(level))
        return 1;
    log_print("ERROR: Couldn't create directory %s.", level);
    return 0;
}

static int is_separator(char c)
{
    return c == '/' || c == '\\';
}

// Creates the given target directory level by level: the text up to each
// separator, then the whole text unless a separator ends it. A separator right
// after another adds no level (Windows refuses such a name). Returns 0 after an
// error line; the levels created before it stay.
static int create_target_directory(void)
{
    const char *dir = g_Options.target_dir;
    size_t length = std::strlen(dir);
    for (size_t i = dir[0] == '/' ? 1 : 0; i < length; ++i) {
        if (is_separator(dir[i]) && i > 0 && !is_separator(dir[i - 1]) && !create_level(dir, i))
            return 0;
    }
    if (!is_separator(dir[length - 1]))
        return create_level(dir, length);
    return 1;
}

// The source path with its last four characters (".mdl") replaced by suffix.
// Returns 0 when the result does not fit a path buffer.
static int derive_path(char *out, const char *path, const char *suffix)
{
    size_t keep = std::strlen(path) - 4;
    std::memcpy(out, path, keep);
    return Ut_snprintf(out + keep, STUDIO_PATH_SIZE - keep, "%s", suffix) >= 0;
}

static int load_textures_file(const char *path)
{
    StudioFile &file = g_Model.textures;
    // Always fits: the source path is at most 1021 characters long.
    derive_path(file.path, path, "t.mdl");
    file.data = read_whole_file(file.path, &file.size);
    if (!file.data) {
        log_print("ERROR: Can't open external textures file %s.", file.path);
        return 0;
    }
    if (!check_file_size(file))
        return 0;
    studio_read(file.data, file.size, 0, &g_Model.texture_header);
    if (std::memcmp(g_Model.texture_header.ident, STUDIO_IDENT, 4) != 0 || g_Model.texture_header.texture_count == 0) {
        log_print("ERROR: %s is not a valid external textures file.", file.path);
        return 0;
    }
    return 1;
}

static int load_sequence_groups(const char *path)
{
    const StudioHeader &header = g_Model.header;
    // The format requires at least one group; group 0 is always the main file.
    int count = header.sequence_group_count < 1 ? 1 : header.sequence_group_count;
    // Every group has its record in the main file, which also bounds the count
    // before anything is allocated for it.
    if (header.sequence_group_count > 0 &&
        !studio_span_ok(g_Model.main.size, header.sequence_group_offset, header.sequence_group_count,
                        sizeof(StudioSequenceGroup)))
        return report_corrupt(g_Model.main.path, "Wrong sequence groups offset %d", header.sequence_group_offset);
    g_Model.groups = static_cast<StudioFile *>(std::calloc(static_cast<size_t>(count), sizeof(StudioFile)));
    if (!g_Model.groups) {
        log_puts("ERROR: Couldn't allocate memory for sequences.");
        return 0;
    }
    g_Model.groups[0] = g_Model.main;
    g_Model.group_count = count;
    for (int i = 1; i < count; ++i) {
        StudioFile &file = g_Model.groups[i];
        char suffix[16];
        Ut_snprintf(suffix, sizeof(suffix), "%02d.mdl", i);
        if (!derive_path(file.path, path, suffix)) {
            log_print("ERROR: Can't open sequence file %s.", file.path);
            return 0;
        }
        file.data = read_whole_file(file.path, &file.size);
        if (!file.data) {
            log_print("ERROR: Can't open sequence file %s.", file.path);
            return 0;
        }
        if (!check_file_size(file))
            return 0;
        StudioSequenceFileHeader head;
        studio_read(file.data, file.size, 0, &head);
        if (std::memcmp(head.ident, STUDIO_SEQ_IDENT, 4) != 0) {
            log_print("ERROR: %s is not a valid sequence file.", file.path);
            return 0;
        }
    }
    return 1;
}

// Drops hit boxes that cannot be right rather than failing the load. They must
// end within the header's length (read unsigned) and within the buffer, which
// differ with -V.
static void check_hitboxes(void)
{
    StudioHeader &header = g_Model.header;
    int64_t count = header.hitbox_count;
    int64_t end = header.hitbox_offset + count * studio_sizeof<StudioHitBox>;
    if (count < 0 || count > 4 * static_cast<int64_t>(header.bone_count)) {
        log_print("WARNING: Invalid hitboxes number %d.", header.hitbox_count);
        header.hitbox_count = 0;
    } else if (header.hitbox_offset < 0 || end > static_cast<int64_t>(static_cast<uint32_t>(header.length)) ||
               !studio_span_ok(g_Model.main.size, header.hitbox_offset, count, sizeof(StudioHitBox))) {
        log_print("WARNING: Invalid hitboxes offset %d.", header.hitbox_offset);
        header.hitbox_count = 0;
    }
    studio_write(g_Model.main.data, g_Model.main.size, 0, header);
}

int load_model(const char *path)
{
    log_print("MDL: %s.", path);
    if (std::strlen(path) > STUDIO_PATH_SIZE - 3) {
        log_puts("ERROR: Source path is too long.");
        return 0;
    }
    if (Ut_strnicmp(Ut_file_extension(path), "mdl", 4) != 0) {
        log_puts("ERROR: Only .mdl-files is supported.");
        return 0;
    }
    StudioFile &main = g_Model.main;
    Ut_strncpy(main.path, path, sizeof(main.path));
    main.data = read_whole_file(path, &main.size);
    if (!main.data) {
        log_print("ERROR: Can't open %s.", path);
        return 0;
    }
    if (!check_file_size(main))
        return 0;
    StudioHeader &header = g_Model.header;
    studio_read(main.data, main.size, 0, &header);
    if (std::memcmp(header.ident, STUDIO_IDENT, 4) != 0) {
        if (std::memcmp(header.ident, STUDIO_SEQ_IDENT, 4) == 0)
            log_print("ERROR: %s is not a main LR model file.", path);
        else
            log_print("ERROR: %s is not a valid LR model file.", path);
        return 0;
    }
    if (header.version != STUDIO_VERSION) {
        log_print("ERROR: %s has unknown Studio MDL format version %d.", path, header.version);
        return 0;
    }
    if (header.bodypart_count == 0) {
        log_print("ERROR: %s is not a main LR model file.", path);
        return 0;
    }
    if (g_Options.target_dir[0] != '\0') {
        if (!create_target_directory())
            return 0;
    } else {
        Ut_file_path(path, g_Options.target_dir);
    }
    if (g_Options.target_dir[0] != '\0')
        Ut_add_slash(g_Options.target_dir);
    if (header.texture_count == 0 && !load_textures_file(path))
        return 0;
    if (!load_sequence_groups(path))
        return 0;
    Ut_file_base_name(path, g_Model.base_name, sizeof(g_Model.base_name));
    check_hitboxes();
    if (header.texture_count != 0) {
        g_Model.textures = main;
        g_Model.texture_header = header;
    }
    if (!validate_model())
        return 0;
    repair_texture_names();
    repair_bodypart_names();
    repair_sequence_names();
    repair_bone_names();
    // In a damaged file a name may share its bytes with another record, which
    // the repair has then changed: check everything once more.
    return validate_model();
}
