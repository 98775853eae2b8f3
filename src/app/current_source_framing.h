#pragma once

#include "app/recording_framing.h"

class CaptureService;

// Takes the chosen source as it is, with no overlay to adjust it: the whole display, or the
// chosen window or region. The source counts as unavailable once its window or display is no
// longer listed.
class CurrentSourceFraming final : public RecordingFraming {
public:
    CurrentSourceFraming(const CaptureService& capture, CaptureSource source, CaptureFormat format);

    Task<std::optional<CaptureSource>> prepare() override;
    CaptureFormat format() const override { return format_; }
    bool sourceUnavailable() const override;
    void close() override {}

private:
    const CaptureService& capture_;
    CaptureSource source_;
    CaptureFormat format_;
};
