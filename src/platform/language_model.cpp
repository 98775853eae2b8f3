#include "platform/language_model.h"

#include <QCoreApplication>

std::optional<QString> availabilityMessage(LanguageModelAvailability availability)
{
    auto tr = [](const char* text) { return QCoreApplication::translate("LanguageModel", text); };
    switch (availability) {
    case LanguageModelAvailability::unknown:
    case LanguageModelAvailability::available:
        return std::nullopt;
    case LanguageModelAvailability::notAnswering:
        return tr("Local AI text tools require a local AI model server. Text recognition still works.");
    case LanguageModelAvailability::notLoopback:
        return tr("Local AI only uses a model server on this computer. Set the server address to 127.0.0.1, ::1 "
                  "or localhost.");
    case LanguageModelAvailability::notReady:
        return tr("Local AI is still preparing its on-device model. Try again later.");
    case LanguageModelAvailability::unavailable:
        break;
    }
    return tr("Local AI is currently unavailable. Text recognition still works.");
}
