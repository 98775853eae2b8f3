#pragma once

#include "platform/track_file.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// Track files that keep what they are told, and refuse or fail where a test says.
class FakeTrackFile final : public TrackFile {
public:
    // What the test sets up.
    bool acceptsInput = true;
    bool starts = true;
    bool ready = true;
    bool takesSamples = true;
    bool completes = true;
    Status current = Status::unknown;
    std::optional<QString> reason;

    // What the writer did.
    QString path;
    TrackFileType type = TrackFileType::quickTimeMovie;
    double fragmentInterval = 0;
    std::optional<TrackSettings> settings;
    std::optional<double> sessionStart;
    std::optional<double> sessionEnd;
    QList<MediaSample> samples;
    bool markedFinished = false;
    bool finishedWriting = false;

    void setMovieFragmentInterval(double seconds) override { fragmentInterval = seconds; }
    bool addInput(const TrackSettings& s) override
    {
        if (acceptsInput)
            settings = s;
        return acceptsInput;
    }
    bool startWriting(double start) override
    {
        if (!starts)
            return false;
        sessionStart = start;
        current = Status::writing;
        return true;
    }
    Status status() const override { return current; }
    std::optional<QString> error() const override { return reason; }
    bool isReadyForMoreMediaData() const override { return ready; }
    bool append(const MediaSample& sample) override
    {
        if (takesSamples)
            samples.append(sample);
        return takesSamples;
    }
    void endSession(double time) override { sessionEnd = time; }
    void markAsFinished() override { markedFinished = true; }
    void finishWriting() override
    {
        finishedWriting = true;
        current = completes ? Status::completed : Status::failed;
    }
};

// Hands out the next prepared file, or a new default one; the test keeps a pointer to look at.
class FakeTrackFiles final : public TrackFiles {
public:
    std::unique_ptr<FakeTrackFile> next = std::make_unique<FakeTrackFile>();
    FakeTrackFile* last = nullptr;
    QHash<QString, FakeTrackFile*> byName; // every file made, by its file name
    int created = 0;

    std::unique_ptr<TrackFile> create(const QString& path, TrackFileType type) override
    {
        ++created;
        std::unique_ptr<FakeTrackFile> file = next ? std::move(next) : std::make_unique<FakeTrackFile>();
        file->path = path;
        file->type = type;
        last = file.get();
        byName.insert(path.section(QLatin1Char('/'), -1), file.get());
        return file;
    }
};
