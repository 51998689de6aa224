// Trimming of system error texts, shared by both platform backends.
#include "platform.h"

#include "ut_string.h"

#include <cstring>

void finish_error_text(char *text, int size, int code)
{
    if (size <= 0)
        return;
    size_t n = Ut_strnlen(text, (size_t)size - 1);
    while (n > 0 && std::strchr("\r\n .", text[n - 1]))
        --n;
    text[n] = '\0';
    if (n == 0)
        Ut_snprintf(text, (size_t)size, "error %d", code);
}
