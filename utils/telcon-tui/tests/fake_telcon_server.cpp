// The fake TELCON server's thread: accepts clients one at a time, sends the
// greeting, plays the script and records the CMND frames that arrive.
#include "fake_telcon_server.h"

#include "test_socket.h"

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// Appends the low 16 bits, high byte first: 300 becomes the bytes 1 and 44. Higher bits are
// dropped.
void put_be16(std::string &s, unsigned v)
{
    s.push_back((char)((v >> 8) & 0xFF));
    s.push_back((char)(v & 0xFF));
}

unsigned get_be16(const std::string &s, size_t at)
{
    // Both bytes go through unsigned char, since a plain char above 127 may be negative and would
    // spoil the sum. The caller makes sure that at + 1 is inside the string.
    return (unsigned)(unsigned char)s[at] << 8 | (unsigned char)s[at + 1];
}

int ms_since(Clock::time_point t)
{
    return (int)std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

} // namespace

// Builds a 12-byte header and the payload behind it: tag, four fixed bytes, total length, two zero
// bytes. A negative length means the true one, so 5 payload bytes give 17; other values let a test
// declare a false length.
std::string fake_frame(const char *tag, const std::string &payload, int length)
{
    std::string frame(tag, 4);
    // The count is explicit because the literal contains zero bytes that would otherwise end it.
    frame.append("\0\0\0\xD4", 4);
    put_be16(frame, length < 0 ? (unsigned)(12 + payload.size()) : (unsigned)length);
    put_be16(frame, 0);
    frame += payload;
    return frame;
}

std::string fake_prnt(const std::string &text)
{
    // The text follows 28 filler bytes, so "hi" makes a frame of 12 + 28 + 2 = 42 bytes.
    return fake_frame("PRNT", std::string(28, '\x01') + text);
}

// The payload is two zero bytes, a two-byte name length and the name. As in fake_frame, a declared
// value that isn't negative replaces the real length.
std::string fake_adon(const std::string &name, int declared)
{
    std::string payload(2, '\0');
    put_be16(payload, declared < 0 ? (unsigned)name.size() : (unsigned)declared);
    return fake_frame("ADON", payload + name);
}

std::string fake_cmnd(const std::string &text)
{
    // The terminating zero is part of the frame; take_received insists on it.
    return fake_frame("CMND", text + std::string(1, '\0'));
}

FakeTelconServer::FakeTelconServer() = default;

FakeTelconServer::~FakeTelconServer()
{
    stop();
}

bool FakeTelconServer::start(int port)
{
    // The socket listens before the thread exists, so port_ is already set when start returns.
    listener_ = tsock_listen(port, &port_);
    if (listener_ == TSOCK_NONE)
        return false;
    thread_ = std::thread([this] { run(); });
    return true;
}

void FakeTelconServer::stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    // The thread notices the flag between its short socket waits. It has to be joined before the
    // listener is closed, because run() still uses that socket.
    if (thread_.joinable())
        thread_.join();
    tsock_close(listener_);
    listener_ = TSOCK_NONE;
}

// serve() copies these values when a client arrives, so a change applies from the next client on.
void FakeTelconServer::set_greeting(const std::string &bytes, int delay_ms)
{
    std::lock_guard<std::mutex> lock(mutex_);
    greeting_ = bytes;
    greeting_delay_ms_ = delay_ms;
}

void FakeTelconServer::set_echo(bool on)
{
    std::lock_guard<std::mutex> lock(mutex_);
    echo_ = on;
}

// Steps queue up in order and are played only while a client is being served, so a test can
// prepare them before connecting.
void FakeTelconServer::push(Step step)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        script_.push_back(std::move(step));
    }
    changed_.notify_all();
}

void FakeTelconServer::write(const std::string &bytes)
{
    // The fields are kind, bytes and milliseconds. serve() sends the bytes for kind 0, waits for
    // kind 1 and drops the client for kind 2.
    push({0, bytes, 0});
}

void FakeTelconServer::pause(int ms)
{
    push({1, std::string(), ms});
}

void FakeTelconServer::close_client()
{
    push({2, std::string(), 0});
}

bool FakeTelconServer::next_command(std::string *text, int timeout_ms)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // The condition is tested before sleeping, so a command that is already queued returns at
    // once. On a timeout text stays unchanged.
    if (!changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                           [this] { return !commands_.empty(); }))
        return false;
    *text = commands_.front();
    commands_.pop_front();
    return true;
}

// Counts the clients accepted so far, including those that have gone, so a reconnect can be
// awaited with count 2.
bool FakeTelconServer::wait_clients(int count, int timeout_ms)
{
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                             [this, count] { return clients_ >= count; });
}

bool FakeTelconServer::wait_idle(int timeout_ms)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // An empty script isn't enough: the last step is taken off the queue before it is carried out,
    // and busy_ covers that time.
    return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                             [this] { return script_.empty() && !busy_; });
}

int FakeTelconServer::clients() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return clients_;
}

int FakeTelconServer::bad_frames() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return bad_frames_;
}

// The server thread serves one client to its end before accepting another. The count is raised and
// announced before serve(), so wait_clients can return while the greeting is still pending.
void FakeTelconServer::run()
{
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_)
                return;
        }
        // The short wait brings the loop back to the stop check when nobody connects.
        intptr_t client = tsock_accept(listener_, 20);
        if (client == TSOCK_NONE)
            continue;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++clients_;
        }
        changed_.notify_all();
        serve(client);
        tsock_close(client);
    }
}

// Cuts the complete frames off `pending`, recording commands and answering them
// when echo is on. False when the client should be dropped.
bool FakeTelconServer::take_received(std::string &pending, intptr_t client)
{
    while (pending.size() >= 12) {
        unsigned length = get_be16(pending, 8);
        // A length below the header size gives no way to find the next frame. The buffered bytes
        // are thrown away and counted as one bad frame, but the client stays connected.
        if (length < 12) {
            std::lock_guard<std::mutex> lock(mutex_);
            ++bad_frames_;
            pending.clear();
            return true;
        }
        // The rest of the frame hasn't arrived, so it stays in pending for a later call.
        if (pending.size() < length)
            break;
        std::string frame = pending.substr(0, length);
        pending.erase(0, length);
        bool is_command = frame.compare(0, 4, "CMND") == 0 && length > 12 && frame.back() == '\0';
        // Leaves out the 12 header bytes and the final zero: a frame of length 15 holds 2
        // characters of text.
        std::string text = is_command ? frame.substr(12, length - 13) : std::string();
        bool echo;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (is_command)
                commands_.push_back(text);
            else
                ++bad_frames_;
            // echo_ is copied under the lock and the reply is sent after releasing it, so a slow
            // send doesn't block the test's calls.
            echo = echo_;
        }
        changed_.notify_all();
        if (is_command && echo) {
            std::string reply = fake_prnt("> " + text + "\n");
            if (!tsock_send_all(client, reply.data(), (int)reply.size()))
                return false;
        }
    }
    return true;
}

// Handles one client in a single loop that alternates between the greeting, the script and
// received data. Returning ends the connection, which run() then closes. State shared with the
// test is touched under the mutex, and the socket calls are made outside it.
void FakeTelconServer::serve(intptr_t client)
{
    std::string greeting;
    int greeting_delay;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        greeting = greeting_;
        greeting_delay = greeting_delay_ms_;
    }
    Clock::time_point accepted = Clock::now();
    // An empty greeting counts as sent, so its delay is skipped and the script can start right
    // away.
    bool greeted = greeting.empty();
    bool pausing = false;
    Clock::time_point pause_start;
    int pause_ms = 0;
    std::string pending;

    for (;;) {
        if (!greeted && ms_since(accepted) >= greeting_delay) {
            greeted = true;
            if (!tsock_send_all(client, greeting.data(), (int)greeting.size()))
                return;
        }
        // The script waits for the greeting, which keeps scripted bytes from overtaking it.
        if (greeted) {
            // A pause only holds back further steps; received commands are still read and
            // answered. busy_ stays set until it is over, so wait_idle waits for it too.
            if (pausing && ms_since(pause_start) >= pause_ms) {
                pausing = false;
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    busy_ = false;
                }
                changed_.notify_all();
            }
            Step step;
            bool have = false;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (stopping_)
                    return;
                if (!pausing && !script_.empty()) {
                    step = std::move(script_.front());
                    script_.pop_front();
                    // Set under the same lock as the removal, so wait_idle can't see an empty
                    // script with the step still to be done.
                    busy_ = true;
                    have = true;
                }
            }
            if (have) {
                if (step.kind == 0) {
                    bool sent = tsock_send_all(client, step.bytes.data(), (int)step.bytes.size());
                    {
                        std::lock_guard<std::mutex> lock(mutex_);
                        // Cleared before the send result is checked, so a client that has gone
                        // doesn't leave wait_idle waiting on this step.
                        busy_ = false;
                    }
                    changed_.notify_all();
                    if (!sent)
                        return;
                } else if (step.kind == 1) {
                    pausing = true;
                    pause_start = Clock::now();
                    pause_ms = step.ms;
                } else {
                    {
                        std::lock_guard<std::mutex> lock(mutex_);
                        busy_ = false;
                    }
                    changed_.notify_all();
                    return;
                }
                // Takes the next step without the receive wait, so consecutive writes go out
                // without a gap.
                continue;
            }
        } else {
            std::lock_guard<std::mutex> lock(mutex_);
            // The script branch isn't reached before the greeting, so stopping needs its own check
            // during a long delay.
            if (stopping_)
                return;
        }
        char buffer[4096];
        // The wait of 5 ms also sets how finely the greeting delay and pauses are timed.
        int n = tsock_recv(client, buffer, (int)sizeof buffer, 5);
        if (n == 0 || n == -2)
            return;
        if (n > 0) {
            // TCP keeps no frame boundaries, so a frame may arrive in pieces or together with
            // others; pending collects the bytes across reads.
            pending.append(buffer, (size_t)n);
            if (!take_received(pending, client))
                return;
        }
    }
}
