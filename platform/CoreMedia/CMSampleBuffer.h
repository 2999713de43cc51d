#pragma once
// CMSampleBuffer: one captured sample - here a still image as the still-image output hands it
// over: its encoded bytes (JPEG), its pixel size and its presentation time on the capture clock.
// Immutable; any thread.
#include <CoreMedia/CMTime.h>
#include <Foundation/NSData.h>

#include <string>

class CMSampleBuffer : public NSObject {
public:
    OBJC_CLASS(CMSampleBuffer, NSObject)

    // `codec` names the encoding ("jpeg").
    CMSampleBuffer(Ref<NSData> data, std::string codec, int width, int height, CMTime presentationTime);

    const Ref<NSData>& data() const { return m_data; }
    const std::string& codec() const { return m_codec; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    CMTime presentationTimeStamp() const { return m_time; }

    CMSampleBuffer() = default;

private:
    Ref<NSData> m_data;
    std::string m_codec;
    int m_width = 0;
    int m_height = 0;
    CMTime m_time = kCMTimeInvalid;
};

using CMSampleBufferRef = Ref<CMSampleBuffer>;

inline CMTime CMSampleBufferGetPresentationTimeStamp(const CMSampleBufferRef& buffer)
{
    return buffer ? buffer->presentationTimeStamp() : kCMTimeInvalid;
}
inline bool CMSampleBufferIsValid(const CMSampleBufferRef& buffer) { return buffer && buffer->data(); }
