#pragma once

#include <QPointer>

class AppModel;

// The process-wide, weak way to the application model for the parts that outlive or
// precede the main window: the quit check and the updater. Empty until the main window
// first activated the model's services, and again once the model is gone.
class AppLifecycle {
public:
    static AppModel* model() { return model_.data(); }
    static void setModel(AppModel* model) { model_ = model; }

private:
    static inline QPointer<AppModel> model_;
};
