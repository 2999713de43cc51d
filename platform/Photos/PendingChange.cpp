/*
 * Keeps a per-thread pointer to the running change; each scope saves the previous pointer and
 * restores it on exit.
 */
#include <Photos/PendingChange.h>

namespace photos {

namespace {
thread_local PendingChange* current = nullptr;
}

PendingChange* currentChange()
{
    return current;
}

ChangeScope::ChangeScope(PendingChange& change)
    : m_previous(current)
{
    current = &change;
}

ChangeScope::~ChangeScope()
{
    current = m_previous;
}

} // namespace photos
