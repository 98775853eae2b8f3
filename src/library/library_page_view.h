#pragma once

#include <QUuid>
#include <QWidget>

#include <functional>

class CaptureGridModel;
class CaptureTextIndex;
class FileManager;
class Library;
class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class ThumbnailCache;

// The library and favourites page: the header with the search field, the text index row,
// and the grid of capture cards or the empty state.
class LibraryPageView final : public QWidget {
    Q_OBJECT
public:
    // `index` may be null (no text index: its row is hidden). `report` shows an error.
    LibraryPageView(CaptureGridModel& model, ThumbnailCache& thumbnails, Library& library, CaptureTextIndex* index,
                    FileManager& fileManager, std::function<void(const QString&)> report, QWidget* parent = nullptr);
    ~LibraryPageView() override;

    QListView& grid() const { return *grid_; }
    QLineEdit& searchField() const { return *search_; }
    // Shows the page's texts for the page key ("favorites" or any other).
    void setPage(const QString& page);
    void setSearch(const QString& text);
    // Marks the capture's card as current and scrolls to it, when it is shown.
    void setCurrentCapture(const QUuid& id);
    bool showsEmptyState() const;
    QString emptyTitle() const;
    // The context menu's actions for the card at `row`, as shown.
    QStringList menuTexts(int row) const;
    void triggerMenu(int row, const QString& text);

signals:
    void searchEdited(const QString& text);
    void openRequested(const QUuid& id);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshIndexRow();
    void refreshContent();
    void layoutGrid();
    void open(int row);
    void showMenu(const QPoint& position);

    CaptureGridModel& model_;
    Library& library_;
    CaptureTextIndex* index_;
    FileManager& fileManager_;
    std::function<void(const QString&)> report_;
    QUuid current_;
    QLabel* title_ = nullptr;
    QLineEdit* search_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* indexButton_ = nullptr;
    QPushButton* clear_ = nullptr;
    QLabel* status_ = nullptr;
    QStackedWidget* content_ = nullptr;
    QListView* grid_ = nullptr;
    QLabel* emptySymbol_ = nullptr;
    QLabel* emptyTitle_ = nullptr;
};
