#include "app/editor_page_binding.h"

#include "app/app_model.h"
#include "app/detail_route.h"
#include "app/model_editor_host.h"
#include "app/model_video_editor_host.h"
#include "editor/screenshot_editor_view.h"
#include "library/library.h"
#include "ui/main_window.h"
#include "ui/sidebar_view.h"
#include "video-editor/composed_preview_player.h"
#include "video-editor/held_preview_player.h"
#include "video-editor/video_editor_view.h"

#include <QDateTime>

#include <memory>

namespace {

struct EditorSubject {
    QUuid identity;
    CaptureProject project;
    QImage preview;
    bool video = false;
};

std::optional<EditorSubject> subjectOf(const AppModel& model)
{
    const QImage preview = model.clipboardPreview();
    const DetailRoute route = detailRoute(model.editingClipboardPreview(), !preview.isNull(), model.selection(),
                                          model.library().projects(), {});
    if (route.kind == DetailRoute::Kind::clipboardEditor) {
        const QSizeF points = preview.deviceIndependentSize();
        return EditorSubject{model.clipboardPreviewID(),
                             CaptureProject(Library::screenshotName(QDateTime::currentDateTime()),
                                            QStringLiteral("image"), points.width(), points.height()),
                             preview};
    }
    if (route.kind == DetailRoute::Kind::screenshotEditor || route.kind == DetailRoute::Kind::videoEditor)
        return EditorSubject{route.project->id, *route.project, {}, route.kind == DetailRoute::Kind::videoEditor};
    return std::nullopt;
}

} // namespace

void bindEditorPage(AppModel& model, MainWindow& window, const EditorServices& services)
{
    auto shown = std::make_shared<QUuid>();
    auto update = [&model, &window, shown, services] {
        std::optional<EditorSubject> subject = subjectOf(model);
        const QUuid identity = subject ? subject->identity : QUuid();
        if (identity == *shown)
            return;
        *shown = identity;
        if (!subject) {
            window.showEditor(nullptr);
        } else if (subject->video) {
            // The expanded preview takes the sidebar's room too.
            SidebarView* sidebar = &window.sidebar();
            // Without decoders the preview holds still.
            std::unique_ptr<PreviewPlayer> player;
            if (services.mediaReaders)
                player = std::make_unique<ComposedPreviewPlayer>(*services.mediaReaders, services.audioOutput);
            else
                player = std::make_unique<HeldPreviewPlayer>();
            window.showEditor(new VideoEditorView(std::make_unique<ModelVideoEditorHost>(model, services),
                                                  std::move(player), subject->project,
                                                  [sidebar](bool expanded) { sidebar->setVisible(!expanded); }));
        } else {
            window.showEditor(new ScreenshotEditorView(std::make_unique<ModelEditorHost>(model, services),
                                                       subject->project, subject->preview));
        }
    };
    QObject::connect(&model, &AppModel::clipboardPreviewIDChanged, &window, update);
    QObject::connect(&model, &AppModel::clipboardPreviewChanged, &window, update);
    QObject::connect(&model, &AppModel::editingClipboardPreviewChanged, &window, update);
    QObject::connect(&model, &AppModel::selectionChanged, &window, update);
    QObject::connect(&model.library(), &Library::projectsChanged, &window, update);
    // A screenshot taken as Kelvoran started was selected before this window was built.
    update();
}
