// Path-text helpers, local time stamps and the build number. Owns the static
// time stamp result and the build number cache.
#include "ut_path.h"

#include "ut_string.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

int is_dir_sep(char c)
{
    return c == '/' || c == '\\';
}

// A colon also ends the directory part here, so "c:file.txt" has the name "file.txt".
// Ut_file_base_name tests is_dir_sep instead and gives "c:file".
int is_name_sep(char c)
{
    return is_dir_sep(c) || c == ':';
}

// One decimal number as "%d" reads it: leading white space and a sign allowed.
// Returns 0 when there is no number or it is out of the given range.
int read_number(const char **p, long lo, long hi, int *out)
{
    char *end;
    // strtol reports overflow through errno and never resets it, so a value left by an earlier
    // call would look like a failure.
    errno = 0;
    long v = std::strtol(*p, &end, 10);
    // The range test comes before the cast, so narrowing to int loses nothing; on failure *p and
    // *out are unchanged.
    if (end == *p || errno == ERANGE || v < lo || v > hi)
        return 0;
    *out = static_cast<int>(v);
    *p = end;
    return 1;
}

} // namespace

const char *Ut_file_name(const char *path)
{
    if (!path)
        return "";
    const char *name = path;
    for (const char *p = path; *p; p++) {
        if (is_name_sep(*p))
            name = p + 1;
    }
    return name;
}

const char *Ut_file_extension(const char *path)
{
    if (!path)
        return "";
    const char *dot = nullptr;
    const char *p = path;
    // A separator forgets the dot found so far, so "a.b/c" has no extension. Without a dot the
    // result is the path's own terminator, never null.
    for (; *p; p++) {
        if (*p == '.')
            dot = p;
        else if (is_name_sep(*p))
            dot = nullptr;
    }
    return dot ? dot + 1 : p;
}

void Ut_file_base_name(const char *path, char *dst, size_t size)
{
    if (!dst || size == 0)
        return;
    dst[0] = '\0';
    if (!path || !*path || size < 2)
        return;
    const char *start = path;
    for (const char *p = path; *p; p++) {
        if (is_dir_sep(*p))
            start = p + 1;
    }
    const char *end = std::strrchr(start, '.');
    size_t len = end ? static_cast<size_t>(end - start) : std::strlen(start);
    if (len > size - 1)
        len = size - 1;
    std::memcpy(dst, start, len);
    dst[len] = '\0';
}

void Ut_file_path(const char *path, char *dst)
{
    if (!dst)
        return;
    dst[0] = '\0';
    if (!path)
        return;
    size_t len = std::strlen(path);
    // The last character is never the separator: "a/b/" gives "a".
    for (size_t q = len >= 2 ? len - 1 : 0; q-- > 0;) {
        // q is decremented before the body runs, so the first index tested is len - 2. For "a/b/"
        // index 2 is 'b', index 1 is '/', and one byte is copied.
        if (is_dir_sep(path[q])) {
            std::memcpy(dst, path, q);
            dst[q] = '\0';
            return;
        }
    }
}

void Ut_strip_extension(char *path)
{
    if (!path)
        return;
    // The result points into path itself, which is writable. A non-empty extension has its dot
    // directly before it, so ext[-1] is that dot.
    char *ext = const_cast<char *>(Ut_file_extension(path));
    if (*ext)
        ext[-1] = '\0';
}

void Ut_default_extension(char *path, const char *ext, size_t size)
{
    if (!path || !ext || size == 0 || *Ut_file_extension(path))
        return;
    Ut_strncat(path, ext, size);
}

void Ut_replace_extension(char *path, const char *ext, size_t size)
{
    // Stripping must come first, because Ut_default_extension leaves a path that still has an
    // extension alone.
    Ut_strip_extension(path);
    Ut_default_extension(path, ext, size);
}

void Ut_add_slash(char *path)
{
    if (!path)
        return;
    size_t len = std::strlen(path);
    if (len > 0 && path[len - 1] == '\\') {
        path[len - 1] = '/';
    } else if (len == 0 || path[len - 1] != '/') {
        path[len] = '/';
        path[len + 1] = '\0';
    }
}

int Ut_check_path(const char *path)
{
    if (!path || !*path)
        return 2;
    if (std::strchr(path, ':'))
        return 1;
    // A backslash separates as '/' does, so it is held to the same rules.
    if (std::strstr(path, "..") || is_dir_sep(path[0]) || std::strstr(path, "/.") ||
        std::strstr(path, "\\."))
        return 2;
    return 0;
}

const char *Ut_timestamp(int kind)
{
    static char result[256];
    static const char *const kFormats[] = {
        "%b%d %Y [%H:%M.%S]", "%b%d %Y", "%H:%M.%S", "%H:%M", "%Y", "%Y-%m-%d_%H.%M.%S",
    };
    if (kind < 0 || kind >= static_cast<int>(sizeof kFormats / sizeof kFormats[0])) {
        Ut_snprintf(result, sizeof result, "%s: unknown format %d", "Ut_timestamp", kind);
        return result;
    }
    std::time_t now = std::time(nullptr);
    const std::tm *local = std::localtime(&now);
    // When the text does not fit, strftime returns 0 and the buffer contents are unspecified, so
    // the result is emptied.
    if (!local || std::strftime(result, sizeof result, kFormats[kind], local) == 0)
        result[0] = '\0';
    return result;
}

int Ut_build_number_from(const char *date)
{
    static const int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (!date)
        return -1;
    // Bounded so that the day count cannot overflow and the month indexes the table.
    int year, month, day;
    const char *p = date;
    // The tests run left to right, each moving p on, and stop at the first mismatch, so p never
    // reads beyond the terminator. Text after the day is ignored.
    if (!read_number(&p, 1901, 9999, &year) || *p++ != '-' || !read_number(&p, 1, 12, &month) ||
        *p++ != '-' || !read_number(&p, 1, 31, &day))
        return -1;
    int days = day - 1;
    for (int m = 0; m < month - 1; m++)
        days += kMonthDays[m];
    // For 2015-04-01 the months give 90 and the years trunc(114 * 365.25) = 41638, together 41728,
    // so the final subtraction yields 0.
    days += static_cast<int>(std::trunc(static_cast<float>(year - 1901) * 365.25f));
    // The truncated product holds only the leap days of past years; the current year's is added
    // once February is over. 2016-03-01 gives 59 + 42003 + 1 - 41728 = 335.
    if ((year - 1900) % 4 == 0 && month > 2)
        days++;
    return days - 41728;
}

int Ut_build_number(void)
{
    static int cache;
    // 0 marks an empty cache, so a build number of 0 is computed again on each call, while -1 is
    // kept.
    if (cache == 0)
        cache = Ut_build_number_from(Ut_build_date());
    return cache;
}
