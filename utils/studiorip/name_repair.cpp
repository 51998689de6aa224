// Name repair over the name fields of the loaded buffers. Every record whose
// name is repaired starts with its name field, so a name is reached by its
// record's offset.
#include "name_repair.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "studio_model.h"
#include "ut_path.h"
#include "ut_string.h"

enum { NAME_MAX_FIELD = 64 };

// Windows opens a device for these names whatever extension follows them, so
// a file named so could never be written there.
static int is_device_name(const char *name)
{
    static const char *const kDevices[] = {"CON", "NUL", "AUX", "PRN"};
    size_t stem = std::strcspn(name, ".");
    if (stem == 3) {
        for (const char *device : kDevices) {
            if (Ut_strnicmp(name, device, 3) == 0)
                return 1;
        }
        return 0;
    }
    return stem == 4 && (Ut_strnicmp(name, "COM", 3) == 0 || Ut_strnicmp(name, "LPT", 3) == 0) &&
           name[3] >= '1' && name[3] <= '9';
}

int is_valid_name(char *name)
{
    auto alnum = [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    };
    if (!alnum(static_cast<unsigned char>(name[0])))
        return 0;
    for (char *p = name + 1; *p; ++p) {
        if (alnum(static_cast<unsigned char>(*p)) || std::strchr(".-_ ()[]", *p))
            continue;
        if (p[1] != '\0')
            return 0;
        *p = '\0';
        break;
    }
    return !is_device_name(name);
}

void strip_name_path(char *name, int size)
{
    if (name[0] == '\0')
        return;
    name[size - 1] = '\0';
    if (!std::strchr(name, '/') && !std::strchr(name, '\\'))
        return;
    const char *rest = Ut_file_name(name);
    std::memmove(name, rest, std::strlen(rest) + 1);
}

// One name field of a loaded buffer.
struct NameRef {
    StudioFile *file;
    int64_t offset; // of the record, whose first field is the name
    int fallback;   // the index a fallback name carries
};

struct NameList {
    NameRef *refs;
    int count;
    int field; // size of the name field
};

// Validation has put every record inside its buffer; a name outside reads as "".
static void get_name(const NameList &list, int i, char *name)
{
    const NameRef &ref = list.refs[i];
    name[0] = '\0';
    if (studio_span_ok(ref.file->size, ref.offset, list.field, 1))
        std::memcpy(name, ref.file->data + ref.offset, list.field);
    name[list.field - 1] = '\0';
}

static void set_name(const NameList &list, int i, const char *name)
{
    const NameRef &ref = list.refs[i];
    if (studio_span_ok(ref.file->size, ref.offset, list.field, 1))
        std::memcpy(ref.file->data + ref.offset, name, list.field);
}

static int list_alloc(NameList *list, int count, int field)
{
    list->count = count;
    list->field = field;
    list->refs = static_cast<NameRef *>(std::calloc(count > 0 ? count : 1, sizeof(NameRef)));
    if (!list->refs)
        log_puts("ERROR: Couldn't allocate memory for name repair.");
    return list->refs != nullptr;
}

// 1 when a name other than entry skip's equals name.
static int name_taken(const NameList &list, int skip, const char *name)
{
    char other[NAME_MAX_FIELD];
    for (int j = 0; j < list.count; ++j) {
        if (j == skip)
            continue;
        get_name(list, j, other);
        if (std::strncmp(other, name, list.field) == 0)
            return 1;
    }
    return 0;
}

// Gives every repeat of a name a numeric suffix (suffix_fmt of the old name and
// the number, or fallback_fmt of the entry's fallback index and the number when
// that does not fit); the first of equal names keeps its own. A number whose
// name is already taken is skipped, so the names end up unique. Prints
// warning_fmt (name, repeats) for each repeated name. Returns 1 when any
// suffix was added.
static int number_repeats(const NameList &list, const char *suffix_fmt, const char *fallback_fmt,
                          const char *warning_fmt)
{
    int suffixed = 0;
    char name[NAME_MAX_FIELD], other[NAME_MAX_FIELD], renamed[NAME_MAX_FIELD];
    for (int k = 0; k < list.count; ++k) {
        int repeats = 0;
        int number = 0;
        for (int l = 0; l < list.count; ++l) {
            if (l == k)
                continue;
            get_name(list, k, name);
            get_name(list, l, other);
            if (std::strncmp(name, other, list.field) != 0)
                continue;
            ++repeats;
            ++number;
            // Among count + 1 distinct numbers one is free, which bounds the search.
            for (int tries = 0; tries <= list.count; ++tries, ++number) {
                if (Ut_snprintf(renamed, list.field, suffix_fmt, other, number) < 0)
                    Ut_snprintf(renamed, list.field, fallback_fmt, list.refs[l].fallback, number);
                if (!name_taken(list, l, renamed))
                    break;
            }
            set_name(list, l, renamed);
            suffixed = 1;
        }
        if (repeats > 0) {
            get_name(list, k, name);
            log_print(warning_fmt, name, repeats);
        }
    }
    return suffixed;
}

static const char *plural(int count)
{
    return count > 1 ? "s" : "";
}

void repair_texture_names(void)
{
    const StudioHeader &h = g_Model.texture_header;
    StudioFile &f = g_Model.textures;
    NameList list;
    if (!list_alloc(&list, h.texture_count, sizeof(StudioTexture::name)))
        return;
    int replaced = 0;
    for (int i = 0; i < h.texture_count; ++i) {
        list.refs[i] = {&f, h.texture_offset + static_cast<int64_t>(i) * studio_sizeof<StudioTexture>, i};
        StudioTexture tex;
        if (!studio_read(f.data, f.size, h.texture_offset, i, &tex))
            continue;
        strip_name_path(tex.name, sizeof(tex.name));
        // Such a name carries the texture's real size and is kept as it is.
        bool sized = (tex.width == 1 || tex.height == 1) && tex.name[0] == '#';
        if (!sized && !is_valid_name(tex.name))
            Ut_snprintf(tex.name, sizeof(tex.name), "STUDIORIP_Texture%i.bmp", ++replaced);
        set_name(list, i, tex.name);
    }
    int suffixed = number_repeats(list, "%s_%i.bmp", "STUDIORIP_Texture%i_%i.bmp",
                                  "WARNING: Texture name \"%s\" is repeated %i times.");
    std::free(list.refs);
    if (replaced > 0)
        log_print("WARNING: Gived name to %i protected texture%s.", replaced, plural(replaced));
    if (suffixed)
        log_puts("WARNING: Added numeric suffix to repeated texture name(s).");
}

void repair_bodypart_names(void)
{
    const StudioHeader &h = g_Model.header;
    StudioFile &m = g_Model.main;
    int models = 0;
    for (int i = 0; i < h.bodypart_count; ++i) {
        StudioBodyPart part;
        if (studio_read(m.data, m.size, h.bodypart_offset, i, &part))
            models += part.model_count;
    }
    NameList list;
    if (!list_alloc(&list, models, sizeof(StudioBodyModel::name)))
        return;
    int parts_replaced = 0, models_replaced = 0, n = 0;
    for (int i = 0; i < h.bodypart_count; ++i) {
        StudioBodyPart part;
        if (!studio_read(m.data, m.size, h.bodypart_offset, i, &part))
            continue;
        strip_name_path(part.name, sizeof(part.name));
        if (!is_valid_name(part.name))
            Ut_snprintf(part.name, sizeof(part.name), "STUDIORIP_Bodypart%i", ++parts_replaced);
        studio_write(m.data, m.size, h.bodypart_offset, i, part);
        for (int j = 0; j < part.model_count; ++j, ++n) {
            list.refs[n] = {&m, part.model_offset + static_cast<int64_t>(j) * studio_sizeof<StudioBodyModel>, j};
            char name[sizeof(StudioBodyModel::name)];
            get_name(list, n, name);
            strip_name_path(name, sizeof(name));
            Ut_strip_extension(name);
            if (!is_valid_name(name))
                Ut_snprintf(name, sizeof(name), "STUDIORIP_Model%i", ++models_replaced);
            set_name(list, n, name);
        }
    }
    int suffixed = number_repeats(list, "%s_%i", "STUDIORIP_Model%i_%i",
                                  "WARNING: Model name \"%s\" is repeated %i times.");
    std::free(list.refs);
    if (parts_replaced > 0)
        log_print("WARNING: Gived name to %i protected bodypart%s.", parts_replaced, plural(parts_replaced));
    if (models_replaced > 0)
        log_print("WARNING: Gived name to %i protected model%s.", models_replaced, plural(models_replaced));
    if (suffixed)
        log_puts("WARNING: Added numeric suffix to repeated bodypart name(s).");
}

void repair_sequence_names(void)
{
    const StudioHeader &h = g_Model.header;
    StudioFile &m = g_Model.main;
    NameList list;
    if (!list_alloc(&list, h.sequence_count, sizeof(StudioSequence::label)))
        return;
    int replaced = 0;
    for (int i = 0; i < h.sequence_count; ++i) {
        list.refs[i] = {&m, h.sequence_offset + static_cast<int64_t>(i) * studio_sizeof<StudioSequence>, i};
        char label[sizeof(StudioSequence::label)];
        get_name(list, i, label);
        strip_name_path(label, sizeof(label));
        Ut_strip_extension(label);
        if (!is_valid_name(label))
            Ut_snprintf(label, sizeof(label), "STUDIORIP_Sequence%i", ++replaced);
        set_name(list, i, label);
    }
    int suffixed = number_repeats(list, "%s_%i", "STUDIORIP_Sequence%i_%i",
                                  "WARNING: Sequence name \"%s\" is repeated %i times.");
    std::free(list.refs);
    if (replaced > 0)
        log_print("WARNING: Gived name to %i protected sequence%s.", replaced, plural(replaced));
    if (suffixed)
        log_puts("WARNING: Added numeric suffix to repeated sequence name(s).");
}

void repair_bone_names(void)
{
    const StudioHeader &h = g_Model.header;
    StudioFile &m = g_Model.main;
    int replaced = 0;
    for (int i = 0; i < h.bone_count; ++i) {
        StudioBone bone;
        if (!studio_read(m.data, m.size, h.bone_offset, i, &bone))
            continue;
        bone.name[sizeof(bone.name) - 1] = '\0';
        if (!is_valid_name(bone.name))
            Ut_snprintf(bone.name, sizeof(bone.name), "STUDIORIP_Bone%i", ++replaced);
        studio_write(m.data, m.size, h.bone_offset, i, bone);
    }
    if (replaced > 0)
        log_print("WARNING: Gived name to %i protected bone%s.", replaced, plural(replaced));
}
