#pragma once

#include <QList>
#include <QObject>
#include <QString>

class AppModel;

// The main window's one alert. The model's error and the library's problem are queued in
// the order they arrive (the model's first when both are already there), so a second
// failure is shown after the first instead of being dropped with it. Dismissing an alert
// clears its source once nothing more from that source waits.
class AlertQueue final : public QObject {
    Q_OBJECT
public:
    explicit AlertQueue(AppModel& model, QObject* parent = nullptr);

    // The text to show now; null when there is none.
    QString current() const { return queue_.isEmpty() ? QString() : queue_.front().text; }
    int pending() const { return int(queue_.size()); }
    // "OK" (or any other way of closing the alert).
    void dismiss();

signals:
    void currentChanged();

private:
    enum class Source { model, library };
    struct Alert {
        Source source;
        QString text;
    };

    void take(Source source, const QString& text);

    AppModel& model_;
    QList<Alert> queue_;
};
