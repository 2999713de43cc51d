/*
 * Keeps an output's weak link to its session and its list of connections, both guarded by m_lock;
 * the getters hand out copies.
 */
#include <AVFoundation/AVCaptureOutput.h>

#include <AVFoundation/AVCaptureSession.h>

std::vector<Ref<AVCaptureConnection>> AVCaptureOutput::connections() const
{
    std::lock_guard guard(m_lock);
    return m_connections;
}

Ref<AVCaptureConnection> AVCaptureOutput::connectionWithMediaType(std::string_view mediaType) const
{
    std::lock_guard guard(m_lock);
    for (const auto& connection : m_connections)
        if (connection->mediaType() == mediaType)
            return connection;
    return nullptr;
}

void AVCaptureOutput::attach(const Ref<AVCaptureSession>& session)
{
    std::lock_guard guard(m_lock);
    // Held weakly: the session owns its outputs, so a strong reference here would form a cycle.
    m_session = session;
}

void AVCaptureOutput::detach()
{
    {
        std::lock_guard guard(m_lock);
        m_session.reset();
        m_connections.clear();
    }
    // Called after the lock is released, so an override may use session() or connections(), which
    // take m_lock themselves.
    sessionDidStop();
}

Ref<AVCaptureSession> AVCaptureOutput::session() const
{
    std::lock_guard guard(m_lock);
    return m_session.lock();
}

void AVCaptureOutput::setConnections(std::vector<Ref<AVCaptureConnection>> connections)
{
    std::lock_guard guard(m_lock);
    m_connections = std::move(connections);
}
