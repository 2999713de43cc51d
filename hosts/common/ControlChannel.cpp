/*
 * Carries whole lines over a connected socket and reads the host's answer out of such a line.
 * Bytes are collected in a buffer that outlives each call, because one read may bring half a line
 * or several; what follows the first newline waits for the next readLine. A closed channel has the
 * descriptor -1, which reading, writing and the peer check test first.
 */
#include "ControlChannel.h"

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

ControlChannel::~ControlChannel()
{
    close();
}

void ControlChannel::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // Makes a second close harmless, the destructor's included: the number may belong to another
    // file by then.
    m_fd = -1;
}

std::optional<std::string> ControlChannel::readLine(double timeoutSeconds)
{
    using Steady = std::chrono::steady_clock;
    m_timedOut = false;
    // Fixed once, so that bytes trickling in without a newline cannot extend the wait.
    auto deadline = Steady::now() + std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(timeoutSeconds < 0 ? 0 : timeoutSeconds));
    while (true) {
        auto newline = m_buffer.find('\n');
        if (newline != std::string::npos) {
            std::string line = m_buffer.substr(0, newline);
            m_buffer.erase(0, newline + 1);
            return line;
        }
        // Tested after the buffer, so lines that already arrived can still be read once the
        // channel is closed.
        if (m_fd < 0)
            return std::nullopt;
        if (timeoutSeconds >= 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now()).count();
            pollfd watch { m_fd, POLLIN, 0 };
            int ready = left > 0 ? ::poll(&watch, 1, static_cast<int>(left)) : 0;
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready == 0) {
                // A partial line stays in the buffer, and a later call completes it.
                m_timedOut = true;
                return std::nullopt;
            }
        }
        char chunk[4096];
        ssize_t n = ::read(m_fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        // 0 is the end of the stream; an unfinished last line is not returned.
        if (n <= 0)
            return std::nullopt;
        m_buffer.append(chunk, static_cast<size_t>(n));
    }
}

bool ControlChannel::writeLine(const std::string& line)
{
    if (m_fd < 0)
        return false;
    std::string data = line;
    for (auto& c : data) {
        if (c == '\n')
            c = ' '; // one line per message, whatever the text held
    }
    data += '\n';
    size_t written = 0;
    // send may take only part of the data, so the rest is offered again from where it stopped.
    while (written < data.size()) {
        // MSG_NOSIGNAL: a peer that went away is an error here, not a SIGPIPE.
        ssize_t n = ::send(m_fd, data.data() + written, data.size() - written, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += static_cast<size_t>(n);
    }
    return true;
}

bool ControlChannel::peerClosed() const
{
    if (m_fd < 0)
        return true;
    pollfd watch { m_fd, static_cast<short>(POLLIN | POLLRDHUP), 0 };
    if (::poll(&watch, 1, 0) <= 0)
        return false;
    if (watch.revents & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL))
        return true;
    // Zero bytes peeked means the end of the stream; peeking leaves a waiting byte for readLine.
    char byte;
    return ::recv(m_fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

ControlReply ControlReply::parse(const std::string& line)
{
    if (line == "ok" || line == "ready")
        return { true, {} };
    // Keeps what follows the six characters "error ", so "error no tabs" gives "no tabs".
    if (line.rfind("error ", 0) == 0)
        return { false, line.substr(6) };
    return { false, "unexpected answer from the app: " + line };
}
