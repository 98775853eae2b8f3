#include "app/library_page_binding.h"

#include "app/app_model.h"
#include "app/content_state.h"
#include "library/capture_grid_model.h"
#include "library/library.h"
#include "library/library_page_view.h"
#include "library/thumbnail_cache.h"
#include "ui/main_window.h"

void bindLibraryPage(AppModel& model, MainWindow& window, ContentState& state, CaptureTextIndex* index,
                     FileManager& fileManager)
{
    auto* grid = new CaptureGridModel(model.library(), index, &state);
    auto* thumbnails = new ThumbnailCache(&state);
    auto* page = new LibraryPageView(*grid, *thumbnails, model.library(), index, fileManager,
                                     [&model](const QString& error) { model.setError(error); });
    window.setPage(QStringLiteral("library"), page);

    auto follow = [&state, grid, page] {
        grid->setPage(state.page());
        page->setPage(state.page());
        grid->setSearch(state.search());
        page->setSearch(state.search());
    };
    QObject::connect(&state, &ContentState::pageChanged, page, follow);
    QObject::connect(&state, &ContentState::searchChanged, page, follow);
    QObject::connect(page, &LibraryPageView::searchEdited, &state, &ContentState::setSearch);
    QObject::connect(page, &LibraryPageView::openRequested, &model,
                     [&model](const QUuid& id) { model.setSelection(id); });
    QObject::connect(&model, &AppModel::selectionChanged, page, [&model, page] {
        if (!model.selection().isNull())
            page->setCurrentCapture(model.selection());
    });
    // A capture saved while the page is shown is selected before the library lists it.
    QObject::connect(&model.library(), &Library::projectsChanged, page, [&model, page] {
        if (!model.selection().isNull())
            page->setCurrentCapture(model.selection());
    });
    follow();
    if (!model.selection().isNull())
        page->setCurrentCapture(model.selection());
}
