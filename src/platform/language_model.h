#pragma once

#include "platform/task.h"

#include <QObject>
#include <QString>

#include <optional>

// Whether the local language model can be used, as last seen. `unknown` until the first
// check has answered.
enum class LanguageModelAvailability {
    unknown,
    available,
    notAnswering, // no model server answers at the address
    notLoopback,  // the address is not on this computer, so it is never contacted
    notReady,     // the server answers but is still loading its model
    unavailable,  // the server answers, but not as a chat endpoint
};

// The language model that runs on this computer. Each call to respond() is a fresh
// conversation: the instructions, then one prompt; nothing carries over between calls.
class LanguageModel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~LanguageModel() override = default;

    // The last known availability; never waits. Views read it as often as they like.
    virtual LanguageModelAvailability availability() const = 0;
    // Asks the server again and updates availability(), emitting availabilityChanged() when
    // it differs. Runs asynchronously; nothing waits for it unless it awaits the task.
    virtual Task<LanguageModelAvailability> checkAvailability() = 0;
    // The model's answer, unchanged. Fails with KelvError; cancelling the task stops the request.
    virtual Task<QString> respond(QString instructions, QString prompt) = 0;

signals:
    void availabilityChanged();
};

// The sentence that tells the user why the model cannot be used; absent when it may be
// (`available`, or `unknown` until a check has answered).
std::optional<QString> availabilityMessage(LanguageModelAvailability availability);
