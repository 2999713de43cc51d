/*
 * Builds errors and the text that describes them, following the chain of underlying errors so that
 * the root cause ends the sentence.
 */
#include <Foundation/NSError.h>

#include <cstring>

NSError::NSError(std::string domain, long code, PlistDictionary userInfo, Ref<NSError> underlying)
    : m_domain(std::move(domain))
    , m_code(code)
    , m_userInfo(std::move(userInfo))
    , m_underlying(std::move(underlying))
{
}

Ref<NSError> NSError::errorWithDomain(std::string domain, long code, PlistDictionary userInfo)
{
    return make<NSError>(std::move(domain), code, std::move(userInfo));
}

// A description in userInfo wins if it is a string; any other type is ignored. POSIX errors give
// just the system's text. A Cocoa error 260 for "/a" over ENOENT ends "(NSCocoaErrorDomain error
// 260.) /a: No such file or directory".
std::string NSError::localizedDescription() const
{
    if (auto it = m_userInfo.find(NSLocalizedDescriptionKey); it != m_userInfo.end())
        if (auto* text = it->second.asString())
            return *text;
    if (m_domain == NSPOSIXErrorDomain)
        return std::strerror(static_cast<int>(m_code));
    std::string text = "The operation couldn’t be completed. (" + m_domain + " error " + std::to_string(m_code) + ".)";
    if (auto it = m_userInfo.find(NSFilePathErrorKey); it != m_userInfo.end())
        if (auto* path = it->second.asString())
            text += " " + *path;
    if (m_underlying)
        text += ": " + m_underlying->localizedDescription();
    return text;
}

std::string NSError::description() const
{
    return "Error Domain=" + m_domain + " Code=" + std::to_string(m_code) + " \"" + localizedDescription() + "\"";
}
