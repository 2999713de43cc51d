#pragma once
// AVCaptureOutput: where a session's media goes. An output belongs to at most one session; its
// connections exist while the session has an input of a media type the output takes (video for
// the still-image output; video and audio for the movie-file output). Any thread.
#include <AVFoundation/AVCaptureConnection.h>

#include <mutex>
#include <string_view>
#include <vector>

class AVCaptureSession;

class AVCaptureOutput : public NSObject {
public:
    OBJC_CLASS(AVCaptureOutput, NSObject)

    std::vector<Ref<AVCaptureConnection>> connections() const;
    // Null when the session has no input of that media type (or the output has no session).
    Ref<AVCaptureConnection> connectionWithMediaType(std::string_view mediaType) const;

    // Framework internals, called by the session.
    virtual std::vector<std::string> acceptedMediaTypes() const { return {}; }
    virtual bool supportsStabilization() const { return false; }
    void attach(const Ref<AVCaptureSession>& session);
    void detach();
    Ref<AVCaptureSession> session() const;
    void setConnections(std::vector<Ref<AVCaptureConnection>> connections);
    // The session stopped running (or lost the output): recordings end here.
    virtual void sessionDidStop() { }
    // One frame tick of the running session, main thread: frame `index` at `seconds`.
    virtual void frameTick(long index, double seconds) { }

protected:
    AVCaptureOutput() = default;

private:
    mutable std::mutex m_lock;
    Weak<AVCaptureSession> m_session;
    std::vector<Ref<AVCaptureConnection>> m_connections;
};
