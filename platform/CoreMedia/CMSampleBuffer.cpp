/*
 * Stores the given fields; bytes and codec string are moved in, not copied.
 */
#include <CoreMedia/CMSampleBuffer.h>

CMSampleBuffer::CMSampleBuffer(Ref<NSData> data, std::string codec, int width, int height, CMTime presentationTime)
    : m_data(std::move(data))
    , m_codec(std::move(codec))
    , m_width(width)
    , m_height(height)
    , m_time(presentationTime)
{
}
