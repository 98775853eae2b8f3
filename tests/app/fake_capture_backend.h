#pragma once

// A capture engine for the application model's flow tests: it answers at once, hands out
// prepared frames and fails where a test asks it to.
#include "app/capture_backend.h"

#include <QList>
#include <QString>

#include <deque>
#include <exception>
#include <optional>

// A refused screen permission, as the fake engine reports it.
class FakePermission : public std::exception {
public:
    const char* what() const noexcept override { return "permission"; }
    static QString sentence() { return QStringLiteral("Allow screen capture, then try again."); }
};

class FakeTarget : public CaptureTarget {
public:
    std::optional<CaptureRegion> region;
    std::optional<std::uint32_t> windowID;
};

class FakeCaptureBackend : public CaptureBackend {
public:
    Task<ShareableContent> shareableContent() override
    {
        ++contentRequests;
        if (contentError)
            std::rethrow_exception(contentError);
        co_return content;
    }

    bool isAllowed(const ShareableWindow& window) const override { return !refusedWindows.contains(window.windowID); }

    Task<CaptureTargetRef> makeSource(const ShareableContent&, std::optional<CaptureRegion> region,
                                      std::optional<std::uint32_t> windowID) override
    {
        if (sourceError)
            std::rethrow_exception(sourceError);
        auto target = std::make_shared<FakeTarget>();
        target->region = region;
        target->windowID = windowID;
        sources.append(target);
        co_return target;
    }

    Task<QImage> screenshot(const CaptureTarget&) override
    {
        ++screenshots;
        if (!screenshotErrors.empty()) {
            std::exception_ptr error = screenshotErrors.front();
            screenshotErrors.pop_front();
            if (error)
                std::rethrow_exception(error);
        }
        if (frames.empty())
            co_return defaultFrame;
        QImage frame = frames.front();
        frames.pop_front();
        co_return frame;
    }

    Task<std::optional<CaptureRegion>> selectRegion(std::optional<double> ratio) override
    {
        ++selections;
        ratios.append(ratio);
        co_return selectedRegion;
    }

    std::optional<QString> permissionSentence(const std::exception& error) const override
    {
        if (dynamic_cast<const FakePermission*>(&error))
            return FakePermission::sentence();
        return std::nullopt;
    }

    bool openPermissionSettings(const std::exception&) override
    {
        ++settingsOpened;
        return settingsOpen;
    }

    ShareableContent content;
    QList<std::uint32_t> refusedWindows;
    std::exception_ptr contentError;
    std::exception_ptr sourceError;
    std::deque<std::exception_ptr> screenshotErrors; // one per screenshot, null: succeed
    std::deque<QImage> frames;
    QImage defaultFrame = [] {
        QImage image(64, 48, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::darkCyan);
        return image;
    }();
    std::optional<CaptureRegion> selectedRegion = CaptureRegion{1, QRectF(10, 20, 64, 48), 1.0};
    bool settingsOpen = true;

    int contentRequests = 0;
    int screenshots = 0;
    int selections = 0;
    int settingsOpened = 0;
    QList<std::optional<double>> ratios;
    QList<std::shared_ptr<FakeTarget>> sources;
};
