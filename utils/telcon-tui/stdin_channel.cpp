// The standard-input channel of MCP mode: the reader thread puts bytes in, the
// main thread takes them out. Shared by both backends; the channel's fields are
// touched only under its lock, and its two auto-reset events merely wake the
// other side, so each side checks the state again after waking.
#include "platform_internal.h"

#include <cstring>

int stdin_channel_init(stdin_channel *channel)
{
    channel->used = 0;
    channel->ended = 0;
    channel->lock = lock_create();
    channel->data_event = event_create();
    channel->space_event = event_create();
    if (channel->lock && channel->data_event && channel->space_event)
        return 1;
    stdin_channel_free(channel);
    return 0;
}

void stdin_channel_free(stdin_channel *channel)
{
    if (channel->lock)
        lock_destroy(channel->lock);
    if (channel->data_event)
        event_destroy(channel->data_event);
    if (channel->space_event)
        event_destroy(channel->space_event);
    channel->lock = nullptr;
    channel->data_event = nullptr;
    channel->space_event = nullptr;
}

void stdin_channel_put(stdin_channel *channel, const void *data, int n)
{
    const uint8_t *bytes = (const uint8_t *)data;
    while (n > 0) {
        lock_enter(channel->lock);
        int room = STDIN_CHANNEL_SIZE - channel->used;
        int part = n < room ? n : room;
        std::memcpy(channel->data + channel->used, bytes, (size_t)part);
        channel->used += part;
        lock_leave(channel->lock);
        if (part > 0)
            event_signal(channel->data_event);
        bytes += part;
        n -= part;
        if (n > 0)
            event_wait(channel->space_event);
    }
}

void stdin_channel_end(stdin_channel *channel)
{
    lock_enter(channel->lock);
    channel->ended = 1;
    lock_leave(channel->lock);
    event_signal(channel->data_event);
}

int stdin_channel_take(stdin_channel *channel, void *out)
{
    lock_enter(channel->lock);
    int n = channel->used < STDIN_TAKE_MAX ? channel->used : STDIN_TAKE_MAX;
    if (n == 0) {
        int ended = channel->ended;
        lock_leave(channel->lock);
        return ended ? -1 : 0;
    }
    std::memcpy(out, channel->data, (size_t)n);
    std::memmove(channel->data, channel->data + n, (size_t)(channel->used - n));
    channel->used -= n;
    lock_leave(channel->lock);
    event_signal(channel->space_event);
    return n;
}

int stdin_channel_pending(stdin_channel *channel)
{
    lock_enter(channel->lock);
    int pending = channel->used > 0 || channel->ended;
    lock_leave(channel->lock);
    return pending;
}

stdin_channel g_stdin_channel;

// Set once the main thread has taken the end of the input: nothing is pending
// after that, so a server still finishing a call is not woken for it again.
static int s_stdin_end_taken;

int stdin_take(void *out)
{
    if (!g_stdin_channel.lock)
        return 0;
    int n = stdin_channel_take(&g_stdin_channel, out);
    if (n < 0)
        s_stdin_end_taken = 1;
    return n;
}

int stdin_pending()
{
    if (!g_stdin_channel.lock || s_stdin_end_taken)
        return 0;
    return stdin_channel_pending(&g_stdin_channel);
}

void stdin_reader_loop(int (*read_some)(void *buffer, int size))
{
    uint8_t buffer[STDIN_TAKE_MAX];
    int n;
    while ((n = read_some(buffer, (int)sizeof buffer)) > 0)
        stdin_channel_put(&g_stdin_channel, buffer, n);
    stdin_channel_end(&g_stdin_channel);
}
