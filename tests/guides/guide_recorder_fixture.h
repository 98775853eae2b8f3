#pragma once

#include "fake_guide_file_asker.h"
#include "guide_fixtures.h"
#include "guides/guide_accessibility.h"
#include "guides/step_guide_recorder.h"
#include "model/json_codec.h"
#include "platform/accessibility_status.h"
#include "platform/memory_defaults.h"
#include "recognition/intelligence_consent.h"
#include "support/fake_language_model.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class FakeAccessibilityStatus final : public AccessibilityStatus {
public:
    bool enabled = true;
    bool reachable = true;
    bool refuses = false; // turning it on fails
    int enables = 0;

    State state() override { return !reachable ? State::unreachable : enabled ? State::on : State::off; }
    bool enable() override
    {
        ++enables;
        enabled = reachable && !refuses;
        return enabled;
    }
};

// A recorder on a temporary folder, whose panels the test answers.
class GuideRecorderTest : public ::testing::Test {
protected:
    GuideRecorderTest() { defaults.setBool(IntelligenceConsent::key, true); }

    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }

    static void writeFile(const QString& at, const QByteArray& bytes)
    {
        QFile file(at);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    static QByteArray readFile(const QString& at)
    {
        QFile file(at);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void writeGuide(const QString& at, const StepGuide& guide)
    {
        writeFile(at, Json::encode(guide, Json::Compact));
    }
    static StepGuide readGuide(const QString& at) { return Json::decode<StepGuide>(readFile(at)); }

    static StepGuide titled(const QString& title, int steps = 1)
    {
        StepGuide guide = GuideFixtures::guideWithSteps(steps);
        guide.title = title;
        return guide;
    }

    // Writes a guide file and opens it.
    QString opened(const QString& name, const StepGuide& guide)
    {
        const QString at = path(name);
        writeGuide(at, guide);
        recorder->open(at);
        EXPECT_EQ(recorder->problem(), QString());
        return at;
    }

    // A new recorder on the same defaults, as the next start of Kelvoran makes.
    void restart() { recorder = std::make_unique<StepGuideRecorder>(&asker, services()); }

    StepGuideServices services() { return {defaults, model, accessibility}; }

    QTemporaryDir dir;
    MemoryDefaults defaults;
    FakeLanguageModel model;
    FakeAccessibilityStatus status;
    FakeGuideFileAsker asker;
    GuideAccessibility accessibility{status, &asker};
    std::unique_ptr<StepGuideRecorder> recorder = std::make_unique<StepGuideRecorder>(&asker, services());
};
