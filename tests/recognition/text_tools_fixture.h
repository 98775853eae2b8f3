#pragma once

#include "support/fake_language_model.h"
#include "support/fake_translator.h"
#include "model/kelv_error.h"
#include "platform/memory_defaults.h"
#include "recognition/intelligence_consent.h"
#include "recognition/text_tool_services.h"
#include "support/run_task.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

// Consent, a fake model and a fake translator, as the sheets receive them.
class TextToolsFixture : public ::testing::Test {
protected:
    TextToolServices services() { return {consent, model, translator}; }
    void consentTo(bool on) { consent.setEnabled(on); }
    // Lets queued resumptions run.
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    // A run that the test's objects cancelled as they went resumes from the event loop: let it
    // end, or its frames outlive the test.
    void TearDown() override { settle(); }

    MemoryDefaults defaults;
    IntelligenceConsent consent{defaults};
    FakeLanguageModel model;
    FakeTranslator translator;
};
