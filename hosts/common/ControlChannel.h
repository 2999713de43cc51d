#pragma once
// The pipe between the simulator (driver) and a host app process. One connected socket; the
// host gets its descriptor in the argument "--control-fd N".
//
// Protocol, one line each way per command, UTF-8, '\n'-terminated:
//   driver -> host   "<script line> <command words>"      e.g. "7 tap 195 400"
//   host -> driver   "ok" | "error <message>"               (the message is one line)
// Right after start-up (classes registered, the substrate loader run, the UI built and laid
// out) the host sends "ready" once, or "error <message>" and exits. A host whose pipe closes
// ends itself. Command words are written with ScriptCommand::text(), so the host tokenises
// them with the script rules.
//
// A host in a window (--window) has the pipe too, but only watches it: when it closes the
// driver is gone and the host ends. It may write "open APP" (photos, settings, springboard)
// just before it ends, and the driver then opens that app in its place.
#include <optional>
#include <string>

class ControlChannel {
public:
    explicit ControlChannel(int fd) : m_fd(fd) { }
    ControlChannel(const ControlChannel&) = delete;
    ControlChannel& operator=(const ControlChannel&) = delete;
    ~ControlChannel();

    // Blocks until a whole line arrived; nothing once the other side closed, on an error, or
    // when `timeoutSeconds` (negative: no limit) passed without a whole line (timedOut()).
    std::optional<std::string> readLine(double timeoutSeconds = -1);
    bool timedOut() const { return m_timedOut; }
    // False when the other side is gone.
    bool writeLine(const std::string& line);
    // Without blocking: whether the other side has closed its end (unread lines aside).
    bool peerClosed() const;
    int fd() const { return m_fd; }
    void close();

private:
    int m_fd;
    std::string m_buffer;
    bool m_timedOut = false;
};

// "error message" -> "message"; nothing for "ok".
struct ControlReply {
    bool ok = false;
    std::string message;
    static ControlReply parse(const std::string& line);
};
