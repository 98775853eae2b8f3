#pragma once

class IntelligenceConsent;
class LanguageModel;
class Translator;

// What the recognized-text sheet and its sections use; owned by the application.
struct TextToolServices {
    IntelligenceConsent& consent;
    LanguageModel& model;
    Translator& translator;
};
