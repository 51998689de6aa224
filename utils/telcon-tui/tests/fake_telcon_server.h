// Test stand-in for the engine's TELCON server: listens on a loopback port,
// serves one client at a time on its own thread and plays a script of writes,
// pauses and closes against it, recording the CMND frames it receives. Used
// in-process by the connection, terminal and MCP tests and by the fake_telcon
// program for end-to-end runs.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

// Frame builders; every multi-byte header field is big-endian.
// A frame whose length field is `length` (-1: the real length) whatever the payload.
std::string fake_frame(const char *tag, const std::string &payload, int length = -1);
// PRNT: the 28-byte prefix the terminal ignores, then the text.
std::string fake_prnt(const std::string &text);
// ADON declaring a name length of `declared` bytes (-1: the real length).
std::string fake_adon(const std::string &name, int declared = -1);
std::string fake_cmnd(const std::string &text);

class FakeTelconServer {
public:
    FakeTelconServer();
    ~FakeTelconServer();
    FakeTelconServer(const FakeTelconServer &) = delete;
    FakeTelconServer &operator=(const FakeTelconServer &) = delete;

    // Listens on 127.0.0.1 (port 0: any free port). False when it cannot.
    bool start(int port = 0);
    void stop();
    int port() const { return port_; }

    // Sent to every client once accepted, after `delay_ms` (nothing yet by default).
    void set_greeting(const std::string &bytes, int delay_ms = 0);
    // Each received command is answered with PRNT "> command\n".
    void set_echo(bool on);

    // Script steps, run in order against the client being served (or the next
    // one). A client that has gone may still be served for a few milliseconds:
    // after a reconnect, wait_clients() before scripting for the new client.
    void write(const std::string &bytes); // one send call, may hold several frames
    void pause(int ms);
    void close_client();

    // Waits for the next received CMND text; false on time-out.
    bool next_command(std::string *text, int timeout_ms);
    // Waits until `count` clients have been accepted in total.
    bool wait_clients(int count, int timeout_ms);
    // Waits until the script is played out.
    bool wait_idle(int timeout_ms);
    int clients() const;
    // A received frame that is not a well-formed CMND (kept for the test to see).
    int bad_frames() const;

private:
    struct Step {
        int kind; // 0 write, 1 pause, 2 close
        std::string bytes;
        int ms;
    };
    void run();
    void serve(intptr_t client);
    bool take_received(std::string &pending, intptr_t client);
    void push(Step step);

    intptr_t listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Step> script_;
    std::deque<std::string> commands_;
    std::string greeting_;
    int greeting_delay_ms_ = 0;
    bool echo_ = false;
    bool stopping_ = false;
    bool busy_ = false;
    int clients_ = 0;
    int bad_frames_ = 0;
};
