#pragma once

#include <QObject>
#include <QString>

class AppModel;
class StepGuideRecorder;

// The main window's own state: the chosen sidebar page and the library search text. Both
// live as long as the window; everything else it shows follows the model.
class ContentState final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString page READ page NOTIFY pageChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)

public:
    explicit ContentState(AppModel& model, QObject* parent = nullptr);

    const QString& page() const { return page_; }
    const QString& search() const { return search_; }
    void setSearch(const QString& search);

    // A sidebar page button: closes any editor, also when the page is already chosen.
    void selectPage(const QString& key);
    // The guides page opens on the list of guides, or on the open guide's editor when asked.
    void setGuides(StepGuideRecorder* guides) { guides_ = guides; }
    // The page whose row is highlighted: none while a saved capture is selected.
    QString highlightedPage() const;

signals:
    void pageChanged();
    void searchChanged();

private:
    void setPage(const QString& page);

    AppModel& model_;
    StepGuideRecorder* guides_ = nullptr;
    QString page_ = QStringLiteral("capture");
    QString search_;
};
