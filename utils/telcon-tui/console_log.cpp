// Console log of the MCP server; see console_log.h.
#include "console_log.h"

#include <cstdlib>
#include <cstring>

int console_log_init(console_log *log)
{
    memset(log, 0, sizeof *log);
    log->data = (char *)malloc(CONSOLE_LOG_CAPACITY);
    if (!log->data)
        return -1;
    log->capacity = CONSOLE_LOG_CAPACITY;
    return 0;
}

void console_log_free(console_log *log)
{
    free(log->data);
    memset(log, 0, sizeof *log);
}

void console_log_consume(console_log *log, int32_t n)
{
    if (n <= 0)
        return;
    if (n >= log->used)
        n = log->used;
    memmove(log->data, log->data + n, (size_t)(log->used - n));
    log->used -= n;
    log->evicted += (uint64_t)n;
}

void console_log_append(console_log *log, const char *text, int32_t length)
{
    if (!log->data || !text || length <= 0)
        return;
    int32_t k = log->capacity;
    if (length >= k) {
        // The front of an over-long text never gets held; it counts as evicted
        // so that appended - evicted == used keeps holding.
        log->evicted += (uint64_t)log->used + (uint64_t)(length - (k - 1));
        log->appended += (uint64_t)(length - (k - 1));
        log->used = 0;
        text += length - (k - 1);
        length = k - 1;
    }
    if (log->used + length > k) {
        int32_t need = log->used + length - k;
        int32_t cut = need;
        // Prefer dropping whole lines: cut after the first LF at or beyond need.
        const char *lf = (const char *)memchr(log->data + need - 1, '\n', (size_t)(log->used - need + 1));
        if (lf)
            cut = (int32_t)(lf - log->data) + 1;
        console_log_consume(log, cut);
    }
    memcpy(log->data + log->used, text, (size_t)length);
    log->used += length;
    log->appended += (uint64_t)length;
}

void console_log_append_str(console_log *log, const char *text)
{
    if (text)
        console_log_append(log, text, (int32_t)strlen(text));
}
