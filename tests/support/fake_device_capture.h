#pragma once

#include "model/kelv_error.h"
#include "platform/device_capture.h"

#include <QHash>
#include <QStringList>

#include <memory>
#include <mutex>

// An input whose samples the test pushes by hand, on the test's thread, while it runs.
class FakeDeviceInput : public DeviceInput {
public:
    FakeDeviceInput() = default;
    // Notes `name` in `closed` when it is destroyed.
    FakeDeviceInput(QString name, std::shared_ptr<QStringList> closed) : name_(std::move(name)), closed_(std::move(closed))
    {
    }
    ~FakeDeviceInput() override
    {
        if (closed_)
            closed_->append(name_);
    }
    void start(SampleHandler handler) override
    {
        std::lock_guard lock(mutex_);
        handler_ = std::move(handler);
    }
    void stop() override
    {
        std::lock_guard lock(mutex_);
        handler_ = nullptr;
    }
    // False when the input is not running.
    bool push(DeviceSample sample)
    {
        std::lock_guard lock(mutex_);
        if (!handler_)
            return false;
        handler_(std::move(sample));
        return true;
    }

private:
    QString name_;
    std::shared_ptr<QStringList> closed_;
    std::mutex mutex_;
    SampleHandler handler_;
};

// Devices in memory. Every open is logged as "camera <id>" or "microphone <id>"; an id in
// `failures` throws the error given for it instead.
class FakeDeviceCapture : public DeviceCapture {
public:
    QList<CaptureDevice> cameras;
    QList<CaptureDevice> microphones;
    std::optional<CaptureDevice> defaultCamera;
    std::optional<CaptureDevice> defaultMicrophone;
    QHash<QString, std::function<void()>> failures;
    QStringList log;
    // Inputs closed so far, logged as they were opened.
    std::shared_ptr<QStringList> closed = std::make_shared<QStringList>();
    std::optional<AudioStreamDescription> askedFormat;
    QSize askedSize;
    FakeDeviceInput* camera = nullptr; // the last opened, owned by the monitor
    FakeDeviceInput* microphone = nullptr;

    // The last opened camera, for a test whose devices are opened on another thread.
    FakeDeviceInput* openedCamera()
    {
        std::lock_guard lock(openMutex_);
        return camera;
    }

    QList<CaptureDevice> devices(MediaType type) override { return type == MediaType::video ? cameras : microphones; }
    std::optional<CaptureDevice> defaultDevice(MediaType type) override
    {
        return type == MediaType::video ? defaultCamera : defaultMicrophone;
    }
    std::unique_ptr<DeviceInput> openCamera(const CaptureDevice& device, QSize size) override
    {
        askedSize = size;
        return open(QStringLiteral("camera "), device, camera);
    }
    std::unique_ptr<DeviceInput> openMicrophone(const CaptureDevice& device, const AudioStreamDescription& format) override
    {
        askedFormat = format;
        return open(QStringLiteral("microphone "), device, microphone);
    }

private:
    std::unique_ptr<DeviceInput> open(const QString& kind, const CaptureDevice& device, FakeDeviceInput*& last)
    {
        std::lock_guard lock(openMutex_);
        log.append(kind + device.uniqueID);
        if (auto fail = failures.value(device.uniqueID))
            fail();
        auto input = std::make_unique<FakeDeviceInput>(kind + device.uniqueID, closed);
        last = input.get();
        return input;
    }

    std::mutex openMutex_;
};
