#include "app/editor_page_binding.h"

#include "app/app_model.h"
#include "app/detail_route.h"
#include "app/model_editor_host.h"
#include "editor/screenshot_editor_view.h"
#include "library/library.h"
#include "ui/main_window.h"

#include <QDateTime>

#include <memory>

namespace {

struct EditorSubject {
    QUuid identity;
    CaptureProject project;
    QImage preview;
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
    // Recordings have no editor here yet: their page stays.
    if (route.kind == DetailRoute::Kind::screenshotEditor)
        return EditorSubject{route.project->id, *route.project, {}};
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
        window.showEditor(subject ? new ScreenshotEditorView(std::make_unique<ModelEditorHost>(model, services),
                                                             subject->project, subject->preview)
                                  : nullptr);
    };
    QObject::connect(&model, &AppModel::clipboardPreviewIDChanged, &window, update);
    QObject::connect(&model, &AppModel::clipboardPreviewChanged, &window, update);
    QObject::connect(&model, &AppModel::editingClipboardPreviewChanged, &window, update);
    QObject::connect(&model, &AppModel::selectionChanged, &window, update);
    QObject::connect(&model.library(), &Library::projectsChanged, &window, update);
}
