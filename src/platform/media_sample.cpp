#include "platform/media_sample.h"

int AudioFormat::bytesPerFrame() const
{
    const int bytes = sampleType == SampleType::int16 ? 2 : 4;
    return channels > 0 ? channels * bytes : 0;
}

MediaSample MediaSample::video(QImage image, double presentationTime, double duration)
{
    MediaSample sample;
    sample.timing.presentationTime = presentationTime;
    sample.timing.duration = duration;
    sample.image = std::move(image);
    return sample;
}

MediaSample MediaSample::video(YuvPicture picture, double presentationTime)
{
    MediaSample sample;
    sample.timing.presentationTime = presentationTime;
    sample.picture = std::move(picture);
    return sample;
}

MediaSample MediaSample::audio(AudioFormat format, QByteArray pcm, double presentationTime)
{
    MediaSample sample;
    sample.timing.presentationTime = presentationTime;
    sample.audioFormat = format;
    sample.pcm = std::move(pcm);
    if (format.isUsable())
        sample.timing.duration = double(sample.audioFrameCount()) / format.sampleRate;
    return sample;
}

qint64 MediaSample::audioFrameCount() const
{
    if (!audioFormat || !audioFormat->isUsable())
        return 0;
    return pcm.size() / audioFormat->bytesPerFrame();
}
